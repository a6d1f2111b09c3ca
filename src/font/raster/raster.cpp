// The coverage raster: signed-area accumulation of line segments, curve
// flattening, and the nonzero and even-odd finishes.
#include "font/raster/raster.h"

namespace raster {

// ---------------------------------------------------------------------------
// Float helpers
// ---------------------------------------------------------------------------

bool fis_nan(double x) {
  return x != x;
}

double ffabs(double x) {
  return x < 0 ? 0 - x : x;
}

double ftrunc(double x) {
  if (fis_nan(x)) return 0.0;
  if (x > 9e15) return 9e15;
  if (x < -9e15) return -9e15;
  return (double)(int64_t)x;
}

double ffloor(double x) {
  double t = ftrunc(x);
  return t > x ? t - 1 : t;
}

double fceil(double x) {
  double t = ftrunc(x);
  return x > t ? t + 1 : t;
}

double fsqrt(double x) {
  if (fis_nan(x) || x <= 0) return 0.0;
  double g = 1;
  while (x > g * g) g *= 2;
  for (int i = 0; i < 8; i++) g = (g + x / g) * 0.5;
  return g;
}

// ---------------------------------------------------------------------------
// Record and memory
// ---------------------------------------------------------------------------

Raster* raster_new(Raster* r) {
  *r = Raster{};
  r->ok = 1;
  return r;
}

uint64_t raster_bytes_needed(uint64_t width, uint64_t height) {
  uint64_t stride, cells, bytes;
  if (__builtin_add_overflow(width, 2, &stride) || __builtin_mul_overflow(stride, height, &cells) ||
      __builtin_mul_overflow(cells, 8, &bytes))
    return UINT64_MAX;
  return bytes;
}

void raster_attach(Raster* r, double* cells, uint64_t capacity) {
  r->cells = cells;
  r->capacity = capacity;
}

void raster_free(Raster* r) {
  r->cells = nullptr;
  r->capacity = 0;
}

bool raster_ok(const Raster* r) {
  return r->ok != 0;
}
uint64_t raster_width(const Raster* r) {
  return r->width;
}
uint64_t raster_height(const Raster* r) {
  return r->height;
}

// ---------------------------------------------------------------------------
// Shape lifecycle
// ---------------------------------------------------------------------------

// Stores the shape's geometry; answers whether the cells may be touched
// (false for an empty shape, which begins successfully, and for one that does
// not fit, which sets ok = 0).
static bool begin_common(Raster* r, uint64_t width, uint64_t height, double origin_x,
                         double origin_y, bool* fits) {
  r->origin_x = origin_x;
  r->origin_y = origin_y;
  r->width = width;
  r->height = height;
  r->stride = width + 2;
  *fits = true;
  if (width == 0 || height == 0) {
    r->ok = 1;
    return false;
  }
  // A size that does not fit in 64 bits reads as UINT64_MAX, which no buffer
  // reaches (an attached buffer of that size cannot exist).
  uint64_t need = raster_bytes_needed(width, height);
  if (need == UINT64_MAX || need > r->capacity || r->cells == nullptr) {
    r->ok = 0;
    *fits = false;
    return false;
  }
  r->ok = 1;
  return true;
}

bool raster_begin(Raster* r, uint64_t width, uint64_t height, double origin_x, double origin_y) {
  bool fits;
  if (!begin_common(r, width, height, origin_x, origin_y, &fits)) return fits;
  uint64_t n = r->stride * height;
  for (uint64_t i = 0; i < n; i++) r->cells[i] = 0.0;
  return true;
}

bool raster_begin_get(Raster* r, uint64_t width, uint64_t height, uint64_t keep_y0,
                      uint64_t keep_y1, uint64_t keep_x0, uint64_t keep_x1, double origin_x,
                      double origin_y) {
  bool fits;
  if (!begin_common(r, width, height, origin_x, origin_y, &fits)) return fits;
  bool box = keep_x0 < keep_x1 && keep_x1 <= r->stride;
  for (uint64_t y = 0; y < height; y++) {
    double* row = r->cells + y * r->stride;
    if (box && y >= keep_y0 && y < keep_y1) {
      for (uint64_t c = 0; c < keep_x0; c++) row[c] = 0.0;
      for (uint64_t c = keep_x1; c < r->stride; c++) row[c] = 0.0;
    } else {
      for (uint64_t c = 0; c < r->stride; c++) row[c] = 0.0;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Accumulation
// ---------------------------------------------------------------------------

void cell_add(Raster* r, uint64_t row, int64_t column, double v) {
  if (row >= r->height || column < 0 || (uint64_t)column >= r->stride) return;
  r->cells[row * r->stride + (uint64_t)column] += v;
}

void span(Raster* r, uint64_t row, double xa, double xb, double d) {
  int64_t i0 = (int64_t)ffloor(xa);
  int64_t i1 = (int64_t)fceil(xb);
  if (i1 <= i0 + 1) {
    double m = (xa + xb) * 0.5 - (double)i0;
    double a = d * m;
    cell_add(r, row, i0, d - a);
    cell_add(r, row, i0 + 1, a);
    return;
  }
  double k = 1 / (xb - xa);
  double f0 = xa - (double)i0;
  double a0 = k * 0.5 * (1 - f0) * (1 - f0);
  double f1 = (xb - (double)i1) + 1;
  double a1 = k * 0.5 * f1 * f1;
  cell_add(r, row, i0, d * a0);
  if (i1 == i0 + 2) {
    cell_add(r, row, i0 + 1, d * ((1 - a0) - a1));
  } else {
    double s = k * (1.5 - f0);
    cell_add(r, row, i0 + 1, d * (s - a0));
    for (int64_t c = i0 + 2; c <= i1 - 2; c++) cell_add(r, row, c, d * k);
    cell_add(r, row, i1 - 1, d * ((1 - (s + (double)(i1 - i0 - 3) * k)) - a1));
  }
  cell_add(r, row, i1, d * a1);
}

void accumulate(Raster* r, double x0, double y0, double x1, double y1) {
  if (r->ok == 0 || r->width == 0 || r->height == 0) return;
  if (y0 == y1) return;
  if (fis_nan(x0) || fis_nan(y0) || fis_nan(x1) || fis_nan(y1)) return;
  double tx, ty, bx, by, dir;
  if (y1 < y0) {
    tx = x1, ty = y1, bx = x0, by = y0, dir = -1.0;
  } else {
    tx = x0, ty = y0, bx = x1, by = y1, dir = 1.0;
  }
  double h = (double)r->height;
  if (by <= 0 || ty >= h) return;
  double slope = (bx - tx) / (by - ty);
  double x = tx;
  if (ty < 0) {
    x += slope * (0 - ty);
    ty = 0;
  }
  if (by > h) by = h;
  if (!(ty < by)) return;
  double w = (double)r->width;
  int64_t first = (int64_t)ffloor(ty);
  int64_t last = (int64_t)fceil(by) - 1;
  for (int64_t i = first; i <= last; i++) {
    double top = ty > (double)i ? ty : (double)i;
    double bot = by < (double)(i + 1) ? by : (double)(i + 1);
    double dy = bot - top;
    if (dy <= 0) continue;
    double xn = x + slope * dy;
    if (i >= 0 && (uint64_t)i < r->height) {
      double lo = x < xn ? x : xn;
      double hi = x < xn ? xn : x;
      if (lo < 0) lo = 0;
      if (lo > w) lo = w;
      if (hi < 0) hi = 0;
      if (hi > w) hi = w;
      span(r, (uint64_t)i, lo, hi, dy * dir);
    }
    x = xn;
  }
}

void raster_line(Raster* r, double x0, double y0, double x1, double y1) {
  if (r->ok == 0) return;
  accumulate(r, x0 - r->origin_x, y0 - r->origin_y, x1 - r->origin_x, y1 - r->origin_y);
}

// ---------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------

int64_t steps_for(double d) {
  if (fis_nan(d) || d <= 0) return 1;
  double n = ftrunc(fsqrt(d * 3.5) + 1);
  if (n < 1) return 1;
  if (n > 400) return 400;
  return (int64_t)n;
}

// Curves that cannot reach a pixel need no flattening: wholly above or below
// the rows, or right of the columns, they add nothing; wholly left of column
// 0 they add exactly the cover of their chord (every piece lands in column
// 0). Answers true when the curve has been dealt with.
static bool cull(Raster* r, const double* xs, const double* ys, int n) {
  double x_min = xs[0], x_max = xs[0], y_min = ys[0], y_max = ys[0];
  for (int i = 1; i < n; i++) {
    if (xs[i] < x_min) x_min = xs[i];
    if (xs[i] > x_max) x_max = xs[i];
    if (ys[i] < y_min) y_min = ys[i];
    if (ys[i] > y_max) y_max = ys[i];
  }
  x_min -= r->origin_x, x_max -= r->origin_x, y_min -= r->origin_y, y_max -= r->origin_y;
  if (y_max <= 0 || y_min >= (double)r->height || x_min >= (double)r->width) return true;
  if (x_max <= 0) {
    raster_line(r, xs[0], ys[0], xs[n - 1], ys[n - 1]);
    return true;
  }
  return false;
}

void raster_quad(Raster* r, double x0, double y0, double cx, double cy, double x1, double y1) {
  if (r->ok == 0) return;
  const double xs[3] = {x0, cx, x1}, ys[3] = {y0, cy, y1};
  if (cull(r, xs, ys, 3)) return;
  double d = ffabs(cx - x0) + ffabs(cy - y0) + ffabs(x1 - cx) + ffabs(y1 - cy);
  int64_t n = steps_for(d);
  double px = x0, py = y0;
  for (int64_t i = 1; i <= n; i++) {
    double qx, qy;
    if (i == n) {
      qx = x1, qy = y1;
    } else {
      double t = (double)i / (double)n, u = 1 - t;
      double a = u * u, b = u * 2 * t, c = t * t;
      qx = a * x0 + b * cx + c * x1;
      qy = a * y0 + b * cy + c * y1;
    }
    raster_line(r, px, py, qx, qy);
    px = qx, py = qy;
  }
}

void raster_cubic(Raster* r, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                  double x1, double y1) {
  if (r->ok == 0) return;
  const double xs[4] = {x0, c1x, c2x, x1}, ys[4] = {y0, c1y, c2y, y1};
  if (cull(r, xs, ys, 4)) return;
  double d = ffabs(c1x - x0) + ffabs(c1y - y0) + ffabs(c2x - c1x) + ffabs(c2y - c1y) +
             ffabs(x1 - c2x) + ffabs(y1 - c2y);
  int64_t n = steps_for(d);
  double px = x0, py = y0;
  for (int64_t i = 1; i <= n; i++) {
    double qx, qy;
    if (i == n) {
      qx = x1, qy = y1;
    } else {
      double t = (double)i / (double)n, u = 1 - t;
      double a = u * u * u, b = u * 3 * u * t, c = u * 3 * t * t, e = t * t * t;
      qx = a * x0 + b * c1x + c * c2x + e * x1;
      qy = a * y0 + b * c1y + c * c2y + e * y1;
    }
    raster_line(r, px, py, qx, qy);
    px = qx, py = qy;
  }
}

// ---------------------------------------------------------------------------
// Finishing and reading
// ---------------------------------------------------------------------------

void raster_finish(Raster* r) {
  if (r->ok == 0) return;
  for (uint64_t y = 0; y < r->height; y++) {
    double* row = r->cells + y * r->stride;
    double s = 0.0;
    for (uint64_t c = 0; c < r->width; c++) {
      s += row[c];
      double a = ffabs(s);
      row[c] = a < 1.0 ? a : 1.0;
    }
  }
}

void raster_finish_get(Raster* r, uint64_t keep_y0, uint64_t keep_y1, uint64_t keep_x0,
                       uint64_t keep_x1) {
  if (r->ok == 0) return;
  bool box = keep_x0 < keep_x1 && keep_x1 <= r->width;
  for (uint64_t y = 0; y < r->height; y++) {
    double* row = r->cells + y * r->stride;
    bool skip = box && y >= keep_y0 && y < keep_y1;
    double s = 0.0;
    for (uint64_t c = 0; c < r->width; c++) {
      if (skip && c == keep_x0) c = keep_x1;  // jump over the box
      if (c >= r->width) break;
      s += row[c];
      double a = ffabs(s);
      row[c] = a < 1.0 ? a : 1.0;
    }
  }
}

void raster_finish_evenodd(Raster* r) {
  if (r->ok == 0) return;
  for (uint64_t y = 0; y < r->height; y++) {
    double* row = r->cells + y * r->stride;
    double s = 0.0;
    for (uint64_t c = 0; c < r->width; c++) {
      s += row[c];
      double a = ffabs(s);
      if (a >= 2.0) a = a > 1e9 ? 0.0 : a - 2 * ftrunc(a / 2);
      if (a > 1.0) a = 2.0 - a;
      if (a < 0.0) a = 0.0;
      row[c] = a;
    }
  }
}

double raster_cov(const Raster* r, uint64_t x, uint64_t y) {
  if (x >= r->width || y >= r->height || r->ok == 0) return 0.0;
  return r->cells[y * r->stride + x];
}

double* raster_cov_row(const Raster* r, uint64_t y) {
  return r->cells + y * r->stride;
}

uint64_t raster_used_x0(const Raster*) {
  return 0;
}
uint64_t raster_used_y0(const Raster*) {
  return 0;
}
uint64_t raster_used_x1(const Raster* r) {
  return r->ok ? r->width : 0;
}
uint64_t raster_used_y1(const Raster* r) {
  return r->ok ? r->height : 0;
}

}  // namespace raster
