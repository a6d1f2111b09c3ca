// Stand-in for the painters' font selection (see standin_fontsel.h).
#include "paint/painter/standin_fontsel.h"

#include <cmath>

namespace painter {

namespace {

uint64_t nfaces(const FontSet* set) {
  return set->count > 128 ? 128 : set->count;
}

double whole_px(double x) {
  if (!(x > -9e15 && x < 9e15)) return 0;
  return std::floor(x + 0.5);
}

}  // namespace

FontSet* fontset_new(FontSet* set) {
  set->count = 0;
  set->loaded = 0;
  return set;
}

bool fontset_add(FontSet* set, const uint8_t* bytes, uint64_t length) {
  if (set->count >= 128) return false;
  FontFace* f = &set->faces[set->count];
  ttf::font_new(&f->font);
  if (!ttf::font_init(&f->font, bytes, length)) return false;
  f->loaded = 1;
  f->colour = ttf::font_is_color(&f->font) ? 1 : 0;
  ++set->count;
  set->loaded = 1;
  return true;
}

bool fm_present(const FontSet* set) {
  return set != nullptr && set->loaded != 0 && set->count != 0;
}

Font* fm_font(FontSet* set, uint32_t face) {
  face &= 0xFFFF;
  if (!fm_present(set) || face >= nfaces(set)) return nullptr;
  return &set->faces[face].font;
}

bool fm_face_is_color(const FontSet* set, uint32_t face) {
  face &= 0xFFFF;
  return fm_present(set) && face < nfaces(set) && set->faces[face].colour != 0;
}

FontReq font_req(const cascade::Style* s) {
  return box::font_req(s);
}

uint32_t fm_pick(FontSet* set, const FontReq*, uint32_t cp) {
  if (!fm_present(set)) return kNoFace;
  for (uint64_t i = 0; i < nfaces(set); ++i) {
    if (set->faces[i].colour == 0 && ttf::font_glyph_for(&set->faces[i].font, cp) != 0) {
      return static_cast<uint32_t>(i);
    }
  }
  for (uint64_t i = 0; i < nfaces(set); ++i) {
    if (ttf::font_glyph_for(&set->faces[i].font, cp) != 0) return static_cast<uint32_t>(i);
  }
  return 0;
}

uint32_t fm_pick_emoji(FontSet* set, uint32_t cp) {
  if (!fm_present(set)) return kNoFace;
  for (uint64_t i = 0; i < nfaces(set); ++i) {
    if (set->faces[i].colour != 0 && ttf::font_glyph_for(&set->faces[i].font, cp) != 0) {
      return static_cast<uint32_t>(i);
    }
  }
  return kNoFace;
}

uint64_t fm_emoji_lig(FontSet* set, uint32_t face, const uint32_t* cps, uint64_t n,
                      uint32_t* glyph) {
  Font* f = fm_font(set, face);
  if (f == nullptr || n < 2) return 0;
  uint32_t gl[12];
  if (n > 12) n = 12;
  for (uint64_t i = 0; i < n; ++i) gl[i] = ttf::font_glyph_for(f, cps[i]);
  uint32_t lig = 0;
  uint64_t used = ttf::font_ccmp_ligature(f, gl, n, &lig);
  if (used >= 2 && glyph != nullptr) *glyph = lig;
  return used;
}

double fm_ascent(FontSet* set, const FontReq*, double size) {
  Font* f = fm_font(set, 0);
  if (f == nullptr || f->units_per_em == 0) return whole_px(0.8 * size);
  return whole_px(f->ascent * size / f->units_per_em);
}

double fm_descent(FontSet* set, const FontReq*, double size) {
  Font* f = fm_font(set, 0);
  if (f == nullptr || f->units_per_em == 0) return whole_px(0.2 * size);
  double d = f->descent < 0 ? -f->descent : f->descent;
  return whole_px(d * size / f->units_per_em);
}

uint32_t fm_face_uid(const FontSet*, uint32_t face) {
  return (face & 0x7FFF) + 1;
}

int32_t fm_core_units(FontSet* set, uint32_t face, uint32_t left, uint32_t right) {
  Font* f = fm_font(set, face);
  if (f == nullptr) return 0;
  return ttf::font_kern(f, ttf::font_glyph_for(f, left), ttf::font_glyph_for(f, right));
}

bool default_ignorable(uint32_t cp) {
  return cp == 0xAD || cp == 0x34F || cp == 0x61C || (cp >= 0x115F && cp <= 0x1160) ||
         (cp >= 0x17B4 && cp <= 0x17B5) || (cp >= 0x180B && cp <= 0x180F) ||
         (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x206F) || cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         cp == 0xFEFF || cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFF8) ||
         (cp >= 0x1BCA0 && cp <= 0x1BCA3) || (cp >= 0x1D173 && cp <= 0x1D17A) ||
         (cp >= 0xE0000 && cp <= 0xE0FFF);
}

}  // namespace painter
