// Stand-in for font selection as far as the painters use it: a font set of
// up to 128 opened sfnt faces, face choice for a code point (the first face
// that maps it, else face 0; no family matching and no synthetic styles),
// ascent and descent in whole pixels, face identities, pair kerning, the
// emoji face choice and ccmp ligatures, and the default-ignorable test.
// The font-selection module replaces this file under the same names; the
// painters' callers do not change.
#pragma once

#include <cstdint>

#include "font/sfnt/ttf.h"
#include "layout/box/font.h"

namespace painter {

using Font = ttf::Font;
using FontReq = box::FontReq;

struct FontFace {
  Font font;
  uint64_t loaded;
  int32_t colour;  // 1 for faces with COLR layers or colour bitmaps
};

struct FontSet {
  FontFace faces[128];
  uint64_t count;
  uint64_t loaded;
};

inline constexpr uint32_t kNoFace = 0xFFFF;
inline constexpr uint32_t kSynthOblique = 0x10000;
inline constexpr uint32_t kSynthBold = 0x20000;

FontSet* fontset_new(FontSet* set);
// Opens the bytes (borrowed, kept alive by the caller) as the next face.
bool fontset_add(FontSet* set, const uint8_t* bytes, uint64_t length);
bool fm_present(const FontSet* set);
Font* fm_font(FontSet* set, uint32_t face);
bool fm_face_is_color(const FontSet* set, uint32_t face);

FontReq font_req(const cascade::Style* s);
uint32_t fm_pick(FontSet* set, const FontReq* req, uint32_t cp);
uint32_t fm_pick_emoji(FontSet* set, uint32_t cp);
uint64_t fm_emoji_lig(FontSet* set, uint32_t face, const uint32_t* cps, uint64_t n,
                      uint32_t* glyph);
double fm_ascent(FontSet* set, const FontReq* req, double size);
double fm_descent(FontSet* set, const FontReq* req, double size);
uint32_t fm_face_uid(const FontSet* set, uint32_t face);
int32_t fm_core_units(FontSet* set, uint32_t face, uint32_t left, uint32_t right);
bool default_ignorable(uint32_t cp);

}  // namespace painter
