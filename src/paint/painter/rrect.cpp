// Rounded rectangles: the filler (plain antialiased fills where possible,
// five rectangles and four corner cells for untransformed rounded boxes,
// one band and two caps for pills, a whole raster otherwise) and the
// outline builders that borders, gradients, shadows and clips share.
#include "paint/painter/painter.h"

namespace painter {

using raster::raster_cubic;
using raster::raster_line;

uint32_t with_alpha(uint32_t colour, double opacity) {
  if (opacity >= 1) return colour;
  double a = static_cast<double>(colour >> 24) * opacity;
  if (!(a > 0)) a = 0;  // NaN and negatives
  if (a > 255) a = 255;
  uint32_t ai = static_cast<uint32_t>(a + 0.5);
  if (ai > 255) ai = 255;
  return (colour & 0xFFFFFFu) | (ai << 24);
}

double sub0(double a, double b) {
  return a <= b ? 0 : a - b;
}

void arc(Raster* ras, double x0, double y0, double cx, double cy, double x1, double y1) {
  if (ras->ok == 0) return;
  double k = kappa();
  raster_cubic(ras, x0, y0, x0 + (cx - x0) * k, y0 + (cy - y0) * k, x1 + (cx - x1) * k,
               y1 + (cy - y1) * k, x1, y1);
}

void marc(Painter* p, Raster* ras, double x0, double y0, double cx, double cy, double x1,
          double y1) {
  if (ras->ok == 0) return;
  double k = kappa();
  double ax = x0 + (cx - x0) * k, ay = y0 + (cy - y0) * k;
  double bx = x1 + (cx - x1) * k, by = y1 + (cy - y1) * k;
  raster_cubic(ras, tpx(p, x0, y0), tpy(p, x0, y0), tpx(p, ax, ay), tpy(p, ax, ay), tpx(p, bx, by),
               tpy(p, bx, by), tpx(p, x1, y1), tpy(p, x1, y1));
}

void mline(Painter* p, Raster* ras, double x0, double y0, double x1, double y1) {
  if (ras->ok == 0) return;
  raster_line(ras, tpx(p, x0, y0), tpy(p, x0, y0), tpx(p, x1, y1), tpy(p, x1, y1));
}

namespace {

// The eight steps of the outline, with the line and arc emitters given.
template <typename Line, typename Arc>
void round_rect_steps(const double* r, double x0, double y0, double x1, double y1, Line line,
                      Arc arc_to) {
  if (!(x0 < x1) || !(y0 < y1)) return;
  line(x0 + r[0], y0, x1 - r[2], y0);
  if (r[2] > 0 || r[3] > 0) arc_to(x1 - r[2], y0, x1, y0, x1, y0 + r[3]);
  line(x1, y0 + r[3], x1, y1 - r[5]);
  if (r[4] > 0 || r[5] > 0) arc_to(x1, y1 - r[5], x1, y1, x1 - r[4], y1);
  line(x1 - r[4], y1, x0 + r[6], y1);
  if (r[6] > 0 || r[7] > 0) arc_to(x0 + r[6], y1, x0, y1, x0, y1 - r[7]);
  line(x0, y1 - r[7], x0, y0 + r[1]);
  if (r[0] > 0 || r[1] > 0) arc_to(x0, y0 + r[1], x0, y0, x0 + r[0], y0);
}

}  // namespace

void path_round_rect(Raster* ras, const double* r, double x0, double y0, double x1, double y1) {
  round_rect_steps(
      r, x0, y0, x1, y1,
      [ras](double a, double b, double c, double d) {
        if (ras->ok != 0) raster_line(ras, a, b, c, d);
      },
      [ras](double a, double b, double cx, double cy, double c, double d) {
        arc(ras, a, b, cx, cy, c, d);
      });
}

void path_round_rect_m(Painter* p, Raster* ras, const double* r, double x0, double y0, double x1,
                       double y1) {
  if (p->has_transform == 0) {
    path_round_rect(ras, r, x0, y0, x1, y1);
    return;
  }
  round_rect_steps(
      r, x0, y0, x1, y1,
      [p, ras](double a, double b, double c, double d) { mline(p, ras, a, b, c, d); },
      [p, ras](double a, double b, double cx, double cy, double c, double d) {
        marc(p, ras, a, b, cx, cy, c, d);
      });
}

void inner_radii(const double* in, double* out, double top, double right, double bottom,
                 double left) {
  const double w[8] = {left, top, right, top, right, bottom, left, bottom};
  for (int i = 0; i < 8; ++i) out[i] = w[i] >= in[i] ? 0 : in[i] - w[i];
}

namespace {

// Starts ras over the window of a device rectangle; false when nothing is
// to be painted. The window origin is written out.
bool begin_window(Painter* p, double x0, double y0, double x1, double y1, int64_t* wx,
                  int64_t* wy) {
  int64_t iw, ih;
  if (!window(p, wx, wy, &iw, &ih, x0, y0, x1, y1)) return false;
  return raster::raster_begin(&p->ras, static_cast<uint64_t>(iw), static_cast<uint64_t>(ih),
                              static_cast<double>(*wx), static_cast<double>(*wy));
}

void finish_fill(Painter* p, int64_t wx, int64_t wy, uint32_t colour) {
  raster::raster_finish(&p->ras);
  canvas::canvas_fill_raster(&p->canvas, &p->ras, static_cast<uint64_t>(wx),
                             static_cast<uint64_t>(wy), colour);
}

}  // namespace

void corner_arc(Painter* p, int32_t k, uint32_t colour, double cx0, double cy0, double cx1,
                double cy1, double X0, double Y0, double X1, double Y1, double rx, double ry) {
  if (!(cx0 < cx1) || !(cy0 < cy1)) return;
  if (rx <= 0 && ry <= 0) {
    canvas::canvas_fill_rect(&p->canvas, cx0, cy0, cx1, cy1, colour);
    return;
  }
  int64_t wx, wy;
  if (!begin_window(p, cx0, cy0, cx1, cy1, &wx, &wy)) return;
  Raster* r = &p->ras;
  auto lines = [r](double sx, double sy, const double* pts, int n) {
    double x = sx, y = sy;
    for (int i = 0; i < n; ++i) {
      raster_line(r, x, y, pts[2 * i], pts[2 * i + 1]);
      x = pts[2 * i];
      y = pts[2 * i + 1];
    }
  };
  switch (k) {
    case 0: {
      arc(r, X0, Y0 + ry, X0, Y0, X0 + rx, Y0);
      const double pts[] = {cx1, cy0, cx1, cy1, cx0, cy1, X0, Y0 + ry};
      lines(X0 + rx, Y0, pts, 4);
      break;
    }
    case 1: {
      arc(r, X1 - rx, Y0, X1, Y0, X1, Y0 + ry);
      const double pts[] = {cx1, cy1, cx0, cy1, cx0, cy0, X1 - rx, Y0};
      lines(X1, Y0 + ry, pts, 4);
      break;
    }
    case 2: {
      arc(r, X1, Y1 - ry, X1, Y1, X1 - rx, Y1);
      const double pts[] = {cx0, cy1, cx0, cy0, cx1, cy0, X1, Y1 - ry};
      lines(X1 - rx, Y1, pts, 4);
      break;
    }
    default: {
      arc(r, X0 + rx, Y1, X0, Y1, X0, Y1 - ry);
      const double pts[] = {cx0, cy0, cx1, cy0, cx1, cy1, X0 + rx, Y1};
      lines(X0, Y1 - ry, pts, 4);
      break;
    }
  }
  finish_fill(p, wx, wy, colour);
}

void cap_arc(Painter* p, bool left, uint32_t colour, double cx0, double cy0, double cx1, double cy1,
             double X0, double Y0, double X1, double Y1, double rx, double ry) {
  if (!(cx0 < cx1) || !(cy0 < cy1)) return;
  int64_t wx, wy;
  if (!begin_window(p, cx0, cy0, cx1, cy1, &wx, &wy)) return;
  Raster* r = &p->ras;
  double half = (Y1 - Y0) * 0.5;
  double ry2 = half < ry ? half : ry;
  if (left) {
    raster_line(r, cx1, cy0, cx1, cy1);
    raster_line(r, cx1, cy1, X0 + rx, Y1);
    arc(r, X0 + rx, Y1, X0, Y1, X0, Y1 - ry2);
    raster_line(r, X0, Y1 - ry2, X0, Y0 + ry2);
    arc(r, X0, Y0 + ry2, X0, Y0, X0 + rx, Y0);
    raster_line(r, X0 + rx, Y0, cx1, cy0);
  } else {
    raster_line(r, cx0, cy0, X1 - rx, Y0);
    arc(r, X1 - rx, Y0, X1, Y0, X1, Y0 + ry2);
    raster_line(r, X1, Y0 + ry2, X1, Y1 - ry2);
    arc(r, X1, Y1 - ry2, X1, Y1, X1 - rx, Y1);
    raster_line(r, X1 - rx, Y1, cx0, cy1);
    raster_line(r, cx0, cy1, cx0, cy0);
  }
  finish_fill(p, wx, wy, colour);
}

void paint_rounded_rect(Painter* p, const double* r, uint32_t colour, double x0, double y0,
                        double x1, double y1, double opacity) {
  if ((colour >> 24) == 0 || !(opacity > 0)) return;
  if (p->has_transform != 0 && painter_tmfast_on() != 0 && p->transform[0] == 1 &&
      p->transform[1] == 0 && p->transform[2] == 0 && p->transform[3] == 1) {
    double e = p->transform[4], f = p->transform[5];
    p->has_transform = 0;
    paint_rounded_rect(p, r, colour, x0 + e, y0 + f, x1 + e, y1 + f, opacity);
    p->has_transform = 1;
    return;
  }
  bool radii = false;
  for (int i = 0; i < 8; ++i) radii = radii || r[i] > 0;
  uint32_t c2 = with_alpha(colour, opacity);
  Canvas* cv = &p->canvas;
  if (!radii && p->has_transform == 0) {
    canvas::canvas_fill_rect(cv, x0, y0, x1, y1, c2);
    return;
  }
  if (p->has_transform == 0 && x1 > x0 && y1 > y0) {
    double L = fceil2(x0 + fmax4(r[0], r[6]));
    double R = ffloor(x1 - fmax4(r[2], r[4]));
    double T = fceil2(y0 + fmax4(r[1], r[3]));
    double B = ffloor(y1 - fmax4(r[7], r[5]));
    if (T >= B && R > L && r[0] == r[2] && r[2] == r[4] && r[4] == r[6] && r[1] == r[3] &&
        r[3] == r[5] && r[5] == r[7]) {
      canvas::canvas_fill_rect(cv, L, y0, R, y1, c2);
      cap_arc(p, true, c2, x0, y0, L, y1, x0, y0, x1, y1, r[0], r[1]);
      cap_arc(p, false, c2, R, y0, x1, y1, x0, y0, x1, y1, r[2], r[3]);
      return;
    }
    if (R > L && B > T) {
      canvas::canvas_fill_rect(cv, L, T, R, B, c2);
      canvas::canvas_fill_rect(cv, L, y0, R, T, c2);
      canvas::canvas_fill_rect(cv, L, B, R, y1, c2);
      canvas::canvas_fill_rect(cv, x0, T, L, B, c2);
      canvas::canvas_fill_rect(cv, R, T, x1, B, c2);
      corner_arc(p, 0, c2, x0, y0, L, T, x0, y0, x1, y1, r[0], r[1]);
      corner_arc(p, 1, c2, R, y0, x1, T, x0, y0, x1, y1, r[2], r[3]);
      corner_arc(p, 2, c2, R, B, x1, y1, x0, y0, x1, y1, r[4], r[5]);
      corner_arc(p, 3, c2, x0, B, L, y1, x0, y0, x1, y1, r[6], r[7]);
      return;
    }
  }
  double bx0, by0, bx1, by1;
  tbounds(p, &bx0, &by0, &bx1, &by1, x0, y0, x1, y1);
  int64_t wx, wy;
  if (!begin_window(p, bx0, by0, bx1, by1, &wx, &wy)) return;
  path_round_rect_m(p, &p->ras, r, x0, y0, x1, y1);
  finish_fill(p, wx, wy, c2);
}

}  // namespace painter
