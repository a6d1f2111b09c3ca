// Helpers of the glyph rasteriser tests: outlines in the form both glyph
// rasterisers take (26.6 points, on/off tags, contour ends), shapes drawn in
// image coordinates (pixels, y down), and the exact coverage of a shape under
// the nonzero rule as the reference the rasterisers are measured against.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "font/raster/aaa.h"
#include "font/raster/fgray.h"

namespace outline_test {

constexpr double kPi = 3.14159265358979323846;

struct Pt {
  double x, y;
  bool on = true;
};
using Contour = std::vector<Pt>;
using Shape = std::vector<Contour>;

// The arrays of an outline.
struct Outline {
  std::vector<int64_t> xs, ys, tags, ends;
  int64_t points() const { return (int64_t)xs.size(); }
  int64_t contours() const { return (int64_t)ends.size(); }
  void add(int64_t x, int64_t y, bool on) {
    xs.push_back(x);
    ys.push_back(y);
    tags.push_back(on ? 1 : 0);
  }
  void end_contour() { ends.push_back(points() - 1); }
};

// A shape in image pixels (y down) as a y-up outline whose (0, 0) is the
// bottom-left corner of an image `height` pixels tall: what the gray
// rasteriser takes.
inline Outline to_gray_outline(const Shape& s, int64_t height) {
  Outline o;
  for (const Contour& c : s) {
    for (const Pt& p : c) o.add(std::llround(p.x * 64), std::llround((height - p.y) * 64), p.on);
    o.end_contour();
  }
  return o;
}

// The same shape as a y-up outline whose negated y is the image y: what the
// analytic rasteriser takes (its path y grows downward).
inline Outline to_aaa_outline(const Shape& s) {
  Outline o;
  for (const Contour& c : s) {
    for (const Pt& p : c) o.add(std::llround(p.x * 64), -std::llround(p.y * 64), p.on);
    o.end_contour();
  }
  return o;
}

// The shape with its points rounded to 1/64 pixel, as the rasterisers see it.
inline Shape on_grid(const Shape& s) {
  Shape out = s;
  for (Contour& c : out)
    for (Pt& p : c) p = {std::round(p.x * 64) / 64, std::round(p.y * 64) / 64, p.on};
  return out;
}

// Closed polylines of a shape: quadratic pieces (TrueType rules: two control
// points in a row imply the on-curve point between them) flattened finely.
inline std::vector<std::vector<Pt>> flatten(const Shape& s) {
  std::vector<std::vector<Pt>> out;
  for (const Contour& c : s) {
    size_t n = c.size();
    if (n == 0) continue;
    // Start on an on-curve point (or the midpoint of two control points).
    size_t k = 0;
    while (k < n && !c[k].on) k++;
    std::vector<Pt> seq;
    if (k == n) {
      seq.push_back({(c[0].x + c[n - 1].x) / 2, (c[0].y + c[n - 1].y) / 2, true});
      for (size_t i = 0; i < n; i++) seq.push_back(c[i]);
    } else {
      for (size_t i = 0; i < n; i++) seq.push_back(c[(k + i) % n]);
    }
    seq.push_back(seq[0]);
    std::vector<Pt> poly;
    Pt pen = seq[0];
    poly.push_back(pen);
    for (size_t i = 1; i < seq.size(); i++) {
      if (seq[i].on) {
        poly.push_back(seq[i]);
        pen = seq[i];
        continue;
      }
      Pt ctl = seq[i];
      Pt end = seq[i + 1].on ? seq[i + 1]
                             : Pt{(ctl.x + seq[i + 1].x) / 2, (ctl.y + seq[i + 1].y) / 2, true};
      if (seq[i + 1].on) i++;
      for (int k2 = 1; k2 <= 64; k2++) {
        double t = k2 / 64.0, u = 1 - t;
        poly.push_back({u * u * pen.x + 2 * u * t * ctl.x + t * t * end.x,
                        u * u * pen.y + 2 * u * t * ctl.y + t * t * end.y, true});
      }
      pen = end;
    }
    out.push_back(poly);
  }
  return out;
}

// How overlapping windings count: as the area where the winding number is
// not 0 (the nonzero rule proper), or as the area-weighted winding number of
// the pixel, its magnitude capped at 1 (what signed-area accumulation gives:
// exact wherever a pixel holds no overlap of two windings of one sign).
enum class Rule { kNonzero, kWindingArea };

// Exact coverage of the shape over the pixels [x0, x0 + w) x [y0, y0 + h),
// row after row: each pixel row is cut into `sub` scanlines, and on each the
// covered x intervals are measured exactly.
inline std::vector<double> nonzero_coverage(const Shape& s, int64_t x0, int64_t y0, int64_t w,
                                            int64_t h, Rule rule = Rule::kNonzero, int sub = 256) {
  std::vector<double> cov((size_t)(w * h), 0.0);
  auto polys = flatten(s);
  struct Cross {
    double x;
    int wind;
  };
  std::vector<Cross> xs;
  for (int64_t r = 0; r < h; r++) {
    for (int k = 0; k < sub; k++) {
      double y = (double)(y0 + r) + (k + 0.5) / sub;
      xs.clear();
      for (auto& p : polys)
        for (size_t i = 0; i + 1 < p.size(); i++) {
          Pt a = p[i], b = p[i + 1];
          if ((a.y <= y) == (b.y <= y)) continue;
          double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
          xs.push_back({x, b.y > a.y ? 1 : -1});
        }
      std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
      int wind = 0;
      for (size_t i = 0; i + 1 < xs.size(); i++) {
        wind += xs[i].wind;
        if (wind == 0) continue;
        double weight = rule == Rule::kNonzero ? 1.0 : (double)wind;
        double a = std::max(xs[i].x, (double)x0), b = std::min(xs[i + 1].x, (double)(x0 + w));
        for (int64_t c = (int64_t)std::floor(a); c < b && c < x0 + w; c++) {
          double lo = std::max(a, (double)c), hi = std::min(b, (double)c + 1);
          if (hi > lo) cov[(size_t)(r * w + (c - x0))] += weight * (hi - lo) / sub;
        }
      }
    }
  }
  if (rule == Rule::kWindingArea)
    for (double& v : cov) v = std::min(1.0, std::fabs(v));
  return cov;
}

// The shape with every point's y snapped to the nearest quarter pixel
// (halves upward), as the analytic edges hold their ends.
inline Shape quarter_snapped(const Shape& s) {
  Shape out = s;
  for (Contour& c : out)
    for (Pt& p : c) p.y = std::floor(p.y * 4 + 0.5) / 4;
  return out;
}

// Shapes.
inline Contour polygon(std::initializer_list<std::pair<double, double>> pts) {
  Contour c;
  for (auto [x, y] : pts) c.push_back({x, y, true});
  return c;
}

inline Contour rotated_rect(double cx, double cy, double w, double h, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  Contour out;
  for (auto [u, v] : {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
    out.push_back({cx + u * c - v * s, cy + u * s + v * c, true});
  return out;
}

// A circle of eight quadratic arcs given by their control points only (each
// on-curve point is implied between two of them), clockwise on screen.
inline Contour circle(double cx, double cy, double r, bool reverse = false) {
  Contour out;
  double k = r / std::cos(kPi / 8);
  for (int i = 0; i < 8; i++) {
    double a = (i + 0.5) * kPi / 4;
    out.push_back({cx + k * std::cos(a), cy + k * std::sin(a), false});
  }
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

inline Contour star(double cx, double cy, double r) {
  Contour out;
  for (int i = 0; i < 5; i++) {
    double a = -kPi / 2 + i * 4 * kPi / 5;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a), true});
  }
  return out;
}

// Renders with the gray rasteriser over a w x h image; coverage 0 ... 1.
inline std::vector<double> gray_render(const Shape& s, int64_t w, int64_t h, bool* ok) {
  Outline o = to_gray_outline(s, h);
  std::vector<uint8_t> bm((size_t)(w * h), 0xEE);
  *ok = fgray::fg_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                         o.contours(), w, h, bm.data());
  std::vector<double> out(bm.size());
  for (size_t i = 0; i < bm.size(); i++) out[i] = bm[i] / 255.0;
  return out;
}

// Renders with the analytic rasteriser; coverage 0 ... 1 over the box it
// reports (left, top, width, height).
inline std::vector<double> aaa_render(const Shape& s, int64_t box[4], bool* ok) {
  Outline o = to_aaa_outline(s);
  std::vector<uint8_t> bm(4096, 0xEE);
  *ok = aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                        o.contours(), box, bm.data(), (int64_t)bm.size());
  std::vector<double> out;
  if (*ok)
    for (int64_t i = 0; i < box[2] * box[3]; i++) out.push_back(bm[(size_t)i] / 255.0);
  return out;
}

struct Diff {
  double max = 0, mean = 0, total_got = 0, total_want = 0;
  int64_t partial = 0;  // reference pixels neither empty nor full
};

inline Diff compare(const std::vector<double>& got, const std::vector<double>& want) {
  Diff d;
  for (size_t i = 0; i < got.size() && i < want.size(); i++) {
    double e = std::fabs(got[i] - want[i]);
    d.max = std::max(d.max, e);
    d.mean += e;
    d.total_got += got[i];
    d.total_want += want[i];
    if (want[i] > 0 && want[i] < 1) d.partial++;
  }
  if (!got.empty()) d.mean /= (double)got.size();
  return d;
}

}  // namespace outline_test
