// Hostile outlines for both glyph rasterisers: coordinates at and beyond the
// 64-bit range, glyphs a thousand pixels tall, and outlines of a million
// points. Each must end with a result (declined, refused or rendered), not a
// crash, a hang or memory beyond the rasterisers' fixed storage.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "glyph_support.h"

using outline_test::Outline;

namespace {

Outline zigzag(int64_t n, int64_t w, int64_t h) {
  Outline o;
  for (int64_t i = 0; i < n; i++) o.add((i * 37) % w, (i * 101) % h, i % 3 != 0);
  o.end_contour();
  return o;
}

}  // namespace

TEST(Hostile, ExtremeCoordinates) {
  const int64_t values[] = {INT64_MAX, INT64_MIN, INT64_MAX / 2, -(int64_t(1) << 40), 1 << 30};
  for (int64_t v : values) {
    Outline o;
    o.add(0, 0, true);
    o.add(v, 64, false);
    o.add(64, v, true);
    o.add(-(v / 3), 5, true);
    o.end_contour();
    int64_t box[4] = {-9, -9, -9, -9};
    std::vector<uint8_t> buf(4096, 0xCC);
    EXPECT_FALSE(aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                                 o.contours(), box, buf.data(), 4096))
        << v;
    EXPECT_EQ(box[0], -9);
    std::vector<uint8_t> bm(16 * 16, 0xCC);
    EXPECT_FALSE(fgray::fg_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(),
                                  o.points(), o.contours(), 16, 16, bm.data()))
        << v;
    for (uint8_t b : bm) ASSERT_EQ(b, 0);
  }
}

TEST(Hostile, GlyphsAThousandPixelsTall) {
  glyph_test::LoadedFont font(glyph_test::kDejaVu);
  if (!font.ok) GTEST_SKIP() << "font absent: " << glyph_test::kDejaVu;
  for (char c : {'@', 'W', 'g'}) {
    outline_test::Outline o;
    uint32_t g = ttf::font_glyph_for(&font.font, (uint32_t)c);
    ASSERT_TRUE(glyph_test::scaled_outline(&font.font, g, 1000, 0, &o));
    // Too big for the analytic rasteriser, and for the painter's gray path
    // (more than 690 rows); the cell sweep itself renders any height up to
    // 700 rows and leaves taller bitmaps empty.
    int64_t box[4];
    std::vector<uint8_t> buf(4096);
    EXPECT_FALSE(aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                                 o.contours(), box, buf.data(), 4096));
    EXPECT_FALSE(glyph_test::rasterise(o).ok) << c;
    ASSERT_TRUE(glyph_test::scaled_outline(&font.font, g, 600, 0, &o));
    glyph_test::GlyphBitmap b = glyph_test::rasterise(o);
    ASSERT_TRUE(b.ok) << c;
    EXPECT_FALSE(b.analytic);
    uint64_t ink = 0;
    for (uint8_t v : b.bytes) ink += v == 255;
    EXPECT_GT(ink, 1000u) << c;
  }
}

TEST(Hostile, AMillionPoints) {
  Outline o = zigzag(1000000, 64 * 60, 64 * 60);
  // The analytic path tables overflow: declined.
  int64_t box[4];
  std::vector<uint8_t> buf(4096);
  EXPECT_FALSE(aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                               o.contours(), box, buf.data(), 4096));
  EXPECT_FALSE(aaa::aaa_ok);
  // The cell sweep walks them all inside a 60 x 60 bitmap (at most 61 cells
  // a row, far below its pool).
  std::vector<uint8_t> bm(60 * 60);
  EXPECT_TRUE(fgray::fg_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                               o.contours(), 60, 60, bm.data()));
  // Spread over a wide bitmap the pool runs out: refused, all zero.
  Outline wide = zigzag(1000000, 64 * 2000, 64 * 600);
  std::vector<uint8_t> big(2000 * 600, 7);
  EXPECT_FALSE(fgray::fg_render(wide.xs.data(), wide.ys.data(), wide.tags.data(), wide.ends.data(),
                                wide.points(), wide.contours(), 2000, 600, big.data()));
  for (uint8_t b : big) ASSERT_EQ(b, 0);
}
