#include "layout/box/fontsel.h"

#include <cmath>

namespace fontsel {

namespace {

bool has_fonts(const FontSet* set) { return set != nullptr && set->loaded != 0 && set->count != 0; }

bool maps(const Font* f, uint32_t cp) { return f->map_hi != 0 && cp >= f->map_lo && cp <= f->map_hi; }

uint64_t face_count(const FontSet* set) { return set->count > 128 ? 128 : set->count; }

// The face for the vertical metrics: code point 0 chooses the first face.
const Font* metric_face(const FontSet* set, const FontReq* req) {
  uint32_t p = fm_pick(set, req, 0) & 0xFFFF;
  return p == kNoFace ? nullptr : &set->faces[p].font;
}

}  // namespace

double round_px(double x) {
  if (std::isnan(x) || x > 9e15 || x < -9e15) return 0;
  return std::floor(x + 0.5);
}

bool fm_ignorable(uint32_t cp) {
  return cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2060 && cp <= 0x2064) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

uint32_t fm_pick(const FontSet* set, const FontReq*, uint32_t cp) {
  if (!has_fonts(set)) return kNoFace;
  if (cp == 0) return 0;
  uint64_t n = face_count(set);
  for (uint64_t i = 0; i < n; ++i) {
    if (maps(&set->faces[i].font, cp)) return static_cast<uint32_t>(i);
  }
  return kNoFace;
}

double fm_ascent(const FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return round_px(0.8 * size);
  const Font* f = metric_face(set, req);
  return round_px((f == nullptr ? 0.8 : f->ascent) * size);
}

double fm_descent(const FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return round_px(0.2 * size);
  const Font* f = metric_face(set, req);
  return round_px((f == nullptr ? 0.2 : f->descent) * size);
}

double fm_line_gap(const FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return 0;
  const Font* f = metric_face(set, req);
  return f == nullptr ? 0 : round_px(f->line_gap * size);
}

double fm_xheight(const FontSet* set, const FontReq* req, double size) {
  if (has_fonts(set)) {
    const Font* f = metric_face(set, req);
    if (f != nullptr && f->xheight > 0) return f->xheight * size;
  }
  return fm_ascent(set, req, size);
}

double fm_advance(const FontSet* set, const FontReq* req, uint32_t cp, double size) {
  if (!has_fonts(set)) return size;
  if (fm_ignorable(cp)) return 0;
  uint32_t p = fm_pick(set, req, cp) & 0xFFFF;
  if (p == kNoFace) return size;
  return set->faces[p].font.advance * size;
}

double fm_kern(const FontSet*, const FontReq*, uint32_t, uint32_t, double) { return 0; }

uint32_t fm_pick_emoji(const FontSet* set, uint32_t cp) {
  if (!has_fonts(set)) return kNoFace;
  uint64_t n = face_count(set);
  for (uint64_t i = 0; i < n; ++i) {
    if (set->faces[i].colour != 0 && maps(&set->faces[i].font, cp)) return static_cast<uint32_t>(i);
  }
  return kNoFace;
}

double fm_vs16_delta(const FontSet* set, const FontReq* req, uint32_t cp, double size) {
  uint32_t e = fm_pick_emoji(set, cp);
  if (e == kNoFace) return 0;
  return set->faces[e].font.advance * size - fm_advance(set, req, cp, size);
}

uint64_t fm_emoji_lig(const FontSet* set, uint32_t face, const uint32_t* cps, uint64_t n,
                      uint32_t* glyph) {
  if (!has_fonts(set) || face >= face_count(set) || n < 2) return 0;
  const Font* f = &set->faces[face].font;
  if (f->lig_n < 2 || f->lig_n > 12 || f->lig_n > n) return 0;
  for (uint32_t i = 0; i < f->lig_n; ++i) {
    if (cps[i] != f->lig[i]) return 0;
  }
  if (glyph != nullptr) *glyph = f->lig_glyph;
  return f->lig_n;
}

bool fm_emoji_seq_cont(uint32_t prev, uint32_t cp, bool ri_open) {
  if (cp == 0x200D || prev == 0x200D || cp == 0xFE0F) return true;
  if (cp >= 0x1F3FB && cp <= 0x1F3FF) return true;
  if (cp == 0x20E3 || (cp >= 0xE0020 && cp <= 0xE007F)) return true;
  return ri_open && cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

double fm_field_avg(const FontSet* set, const FontReq* req, double size) {
  if (!has_fonts(set)) return -1;
  uint32_t p = fm_pick(set, req, 0x30) & 0xFFFF;
  if (p == kNoFace || set->faces[p].font.field_avg <= 0) return -1;
  return set->faces[p].font.field_avg * size;
}

double fm_field_width(const FontSet* set, const FontReq* req, double size, double chars) {
  double avg = fm_field_avg(set, req, size);
  return avg <= 0 ? -1 : chars * avg;
}

uint64_t fm_epoch() { return 0; }

uint32_t font_glyph_for(const Font* font, uint32_t cp) {
  if (font == nullptr || !maps(font, cp)) return 0;
  return cp - font->map_lo + 1;
}

double font_adv_px(const Font* font, uint32_t glyph, double size) {
  if (font == nullptr) return 0;
  if (font->lig_n != 0 && glyph == font->lig_glyph) return font->lig_advance * size;
  return font->advance * size;
}

}  // namespace fontsel
