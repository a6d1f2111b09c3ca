// Tests of the fills: rectangles covering exactly their area at fractional
// edges, the interior runs against the per-pixel blend, the counters, and
// raster, shadow and region composition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "font/raster/raster.h"
#include "paint/canvas/canvas.h"
#include "pixel_support.h"

using namespace canvas;
using pixel_test::byte_of;
using pixel_test::CellRaster;
using pixel_test::OwnedCanvas;
using pixel_test::word;

namespace {

double area(double x0, double y0, double x1, double y1, uint64_t px, uint64_t py) {
  double w = std::max(0.0, std::min(x1, px + 1.0) - std::max(x0, double(px)));
  double h = std::max(0.0, std::min(y1, py + 1.0) - std::max(y0, double(py)));
  return w * h;
}

}  // namespace

TEST(FillRect, EdgeExample) {
  OwnedCanvas c(4, 2);
  canvas_fill_rect(c.get(), 0.5, 0.5, 2.5, 1.0, 0xFFFF0000);
  EXPECT_EQ(c.at(0, 0), word(64, 0, 0, 64));
  EXPECT_EQ(c.at(1, 0), word(128, 0, 0, 128));
  EXPECT_EQ(c.at(2, 0), word(64, 0, 0, 64));
  EXPECT_EQ(c.at(3, 0), 0u);
  for (int x = 0; x < 4; x++) EXPECT_EQ(c.at(x, 1), 0u);
}

// Opaque white on transparent: every pixel's alpha is its covered area,
// rounded, for edges at many fractions, also under a fractional clip.
TEST(FillRect, CoversExactlyTheAreaAtFractionalEdges) {
  const double edges[][4] = {{0.25, 0.75, 7.5, 5.125}, {1, 1, 6, 4},         {2.9, 0.1, 3.1, 5.9},
                             {-3.3, -1, 2.7, 2.5},     {5.01, 3.99, 30, 30}, {0, 0, 8, 6},
                             {3.5, 2.5, 3.75, 2.625}};
  for (const auto& e : edges) {
    for (int clipped = 0; clipped < 2; clipped++) {
      OwnedCanvas c(8, 6);
      double cx0 = clipped ? 0.5 : 0, cy0 = clipped ? 1.25 : 0;
      if (clipped) clip_push_rect(c.get(), cx0, cy0, 8, 6);
      canvas_fill_rect(c.get(), e[0], e[1], e[2], e[3], 0xFFFFFFFF);
      for (uint64_t y = 0; y < 6; y++)
        for (uint64_t x = 0; x < 8; x++) {
          double a = area(std::max(e[0], cx0), std::max(e[1], cy0), e[2], e[3], x, y);
          uint32_t want = static_cast<uint32_t>(std::floor(a * 255 + 0.5));
          uint32_t got = c.at(x, y);
          ASSERT_EQ(got >> 24, want)
              << e[0] << "," << e[1] << " clip " << clipped << " at " << x << "," << y;
          ASSERT_EQ(got & 255, want);
        }
      if (clipped) clip_pop(c.get());
    }
  }
}

TEST(FillRect, OpaqueRunAndCounters) {
  OwnedCanvas c(4, 1);
  px_reset();
  cfr_reset();
  canvas_fill_rect(c.get(), 0, 0, 4, 1, 0xFF102030);
  for (int x = 0; x < 4; x++) EXPECT_EQ(c.at(x, 0), word(0x10, 0x20, 0x30, 255));
  EXPECT_EQ(px_store(), 4u);
  EXPECT_EQ(cfr_stat(0), 1u);
  EXPECT_EQ(cfr_stat(1), 4u);
  EXPECT_EQ(cfr_stat(6), 4u);
  EXPECT_EQ(cfr_stat(4), 1u);
  EXPECT_EQ(cfr_stat(5), 0u);
  EXPECT_EQ(cfr_stat(7), 0u);
  EXPECT_EQ(cfr_stat(99), 0u);
  // Nothing counts for empty or outside fills.
  canvas_fill_rect(c.get(), 3, 0, 3, 1, 0xFFFFFFFF);
  canvas_fill_rect(c.get(), 5, 0, 9, 1, 0xFFFFFFFF);
  canvas_fill_rect(c.get(), NAN, 0, 2, 1, 0xFFFFFFFF);
  canvas_fill_rect(c.get(), 0, 0, 2, NAN, 0xFFFFFFFF);
  EXPECT_EQ(cfr_stat(0), 1u);
  // A 10 x 10 translucent fill is counted as simple and mid-sized.
  OwnedCanvas d(10, 10);
  canvas_fill_rect(d.get(), 0, 0, 10, 10, 0x80FFFFFF);
  EXPECT_EQ(cfr_stat(2), 100u);
  EXPECT_EQ(cfr_stat(5), 1u);
  canvas_set_blend(d.get(), kBlendScreen);
  canvas_fill_rect(d.get(), 0, 0, 2, 2, 0x80FFFFFF);
  EXPECT_EQ(cfr_stat(3), 4u);
  cfr_reset();
  EXPECT_EQ(cfr_stat(6), 0u);
}

// Long opaque runs (block stores) start and end exactly at the inner box,
// whatever the alignment of their first pixel.
TEST(FillRect, LongOpaqueRunsAreExact) {
  OwnedCanvas c(3001, 3);
  for (double x0 : {0.0, 1.0, 2.0, 3.0, 5.5}) {
    for (double x1 : {3001.0, 3000.0, 2999.25, 2200.0}) {
      canvas_clear(c.get(), 0);
      canvas_fill_rect(c.get(), x0, 1, x1, 2, 0xFF0A0B0C);
      for (uint64_t x = 0; x < 3001; x++) {
        double cov = area(x0, 1, x1, 2, x, 1);
        uint32_t want = cov >= 1 ? word(10, 11, 12, 255) : c.at(x, 1);
        if (cov == 0) want = 0;
        ASSERT_EQ(c.at(x, 1), want) << x0 << ".." << x1 << " at " << x;
        ASSERT_EQ(c.at(x, 0), 0u);
        ASSERT_EQ(c.at(x, 2), 0u);
      }
    }
  }
  canvas_clear(c.get(), 0xFF102030);
  for (uint64_t i = 0; i < 3001 * 3; i++) ASSERT_EQ(c->pixels[i], word(0x10, 0x20, 0x30, 255));
}

// The translucent interior run gives exactly what the per-pixel integer
// over gives: over transparent pixels the premultiplied colour, over others
// over_t with the colour's alpha; every non-transparent pixel is a blend.
TEST(FillRect, TranslucentRunMatchesPerPixelOver) {
  pixel_test::Rng rng(7);
  for (uint64_t w : {1u, 3u, 4u, 5u, 8u, 17u, 64u, 131u}) {
    OwnedCanvas c(w, 4);
    std::vector<uint32_t> before(w * 4);
    uint64_t nonclear = 0;
    for (uint64_t i = 0; i < w * 4; i++) {
      uint32_t v = rng.premul();
      if (rng.u32() % 3 == 0) v = 0;               // runs of transparent pixels
      if (rng.u32() % 7 == 0) v = v & 0x00FFFFFF;  // alpha 0 with colour bytes
      before[i] = c->pixels[i] = v;
      nonclear += (v >> 24) != 0;
    }
    uint32_t colour = 0x9933CC66;
    px_reset();
    canvas_fill_rect(c.get(), 0, 0, double(w), 4, colour);
    EXPECT_EQ(px_store(), w * 4);
    EXPECT_EQ(px_blend(), nonclear);
    uint32_t pm = premul_word(colour);
    for (uint64_t i = 0; i < w * 4; i++) {
      uint32_t want = (before[i] >> 24) == 0 ? pm : over_t(before[i], colour, 0x99);
      ASSERT_EQ(c->pixels[i], want) << "w " << w << " i " << i;
    }
  }
}

TEST(FillRect, NonSimpleFillsBlendEveryPixel) {
  OwnedCanvas c(6, 2);
  for (int x = 0; x < 6; x++) c.at(x, 0) = c.at(x, 1) = word(0, 0, 255, 255);
  canvas_set_blend(c.get(), kBlendMultiply);
  canvas_fill_rect(c.get(), 0, 0, 6, 1, 0xFFFF00FF);
  for (int x = 0; x < 6; x++) EXPECT_EQ(c.at(x, 0), word(0, 0, 255, 255));
  canvas_set_blend(c.get(), 0);
  canvas_fill_rect(c.get(), 0, 1, 6, 2, 0x00FFFFFF);  // alpha 0 changes nothing
  EXPECT_EQ(c.at(3, 1), word(0, 0, 255, 255));
}

TEST(FillRect, HostileCoordinatesStayInside) {
  OwnedCanvas c(5, 5);
  const double v[] = {-1e308, -5, -0.5, 0, 2.5, 5, 7, 1e308, INFINITY, -INFINITY, NAN};
  for (double x0 : v)
    for (double y0 : v)
      for (double x1 : v) canvas_fill_rect(c.get(), x0, y0, x1, 1e308, 0x80FF0000);
  canvas_fill_rect(c.get(), -INFINITY, -INFINITY, INFINITY, INFINITY, 0xFF00FF00);
  for (uint64_t i = 0; i < 25; i++) EXPECT_EQ(c->pixels[i], word(0, 255, 0, 255));
}

TEST(FillRaster, CoverageAndClipEdges) {
  OwnedCanvas c(6, 4);
  CellRaster r(4, 2, 0.0);
  r.set(0, 0, 1.0);
  r.set(1, 0, 0.5);
  r.set(2, 1, 1.0);
  r.set(3, 1, NAN);
  px_reset();
  canvas_fill_raster(c.get(), &r.r, 1, 1, 0xFFFF0000);
  EXPECT_EQ(c.at(1, 1), word(255, 0, 0, 255));
  EXPECT_EQ(c.at(2, 1), word(128, 0, 0, 128));
  EXPECT_EQ(c.at(3, 2), word(255, 0, 0, 255));
  EXPECT_EQ(c.at(4, 2), 0u);
  EXPECT_EQ(px_blend(), 3u);
  // All-zero cells change and count nothing.
  CellRaster z(4, 2, 0.0);
  px_reset();
  canvas_fill_raster(c.get(), &z.r, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(px_blend(), 0u);
  // A full cell on a fractional clip edge takes the edge coverage.
  OwnedCanvas e(4, 1);
  clip_push_rect(e.get(), 0.5, 0, 4, 1);
  CellRaster one(4, 1, 1.0);
  canvas_fill_raster(e.get(), &one.r, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(e.at(0, 0), word(128, 128, 128, 128));
  EXPECT_EQ(e.at(1, 0), 0xFFFFFFFFu);
  clip_pop(e.get());
  // Cells beyond the right and bottom edges are skipped.
  OwnedCanvas s(3, 3);
  CellRaster big(5, 5, 1.0);
  canvas_fill_raster(s.get(), &big.r, 1, 1, 0xFF0000FF);
  EXPECT_EQ(s.at(2, 2), word(0, 0, 255, 255));
  EXPECT_EQ(s.at(0, 0), 0u);
  canvas_fill_raster(s.get(), &big.r, UINT64_MAX - 1, 0, 0xFFFFFFFF);
  EXPECT_EQ(s.at(0, 0), 0u);
  // A translucent full cell inside is an integer over.
  s.at(1, 1) = 0xFFFFFFFF;
  CellRaster cell(1, 1, 1.0);
  canvas_fill_raster(s.get(), &cell.r, 1, 1, 0x80FF0000);
  EXPECT_EQ(s.at(1, 1), word(255, 127, 127, 255));
}

TEST(ShadowCompose, ShapeMinusCut) {
  OwnedCanvas c(4, 1);
  CellRaster shape(4, 1, 1.0);
  CellRaster cut(4, 1, 0.0);
  cut.set(1, 0, 1.0);
  cut.set(2, 0, 0.25);
  shape.set(3, 0, 0.0);
  canvas_shadow_compose(c.get(), &shape.r, &cut.r, 0, 0, 0xFF000000);
  EXPECT_EQ(c.at(0, 0), word(0, 0, 0, 255));
  EXPECT_EQ(c.at(1, 0), 0u);
  EXPECT_EQ(c.at(2, 0), word(0, 0, 0, 191));
  EXPECT_EQ(c.at(3, 0), 0u);
  // Runs of equal pixels under equal weights give equal words (the memo).
  OwnedCanvas m(64, 1);
  CellRaster s2(64, 1, 0.4);
  CellRaster c2(64, 1, 0.0);
  canvas_shadow_compose(m.get(), &s2.r, &c2.r, 0, 0, 0x80204060);
  OwnedCanvas ref(1, 1);
  canvas_blend(ref.get(), 0, 0, 0x80204060, 0.4);
  for (int x = 0; x < 64; x++) ASSERT_EQ(m.at(x, 0), ref.at(0, 0));
  // A raster that is not ok draws nothing.
  cut.r.ok = 0;
  OwnedCanvas n(4, 1);
  canvas_shadow_compose(n.get(), &shape.r, &cut.r, 0, 0, 0xFF000000);
  EXPECT_EQ(n.at(0, 0), 0u);
}

TEST(Region, TakeAndCompose) {
  OwnedCanvas c(5, 4);
  pixel_test::Rng rng(11);
  for (uint64_t i = 0; i < 20; i++) c->pixels[i] = rng.premul();
  std::vector<uint32_t> orig(c->pixels, c->pixels + 20);
  std::vector<uint32_t> buf(3 * 2);
  canvas_region_take(c.get(), 1, 1, 3, 2, buf.data());
  EXPECT_EQ(c.at(1, 1), 0u);
  EXPECT_EQ(c.at(3, 2), 0u);
  EXPECT_EQ(buf[0], orig[6]);
  canvas_region_compose(c.get(), 1, 1, 3, 2, buf.data());
  EXPECT_EQ(std::vector<uint32_t>(c->pixels, c->pixels + 20), orig);
  // An opaque painted pixel over a saved one.
  std::vector<uint32_t> one = {0xFFFFFFFFu};
  canvas_region_take(c.get(), 0, 0, 1, 1, one.data());
  one[0] = 0xFFFFFFFFu;
  c.at(0, 0) = 0xFF000000u;
  canvas_region_compose(c.get(), 0, 0, 1, 1, one.data());
  EXPECT_EQ(c.at(0, 0), word(1, 1, 1, 255));
  // A region reaching outside the canvas is refused.
  c.at(4, 3) = 0x12345678;
  canvas_region_take(c.get(), 4, 3, 2, 1, buf.data());
  canvas_region_take(c.get(), UINT64_MAX, 0, 2, 1, buf.data());
  EXPECT_EQ(c.at(4, 3), 0x12345678u);
}
