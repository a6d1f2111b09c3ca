// Font requests of styles and the metric queries layout and painting share.
#include "layout/box/font.h"

#include <cmath>

#include "css/style/style.h"

namespace box {

namespace {

constexpr uint32_t kLineHeightSlot = 22;

// The set as font selection takes it: a pick may add an instance face of a
// variable web font to the set, which callers here see as unchanged.
FontSet* mut(const FontSet* set) {
  return const_cast<FontSet*>(set);
}

}  // namespace

FontReq font_req(const Style* s) {
  FontReq r = {};
  if (s == nullptr) {
    r.generic = 9;
    r.weight = 400;
    return r;
  }
  for (uint32_t i = 0; i < 16; ++i) r.families[i] = cascade::style_family(s, i);
  r.generic = static_cast<int32_t>(cascade::style_generic(s));
  r.weight = cascade::style_weight(s);
  r.italic = cascade::style_font_style(s) != 0 ? 1 : 0;
  r.from_style = 1;
  double fs = cascade::style_font_size(s);
  r.size = (fs >= 1 && fs < 1000) ? static_cast<uint32_t>(fs + 0.5) : 0;
  return r;
}

void font_req_key(const Style* s, FontReqKey* out) {
  FontReq r = font_req(s);
  uint32_t a = 2166136261u;
  uint32_t b = 2166136261u;
  for (uint32_t i = 0; i < 8; ++i) {
    a = (a ^ r.families[i]) * 16777619u;
    b = (b ^ r.families[i + 8]) * 16777619u;
  }
  out->words[0] = a;
  out->words[1] = b;
  out->words[2] = static_cast<uint32_t>(r.from_style);
  out->words[3] = r.size;
  out->words[4] = static_cast<uint32_t>(r.generic);
  out->words[5] = r.weight;
  out->words[6] = static_cast<uint32_t>(r.italic);
}

uint64_t font_epoch() {
  return metrics::fm_epoch();
}

// ---- Metric wrappers ----

double font_ascent_rq(const FontSet* set, const FontReq* req, double size) {
  return metrics::fm_ascent(mut(set), req, size);
}
double font_ascent_fm(const FontSet* set, const Style* s, double size) {
  FontReq r = font_req(s);
  return font_ascent_rq(set, &r, size);
}
double font_descent_rq(const FontSet* set, const FontReq* req, double size) {
  return metrics::fm_descent(mut(set), req, size);
}
double font_descent_fm(const FontSet* set, const Style* s, double size) {
  FontReq r = font_req(s);
  return font_descent_rq(set, &r, size);
}
double font_line_gap_rq(const FontSet* set, const FontReq* req, double size) {
  return metrics::fm_line_gap(mut(set), req, size);
}
double font_line_gap_fm(const FontSet* set, const Style* s, double size) {
  FontReq r = font_req(s);
  return font_line_gap_rq(set, &r, size);
}
double font_xheight_fm(const FontSet* set, const Style* s, double size) {
  FontReq r = font_req(s);
  return metrics::fm_xheight(mut(set), &r, size);
}

double font_advance_rq(const FontSet* set, const FontReq* req, const Style* s, uint32_t cp,
                       double size) {
  double a = metrics::fm_advance(mut(set), req, cp, size);
  if (s == nullptr || a <= 0) return a;
  double ls = cascade::style_letter_spacing(s);
  if (ls == 0) return a;
  double fs = cascade::style_font_size(s);
  return fs > 0 ? a + ls * size / fs : a + ls;
}
double font_advance_fm(const FontSet* set, const Style* s, uint32_t cp, double size) {
  FontReq r = font_req(s);
  return font_advance_rq(set, &r, s, cp, size);
}

double font_vs16_rq(const FontSet* set, const FontReq* req, uint32_t cp, double size) {
  return metrics::fm_vs16_delta(mut(set), req, cp, size);
}
double font_vs16_fm(const FontSet* set, const Style* s, uint32_t cp, double size) {
  FontReq r = font_req(s);
  return font_vs16_rq(set, &r, cp, size);
}

double font_core_rq(const FontSet* set, const FontReq* req, uint32_t first, uint32_t second,
                    double size) {
  return metrics::fm_kern(mut(set), req, first, second, size);
}
double font_kern_fm(const FontSet* set, const Style* s, uint32_t first, uint32_t second,
                    double size) {
  FontReq r = font_req(s);
  return font_core_rq(set, &r, first, second, size);
}

// ---- Fallback metrics ----

double round_px(double x) {
  return std::floor(x + 0.5);
}
double font_ascent(double size) {
  return std::floor(0.8 * size + 0.5);
}
double font_descent(double size) {
  return std::floor(0.2 * size + 0.5);
}
double font_xheight(double size) {
  return font_ascent(size);
}
double font_advance(double size) {
  return size;
}

// ---- Emoji sequences ----

EmojiSeq eseq_new() {
  return EmojiSeq{};
}

void eseq_reset(EmojiSeq* seq) {
  seq->seq_len = 0;
}

double eseq_step(EmojiSeq* seq, const FontSet* set, const Style* s, uint32_t prev, uint32_t cp,
                 double size, double adv) {
  if (seq->seq_len >= 1 && seq->seq_len < 12 &&
      metrics::fm_emoji_seq_cont(prev, cp, seq->ri_open != 0)) {
    seq->seq_cps[seq->seq_len++] = cp;
    seq->ri_open = 0;
    uint32_t glyph = 0;
    uint64_t covered =
        metrics::fm_emoji_lig(mut(set), seq->seq_face, seq->seq_cps, seq->seq_len, &glyph);
    if (covered != seq->seq_len) {
      seq->seq_width += adv;
      return adv;
    }
    double w = metrics::fm_emoji_lig_adv(mut(set), seq->seq_face, glyph, size);
    double step = w - seq->seq_width;
    seq->seq_width = w;
    return step;
  }
  seq->seq_len = 0;
  if (cp < 0x2000) return adv;
  FontReq req = font_req(s);
  uint32_t face = metrics::fm_pick(mut(set), &req, cp) & 0xFFFF;
  if (face != metrics::kNoFace && metrics::fm_face_is_color(mut(set), face)) {
    seq->seq_len = 1;
    seq->seq_cps[0] = cp;
    seq->seq_width = adv;
    seq->seq_face = face;
    seq->ri_open = (cp >= 0x1F1E6 && cp <= 0x1F1FF) ? 1 : 0;
    return adv;
  }
  if (cp == 0xFE0F && prev != 0) {
    uint32_t e = metrics::fm_pick_emoji(mut(set), prev);
    if (e == metrics::kNoFace) return adv;
    seq->seq_len = 2;
    seq->seq_cps[0] = prev;
    seq->seq_cps[1] = 0xFE0F;
    seq->seq_face = e;
    seq->seq_width = metrics::fm_face_cp_adv(mut(set), e, prev, size);
    seq->ri_open = 0;
  }
  return adv;
}

// ---- Line heights ----

double used_line_height_rq(const Style* s, const FontSet* set, const FontReq* req) {
  double fs = cascade::style_font_size(s);
  double v = cascade::style_length(s, kLineHeightSlot);
  switch (cascade::style_unit(s, kLineHeightSlot)) {
    case cascade::kUnitNormal:
      return metrics::fm_ascent(mut(set), req, fs) + metrics::fm_descent(mut(set), req, fs) +
             metrics::fm_line_gap(mut(set), req, fs);
    case cascade::kUnitNumber:
      return v * fs;
    default:
      return v;
  }
}

double used_line_height_fm(const Style* s, const FontSet* set) {
  FontReq r = font_req(s);
  return used_line_height_rq(s, set, &r);
}

double used_line_height(const Style* s) {
  double fs = cascade::style_font_size(s);
  double v = cascade::style_length(s, kLineHeightSlot);
  switch (cascade::style_unit(s, kLineHeightSlot)) {
    case cascade::kUnitNormal:
      return font_ascent(fs) + font_descent(fs);
    case cascade::kUnitNumber:
      return v * fs;
    default:
      return v;
  }
}

double form_text_baseline(const FontSet* set, const Style* s, double size, double height) {
  FontReq r = font_req(s);
  double a = metrics::fm_ascent(mut(set), &r, size);
  double d = metrics::fm_descent(mut(set), &r, size);
  double lh = used_line_height_fm(s, set);
  return (height - lh) / 2 + std::floor((lh - (a + d)) / 2) + a;
}

}  // namespace box
