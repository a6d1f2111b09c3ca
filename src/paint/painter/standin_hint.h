// Stand-in for glyph hinting: the hint outline record and an "auto-hinter"
// that only scales a TrueType glyph's outline from font units to 1/64 pixel
// (no grid fitting). Glyphs without glyf data are declined. The hinting
// subsystem replaces this file under the same names.
#pragma once

#include <cstdint>

#include "font/sfnt/ttf.h"

namespace autohint {

inline constexpr int64_t kMaxPoints = 1100;
inline constexpr int64_t kMaxContours = 160;

// The outline record, laid out in a 65,536-byte block.
struct HintOutline {
  int64_t n_points;
  int64_t n_contours;
  int64_t x[kMaxPoints];  // 1/64 px, y up, relative to the glyph origin
  int64_t y[kMaxPoints];
  int64_t flags[kMaxPoints];  // 1 on-curve
  int64_t ends[kMaxContours];
};
static_assert(sizeof(HintOutline) <= 65536);

HintOutline* ah_out_new(void* block);
bool ah_hint(const ttf::Font* font, uint32_t glyph, uint32_t cp, uint32_t size64, HintOutline* out);

}  // namespace autohint
