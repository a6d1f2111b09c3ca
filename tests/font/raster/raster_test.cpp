// Tests of the coverage raster: the cell arithmetic, clipping, the finishes,
// and coverage of simple shapes against their exact per-pixel area.
#include "font/raster/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace raster;

namespace {

struct Pt {
  double x, y;
};

// A raster with its own buffer, begun at origin (0, 0).
struct Canvas {
  std::vector<double> buf;
  Raster r;
  Canvas(uint64_t w, uint64_t h, uint64_t extra = 0) : buf((w + 2) * h + extra, 0.0) {
    raster_new(&r);
    raster_attach(&r, buf.data(), buf.size() * 8);
    EXPECT_TRUE(raster_begin(&r, w, h, 0, 0));
  }
};

void draw_poly(Raster* r, const std::vector<Pt>& p) {
  for (size_t i = 0; i < p.size(); i++) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    raster_line(r, a.x, a.y, b.x, b.y);
  }
}

// Area of polygon `p` inside the unit pixel (px, py), by clipping it against
// the pixel's four sides and taking the shoelace area.
double pixel_area(const std::vector<Pt>& p, double px, double py) {
  std::vector<Pt> poly = p;
  auto clip = [&](auto inside, auto cross) {
    std::vector<Pt> out;
    for (size_t i = 0; i < poly.size(); i++) {
      Pt a = poly[i], b = poly[(i + 1) % poly.size()];
      bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    poly = out;
  };
  auto xcut = [](double x) {
    return [x](Pt a, Pt b) { return Pt{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto ycut = [](double y) {
    return [y](Pt a, Pt b) { return Pt{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  clip([&](Pt a) { return a.x >= px; }, xcut(px));
  clip([&](Pt a) { return a.x <= px + 1; }, xcut(px + 1));
  clip([&](Pt a) { return a.y >= py; }, ycut(py));
  clip([&](Pt a) { return a.y <= py + 1; }, ycut(py + 1));
  double s = 0;
  for (size_t i = 0; i < poly.size(); i++) {
    Pt a = poly[i], b = poly[(i + 1) % poly.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(s) * 0.5;
}

std::vector<Pt> rotated_rect(double cx, double cy, double w, double h, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  std::vector<Pt> out;
  for (auto [u, v] : {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
    out.push_back({cx + u * c - v * s, cy + u * s + v * c});
  return out;
}

}  // namespace

TEST(Raster, SingleSegmentAndSquares) {
  Canvas a(4, 1);
  accumulate(&a.r, 2.5, 0, 2.5, 1);
  raster_finish(&a.r);
  EXPECT_DOUBLE_EQ(raster_cov(&a.r, 0, 0), 0);
  EXPECT_DOUBLE_EQ(raster_cov(&a.r, 1, 0), 0);
  EXPECT_DOUBLE_EQ(raster_cov(&a.r, 2, 0), 0.5);
  EXPECT_DOUBLE_EQ(raster_cov(&a.r, 3, 0), 1);

  std::vector<Pt> cw = {{1, 0}, {3, 0}, {3, 2}, {1, 2}};
  std::vector<Pt> ccw = {{1, 0}, {1, 2}, {3, 2}, {3, 0}};
  struct Case {
    std::vector<std::vector<Pt>> polys;
    bool evenodd;
    double inside;
  } cases[] = {
      {{cw}, false, 1},    {{ccw}, false, 1},     {{cw, cw}, false, 1},
      {{cw, cw}, true, 0}, {{cw, ccw}, false, 0}, {{cw, ccw}, true, 0},
  };
  for (auto& c : cases) {
    Canvas s(5, 3);
    for (auto& p : c.polys) draw_poly(&s.r, p);
    c.evenodd ? raster_finish_evenodd(&s.r) : raster_finish(&s.r);
    for (uint64_t y = 0; y < 3; y++)
      for (uint64_t x = 0; x < 5; x++) {
        bool in = y < 2 && x >= 1 && x <= 2;
        EXPECT_DOUBLE_EQ(raster_cov(&s.r, x, y), in ? c.inside : 0) << x << "," << y;
      }
  }
}

TEST(Raster, ClippingAndIgnoredSegments) {
  // A square whose left edge lies far left of the raster covers from column 0.
  Canvas s(4, 2);
  draw_poly(&s.r, {{-5, 0}, {2, 0}, {2, 2}, {-5, 2}});
  raster_finish(&s.r);
  for (uint64_t x = 0; x < 4; x++) EXPECT_DOUBLE_EQ(raster_cov(&s.r, x, 0), x < 2 ? 1 : 0);

  // A segment starting far above contributes to row 0 only, at its x at y = 0.
  Canvas t(4, 2);
  accumulate(&t.r, 0, -10, 2.1, 0.5);
  double x_at_0 = 0 + 2.1 * (10.0 / 10.5);
  for (int i = 6; i < 12; i++) EXPECT_DOUBLE_EQ(t.buf[i], 0.0) << "row 1 untouched";
  double sum = 0;
  for (int i = 0; i < 6; i++) sum += t.buf[i];
  EXPECT_NEAR(sum, 0.5, 1e-12);
  // The deposited area right of the edge matches a segment from (x_at_0, 0).
  Canvas u(4, 2);
  accumulate(&u.r, x_at_0, 0, 2.1, 0.5);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(t.buf[i], u.buf[i], 1e-12);

  // Horizontal and NaN segments change nothing.
  Canvas v(3, 3);
  accumulate(&v.r, 0, 1, 3, 1);
  accumulate(&v.r, NAN, 0, 1, 2);
  accumulate(&v.r, 0, 0, 1, NAN);
  for (double c : v.buf) EXPECT_EQ(c, 0.0);
}

TEST(Raster, SpanSpreadsOneRowPiece) {
  Canvas s(4, 1);
  span(&s.r, 0, 0.5, 2.5, 1);
  double run = 0, want[] = {0.0625, 0.5, 0.9375, 1};
  for (int c = 0; c < 4; c++) {
    run += s.buf[c];
    EXPECT_NEAR(run, want[c], 1e-12);
  }
  // Pieces across many columns still sum to d.
  Canvas w(20, 1);
  span(&w.r, 0, 1.3, 17.7, -0.75);
  double total = 0;
  for (double c : w.buf) total += c;
  EXPECT_NEAR(total, -0.75, 1e-12);
}

TEST(Raster, EvenOddFolding) {
  struct {
    double s, want;
  } cases[] = {{2.25, 0.25}, {3.0, 1.0}, {1.5, 0.5}, {-1.5, 0.5}, {2e9, 0}, {0.4, 0.4}, {4.0, 0}};
  for (auto c : cases) {
    Canvas s(1, 1);
    cell_add(&s.r, 0, 0, c.s);
    raster_finish_evenodd(&s.r);
    EXPECT_NEAR(raster_cov(&s.r, 0, 0), c.want, 1e-12) << c.s;
  }
}

TEST(Raster, BeginThatDoesNotFit) {
  std::vector<double> buf(64, 7.0);
  Raster r;
  raster_new(&r);
  // 4 x 2 needs 6 * 2 * 8 = 96 bytes; offer 95.
  raster_attach(&r, buf.data(), 95);
  EXPECT_FALSE(raster_begin(&r, 4, 2, 0, 0));
  EXPECT_FALSE(raster_ok(&r));
  accumulate(&r, 0, 0, 1, 2);
  raster_line(&r, 0, 0, 3, 2);
  raster_quad(&r, 0, 0, 2, 2, 4, 0);
  raster_cubic(&r, 0, 0, 1, 2, 3, 2, 4, 0);
  raster_finish(&r);
  for (double c : buf) EXPECT_EQ(c, 7.0);
  EXPECT_EQ(raster_cov(&r, 0, 0), 0.0);
  EXPECT_EQ(raster_used_x1(&r), 0u);
  EXPECT_EQ(raster_used_y1(&r), 0u);
  // Exactly enough bytes fits again, and sizes that overflow 64 bits fail.
  raster_attach(&r, buf.data(), 96);
  EXPECT_TRUE(raster_begin(&r, 4, 2, 0, 0));
  EXPECT_EQ(raster_used_x1(&r), 4u);
  EXPECT_EQ(raster_bytes_needed(UINT64_MAX, 2), UINT64_MAX);
  EXPECT_EQ(raster_bytes_needed(1ull << 40, 1ull << 30), UINT64_MAX);
  EXPECT_FALSE(raster_begin(&r, 1ull << 40, 1ull << 30, 0, 0));
  // An empty shape begins and draws nothing.
  EXPECT_TRUE(raster_begin(&r, 0, 5, 0, 0));
  for (double& c : buf) c = 7.0;
  accumulate(&r, 0, 0, 1, 4);
  for (double c : buf) EXPECT_EQ(c, 7.0);
}

TEST(Raster, StepsAndDegenerateCurves) {
  struct {
    double d;
    int64_t n;
  } cases[] = {{0, 1},    {-3, 1},    {NAN, 1},     {1, 2},       {10, 6},
               {100, 19}, {1000, 60}, {45485, 399}, {45486, 400}, {1e300, 400}};
  for (auto c : cases) EXPECT_EQ(steps_for(c.d), c.n) << c.d;
  Canvas s(4, 4);
  raster_quad(&s.r, 1, 1, 1, 1, 1, 1);
  for (double c : s.buf) EXPECT_EQ(c, 0.0);
}

TEST(Raster, FloatHelpers) {
  EXPECT_EQ(ftrunc(NAN), 0.0);
  EXPECT_EQ(ftrunc(1e20), 9e15);
  EXPECT_EQ(ftrunc(-1e20), -9e15);
  EXPECT_EQ(ftrunc(-2.7), -2.0);
  EXPECT_EQ(ffloor(-2.5), -3.0);
  EXPECT_EQ(ffloor(2.0), 2.0);
  EXPECT_EQ(fceil(2.1), 3.0);
  EXPECT_EQ(fceil(-2.1), -2.0);
  EXPECT_TRUE(std::signbit(ffabs(-0.0)));
  EXPECT_TRUE(fis_nan(ffabs(NAN)));
  EXPECT_EQ(raster::fsqrt(-4), 0.0);
  EXPECT_NEAR(raster::fsqrt(2), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(raster::fsqrt(1e6), 1000, 1e-9);
}

TEST(Raster, KeptBoxIsNeitherClearedNorFinished) {
  // Reference: a filled rectangle with begin/finish.
  std::vector<Pt> rect = {{0.5, 0.5}, {9.5, 0.5}, {9.5, 7.5}, {0.5, 7.5}};
  Canvas ref(10, 8);
  draw_poly(&ref.r, rect);
  raster_finish(&ref.r);

  std::vector<double> buf(12 * 8, 5.0);
  Raster r;
  raster_new(&r);
  raster_attach(&r, buf.data(), buf.size() * 8);
  EXPECT_TRUE(raster_begin_get(&r, 10, 8, 2, 6, 3, 7, 0, 0));
  // Edges of the rectangle never reach the box columns 3..6.
  draw_poly(&r, rect);
  raster_finish_get(&r, 2, 6, 3, 7);
  for (uint64_t y = 0; y < 8; y++)
    for (uint64_t x = 0; x < 10; x++) {
      bool kept = y >= 2 && y < 6 && x >= 3 && x < 7;
      if (kept) {
        EXPECT_EQ(buf[y * 12 + x], 5.0);
      } else {
        EXPECT_DOUBLE_EQ(raster_cov(&r, x, y), raster_cov(&ref.r, x, y)) << x << "," << y;
      }
    }
  // A box that fails the proviso clears every cell.
  EXPECT_TRUE(raster_begin_get(&r, 10, 8, 2, 6, 7, 3, 0, 0));
  for (uint64_t i = 0; i < 12 * 8; i++) EXPECT_EQ(buf[i], 0.0);
}

TEST(Raster, PolygonsMatchExactArea) {
  constexpr double pi = 3.14159265358979323846;
  struct Case {
    const char* name;
    std::vector<Pt> poly;
  } cases[] = {
      {"axis-aligned fractional", {{1.25, 0.75}, {7.6, 0.75}, {7.6, 5.3}, {1.25, 5.3}}},
      {"rotated 30 degrees", rotated_rect(8, 8, 9, 4, pi / 6)},
      {"rotated 45 degrees, counter-clockwise",
       [&] {
         auto p = rotated_rect(8, 8, 6, 6, pi / 4);
         return std::vector<Pt>(p.rbegin(), p.rend());
       }()},
      {"thin line 0.1 wide", rotated_rect(8, 8, 14, 0.1, 0.3)},
      {"hairline 0.02 wide, steep", rotated_rect(8, 8, 12, 0.02, 1.4)},
      {"triangle", {{2, 1}, {14.5, 6.2}, {4.1, 13.9}}},
  };
  for (auto& c : cases) {
    Canvas s(16, 16);
    draw_poly(&s.r, c.poly);
    raster_finish(&s.r);
    for (uint64_t y = 0; y < 16; y++)
      for (uint64_t x = 0; x < 16; x++)
        ASSERT_NEAR(raster_cov(&s.r, x, y), pixel_area(c.poly, x, y), 1e-9)
            << c.name << " at " << x << "," << y;
  }
}

TEST(Raster, CirclesFromCurvesMatchArea) {
  const double pi = 3.14159265358979323846;
  const double cx = 10.3, cy = 9.7, rad = 7.2;
  for (int kind = 0; kind < 2; kind++) {
    Canvas s(21, 21);
    // The flattened outline, computed independently: uniform steps in t,
    // as many as the control polygon's length asks for.
    std::vector<Pt> flat;
    auto add_quad = [&](Pt a, Pt c, Pt b) {
      raster_quad(&s.r, a.x, a.y, c.x, c.y, b.x, b.y);
      double d =
          std::fabs(c.x - a.x) + std::fabs(c.y - a.y) + std::fabs(b.x - c.x) + std::fabs(b.y - c.y);
      int64_t n = steps_for(d);
      for (int64_t i = 0; i < n; i++) {
        double t = (double)i / n, u = 1 - t;
        flat.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x,
                        u * u * a.y + 2 * u * t * c.y + t * t * b.y});
      }
    };
    auto add_cubic = [&](Pt a, Pt c1, Pt c2, Pt b) {
      raster_cubic(&s.r, a.x, a.y, c1.x, c1.y, c2.x, c2.y, b.x, b.y);
      double d = std::fabs(c1.x - a.x) + std::fabs(c1.y - a.y) + std::fabs(c2.x - c1.x) +
                 std::fabs(c2.y - c1.y) + std::fabs(b.x - c2.x) + std::fabs(b.y - c2.y);
      int64_t n = steps_for(d);
      for (int64_t i = 0; i < n; i++) {
        double t = (double)i / n, u = 1 - t;
        double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        flat.push_back({w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * b.x,
                        w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * b.y});
      }
    };
    if (kind == 0) {
      // Eight quadratic arcs: the control point lies where the tangents meet.
      double k = rad / std::cos(pi / 8);
      for (int i = 0; i < 8; i++) {
        double a0 = i * pi / 4, a1 = (i + 1) * pi / 4, am = (a0 + a1) / 2;
        add_quad({cx + rad * std::cos(a0), cy + rad * std::sin(a0)},
                 {cx + k * std::cos(am), cy + k * std::sin(am)},
                 {cx + rad * std::cos(a1), cy + rad * std::sin(a1)});
      }
    } else {
      // Four cubic quarter arcs.
      double k = 0.5522847498 * rad;
      Pt p[4] = {{cx + rad, cy}, {cx, cy + rad}, {cx - rad, cy}, {cx, cy - rad}};
      Pt t[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
      for (int i = 0; i < 4; i++) {
        Pt a = p[i], b = p[(i + 1) % 4], ta = t[i], tb = t[(i + 1) % 4];
        add_cubic(a, {a.x + k * ta.x, a.y + k * ta.y}, {b.x - k * tb.x, b.y - k * tb.y}, b);
      }
    }
    raster_finish(&s.r);
    double total = 0;
    for (uint64_t y = 0; y < 21; y++)
      for (uint64_t x = 0; x < 21; x++) {
        double got = raster_cov(&s.r, x, y);
        total += got;
        ASSERT_NEAR(got, pixel_area(flat, x, y), 1e-9) << kind << " at " << x << "," << y;
      }
    // Flattening keeps the disc's area within one per cent.
    EXPECT_NEAR(total, pi * rad * rad, 0.01 * pi * rad * rad) << kind;
  }
}

TEST(Raster, SelfIntersectingStar) {
  const double pi = 3.14159265358979323846;
  // A pentagram drawn in one stroke: its inner pentagon winds twice.
  std::vector<Pt> star;
  for (int i = 0; i < 5; i++) {
    double a = -pi / 2 + i * 4 * pi / 5;
    star.push_back({16 + 14 * std::cos(a), 16 + 14 * std::sin(a)});
  }
  // Inner pentagon radius of a regular pentagram.
  double inner = 14 * std::cos(2 * pi / 5) / std::cos(pi / 5);
  std::vector<Pt> pent, outline;
  for (int i = 0; i < 5; i++) {
    double a = pi / 2 + i * 2 * pi / 5;
    pent.push_back({16 + inner * std::cos(a), 16 + inner * std::sin(a)});
  }
  for (int i = 0; i < 10; i++) {
    double a = -pi / 2 + i * pi / 5;
    double rr = i % 2 ? inner : 14;
    outline.push_back({16 + rr * std::cos(a), 16 + rr * std::sin(a)});
  }
  for (int evenodd = 0; evenodd < 2; evenodd++) {
    Canvas s(32, 32);
    draw_poly(&s.r, star);
    evenodd ? raster_finish_evenodd(&s.r) : raster_finish(&s.r);
    double total = 0, want_total = 0;
    for (uint64_t y = 0; y < 32; y++)
      for (uint64_t x = 0; x < 32; x++) {
        double got = raster_cov(&s.r, x, y);
        double star_a = pixel_area(outline, x, y), pent_a = pixel_area(pent, x, y);
        double want = evenodd ? star_a - pent_a : star_a;
        total += got, want_total += want;
        // Pixels wholly inside one winding region are exact; boundary pixels
        // that also reach outside the star fold only approximately.
        if (star_a == 1.0 || star_a == pent_a || pent_a == 0.0) {
          EXPECT_NEAR(got, want, 1e-9) << evenodd << " at " << x << "," << y;
        }
      }
    // Pixels where the star's edge crosses the inner pentagon's fold only
    // approximately under the even-odd rule.
    EXPECT_NEAR(total, want_total, evenodd ? 1.0 : 0.5) << evenodd;
  }
}
