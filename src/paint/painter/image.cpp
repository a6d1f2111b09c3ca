// Image commands: folding a uniform scale-and-translate transform into the
// device scale, the preparation shared by both routes (registries, lazy
// sources, the clip window, the visible rows and columns) and the per-pixel
// route, which samples every destination pixel and blends it through the
// canvas with its clip coverage and blend mode.
#include "paint/display/cvreg.h"
#include "paint/display/frreg.h"
#include "paint/painter/painter.h"
#include "paint/painter/standin_svg.h"

namespace painter {

namespace {

// Truncation of a non-negative value to u64, saturating (NaN and
// negatives give 0).
uint64_t sat_u64(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1.8e19) return UINT64_MAX;
  return static_cast<uint64_t>(v);
}

int64_t sat_i64(double v) {
  if (v != v) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

double floor_d(double v) {
  return ffloor(v);
}

const uint32_t* image_words(const DecodedImage* img) {
  if (img->pixels == nullptr || img->width == 0 || img->height == 0) return nullptr;
  if (img->width > img->byte_size / 4 / img->height) return nullptr;
  return reinterpret_cast<const uint32_t*>(img->pixels);
}

void per_pixel(Painter* p, const Cmd* c, const ImgPlan& pl) {
  const DecodedImage* img = pl.img;
  double sx = static_cast<double>(pl.iw) / pl.dw, sy = static_cast<double>(pl.ih) / pl.dh;
  bool scaled = fabs2(sx - 1) > 0.01 || fabs2(sy - 1) > 0.01;
  const uint32_t* words = img->ok != 0 ? image_words(img) : nullptr;
  const uint32_t* cached = nullptr;
  if ((sx > 2 || sy > 2) && words != nullptr) {
    cached = ic_get(img, pl.iw, pl.ih, pl.W, pl.H, sx, sy);
  }
  double weight0 = c->opacity * dkg(c);
  for (uint64_t r = pl.row_lo; r < pl.row_hi; ++r) {
    uint64_t src_row = sat_u64((static_cast<double>(r) + 0.5) * pl.ih / pl.dh);
    if (src_row > pl.ih - 1) src_row = pl.ih - 1;
    int64_t y = sat_i64(pl.dy + static_cast<double>(r));
    if (y < 0) continue;
    for (uint64_t col = pl.col_lo; col < pl.col_hi; ++col) {
      int64_t x = sat_i64(pl.dx + static_cast<double>(col));
      if (x < 0) continue;
      uint64_t src_col = sat_u64((static_cast<double>(col) + 0.5) * pl.iw / pl.dw);
      if (src_col > pl.iw - 1) src_col = pl.iw - 1;
      uint32_t colour = image::image_pixel(img, src_col, src_row);
      if (scaled && words != nullptr) {
        uint32_t v;
        if (cached != nullptr && col < pl.W && r < pl.H) {
          v = cached[r * pl.W + col];
        } else {
          v = img_sample(words, pl.iw, pl.ih, (static_cast<double>(col) + 0.5) * sx,
                         (static_cast<double>(r) + 0.5) * sy, sx, sy);
        }
        colour = swap_rb(v);
      }
      double a = static_cast<double>(colour >> 24) / 255.0;
      if (!(a > 0)) continue;
      uint32_t paint = (c->variant == 1 ? c->color : colour) | 0xFF000000u;
      canvas::canvas_blend(&p->canvas, static_cast<uint64_t>(x), static_cast<uint64_t>(y), paint,
                           a * weight0);
    }
  }
}

}  // namespace

void paint_image(Painter* p, Cmd* c) {
  const double* m = p->transform;
  if (p->has_transform == 0 || !(m[1] == 0 && m[2] == 0 && m[0] > 0 && m[0] == m[3]) ||
      !(p->scale > 0)) {
    paint_image_in(p, c);
    return;
  }
  double s2 = p->scale * m[0];
  double tx = m[4] / s2, ty = m[5] / s2;
  double sx = c->x, sy = c->y, sw = c->w, sh = c->h, sscale = p->scale;
  c->x += tx;
  c->y += ty;
  p->scale = s2;
  p->has_transform = 0;
  const double* q = c->params;
  bool pushed = false;
  if (q[2] > q[0] && q[3] > q[1]) {
    pushed = canvas::clip_push_rect(&p->canvas, (q[0] + tx) * s2, (q[1] + ty) * s2,
                                    (q[2] + tx) * s2, (q[3] + ty) * s2);
  }
  paint_image_in(p, c);
  if (pushed) canvas::clip_pop(&p->canvas);
  p->has_transform = 1;
  p->scale = sscale;
  c->x = sx;
  c->y = sy;
  c->w = sw;
  c->h = sh;
}

void paint_image_in(Painter* p, const Cmd* c) {
  double k = p->scale;
  int64_t key = sat_i64(c->p1);
  auto* img = image::image_at(static_cast<uint64_t>(key));
  cvreg::cvreg_sync(img);
  frreg::frreg_sync(img, sat_u64(c->w * k + 0.5), sat_u64(c->h * k + 0.5));
  if (img == nullptr) return;
  double dw = c->w * k, dh = c->h * k;
  if (img->width == 0 || img->height == 0 || !(dw > 0) || !(dh > 0)) return;
  double dx = c->x * k, dy = c->y * k;
  if (c->p2 == 1.0) {
    double x0 = floor_d(dx + 0.5), y0 = floor_d(dy + 0.5);
    double x1 = floor_d(dx + dw + 0.5), y1 = floor_d(dy + dh + 0.5);
    if (x0 < x1 && y0 < y1) {
      dx = x0;
      dy = y0;
      dw = x1 - x0;
      dh = y1 - y0;
    }
  }
  ImgPlan pl{};
  pl.img = img;
  pl.dx = dx;
  pl.dy = dy;
  pl.dw = dw;
  pl.dh = dh;
  pl.W = sat_u64(dw + 0.5);
  pl.H = sat_u64(dh + 0.5);
  int64_t left, top, width, height;
  if (!window(p, &left, &top, &width, &height, dx, dy, dx + dw, dy + dh)) return;
  svg::svg_force_target(img, pl.W, pl.H);
  if (img->ok == 0) return;
  pl.iw = img->width;
  pl.ih = img->height;
  if (pl.iw == 0 || pl.ih == 0) return;
  double rl = static_cast<double>(top) - dy, cl = static_cast<double>(left) - dx;
  pl.row_lo = sat_u64(rl);
  pl.col_lo = sat_u64(cl);
  uint64_t rh = pl.row_lo + static_cast<uint64_t>(height) + 2;
  uint64_t ch = pl.col_lo + static_cast<uint64_t>(width) + 2;
  pl.row_hi = pl.H < rh ? pl.H : rh;
  pl.col_hi = pl.W < ch ? pl.W : ch;
  const Canvas* cv = &p->canvas;
  if (painter_img_fast_on() != 0 && c->variant != 1 && cv->pixels != nullptr &&
      image_words(img) != nullptr && img->ok != 0 && p->has_transform == 0 &&
      cv->clip_mask[cv->clip_depth] == nullptr && cv->blend_mode == 0) {
    img_direct(p, c, pl);
    return;
  }
  per_pixel(p, c, pl);
}

}  // namespace painter
