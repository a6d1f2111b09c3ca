// Stand-in for the gradient painters (see standin_gradient.h): linear and
// radial gradients over the command rectangle, sampled at pixel centres
// through a colour table, with fractional rectangle edges as coverage.
#include "paint/painter/standin_gradient.h"

#include <cmath>

#include "paint/painter/painter.h"

namespace painter {

namespace {

const void* cache_owner = nullptr;
uint64_t n_grad = 0, px_grad = 0, px_direkt = 0, n_eckig = 0, n_line = 0;

double clamp01(double t) {
  if (!(t > 0)) return 0;
  return t > 1 ? 1 : t;
}

double overlap(double a0, double a1, double b0, double b1) {
  double lo = a0 > b0 ? a0 : b0;
  double hi = a1 < b1 ? a1 : b1;
  return hi > lo ? hi - lo : 0;
}

}  // namespace

double stop_pos(double length, uint32_t count, uint32_t index, const cascade::Style* s,
                double scale) {
  if (index < 12 && s->gradient_pos_pct[index] == 1) return s->gradient_pos[index] * length;
  if (index < 12 && s->gradient_pos[index] >= 0) {
    return s->gradient_pos[index] * scale + s->gradient_pos_calc[index] * length;
  }
  if (count <= 1) return 0;
  return length * index / (count - 1);
}

uint32_t ramp_color(double t, uint32_t count, const double* positions, const uint32_t* colours) {
  if (count == 0) return 0;
  if (count == 1 || !(t > positions[0])) return colours[0];
  for (uint32_t i = 1; i < count; ++i) {
    if (t <= positions[i]) {
      double span = positions[i] - positions[i - 1];
      double f = span > 0 ? (t - positions[i - 1]) / span : 1;
      return mixp(colours[i - 1], colours[i], clamp01(f));
    }
  }
  return colours[count - 1];
}

uint64_t lut_len(double length, uint32_t) {
  if (!(length > 256)) return 256;
  return length > 4096 ? 4096 : static_cast<uint64_t>(length);
}

uint32_t lut_at(double t, uint64_t entries, const uint32_t* table) {
  if (entries == 0) return 0;
  double f = clamp01(t) * static_cast<double>(entries - 1) + 0.5;
  uint64_t i = static_cast<uint64_t>(f);
  return table[i < entries ? i : entries - 1];
}

void grad_cache_forget(const void* lut) {
  if (lut != nullptr && cache_owner == lut) cache_owner = nullptr;
}
const void* grad_cache_owner() {
  return cache_owner;
}
void grad_cache_own(const void* lut) {
  cache_owner = lut;
}

void paint_gradient_dbg(Painter* p, const display::Cmd* c) {
  const cascade::Style* s = c->style;
  if (s == nullptr || s->gradient_kind == 0 || p->lut == nullptr) return;
  ++n_grad;
  double k = p->scale;
  // The gradient box and the map from a CSS point of the command to it.
  double gx = c->x, gy = c->y, gw = c->w, gh = c->h;
  double mx = 1, my = 1, ox = 0, oy = 0;
  if (c->variant == 4) {
    mx = c->params[0];
    my = c->params[1];
    ox = c->params[2];
    oy = c->params[3];
    gx = c->params[4];
    gy = c->params[5];
    gw = c->params[6];
    gh = c->params[7];
  }
  if (!(gw > 0) || !(gh > 0)) return;
  bool radial = s->gradient_kind == 2;
  if (!radial) ++n_line;
  double theta = cascade::style_gradient_angle_box(s, gw, gh);
  double sn = std::sin(theta), cs = std::cos(theta);
  double length = std::fabs(gw * sn) + std::fabs(gh * cs);
  if (!(length > 0)) length = 1;
  uint32_t n = s->gradient_count > 12 ? 12 : s->gradient_count;
  if (n == 0) return;
  double pos[12];
  uint32_t col[12];
  double span = radial ? 1.0 : length;
  for (uint32_t i = 0; i < n; ++i) {
    col[i] = s->gradient_colors[i];
    double v = stop_pos(span, n, i, s, radial ? 1.0 / (gw > gh ? gw : gh) : 1.0);
    double prev = i == 0 ? -1e9 : pos[i - 1];
    pos[i] = v < prev ? prev : v;
  }
  uint64_t entries = lut_len(length * k, n);
  for (uint64_t j = 0; j < entries; ++j) {
    p->lut[j] =
        ramp_color(span * static_cast<double>(j) / static_cast<double>(entries - 1), n, pos, col);
  }
  grad_cache_own(p->lut);
  double x0 = c->x * k, y0 = c->y * k, x1 = (c->x + c->w) * k, y1 = (c->y + c->h) * k;
  double bx0, by0, bx1, by1;
  tbounds(p, &bx0, &by0, &bx1, &by1, x0, y0, x1, y1);
  int64_t wx, wy, ww, wh;
  if (!window(p, &wx, &wy, &ww, &wh, bx0, by0, bx1, by1)) return;
  double cx = gx + gw / 2, cy = gy + gh / 2;
  double rx = gw / 2 * std::sqrt(2.0), ry = gh / 2 * std::sqrt(2.0);
  for (int64_t Y = wy; Y < wy + wh; ++Y) {
    for (int64_t X = wx; X < wx + ww; ++X) {
      double px = static_cast<double>(X) + 0.5, py = static_cast<double>(Y) + 0.5;
      double cov;
      if (p->has_transform != 0) {
        if (!tinv(p, &px, &py, px, py)) return;
        cov = (px >= x0 && px < x1 && py >= y0 && py < y1) ? 1 : 0;
      } else {
        cov = overlap(X, X + 1.0, x0, x1) * overlap(Y, Y + 1.0, y0, y1);
      }
      if (!(cov > 0)) continue;
      double u = px / k * mx + ox, v = py / k * my + oy;
      double t;
      if (radial) {
        double dx = (u - cx) / rx, dy = (v - cy) / ry;
        t = std::sqrt(dx * dx + dy * dy);
      } else {
        t = ((u - cx) * sn - (v - cy) * cs) / length + 0.5;
      }
      uint32_t colour = with_alpha(lut_at(t, entries, p->lut), c->opacity);
      canvas::canvas_blend(&p->canvas, static_cast<uint64_t>(X), static_cast<uint64_t>(Y), colour,
                           cov);
      ++px_grad;
    }
  }
}

uint64_t painter_n_grad() {
  return n_grad;
}
uint64_t painter_px_grad() {
  return px_grad;
}
uint64_t painter_px_direkt() {
  return px_direkt;
}
uint64_t painter_n_grad_eckig() {
  return n_eckig;
}
uint64_t painter_n_grad_line() {
  return n_line;
}
void grad_stats_reset() {
  n_grad = px_grad = px_direkt = n_eckig = n_line = 0;
}

}  // namespace painter
