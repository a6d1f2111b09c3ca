// The gray glyph rasteriser: contour decomposition, the cell walk of lines
// and quadratics in 24.8 fixed point, and the row sweep into coverage bytes.
#include "font/raster/fgray.h"

#include "font/raster/contour_internal.h"

namespace fgray {

namespace {

// The cell pool. Slot 0 ends every row list (its x exceeds every column)
// and soaks up whatever falls above, below or right of the bitmap, or
// arrives after the pool ran out; its cover and area are never read.
int64_t cell_x[kCells];
int64_t cell_cover[kCells];
int64_t cell_area[kCells];
int64_t cell_next[kCells];
int64_t row_head[kRows];

int64_t cell_count;  // next free slot
int64_t cur_cell;    // slot receiving the current edge piece
int64_t cur_row;     // row of cur_cell (meaningful when cur_cell is not 0)
int64_t pen_x, pen_y;
int64_t bm_width, bm_height;
bool overflow;
uint64_t renders_done;
uint64_t renders_overflowed;

constexpr int64_t kEndX = 2147483647;

void reset(int64_t width, int64_t height) {
  cell_count = 1;
  cell_x[0] = kEndX;
  cell_cover[0] = 0;
  cell_area[0] = 0;
  cell_next[0] = 0;
  cur_cell = 0;
  cur_row = -1;
  pen_x = pen_y = 0;
  overflow = false;
  bm_width = width;
  bm_height = height;
  for (int64_t y = 0; y < height; y++) row_head[y] = 0;
}

inline bool in_range(int64_t v) {
  return v >= -kMaxCoord && v <= kMaxCoord;
}

}  // namespace

// ---------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------

int64_t g_abs(int64_t v) {
  return v < 0 ? -v : v;
}

int64_t g_trunc(int64_t v) {
  return v >> 8;
}

int64_t g_fract(int64_t v) {
  return v & 255;
}

int64_t g_half(int64_t v) {
  return contour::half(v);
}

int64_t g_udiv(int64_t a, int64_t b) {
  return (int64_t)(((__int128)a * b) >> 32);
}

int64_t g_conic_shift(int64_t d) {
  int64_t n = 0;
  while (d > 64) {
    d >>= 2;
    n++;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

void g_set_cell(int64_t ex, int64_t ey) {
  if (ey < 0 || ey >= bm_height || ex >= bm_width) {
    cur_cell = 0;
    return;
  }
  if (ex < -1) ex = -1;
  // Lists are sorted by x: walking on from the current cell of the same row
  // finds the same place as walking from the row head.
  int64_t prev = -1;
  int64_t s = row_head[ey];
  if (cur_cell != 0 && cur_row == ey && cell_x[cur_cell] <= ex) {
    if (cell_x[cur_cell] == ex) return;
    prev = cur_cell;
    s = cell_next[cur_cell];
  }
  while (cell_x[s] < ex) {
    prev = s;
    s = cell_next[s];
  }
  if (cell_x[s] == ex) {
    cur_cell = s;
    cur_row = ey;
    return;
  }
  if (cell_count > kLastCell) {
    overflow = true;
    cur_cell = 0;
    return;
  }
  int64_t n = cell_count++;
  cell_x[n] = ex;
  cell_cover[n] = 0;
  cell_area[n] = 0;
  cell_next[n] = s;
  if (prev < 0)
    row_head[ey] = n;
  else
    cell_next[prev] = n;
  cur_cell = n;
  cur_row = ey;
}

void g_integrate(int64_t delta, int64_t factor) {
  cell_cover[cur_cell] += delta;
  cell_area[cur_cell] += delta * factor;
}

// ---------------------------------------------------------------------------
// Lines and quadratics
// ---------------------------------------------------------------------------

void g_render_line(int64_t x2, int64_t y2) {
  int64_t x1 = pen_x, y1 = pen_y;
  int64_t ey1 = g_trunc(y1), ey2 = g_trunc(y2);
  if ((ey1 >= bm_height && ey2 >= bm_height) || (ey1 < 0 && ey2 < 0)) {
    pen_x = x2;
    pen_y = y2;
    return;
  }
  int64_t ex1 = g_trunc(x1), ex2 = g_trunc(x2);
  int64_t fx1 = g_fract(x1), fy1 = g_fract(y1);
  int64_t dx = x2 - x1, dy = y2 - y1;

  if (ex1 == ex2 && ey1 == ey2) {
    // Inside one cell: only the last step.
  } else if (dy == 0) {
    g_set_cell(ex2, ey2);
    pen_x = x2;
    pen_y = y2;
    return;
  } else if (dx == 0) {
    if (dy > 0) {
      while (ey1 != ey2) {
        g_integrate(256 - fy1, 2 * fx1);
        ey1++;
        g_set_cell(ex1, ey1);
        fy1 = 0;
      }
    } else {
      while (ey1 != ey2) {
        g_integrate(-fy1, 2 * fx1);
        ey1--;
        g_set_cell(ex1, ey1);
        fy1 = 256;
      }
    }
  } else {
    // prod is the cross product that tells through which side the line
    // leaves the current cell; the reciprocals turn the divisions for the
    // exit points into multiplications.
    int64_t prod = dx * fy1 - dy * fx1;
    int64_t rx = ex1 != ex2 ? 4294967295ll / dx : 0;
    int64_t ry = ey1 != ey2 ? 4294967295ll / dy : 0;
    // The walk crosses each column and row boundary between the two ends
    // once; the bound only guards against a walk that would not end.
    int64_t budget = g_abs(ex2 - ex1) + g_abs(ey2 - ey1) + 2;
    do {
      if (prod - dx * 256 > 0 && prod <= 0) {  // left side
        int64_t fy2 = g_udiv(-prod, -rx);
        prod -= dy * 256;
        g_integrate(fy2 - fy1, fx1);
        ex1--;
        fx1 = 256;
        fy1 = fy2;
      } else if (prod - dx * 256 <= 0 && prod - dx * 256 + dy * 256 > 0) {  // upper side
        prod -= dx * 256;
        int64_t fx2 = g_udiv(-prod, ry);
        g_integrate(256 - fy1, fx1 + fx2);
        ey1++;
        fx1 = fx2;
        fy1 = 0;
      } else if (prod + dy * 256 >= 0 && prod - dx * 256 + dy * 256 <= 0) {  // right side
        prod += dy * 256;
        int64_t fy2 = g_udiv(prod, rx);
        g_integrate(fy2 - fy1, fx1 + 256);
        ex1++;
        fx1 = 0;
        fy1 = fy2;
      } else {  // lower side
        int64_t fx2 = g_udiv(prod, -ry);
        prod += dx * 256;
        g_integrate(-fy1, fx1 + fx2);
        ey1--;
        fx1 = fx2;
        fy1 = 256;
      }
      g_set_cell(ex1, ey1);
    } while ((ex1 != ex2 || ey1 != ey2) && --budget > 0);
  }
  int64_t fx2 = g_fract(x2), fy2 = g_fract(y2);
  g_integrate(fy2 - fy1, fx1 + fx2);
  pen_x = x2;
  pen_y = y2;
}

void g_render_conic(int64_t cx, int64_t cy, int64_t tx, int64_t ty) {
  cx *= 4;
  cy *= 4;
  tx *= 4;
  ty *= 4;
  int64_t r0 = g_trunc(pen_y), r1 = g_trunc(cy), r2 = g_trunc(ty);
  if ((r0 >= bm_height && r1 >= bm_height && r2 >= bm_height) || (r0 < 0 && r1 < 0 && r2 < 0)) {
    pen_x = tx;
    pen_y = ty;
    return;
  }
  int64_t d1x = cx - pen_x, d1y = cy - pen_y;
  int64_t ax = tx - 2 * cx + pen_x, ay = ty - 2 * cy + pen_y;
  int64_t d = g_abs(ax) > g_abs(ay) ? g_abs(ax) : g_abs(ay);
  if (d <= 64) {
    g_render_line(tx, ty);
    return;
  }
  int64_t n = g_conic_shift(d);
  // Forward differencing in 32.32: 2^n steps of t = 2^-n, exact in integers,
  // so the last step lands on the end point.
  int64_t px = pen_x * (int64_t(1) << 32), py = pen_y * (int64_t(1) << 32);
  int64_t sx = d1x * (int64_t(1) << (33 - n)) + ax * (int64_t(1) << (32 - 2 * n));
  int64_t sy = d1y * (int64_t(1) << (33 - n)) + ay * (int64_t(1) << (32 - 2 * n));
  int64_t ix = ax * (int64_t(1) << (33 - 2 * n)), iy = ay * (int64_t(1) << (33 - 2 * n));
  for (int64_t k = int64_t(1) << n; k > 0; k--) {
    px += sx;
    py += sy;
    sx += ix;
    sy += iy;
    g_render_line(px >> 32, py >> 32);
    if (overflow) return;
  }
}

void g_move_to(int64_t x, int64_t y) {
  pen_x = x * 4;
  pen_y = y * 4;
  g_set_cell(g_trunc(pen_x), g_trunc(pen_y));
}

void g_line_to(int64_t x, int64_t y) {
  g_render_line(x * 4, y * 4);
}

// ---------------------------------------------------------------------------
// Contours
// ---------------------------------------------------------------------------

bool g_decompose(const int64_t* xs, const int64_t* ys, const int64_t* tags, const int64_t* ends,
                 int64_t n_points, int64_t n_contours) {
  int64_t first = 0;
  for (int64_t c = 0; c < n_contours; c++) {
    int64_t last = ends[c];
    // Ends must rise and stay inside the points; a contour holds a point.
    if (last < 0 || last >= n_points || last < first) return false;
    for (int64_t i = first; i <= last; i++)
      if (!in_range(xs[i]) || !in_range(ys[i])) return false;
    contour::walk(xs, ys, tags, first, last, g_move_to, g_line_to, g_render_conic);
    // Once the pool has run out the render is abandoned whatever follows.
    if (overflow) return true;
    first = last + 1;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Sweep
// ---------------------------------------------------------------------------

uint8_t g_coverage(int64_t v) {
  int64_t c = v >> 9;
  if (c < 0) c = -c - 1;
  return c > 255 ? 255 : (uint8_t)c;
}

void g_put(uint8_t* out, int64_t x, int64_t y, uint8_t value) {
  if (x < 0 || x >= bm_width || y < 0 || y >= bm_height) return;
  out[(bm_height - 1 - y) * bm_width + x] = value;
}

void g_sweep(uint8_t* out) {
  for (int64_t y = 0; y < bm_height; y++) {
    int64_t acc = 0, x = 0;
    for (int64_t s = row_head[y]; s != 0; s = cell_next[s]) {
      int64_t cx = cell_x[s];
      if (acc != 0 && x < cx) {
        uint8_t v = g_coverage(acc);
        for (; x < cx; x++) g_put(out, x, y, v);
      }
      acc += cell_cover[s] * 512;
      int64_t v = acc - cell_area[s];
      if (v != 0 && cx >= 0) g_put(out, cx, y, g_coverage(v));
      x = cx + 1;
    }
    if (acc != 0) {
      uint8_t v = g_coverage(acc);
      for (; x < bm_width; x++) g_put(out, x, y, v);
    }
  }
}

// ---------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------

bool fg_render(const int64_t* xs, const int64_t* ys, const int64_t* tags, const int64_t* ends,
               int64_t n_points, int64_t n_contours, int64_t width, int64_t height, uint8_t* out) {
  if (width > 0 && height > 0) {
    uint64_t n;
    if (__builtin_mul_overflow((uint64_t)width, (uint64_t)height, &n)) return false;
    for (uint64_t i = 0; i < n; i++) out[i] = 0;
  }
  if (n_points <= 0 || n_contours <= 0 || width <= 0 || height <= 0 || height > kRows) return true;
  reset(width, height);
  if (!g_decompose(xs, ys, tags, ends, n_points, n_contours)) return false;
  if (overflow) {
    renders_overflowed++;
    return false;
  }
  g_sweep(out);
  renders_done++;
  return true;
}

void fg_stats(uint64_t* out_done, uint64_t* out_overflowed) {
  *out_done = renders_done;
  *out_overflowed = renders_overflowed;
}

}  // namespace fgray
