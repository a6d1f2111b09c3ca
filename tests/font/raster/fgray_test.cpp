// Tests of the gray glyph rasteriser: contour handling, the cell walk,
// curve flattening, the sweep's coverage bytes, and its refusals.
#include "font/raster/fgray.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "outline_support.h"

using namespace fgray;
using outline_test::Outline;

namespace {

using P = std::tuple<int64_t, int64_t, bool>;  // x, y (26.6, y up), on-curve

Outline outline(std::vector<std::vector<P>> cs) {
  Outline o;
  for (auto& c : cs) {
    for (auto [x, y, on] : c) o.add(x, y, on);
    o.end_contour();
  }
  return o;
}

struct Bitmap {
  bool ok;
  std::vector<int> px;
};

Bitmap render(const Outline& o, int64_t w, int64_t h) {
  std::vector<uint8_t> out((size_t)(w * h), 0xAB);
  bool ok = fg_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                      o.contours(), w, h, out.data());
  return {ok, std::vector<int>(out.begin(), out.end())};
}

std::vector<int> zeros(size_t n) {
  return std::vector<int>(n, 0);
}

}  // namespace

TEST(Gray, SquaresAndWindings) {
  std::vector<int> want = {0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0};
  EXPECT_EQ(render(outline({{{64, 64, 1}, {192, 64, 1}, {192, 192, 1}, {64, 192, 1}}}), 4, 4).px,
            want);
  EXPECT_EQ(render(outline({{{64, 64, 1}, {64, 192, 1}, {192, 192, 1}, {192, 64, 1}}}), 4, 4).px,
            want);
  // Half a pixel covered: 128 clockwise (y up), 127 anticlockwise.
  EXPECT_EQ(render(outline({{{96, 0, 1}, {96, 64, 1}, {192, 64, 1}, {192, 0, 1}}}), 4, 1).px,
            (std::vector<int>{0, 128, 255, 0}));
  EXPECT_EQ(render(outline({{{96, 0, 1}, {192, 0, 1}, {192, 64, 1}, {96, 64, 1}}}), 4, 1).px,
            (std::vector<int>{0, 127, 255, 0}));
  // Opposite contours cancel; same-direction overlaps saturate.
  Outline twice = outline({{{0, 0, 1}, {128, 0, 1}, {128, 64, 1}, {0, 64, 1}},
                           {{0, 0, 1}, {128, 0, 1}, {128, 64, 1}, {0, 64, 1}}});
  EXPECT_EQ(render(twice, 2, 1).px, (std::vector<int>{255, 255}));
  Outline cancel = outline({{{0, 0, 1}, {128, 0, 1}, {128, 64, 1}, {0, 64, 1}},
                            {{0, 0, 1}, {0, 64, 1}, {128, 64, 1}, {128, 0, 1}}});
  EXPECT_EQ(render(cancel, 2, 1).px, (std::vector<int>{0, 0}));
  // Bitmap rows run top-down: a square in the outline's bottom row lands in
  // the last bitmap row.
  EXPECT_EQ(render(outline({{{0, 0, 1}, {64, 0, 1}, {64, 64, 1}, {0, 64, 1}}}), 1, 2).px,
            (std::vector<int>{0, 255}));
}

TEST(Gray, ClippingAtTheBitmapSides) {
  // Entirely above or below: nothing.
  EXPECT_EQ(render(outline({{{0, 300, 1}, {128, 300, 1}, {128, 400, 1}}}), 4, 4).px, zeros(16));
  EXPECT_EQ(render(outline({{{0, -300, 1}, {128, -300, 1}, {128, -100, 1}}}), 4, 4).px, zeros(16));
  // Crossing the left side: the columns right of its edges are still covered.
  EXPECT_EQ(render(outline({{{-640, 0, 1}, {-640, 64, 1}, {96, 64, 1}, {96, 0, 1}}}), 3, 1).px,
            (std::vector<int>{255, 128, 0}));
  // Crossing the right side: cut there.
  EXPECT_EQ(render(outline({{{96, 0, 1}, {96, 64, 1}, {9000, 64, 1}, {9000, 0, 1}}}), 3, 1).px,
            (std::vector<int>{0, 128, 255}));
  // A slanted edge running out through the left side.
  Bitmap b = render(outline({{{-256, 0, 1}, {128, 0, 1}, {128, 128, 1}, {0, 128, 1}}}), 2, 2);
  EXPECT_EQ(b.px, (std::vector<int>{255, 255, 255, 255}));
}

TEST(Gray, ContoursStartingOffCurve) {
  // One contour written three ways: from an on-curve point, from a control
  // point followed by the rest (the last point on-curve), and as control
  // points only (starting at the midpoint of the first and last).
  std::vector<P> base = {{32, 32, 1},   {128, 0, 0},   {224, 32, 1}, {256, 128, 0},
                         {224, 224, 1}, {128, 256, 0}, {32, 224, 1}, {0, 128, 0}};
  std::vector<P> rotated(base.begin() + 1, base.end());
  rotated.push_back(base[0]);
  Bitmap a = render(outline({base}), 4, 4), b = render(outline({rotated}), 4, 4);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.px, b.px);
  EXPECT_GT(a.px[5], 200);

  std::vector<P> offs = {{0, 0, 0}, {256, 0, 0}, {256, 256, 0}, {0, 256, 0}};
  std::vector<P> explicit_mid = {{0, 128, 1},   {0, 0, 0},     {128, 0, 1},   {256, 0, 0},
                                 {256, 128, 1}, {256, 256, 0}, {128, 256, 1}, {0, 256, 0}};
  EXPECT_EQ(render(outline({offs}), 4, 4).px, render(outline({explicit_mid}), 4, 4).px);
}

TEST(Gray, QuadraticFlatteningSteps) {
  struct {
    int64_t d, shift;
  } cases[] = {{0, 0}, {64, 0}, {65, 1}, {259, 1}, {260, 2}, {1040, 3}, {1 << 20, 7}};
  for (auto c : cases) EXPECT_EQ(g_conic_shift(c.d), c.shift) << c.d;
  // A shallow arc with a second difference of a quarter pixel is one line:
  // it covers exactly what the chord covers.
  Outline arc = outline({{{0, 0, 1}, {128, 0, 1}, {128, 64, 1}, {64, 64 + 8, 0}, {0, 64, 1}}});
  Outline chord = outline({{{0, 0, 1}, {128, 0, 1}, {128, 64, 1}, {0, 64, 1}}});
  EXPECT_EQ(render(arc, 2, 2).px, render(chord, 2, 2).px);
  // A deeper one is not.
  Outline deep = outline({{{0, 0, 1}, {128, 0, 1}, {128, 64, 1}, {64, 64 + 40, 0}, {0, 64, 1}}});
  EXPECT_NE(render(deep, 2, 2).px, render(chord, 2, 2).px);
}

TEST(Gray, CoverageBytes) {
  EXPECT_EQ(g_coverage(256 * 512), 255);
  EXPECT_EQ(g_coverage(-256 * 512), 255);
  EXPECT_EQ(g_coverage(128 * 512), 128);
  EXPECT_EQ(g_coverage(-128 * 512), 127);
  EXPECT_EQ(g_coverage(3 * 256 * 512), 255);
  EXPECT_EQ(g_coverage(511), 0);
  EXPECT_EQ(g_half(-3), -1);
  EXPECT_EQ(g_half(3), 1);
  EXPECT_EQ(g_trunc(-1), -1);
  EXPECT_EQ(g_fract(-1), 255);
  EXPECT_EQ(g_udiv(int64_t(3) << 32, 5), 15);
}

TEST(Gray, DegenerateInputIsAnEmptyGlyph) {
  Outline sq = outline({{{0, 0, 1}, {64, 0, 1}, {64, 64, 1}, {0, 64, 1}}});
  std::vector<uint8_t> out(4 * 701, 0xAB);
  EXPECT_TRUE(fg_render(sq.xs.data(), sq.ys.data(), sq.tags.data(), sq.ends.data(), 0, 1, 2, 2,
                        out.data()));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 0xAB);
  EXPECT_TRUE(fg_render(sq.xs.data(), sq.ys.data(), sq.tags.data(), sq.ends.data(), 4, 0, 2, 2,
                        out.data()));
  EXPECT_TRUE(fg_render(sq.xs.data(), sq.ys.data(), sq.tags.data(), sq.ends.data(), 4, 1, 4, 701,
                        out.data()));
  for (uint8_t b : out) EXPECT_EQ(b, 0);
  EXPECT_TRUE(fg_render(sq.xs.data(), sq.ys.data(), sq.tags.data(), sq.ends.data(), 4, 1, 0, 3,
                        out.data()));
}

TEST(Gray, RefusedOutlines) {
  uint64_t done0, over0, done1, over1;
  fg_stats(&done0, &over0);
  Outline sq = outline({{{0, 0, 1}, {64, 0, 1}, {64, 64, 1}, {0, 64, 1}}});
  struct {
    const char* name;
    std::vector<int64_t> ends;
  } bad[] = {{"negative end", {-1}}, {"end past the points", {4}}, {"ends falling", {2, 1}}};
  for (auto& c : bad) {
    std::vector<uint8_t> out(4, 0xAB);
    EXPECT_FALSE(fg_render(sq.xs.data(), sq.ys.data(), sq.tags.data(), c.ends.data(), 4,
                           (int64_t)c.ends.size(), 2, 2, out.data()))
        << c.name;
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), zeros(4)) << c.name;
  }
  // Coordinates that the fixed point cannot hold are refused; the limit
  // itself is fine.
  Outline far = outline({{{0, 0, 1}, {int64_t(1) << 40, 0, 1}, {0, 64, 1}}});
  EXPECT_FALSE(render(far, 2, 2).ok);
  Outline edge = outline({{{-kMaxCoord, 0, 1}, {kMaxCoord, 0, 0}, {kMaxCoord, kMaxCoord, 1}}});
  EXPECT_TRUE(render(edge, 2, 2).ok);
  fg_stats(&done1, &over1);
  EXPECT_EQ(over1, over0);
}

TEST(Gray, CellPoolOverflow) {
  uint64_t done0, over0, done1, over1;
  fg_stats(&done0, &over0);
  // A zigzag through every cell of a 200 x 200 bitmap needs 40,000 cells.
  Outline zig;
  for (int64_t r = 0; r < 200; r++) {
    zig.add(0, r * 64 + 16, true);
    zig.add(200 * 64, r * 64 + 48, true);
  }
  zig.end_contour();
  Bitmap b = render(zig, 200, 200);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.px, zeros(200 * 200));
  fg_stats(&done1, &over1);
  EXPECT_EQ(over1, over0 + 1);
  EXPECT_EQ(done1, done0);
  // The next render starts from an empty pool.
  Bitmap sq = render(outline({{{0, 0, 1}, {64, 0, 1}, {64, 64, 1}, {0, 64, 1}}}), 1, 1);
  EXPECT_TRUE(sq.ok);
  EXPECT_EQ(sq.px, (std::vector<int>{255}));
  fg_stats(&done1, &over1);
  EXPECT_EQ(done1, done0 + 1);
}
