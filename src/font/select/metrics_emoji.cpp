// Emoji sequences: whether a code point continues an open sequence, the
// "ccmp" ligature of a whole sequence in its colour face, the advance of
// such a ligature and the width change that U+FE0F asks for.
#include "font/select/metrics_internal.h"
#include "font/sfnt/otl.h"

namespace metrics {

namespace {

constexpr uint64_t kMaxGlyphs = 16;

bool regional_indicator(uint32_t cp) {
  return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

}  // namespace

bool fm_emoji_seq_cont(uint32_t prev, uint32_t next, bool pending) {
  if (next == 0x200D || prev == 0x200D || next == 0xFE0F) return true;
  if (next >= 0x1F3FB && next <= 0x1F3FF) return true;
  if (next == 0x20E3) return true;
  if (next >= 0xE0020 && next <= 0xE007F) return true;
  return pending && regional_indicator(next);
}

uint64_t fm_emoji_lig(FontSet* set, uint32_t pick, const uint32_t* cps, uint64_t n,
                      uint32_t* glyph) {
  if (!has_fonts(set)) return 0;
  FontFace* face = face_at(set, pick);
  if (face == nullptr) return 0;
  ttf::Font* f = &face->font;
  uint32_t glyphs[kMaxGlyphs];
  uint64_t index[kMaxGlyphs];
  uint64_t k = 0;
  for (uint64_t j = 0; j < n && k < kMaxGlyphs; ++j) {
    uint32_t g = ttf::font_glyph_for(f, cps[j]);
    if (g != 0) {
      glyphs[k] = g;
      index[k] = j;
      ++k;
    } else if (!fm_ignorable(cps[j])) {
      break;
    }
  }
  if (k < 2 || f->gsub_length == 0) return 0;
  uint32_t lig = 0;
  uint64_t used = 0;
  if (!otl::otl_ligature(f->data, f->length, f->gsub, otl::tag4('c', 'c', 'm', 'p'), glyphs, k,
                         &lig, &used)) {
    return 0;
  }
  if (used < 2 || used > k) return 0;
  if (glyph != nullptr) *glyph = lig;
  uint64_t r = index[used - 1] + 1;
  while (r < n && fm_ignorable(cps[r])) ++r;
  return r;
}

double fm_emoji_lig_adv(FontSet* set, uint32_t pick, uint32_t glyph, double size) {
  FontFace* face = face_at(set, pick);
  return face == nullptr ? 0.0 : ttf::font_adv_px(&face->font, glyph, size);
}

double fm_vs16_delta(FontSet* set, const FontReq* req, uint32_t cp, double size) {
  if (cp == 0 || !has_fonts(set)) return 0;
  if (fm_face_is_color(set, fm_pick(set, req, cp))) return 0;
  uint32_t e = fm_pick_emoji(set, cp);
  if (e == kNoFace) return 0;
  ttf::Font* f = &set->faces[e].font;
  return ttf::font_adv_px(f, ttf::font_glyph_for(f, cp), size) - fm_advance(set, req, cp, size);
}

}  // namespace metrics
