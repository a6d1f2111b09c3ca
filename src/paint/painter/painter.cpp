// The Painter record: sizing and release of its canvas and scratch buffers,
// the current command transform and its inverse, paint windows, and the
// float helpers every painting file shares.
#include "paint/painter/painter.h"

#include "paint/painter/standin_gradient.h"
#include "std/text/mem.h"

namespace painter {

namespace {

template <typename T>
void release(T*& ptr, uint64_t bytes) {
  if (ptr != nullptr) mem::heap_free(ptr, bytes);
  ptr = nullptr;
}

template <typename T>
T* grab(uint64_t bytes) {
  return static_cast<T*>(mem::heap_alloc(bytes));
}

// Product of small factors; UINT64_MAX when it does not fit.
uint64_t mul_sat(uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

}  // namespace

Painter* painter_new(Painter* p) {
  canvas::canvas_new(&p->canvas);
  raster::raster_new(&p->ras);
  raster::raster_new(&p->ras2);
  raster::raster_new(&p->ras3);
  p->ras.ok = p->ras2.ok = p->ras3.ok = 1;
  p->cells = p->cells2 = p->cells3 = nullptr;
  p->line_buf = nullptr;
  p->outline_buf = nullptr;
  p->cells_bytes = 0;
  p->line_bytes = 0;
  p->fonts = nullptr;
  p->ok = 0;
  p->glyph_ink = 0;
  p->transform[0] = 1;
  p->transform[1] = 0;
  p->transform[2] = 0;
  p->transform[3] = 1;
  p->transform[4] = 0;
  p->transform[5] = 0;
  p->has_transform = 0;
  p->lut = nullptr;
  gcache::gcache_neu(&p->gcache);
  p->glyph_buf = nullptr;
  p->scale = 1.0;
  return p;
}

bool painter_init(Painter* p, uint64_t width, uint64_t height) {
  return painter_init_ras(p, width, height, height);
}

bool painter_init_ras(Painter* p, uint64_t width, uint64_t height, uint64_t rows) {
  if (!canvas::canvas_init(&p->canvas, width, height)) return false;
  uint64_t r = rows < height ? rows : height;
  if (r < 64) r = 64;
  // Canvas sizes are bounded by their pixel block, so these products fit;
  // the saturation only guards absurd inputs.
  p->cells_bytes = mul_sat(mul_sat(width + 2, r + 320), 8);
  p->line_bytes = mul_sat(width + height + 8, 8);
  if (p->cells_bytes != UINT64_MAX) {
    p->cells = grab<double>(p->cells_bytes);
    p->cells2 = grab<double>(p->cells_bytes);
    p->cells3 = grab<double>(p->cells_bytes);
  }
  if (p->line_bytes != UINT64_MAX) p->line_buf = grab<uint64_t>(p->line_bytes);
  p->outline_buf = grab<uint8_t>(kOutlineBytes);
  p->lut = grab<uint32_t>(kLutBytes);
  grad_cache_forget(p->lut);
  p->glyph_buf = grab<uint8_t>(kGlyphBufBytes);
  if (p->cells == nullptr || p->cells2 == nullptr || p->cells3 == nullptr ||
      p->line_buf == nullptr || p->outline_buf == nullptr || p->lut == nullptr ||
      p->glyph_buf == nullptr) {
    return false;
  }
  gcache::gcache_init(&p->gcache, kGcacheSlots, kGcacheArena);
  raster::raster_attach(&p->ras, p->cells, p->cells_bytes);
  raster::raster_attach(&p->ras2, p->cells2, p->cells_bytes);
  raster::raster_attach(&p->ras3, p->cells3, p->cells_bytes);
  p->ok = 1;
  return true;
}

void painter_free(Painter* p) {
  canvas::canvas_free(&p->canvas);
  release(p->cells, p->cells_bytes);
  release(p->cells2, p->cells_bytes);
  release(p->cells3, p->cells_bytes);
  release(p->line_buf, p->line_bytes);
  release(p->outline_buf, kOutlineBytes);
  grad_cache_forget(p->lut);
  release(p->lut, kLutBytes);
  release(p->glyph_buf, kGlyphBufBytes);
  gcache::gcache_free(&p->gcache);
  raster::raster_attach(&p->ras, nullptr, 0);
  raster::raster_attach(&p->ras2, nullptr, 0);
  raster::raster_attach(&p->ras3, nullptr, 0);
  p->cells_bytes = 0;
  p->line_bytes = 0;
  p->ok = 0;
}

bool painter_ok(const Painter* p) {
  return p->ok != 0;
}

void painter_set_scale(Painter* p, double s) {
  if (s > 0) p->scale = s;
}

double painter_scale(const Painter* p) {
  return p->scale;
}

Canvas* painter_canvas(Painter* p) {
  return &p->canvas;
}

void painter_set_transform(Painter* p, const Cmd* c) {
  if (c->has_transform != 0) {
    for (int i = 0; i < 6; ++i) p->transform[i] = c->transform[i];
    p->has_transform = 1;
  } else {
    p->has_transform = 0;
  }
}

void painter_set_font(Painter* p, FontSet* fonts) {
  p->fonts = fonts;
}

uint64_t painter_glyph_ink(const Painter* p) {
  return p->glyph_ink;
}

double tpx(const Painter* p, double x, double y) {
  if (p->has_transform == 0) return x;
  const double* m = p->transform;
  return m[0] * x + m[2] * y + m[4];
}

double tpy(const Painter* p, double x, double y) {
  if (p->has_transform == 0) return y;
  const double* m = p->transform;
  return m[1] * x + m[3] * y + m[5];
}

bool tinv(const Painter* p, double* x, double* y, double X, double Y) {
  if (p->has_transform == 0) {
    *x = X;
    *y = Y;
    return true;
  }
  const double* m = p->transform;
  double det = m[0] * m[3] - m[1] * m[2];
  if (det == 0) return false;
  double dx = X - m[4];
  double dy = Y - m[5];
  *x = (m[3] * dx - m[2] * dy) / det;
  *y = (m[0] * dy - m[1] * dx) / det;
  return true;
}

void tbounds(const Painter* p, double* ox0, double* oy0, double* ox1, double* oy1, double x0,
             double y0, double x1, double y1) {
  if (p->has_transform == 0) {
    *ox0 = x0;
    *oy0 = y0;
    *ox1 = x1;
    *oy1 = y1;
    return;
  }
  const double xs[4] = {x0, x1, x1, x0};
  const double ys[4] = {y0, y0, y1, y1};
  double minx = tpx(p, xs[0], ys[0]), maxx = minx;
  double miny = tpy(p, xs[0], ys[0]), maxy = miny;
  for (int i = 1; i < 4; ++i) {
    double X = tpx(p, xs[i], ys[i]);
    double Y = tpy(p, xs[i], ys[i]);
    if (X < minx) minx = X;
    if (X > maxx) maxx = X;
    if (Y < miny) miny = Y;
    if (Y > maxy) maxy = Y;
  }
  *ox0 = minx;
  *oy0 = miny;
  *ox1 = maxx;
  *oy1 = maxy;
}

namespace {

int64_t clamp_edge(double v, uint64_t limit) {
  if (!(v >= 0)) return 0;  // NaN and negatives
  if (v > static_cast<double>(limit)) return static_cast<int64_t>(limit);
  return static_cast<int64_t>(v);
}

}  // namespace

bool window(const Painter* p, int64_t* ix, int64_t* iy, int64_t* iw, int64_t* ih, double x0,
            double y0, double x1, double y1) {
  const Canvas* c = &p->canvas;
  uint64_t d = c->clip_depth;
  double X0 = x0 > c->clip_x0[d] ? x0 : c->clip_x0[d];
  double Y0 = y0 > c->clip_y0[d] ? y0 : c->clip_y0[d];
  double X1 = x1 < c->clip_x1[d] ? x1 : c->clip_x1[d];
  double Y1 = y1 < c->clip_y1[d] ? y1 : c->clip_y1[d];
  if (!(X0 < X1) || !(Y0 < Y1)) return false;
  int64_t a0 = clamp_edge(X0 - 1, c->width);
  int64_t b0 = clamp_edge(Y0 - 1, c->height);
  int64_t a1 = clamp_edge(X1 + 2, c->width);
  int64_t b1 = clamp_edge(Y1 + 2, c->height);
  if (a0 >= a1 || b0 >= b1) return false;
  *ix = a0;
  *iy = b0;
  *iw = a1 - a0;
  *ih = b1 - b0;
  return true;
}

int64_t clampi(int64_t lo, int64_t hi, double v) {
  if (v != v || static_cast<double>(lo) > v) return lo;
  if (v > static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);
}

double ffloor(double x) {
  if (x != x || x > 9e15 || x < -9e15) return 0;
  double t = static_cast<double>(static_cast<int64_t>(x));
  return x < t ? t - 1 : t;
}

double fceil2(double x) {
  if (x != x || x > 9e15 || x < -9e15) return 0;
  double t = static_cast<double>(static_cast<int64_t>(x));
  return x > t ? t + 1 : t;
}

double fmax4(double a, double b) {
  return a > b ? a : b;
}

double fabs2(double x) {
  return x < 0 ? -x : x;
}

double fsqrt2(double x) {
  if (!(x > 0)) return 0;
  double r = 1;
  // Doubling stops at infinity for huge x; the Newton steps then keep r.
  for (int i = 0; i < 1100 && x > r * r; ++i) r *= 2;
  for (int i = 0; i < 8; ++i) r = 0.5 * (r + x / r);
  return r;
}

}  // namespace painter
