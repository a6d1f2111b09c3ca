// The coverage raster: outlines made of lines, quadratic and cubic Bezier
// curves become anti-aliased coverage by signed-area accumulation. Each edge
// adds, per pixel row it crosses, its signed vertical extent spread over the
// cells of that row; a running sum along each row (the finish) then gives the
// covered fraction of every pixel. The record owns no memory: its owner
// attaches a buffer of f64 cells once and reuses it for every shape.
#pragma once

#include <cstdint>

namespace raster {

// Eight 64-bit words, in this order. Row r of the current shape occupies the
// cells r * stride ... r * stride + stride - 1; the two cells past `width` in
// each row catch what spills over the right edge and are never read.
struct Raster {
  double* cells;      // first cell of the attached buffer (not owned)
  uint64_t capacity;  // size of that buffer in bytes
  uint64_t width;     // pixel columns of the current shape
  uint64_t height;    // pixel rows of the current shape
  uint64_t stride;    // cells per row: width + 2
  double origin_x;    // device x of the left edge of column 0
  double origin_y;    // device y of the top edge of row 0
  uint64_t ok;        // nonzero while usable; 0 after a begin that did not fit
};
static_assert(sizeof(Raster) == 64);

// Record and memory.
Raster* raster_new(Raster* r);
// (width + 2) * height * 8; UINT64_MAX when that does not fit in 64 bits.
uint64_t raster_bytes_needed(uint64_t width, uint64_t height);
void raster_attach(Raster* r, double* cells, uint64_t capacity);
void raster_free(Raster* r);
bool raster_ok(const Raster* r);
uint64_t raster_width(const Raster* r);
uint64_t raster_height(const Raster* r);

// Shape lifecycle. A begin stores the origin and size, then clears the cells
// of the shape; it fails (ok = 0) when the shape does not fit the buffer.
bool raster_begin(Raster* r, uint64_t width, uint64_t height, double origin_x, double origin_y);
// As raster_begin, but the cells of rows keep_y0 <= row < keep_y1, columns
// keep_x0 <= c < keep_x1 are left as they are (when keep_x0 < keep_x1 <= stride).
bool raster_begin_get(Raster* r, uint64_t width, uint64_t height, uint64_t keep_y0,
                      uint64_t keep_y1, uint64_t keep_x0, uint64_t keep_x1, double origin_x,
                      double origin_y);

// Drawing in device coordinates (the origin is subtracted).
void raster_line(Raster* r, double x0, double y0, double x1, double y1);
void raster_quad(Raster* r, double x0, double y0, double cx, double cy, double x1, double y1);
void raster_cubic(Raster* r, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                  double x1, double y1);
// Drawing in raster-local coordinates: one straight segment's signed area.
void accumulate(Raster* r, double x0, double y0, double x1, double y1);
// Spreads one row piece (0 <= xa <= xb <= width) of signed height d.
void span(Raster* r, uint64_t row, double xa, double xb, double d);
// Adds v to one cell; ignored outside the shape's rows or the row's stride.
void cell_add(Raster* r, uint64_t row, int64_t column, double v);
// Number of line pieces for a curve whose control polygon is d long (1..400).
int64_t steps_for(double d);

// Finishing: the running sums become coverage in [0, 1].
void raster_finish(Raster* r);
void raster_finish_get(Raster* r, uint64_t keep_y0, uint64_t keep_y1, uint64_t keep_x0,
                       uint64_t keep_x1);
void raster_finish_evenodd(Raster* r);

// Reading.
double raster_cov(const Raster* r, uint64_t x, uint64_t y);
double* raster_cov_row(const Raster* r, uint64_t y);
uint64_t raster_used_x0(const Raster* r);
uint64_t raster_used_y0(const Raster* r);
uint64_t raster_used_x1(const Raster* r);
uint64_t raster_used_y1(const Raster* r);

// The raster's own float helpers (no library calls).
bool fis_nan(double x);
double ffabs(double x);
double ftrunc(double x);
double ffloor(double x);
double fceil(double x);
double fsqrt(double x);

}  // namespace raster
