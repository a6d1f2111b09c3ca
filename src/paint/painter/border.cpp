// Borders and outlines: every border is painted as a ring between the outer
// rounded rectangle and the inner one, rasterised into the first and second
// rasters; each ring pixel is given to the side whose edge is nearest in
// units of that side's width, and that side's style decides dashes, dots
// and shading. Double, groove and ridge sides paint two rings.
#include "css/style/style.h"
#include "paint/painter/painter.h"

namespace painter {

namespace {

enum BorderStyle : uint32_t {
  kNone = 0,
  kHidden = 1,
  kDotted = 2,
  kDashed = 3,
  kSolid = 4,
  kDouble = 5,
  kGroove = 6,
  kRidge = 7,
  kInset = 8,
  kOutset = 9,
};

// floor(v) for the dash and dot phases: 0 for NaN and beyond +-9e15.
double phase_floor(double v) {
  if (v != v || v > 9e15 || v < -9e15) return 0;
  return ffloor(v);
}

}  // namespace

uint32_t scale8(uint32_t channel, double f) {
  double v = static_cast<double>(channel) * f;
  if (!(v > 0)) return 0;
  if (v > 255) return 255;
  return static_cast<uint32_t>(v);
}

uint32_t shade(uint32_t colour, double f) {
  return (colour & 0xFF000000u) | scale8((colour >> 16) & 255, f) << 16 |
         scale8((colour >> 8) & 255, f) << 8 | scale8(colour & 255, f);
}

double side_shade(uint32_t style, int32_t side, bool outer) {
  bool dark;
  switch (style) {
    case kInset:
      dark = true;
      break;
    case kOutset:
      dark = false;
      break;
    case kGroove:
      dark = outer;
      break;
    case kRidge:
      dark = !outer;
      break;
    default:
      return 1.0;
  }
  bool top_left = side == 0 || side == 3;
  return top_left == dark ? 0.5 : 1.0;
}

double split_a(uint32_t style, int32_t pass, int32_t edge) {
  if (style == kDouble) {
    if (pass == 0) return edge == 0 ? 0 : 1.0 / 3.0;
    return edge == 0 ? 2.0 / 3.0 : 1;
  }
  if (style == kGroove || style == kRidge) {
    if (pass == 0) return edge == 0 ? 0 : 0.5;
    return edge == 0 ? 0.5 : 1;
  }
  if (pass == 0) return edge == 0 ? 0 : 1;
  return 1;
}

int32_t which_side(double px, double py, double x0, double y0, double x1, double y1, double wt,
                   double wr, double wb, double wl) {
  double best = 1e30;
  int32_t side = 0;
  if (wt > 0) {
    double t = (py - y0) / wt;
    if (t < best) best = t;
  }
  if (wr > 0) {
    double t = (x1 - px) / wr;
    if (best > t) {
      best = t;
      side = 1;
    }
  }
  if (wb > 0) {
    double t = (y1 - py) / wb;
    if (best > t) {
      best = t;
      side = 2;
    }
  }
  if (wl > 0) {
    double t = (px - x0) / wl;
    if (best > t) side = 3;
  }
  return side;
}

bool dash_on(uint32_t style, int32_t side, double px, double py, double w) {
  if ((style != kDotted && style != kDashed) || !(w > 0)) return true;
  double pos = (side == 0 || side == 2) ? px : py;
  double period = style == kDashed ? 3 * w : 2 * w;
  double on = style == kDashed ? 2 * w : w;
  double k = phase_floor(pos / period);
  return pos - period * k < on;
}

void paint_ring(Painter* p, const double* ro, const double* ri, const uint32_t* colours, double ox0,
                double oy0, double ox1, double oy1, double ix0, double iy0, double ix1, double iy1,
                const double* widths, const uint32_t* styles, double bx0, double by0, double bx1,
                double by1, double opacity) {
  double tx0, ty0, tx1, ty1;
  tbounds(p, &tx0, &ty0, &tx1, &ty1, ox0, oy0, ox1, oy1);
  int64_t wx, wy, ww, wh;
  if (!window(p, &wx, &wy, &ww, &wh, tx0, ty0, tx1, ty1)) return;
  double m = 0;
  for (int i = 0; i < 8; ++i) m = ri[i] > m ? ri[i] : m;
  bool plain = p->has_transform == 0;
  // The interior that no ring pixel can reach (untransformed only).
  int64_t sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  uint64_t ky0 = 0, ky1 = 0, kx0 = 0, kx1 = 0;
  if (plain) {
    sx0 = static_cast<int64_t>(fceil2(ix0 + m));
    sx1 = static_cast<int64_t>(ffloor(ix1 - m));
    sy0 = static_cast<int64_t>(fceil2(iy0 + m));
    sy1 = static_cast<int64_t>(ffloor(iy1 - m));
    int64_t cx0 = sx0 - wx > 0 ? sx0 - wx : 0;
    int64_t cx1 = sx1 - wx < ww ? sx1 - wx : ww;
    int64_t cy0 = sy0 - wy > 0 ? sy0 - wy : 0;
    int64_t cy1 = sy1 - wy < wh ? sy1 - wy : wh;
    if (cx0 + 2 < cx1 && cy0 + 2 < cy1) {
      ky0 = static_cast<uint64_t>(cy0 + 1);
      ky1 = static_cast<uint64_t>(cy1 - 1);
      kx0 = static_cast<uint64_t>(cx0 + 2);
      kx1 = static_cast<uint64_t>(cx1);
    }
  }
  uint64_t uw = static_cast<uint64_t>(ww), uh = static_cast<uint64_t>(wh);
  double fx = static_cast<double>(wx), fy = static_cast<double>(wy);
  if (!raster::raster_begin_get(&p->ras, uw, uh, ky0, ky1, kx0, kx1, fx, fy)) return;
  path_round_rect_m(p, &p->ras, ro, ox0, oy0, ox1, oy1);
  raster::raster_finish_get(&p->ras, ky0, ky1, kx0, kx1);
  if (!raster::raster_begin_get(&p->ras2, uw, uh, ky0, ky1, kx0, kx1, fx, fy)) return;
  path_round_rect_m(p, &p->ras2, ri, ix0, iy0, ix1, iy1);
  raster::raster_finish_get(&p->ras2, ky0, ky1, kx0, kx1);
  uint32_t painted[4];
  for (int i = 0; i < 4; ++i) painted[i] = with_alpha(colours[i], opacity);
  for (int64_t ry = 0; ry < wh; ++ry) {
    int64_t Y = wy + ry;
    bool skip_row = plain && sy0 <= Y && Y + 1 <= sy1;
    const double* oa = raster::raster_cov_row(&p->ras, static_cast<uint64_t>(ry));
    const double* ib = raster::raster_cov_row(&p->ras2, static_cast<uint64_t>(ry));
    for (int64_t rx = 0; rx < ww; ++rx) {
      int64_t X = wx + rx;
      if (skip_row && sx0 <= X && X + 1 <= sx1) {
        rx = sx1 - wx - 1;  // jump to the first column after the interior
        continue;
      }
      double a = oa != nullptr ? oa[rx] : 0;
      if (!(a > 0)) continue;
      double b = ib != nullptr ? ib[rx] : 0;
      double c = a - b;
      if (!(c > 0)) continue;
      double px = static_cast<double>(X) + 0.5, py = static_cast<double>(Y) + 0.5;
      double qx = px, qy = py;
      if (tinv(p, &qx, &qy, px, py)) {
        px = qx;
        py = qy;
      }
      int32_t side =
          which_side(px, py, bx0, by0, bx1, by1, widths[0], widths[1], widths[2], widths[3]);
      uint32_t style = styles[side];
      double W = widths[side];
      if (style == kNone || style == kHidden) continue;
      if (style == kDotted && W > 0) {
        double along, across;
        switch (side) {
          case 0:
            along = px - bx0;
            across = py - by0;
            break;
          case 1:
            along = py - by0;
            across = bx1 - px;
            break;
          case 2:
            along = px - bx0;
            across = by1 - py;
            break;
          default:
            along = py - by0;
            across = px - bx0;
            break;
        }
        double r = W / 2;
        double k = phase_floor(along / (2 * W));
        double d = along - (k * 2 * W + r);
        double dist = fsqrt2(d * d + (across - r) * (across - r));
        double f = r - dist + 0.5;
        if (f > 1) f = 1;
        if (f > 0) {
          canvas::canvas_blend(&p->canvas, static_cast<uint64_t>(X), static_cast<uint64_t>(Y),
                               painted[side], c * f);
        }
        continue;
      }
      if (dash_on(style, side, px, py, W)) {
        canvas::canvas_blend(&p->canvas, static_cast<uint64_t>(X), static_cast<uint64_t>(Y),
                             painted[side], c);
      }
    }
  }
}

void paint_border_split(Painter* p, const Cmd* c, const box::Box*, const cascade::Style*,
                        const double* ro, const uint32_t* styles, const uint32_t* colours,
                        const double* widths, double x0, double y0, double x1, double y1) {
  for (int32_t pass = 0; pass < 2; ++pass) {
    double out[4], in[4];
    uint32_t cols[4];
    for (int32_t s = 0; s < 4; ++s) {
      out[s] = split_a(styles[s], pass, 0) * widths[s];
      in[s] = split_a(styles[s], pass, 1) * widths[s];
      cols[s] = shade(colours[s], side_shade(styles[s], s, pass == 0));
    }
    double po[8], pi[8];
    inner_radii(ro, po, out[0], out[1], out[2], out[3]);
    inner_radii(ro, pi, in[0], in[1], in[2], in[3]);
    paint_ring(p, po, pi, cols, x0 + out[3], y0 + out[0], x1 - out[1], y1 - out[2], x0 + in[3],
               y0 + in[0], x1 - in[1], y1 - in[2], widths, styles, x0, y0, x1, y1, c->opacity);
  }
}

void paint_border(Painter* p, const Cmd* c) {
  const cascade::Style* s = c->style;
  if (s == nullptr) return;
  double k = p->scale;
  double x0 = c->x * k, y0 = c->y * k, x1 = (c->x + c->w) * k, y1 = (c->y + c->h) * k;
  double ro[8];
  for (int i = 0; i < 8; ++i) ro[i] = c->radii[i] * k;
  double ri[8];
  if (c->variant == 1) {
    uint32_t o = s->outline_style;
    double w = (o == kNone || o == kHidden) ? 0 : cascade::style_outline_width(s) * k;
    uint32_t ring = (o >= kDouble && o <= kOutset) ? static_cast<uint32_t>(kSolid) : o;
    const uint32_t styles[4] = {ring, ring, ring, ring};
    const uint32_t cols[4] = {s->outline_color, s->outline_color, s->outline_color,
                              s->outline_color};
    const double widths[4] = {w, w, w, w};
    inner_radii(ro, ri, w, w, w, w);
    paint_ring(p, ro, ri, cols, x0, y0, x1, y1, x0 + w, y0 + w, x1 - w, y1 - w, widths, styles, x0,
               y0, x1, y1, c->opacity);
    return;
  }
  const box::Box* b = c->box;
  if (b == nullptr) return;
  uint32_t styles[4], cols[4];
  double widths[4] = {b->border_top * k, b->border_right * k, b->border_bottom * k,
                      b->border_left * k};
  bool split = false;
  for (int i = 0; i < 4; ++i) {
    styles[i] = s->border_styles[i];
    cols[i] = s->colors[1 + i];
    split = split || styles[i] == kDouble || styles[i] == kGroove || styles[i] == kRidge;
  }
  if (split) {
    paint_border_split(p, c, b, s, ro, styles, cols, widths, x0, y0, x1, y1);
    return;
  }
  for (int32_t i = 0; i < 4; ++i) {
    if (styles[i] == kInset || styles[i] == kOutset) {
      cols[i] = shade(cols[i], side_shade(styles[i], i, true));
    }
  }
  inner_radii(ro, ri, widths[0], widths[1], widths[2], widths[3]);
  paint_ring(p, ro, ri, cols, x0, y0, x1, y1, x0 + widths[3], y0 + widths[0], x1 - widths[1],
             y1 - widths[2], widths, styles, x0, y0, x1, y1, c->opacity);
}

}  // namespace painter
