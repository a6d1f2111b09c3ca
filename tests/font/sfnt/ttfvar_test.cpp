// Tests of the variation arithmetic, interpolation of untouched points, and
// the packed point numbers and deltas of glyph variations.
#include "font/sfnt/ttfvar.h"

#include <gtest/gtest.h>

#include "font/sfnt/ttf.h"
#include "font_builder.h"

TEST(TtfVar, FixedPoint) {
  EXPECT_EQ(ttfvar::vf_muldiv(1, 1, 2), 1);
  EXPECT_EQ(ttfvar::vf_muldiv(-1, 1, 2), -1);
  EXPECT_EQ(ttfvar::vf_muldiv(5, 3, 0), 0);
  EXPECT_EQ(ttfvar::vf_round(32768), 1);
  EXPECT_EQ(ttfvar::vf_round(-32768), -1);
  EXPECT_EQ(ttfvar::vf_round(32767), 0);
  EXPECT_EQ(ttfvar::vf_mulfix(98304, 32768), 49152);
  EXPECT_EQ(ttfvar::vf_divfix(1, 2), 32768);
}

TEST(TtfVar, Interpolation) {
  // References at 0 (delta 0) and 100 (delta 10): 50 gets 327700, 25 gets
  // 163850, outside points take the nearer reference's delta.
  int64_t base[] = {0, 50, 25, -5, 120, 100};
  int64_t d[] = {0, 0, 0, 0, 0, 10 << 16};
  ttfvar::gv_interp(base, d, 1, 4, 0, 5);
  EXPECT_EQ(d[1], 327700);
  EXPECT_EQ(d[2], 163850);
  EXPECT_EQ(ttfvar::vf_round(d[2]), 3);
  EXPECT_EQ(d[3], 0);
  EXPECT_EQ(d[4], 10 << 16);
  // References at the same coordinate: equal deltas spread, different
  // deltas give no delta (OpenType gvar).
  int64_t b2[] = {40, 30, 50, 40};
  int64_t d2[] = {3, 0, 0, 9};
  ttfvar::gv_interp(b2, d2, 1, 2, 0, 3);
  EXPECT_EQ(d2[1], 0);
  EXPECT_EQ(d2[2], 0);
  int64_t d3[] = {7, 0, 0, 7};
  ttfvar::gv_interp(b2, d3, 1, 2, 0, 3);
  EXPECT_EQ(d3[1], 7);
  // A contour whose only touched point has delta 7: every point moves by 7.
  int64_t b4[] = {0, 10, 20, 30};
  int64_t d4[] = {0, 7, 0, 0};
  uint8_t touched[] = {0, 1, 0, 0};
  uint32_t ends[] = {3};
  ttfvar::gv_iup(b4, d4, touched, ends, 1);
  for (int64_t v : d4) EXPECT_EQ(v, 7);
}

TEST(TtfVar, PackedPointsAndDeltas) {
  fb::Bytes b = {0x80, 0x03, 0x02, 1, 2, 3, 0x81, 0x40, 0x00, 0x05, 0x00};
  ttf::Font f;
  ttf::font_new(&f);
  f.data = b.data();
  f.length = b.size();
  uint64_t pos = 0;
  ASSERT_EQ(ttf::gv_read_points(&f, &pos), 3);
  EXPECT_EQ(ttf::var_points[0], 1u);
  EXPECT_EQ(ttf::var_points[1], 3u);
  EXPECT_EQ(ttf::var_points[2], 6u);
  EXPECT_EQ(pos, 6u);
  ttf::gv_read_deltas(&f, &pos, 3, 0);
  EXPECT_EQ(ttf::var_delta_x[0], 0);
  EXPECT_EQ(ttf::var_delta_x[1], 0);
  EXPECT_EQ(ttf::var_delta_x[2], 5);
  fb::Bytes all = {0};
  f.data = all.data();
  f.length = all.size();
  pos = 0;
  EXPECT_EQ(ttf::gv_read_points(&f, &pos), -1);
  fb::Bytes huge = {0x90, 0x05};  // 0x1005 = 4101 points
  f.data = huge.data();
  f.length = huge.size();
  pos = 0;
  EXPECT_EQ(ttf::gv_read_points(&f, &pos), -2);
  EXPECT_EQ(pos, 0u);
}

TEST(TtfVar, TupleScalar) {
  fb::Bytes tuples = fb::words({16384, 0, 8192, 16384});  // peak 1; start 0, peak .5, end 1
  ttf::Font f;
  ttf::font_new(&f);
  f.data = tuples.data();
  f.length = tuples.size();
  f.axis_count = 1;
  struct {
    int64_t c;
    uint64_t peak;
    bool inter;
    int64_t want;
  } cases[] = {{8192, 0, false, 32768}, {0, 0, false, 0},    {-8192, 0, false, 0},
               {12288, 4, true, 32768}, {16384, 4, true, 0}, {16384, 0, false, 65536}};
  for (auto c : cases) {
    f.coords[0] = c.c;
    EXPECT_EQ(ttf::gv_scalar(&f, c.peak, c.inter, 2, 6), c.want) << c.c;
  }
  f.coords[0] = 5000;
  fb::Bytes zero = fb::words({0});
  f.data = zero.data();
  f.length = zero.size();
  EXPECT_EQ(ttf::gv_scalar(&f, 0, false, 0, 0), 65536);  // peak 0 on every axis
}
