// The gray glyph rasteriser: one hinted glyph outline (TrueType-style
// contours of on-curve points and quadratic control points in 26.6 fixed
// point) becomes an 8-bit coverage bitmap. Every line and flattened quadratic
// is walked through a sparse grid of cells in 24.8 fixed point, each cell
// collecting a cover (signed vertical extent) and an area; a sweep over each
// row turns the cells into coverage with the nonzero rule.
//
// The working state is fixed module storage (one instance): renders must not
// overlap, and nothing is allocated.
#pragma once

#include <cstdint>

namespace fgray {

// Limits of the module storage.
inline constexpr int64_t kCells = 32000;     // cell slots (slot 0 is the end marker)
inline constexpr int64_t kLastCell = 31998;  // highest slot a new cell may take
inline constexpr int64_t kRows = 700;        // row heads: the tallest bitmap
// Coordinates further from 0 than this (26.6, about two million pixels) are
// refused: the 32.32 curve stepping needs the headroom.
inline constexpr int64_t kMaxCoord = int64_t(1) << 27;

// Renders the outline into `out` (width x height bytes, top row first, zeroed
// first). Points are 26.6 with y up and (0, 0) the bitmap's bottom-left
// corner; tags are 1 for on-curve points, anything else for a quadratic
// control point; ends[c] is the index of contour c's last point. True when
// the bitmap holds the glyph, or for degenerate input (no points or
// contours, a size of 0, more than 700 rows); false with a zero bitmap when
// the outline was refused (a contour end out of order or range, a coordinate
// beyond kMaxCoord) or the cell pool ran out.
bool fg_render(const int64_t* xs, const int64_t* ys, const int64_t* tags, const int64_t* ends,
               int64_t n_points, int64_t n_contours, int64_t width, int64_t height, uint8_t* out);
// Renders completed and renders abandoned because the cell pool ran out.
void fg_stats(uint64_t* out_done, uint64_t* out_overflowed);

// The steps of a render, over the module state (exposed for tests).
bool g_decompose(const int64_t* xs, const int64_t* ys, const int64_t* tags, const int64_t* ends,
                 int64_t n_points, int64_t n_contours);
void g_move_to(int64_t x, int64_t y);
void g_line_to(int64_t x, int64_t y);
void g_render_line(int64_t x2, int64_t y2);
void g_render_conic(int64_t cx, int64_t cy, int64_t tx, int64_t ty);
void g_set_cell(int64_t ex, int64_t ey);
void g_integrate(int64_t delta, int64_t factor);
void g_sweep(uint8_t* out);
uint8_t g_coverage(int64_t v);
void g_put(uint8_t* out, int64_t x, int64_t y, uint8_t value);

int64_t g_abs(int64_t v);
int64_t g_trunc(int64_t v);
int64_t g_fract(int64_t v);
int64_t g_half(int64_t v);
int64_t g_udiv(int64_t a, int64_t b);

// A quadratic whose second difference is d (24.8, the larger coordinate) is
// drawn as 2^n lines for this n: 0 up to a quarter pixel, else the number of
// shifts right by 2 that bring d to a quarter pixel or less.
int64_t g_conic_shift(int64_t d);

}  // namespace fgray
