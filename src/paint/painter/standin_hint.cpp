// Stand-in for glyph hinting (see standin_hint.h).
#include "paint/painter/standin_hint.h"

namespace autohint {

HintOutline* ah_out_new(void* block) {
  auto* o = static_cast<HintOutline*>(block);
  o->n_points = 0;
  o->n_contours = 0;
  return o;
}

bool ah_hint(const ttf::Font* font, uint32_t glyph, uint32_t, uint32_t size64, HintOutline* out) {
  if (font == nullptr || font->units_per_em == 0) return false;
  int64_t contours = 0;
  int64_t n = ttf::font_points(font, glyph, out->x, out->y, out->flags, out->ends, kMaxPoints,
                               kMaxContours, &contours);
  if (n < 0) return false;
  auto upem = static_cast<int64_t>(font->units_per_em);
  auto s = static_cast<int64_t>(size64);
  for (int64_t i = 0; i < n; ++i) {
    // Font coordinates are 16-bit (plus small variation deltas), so the
    // products stay far inside 64 bits for any size the key can hold.
    int64_t x = out->x[i] * s, y = out->y[i] * s;
    out->x[i] = (x >= 0 ? x + upem / 2 : x - upem / 2) / upem;
    out->y[i] = (y >= 0 ? y + upem / 2 : y - upem / 2) / upem;
  }
  out->n_points = n;
  out->n_contours = contours;
  return true;
}

}  // namespace autohint
