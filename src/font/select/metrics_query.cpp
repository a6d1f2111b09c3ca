// Metric queries in pixels: vertical metrics with their rounding rule,
// units per em, advances and pair kerning through their direct-mapped
// caches, text-field widths, the advance of a face's glyph, the face
// identity numbers of the painter's glyph cache, and the module counters.
#include <cmath>

#include "font/select/metrics_internal.h"

namespace metrics {

AdvEntry adv_cache[kAdvSlots];
KernEntry kern_cache[kKernSlots];

namespace {

// Face identity table: keys (0 = free slot) and their ids.
constexpr uint64_t kUidSlots = 4096;
constexpr uint32_t kUidMax = 32767;
uint64_t uid_keys[kUidSlots];
uint32_t uid_ids[kUidSlots];
uint32_t uid_counter = 0;

// The face that the vertical metrics of a request use: chosen with code
// point 0, by families and generic family alone.
FontFace* metric_face(FontSet* set, const FontReq* req) {
  return face_at(set, fm_pick(set, req, 0));
}

double scaled(int64_t value, uint32_t units, double size) {
  return static_cast<double>(value) * size / static_cast<double>(units);
}

// Kerning of a pair in font units through the cache (both paths of the
// kerning cache share it).
int32_t kern_units(FontSet* set, uint32_t pick, uint32_t left, uint32_t right, uint32_t* units) {
  uint64_t slot = kn_index(set, pick, left, right);
  KernEntry& e = kern_cache[slot];
  if (e.valid != 0 && e.set == set && e.pick == pick && e.left == left && e.right == right) {
    ++counters.kn_hit;
    *units = e.units;
    return e.kern;
  }
  ++counters.kn_miss;
  FontFace* face = face_at(set, pick);
  int32_t k = 0;
  uint32_t u = 1000;
  if (face != nullptr) {
    ttf::Font* f = &face->font;
    u = f->units_per_em;
    if (f->kern_length != 0 || f->gpos_length != 0) {
      k = ttf::font_kern(f, ttf::font_glyph_for(f, left), ttf::font_glyph_for(f, right));
    }
  }
  e.valid = 1;
  e.pick = pick;
  e.left = left;
  e.right = right;
  e.kern = k;
  e.units = u;
  e.set = set;
  *units = u;
  return k;
}

}  // namespace

double round_px(double x) {
  if (std::isnan(x) || x > 9e15 || x < -9e15) return 0;
  return std::floor(x + 0.5);
}

// ---------------------------------------------------------------------------
// Vertical metrics
// ---------------------------------------------------------------------------

double fm_ascent(FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return round_px(0.8 * size);
  FontFace* f = metric_face(set, req);
  return round_px(scaled(f->font.ascent, f->font.units_per_em, size));
}

double fm_descent(FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return round_px(0.2 * size);
  FontFace* f = metric_face(set, req);
  return round_px(scaled(f->font.descent, f->font.units_per_em, size));
}

double fm_line_gap(FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return 0;
  FontFace* f = metric_face(set, req);
  return round_px(scaled(f->font.line_gap, f->font.units_per_em, size));
}

double fm_xheight(FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return fm_ascent(set, req, size);
  FontFace* f = metric_face(set, req);
  int32_t xh = ttf::font_x_height(&f->font);
  if (xh <= 0) return fm_ascent(set, req, size);
  return scaled(xh, f->font.units_per_em, size);
}

double fm_upem(FontSet* set, const FontReq* req) {
  if (!has_fonts(set)) return 1000;
  return metric_face(set, req)->font.units_per_em;
}

// ---------------------------------------------------------------------------
// Advances and kerning
// ---------------------------------------------------------------------------

uint64_t av_index(const FontSet* set, uint32_t pick, uint32_t cp) {
  uint64_t h = kMixStart;
  h = pk_mix(h, reinterpret_cast<uint64_t>(set));
  h = pk_mix(h, pick);
  h = pk_mix(h, cp);
  return h & (kAdvSlots - 1);
}

uint64_t kn_index(const FontSet* set, uint32_t pick, uint32_t left, uint32_t right) {
  uint64_t h = kMixStart;
  h = pk_mix(h, reinterpret_cast<uint64_t>(set));
  h = pk_mix(h, pick);
  h = pk_mix(h, left);
  h = pk_mix(h, right);
  return h & (kKernSlots - 1);
}

double fm_advance(FontSet* set, const FontReq* req, uint32_t cp, double size) {
  if (!has_fonts(set)) return size;
  if (fm_ignorable(cp)) return 0;
  uint32_t p = fm_pick(set, req, cp);
  uint64_t slot = av_index(set, p, cp);
  AdvEntry& e = adv_cache[slot];
  if (e.valid != 0 && e.set == set && e.pick == p && e.cp == cp) {
    ++counters.av_hit;
  } else {
    ++counters.av_miss;
    FontFace* face = face_at(set, p);
    uint32_t g = 0;
    int32_t adv = 0;
    uint32_t units = 1000;
    if (face != nullptr) {
      ttf::Font* f = &face->font;
      g = ttf::font_glyph_for(f, cp);
      adv = ttf::font_advance(f, g);
      units = f->units_per_em;
      if (ttf::font_cb_ppem(f) != 0) {
        uint32_t b = ttf::font_cb_advance(f, g);
        if (b > 0) {
          adv = static_cast<int32_t>(b);
          units = ttf::font_cb_ppem(f);
        }
      }
    }
    e.valid = 1;
    e.pick = p;
    e.cp = cp;
    e.glyph = g;
    e.advance = adv;
    e.units = units;
    e.set = set;
  }
  uint32_t units = e.units == 0 ? 1000 : e.units;
  double px = scaled(e.advance, units, size);
  if ((p & kSynthBold) != 0) px += size * synth_bold_px();
  return px;
}

double fm_kern(FontSet* set, const FontReq* req, uint32_t left, uint32_t right, double size) {
  if (!has_fonts(set)) return 0;
  uint32_t pa = fm_pick(set, req, left);
  uint32_t pb = fm_pick(set, req, right);
  if ((pa & 0xFFFF) != (pb & 0xFFFF)) return 0;
  uint32_t units = 0;
  int32_t k = kern_units(set, pa, left, right, &units);
  if (k == 0) return 0;
  return scaled(k, units == 0 ? 1000 : units, size);
}

int32_t fm_core_units(FontSet* set, uint32_t pick, uint32_t left, uint32_t right) {
  uint32_t units = 0;
  return kern_units(set, pick, left, right, &units);
}

// ---------------------------------------------------------------------------
// Text fields, face advances, identities
// ---------------------------------------------------------------------------

double fm_field_avg(FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return -1;
  FontFace* face = face_at(set, fm_pick(set, req, 0x30));
  if (face == nullptr) return -1;
  double units = face->font.units_per_em;
  int32_t avg = ttf::font_avg_char_width(&face->font);
  if (units <= 0 || avg <= 0) return -1;
  double v = avg * size / units;
  double t = std::trunc(v);
  return v - t >= 0.5 ? t + 1 : v;
}

double fm_field_width(FontSet* set, const FontReq* req, double size, double chars) {
  double avg = fm_field_avg(set, req, size);
  if (avg < 0) return -1;
  FontFace* face = face_at(set, fm_pick(set, req, 0x30));
  if (face == nullptr) return -1;
  double units = face->font.units_per_em;
  int32_t w = ttf::font_bbox_width(&face->font);
  if (w <= 0) return -1;
  double m = std::trunc(w * size / units + 0.5);
  double t = (chars - 1) * avg + m;
  double tt = std::trunc(t);
  return t - tt > 0.000001 ? tt + 1 : t;
}

double fm_face_cp_adv(FontSet* set, uint32_t pick, uint32_t cp, double size) {
  FontFace* face = face_at(set, pick);
  if (face == nullptr) return 0;
  return ttf::font_adv_px(&face->font, ttf::font_glyph_for(&face->font, cp), size);
}

uint64_t uid_mix(uint64_t h, uint64_t v) {
  uint64_t x = (h ^ v) * 0x100000001B3ull;
  x ^= x >> 29;
  return x * 0x85EBCA77ull;
}

uint32_t fm_face_uid(const FontSet* set, uint32_t pick) {
  const FontFace* f = &set->faces[(pick & 0xFFFF) < 128 ? (pick & 0xFFFF) : 0];
  uint64_t h = 0x14650FB0739D0383ull;
  const uint64_t words[] = {
      reinterpret_cast<uint64_t>(f->font.data),
      f->font.length,
      f->family,
      f->weight,
      static_cast<uint32_t>(f->italic),
      f->inst_weight,
      f->opsz + (static_cast<uint64_t>(static_cast<uint32_t>(f->has_opsz)) << 32),
      f->inst_width};
  for (uint64_t w : words) h = uid_mix(h, w);
  h |= 1;
  uint64_t slot = h & (kUidSlots - 1);
  for (uint64_t i = 0; i < kUidSlots; ++i) {
    if (uid_keys[slot] == h) return uid_ids[slot];
    if (uid_keys[slot] == 0 && uid_counter < kUidMax) {
      uid_keys[slot] = h;
      uid_ids[slot] = ++uid_counter;
      return uid_ids[slot];
    }
    slot = (slot + 1) & (kUidSlots - 1);
  }
  return static_cast<uint32_t>(((h >> 20) & 0x7FFF) | 1);
}

// ---------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------

uint64_t fm_z_pick() {
  return counters.pick;
}
uint64_t fm_z_bif() {
  return counters.bif;
}
uint64_t fm_z_hasg() {
  return counters.hasg;
}
uint64_t fm_z_pr_hit() {
  return counters.pr_hit;
}
uint64_t fm_z_pk_treff() {
  return counters.pk_hit;
}
uint64_t fm_z_pk_fail() {
  return counters.pk_miss;
}
uint64_t fm_z_pk_empty() {
  return counters.clears;
}
uint64_t fm_z_av_treff() {
  return counters.av_hit;
}
uint64_t fm_z_av_fail() {
  return counters.av_miss;
}
uint64_t fm_z_kn_treff() {
  return counters.kn_hit;
}
uint64_t fm_z_kn_fail() {
  return counters.kn_miss;
}

void fm_z_reset() {
  counters.pick = 0;
  counters.bif = 0;
  counters.hasg = 0;
}

}  // namespace metrics
