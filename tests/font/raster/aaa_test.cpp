// Tests of the analytic anti-aliasing scan converter: its fixed point and
// edges, the coverage formulas and row blitters, outline paths, edge
// building, the two walkers and the render entry with the rectangle path.
#include "font/raster/aaa.h"

#include <gtest/gtest.h>

#include <vector>

#include "font/raster/aaa_data.h"
#include "outline_support.h"

using namespace aaa;

namespace {

constexpr int64_t kOne = 0x10000;

// Clears the mask for a w x h render and the trace.
void mask_begin(int64_t w, int64_t h) {
  mask_width = w;
  mask_height = h;
  for (int64_t i = 0; i < w * h + 2; i++) mask[i] = 0;
  trace_len = 0;
}

std::vector<int> mask_row(int64_t y) {
  std::vector<int> out;
  for (int64_t x = 0; x < mask_width; x++) out.push_back(mask[mi(m_row(y), x)]);
  return out;
}

// Sets the path directly: verbs and their points (26.6, y down).
void set_path(std::vector<int64_t> verbs, std::vector<std::pair<int64_t, int64_t>> pts) {
  verb_count = 0;
  point_count = 0;
  aaa_ok = true;
  for (int64_t v : verbs) pv_push(v);
  for (auto [x, y] : pts) pp_push(x, y);
}

// A closed polygon path from pixel corners.
void set_polygon(std::vector<std::pair<double, double>> px) {
  std::vector<int64_t> verbs = {kMove};
  std::vector<std::pair<int64_t, int64_t>> pts;
  for (auto [x, y] : px) pts.push_back({(int64_t)(x * 64), (int64_t)(y * 64)});
  for (size_t i = 1; i < px.size(); i++) verbs.push_back(kLine);
  verbs.push_back(kClose);
  set_path(verbs, pts);
}

// Builds, sorts and sweeps the current path over a w x h mask.
void sweep(int64_t w, int64_t h, bool convex, bool skip_crossings = false) {
  mask_begin(w, h);
  build_edges();
  ASSERT_GT(edge_count, 0);
  sort_and_link();
  if (convex)
    aaa_walk_convex_edges(head_slot, 0, h, 0, w * kOne);
  else
    aaa_walk_edges(head_slot, tail_slot, 0, h, 0, w * kOne, skip_crossings);
}

// The trace records of the last sweep: {row, full_alpha} pairs.
std::vector<std::pair<int64_t, int64_t>> traced_rows() {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (int64_t i = 0; i + 9 <= aaa_trace_n(); i += 9)
    out.push_back({aaa_trace_at(i), aaa_trace_at(i + 7)});
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fixed point and edges
// ---------------------------------------------------------------------------

TEST(AaaFixed, InverseTableAndDivisions) {
  EXPECT_EQ(aaa_data::aaa_inv_table(0), -4096);
  EXPECT_EQ(aaa_data::aaa_inv_table(512), -8192);
  EXPECT_EQ(aaa_data::aaa_inv_table(1023), -4194304);
  EXPECT_EQ(aaa_data::aaa_inv_table(1024), 0);
  struct {
    int64_t x, want;
  } inv[] = {{0, 0}, {1, 4194304}, {-1, -4194304}, {64, 65536}, {1024, 4096}, {3, 4194304 / 3}};
  for (auto c : inv) EXPECT_EQ(quick_inverse(c.x), c.want) << c.x;
  EXPECT_EQ(quick_div(64, 64), 65536);
  EXPECT_EQ(quick_div(64, 256), 16384);
  EXPECT_EQ(quick_div(100, 7), (100 * 65536) / 7);
  EXPECT_EQ(quick_div(-5000, 64), fd6_div(-5000, 64));  // |a| too large for the table
  EXPECT_EQ(fd6_div(40000, 1), 2147483647);             // clamped outside the 16-bit range
  EXPECT_EQ(fx_div(1, 1), 65536);
  EXPECT_EQ(fx_div(int64_t(1) << 20, 1), 2147483647);
  EXPECT_EQ(sat_add(2147483000, 1000), 2147483647);
  EXPECT_EQ(sat_sub(-2147483000, 1000), -2147483648ll);
  EXPECT_EQ(i32w(0x1FFFFFFFFll), -1);
  EXPECT_EQ(fx_mul(3 * kOne, kOne / 2), 3 * kOne / 2);
  EXPECT_EQ(fx_mul(int64_t(1) << 40, int64_t(1) << 8), 0);  // only the low 32 bits are kept
}

TEST(AaaFixed, Rounding) {
  struct {
    int64_t in, want;
  } snaps[] = {{0x2000, 0x4000}, {0x1FFF, 0}, {-0x2000, 0}, {-0x2001, -0x4000}};
  for (auto c : snaps) EXPECT_EQ(snap_y(c.in), c.want) << c.in;
  EXPECT_EQ(fx_round_to_int(-0x8000), 0);
  EXPECT_EQ(fx_round_to_int(0x8000), 1);
  EXPECT_EQ(fx_ceil_to_int(kOne + 1), 2);
  EXPECT_EQ(fx_floor_to_int(-1), -1);
  EXPECT_EQ(fx_ceil_to_fixed(kOne / 3), kOne);
  EXPECT_EQ(fx_floor_to_fixed(-kOne / 3), -kOne);
}

TEST(AaaFixed, DiffToShiftThresholds) {
  struct {
    int64_t d, shift;
  } cases[] = {{0, 0},    {47, 0},   {48, 1},    {239, 1},   {240, 2},   {1007, 2},  {1008, 3},
               {4079, 3}, {4080, 4}, {16367, 4}, {16368, 5}, {65519, 5}, {65520, 6}, {1 << 20, 8}};
  for (auto c : cases) {
    EXPECT_EQ(diff_to_shift(c.d, 0, 2), c.shift) << c.d;
    EXPECT_EQ(diff_to_shift(0, -c.d, 2), c.shift) << c.d;
  }
}

TEST(AaaEdge, LinesFromTwoPoints) {
  ASSERT_TRUE(ae_set_line(0, 0, 0, 64, 256));
  AaEdge e = edge_store[0];
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.dx, 16384);
  EXPECT_EQ(e.upper_y, 0);
  EXPECT_EQ(e.lower_y, kOne);
  EXPECT_EQ(e.dy, 262144);
  EXPECT_EQ(e.winding, 1);
  // Bottom to top: the same segment, winding -1.
  ASSERT_TRUE(ae_set_line(1, 64, 256, 0, 0));
  EXPECT_EQ(edge_store[1].x, 0);
  EXPECT_EQ(edge_store[1].dx, 16384);
  EXPECT_EQ(edge_store[1].lower_y, kOne);
  EXPECT_EQ(edge_store[1].winding, -1);

  // Ends within one quarter pixel of y: no edge, slot untouched.
  edge_store[2] = AaEdge{};
  edge_store[2].x = 12345;
  EXPECT_FALSE(ae_set_line(2, 0, 0, 500, 31));
  EXPECT_EQ(edge_store[2].x, 12345);

  ASSERT_TRUE(ae_set_line(3, 100, 0, 100, 1024));
  EXPECT_EQ(edge_store[3].dy, kFxMax);  // vertical

  // A slope of 1/640: the table is indexed with the 16.16 slope itself.
  ASSERT_TRUE(ae_set_line(4, 0, 0, 4, 2560));
  EXPECT_EQ(edge_store[4].dx, 102);
  EXPECT_EQ(edge_store[4].dy, 41120);

  // ae_update_line takes the slope to 26.6 first.
  ASSERT_TRUE(ae_update_line(5, 0, 0, 100 << 10, 10 * kOne, 500));
  EXPECT_EQ(edge_store[5].dy, 0);
  ASSERT_TRUE(ae_update_line(5, 0, 0, 100 << 10, 10 * kOne, -500));
  EXPECT_EQ(edge_store[5].dy, 4194304);
  int64_t w = edge_store[5].winding;
  ASSERT_TRUE(ae_update_line(5, 0, 10 * kOne, 0, 0, 0));  // given upward: winding flips
  EXPECT_EQ(edge_store[5].winding, -w);
  EXPECT_FALSE(ae_update_line(5, 0, 0, kOne, 500, 0));  // flat
}

TEST(AaaEdge, QuadraticSegments) {
  // (0, 0) over (8, 0) to (8, 8) pixels: shift 2, four segments; the third
  // ends on the whole row 5 by the long-step rule.
  ASSERT_TRUE(ae_set_quad(0, 0, 0, 2048, 0, 2048, 2048));
  EXPECT_EQ(edge_store[0].kind, 1);
  EXPECT_EQ(edge_store[0].curve_shift, 1);
  EXPECT_EQ(edge_store[0].curve_count, 3);  // one segment already produced
  std::vector<std::pair<int64_t, int64_t>> segs;
  do segs.push_back({edge_store[0].upper_y, edge_store[0].lower_y});
  while (ae_update(0));
  std::vector<std::pair<int64_t, int64_t>> want = {
      {0, kOne / 2}, {kOne / 2, 2 * kOne}, {2 * kOne, 5 * kOne}, {5 * kOne, 8 * kOne}};
  EXPECT_EQ(segs, want);
  EXPECT_EQ(edge_store[0].curve_count, 0);
  // The curve point at y 4.5 (x 7.5) moved along the chord from (6, 2) to row 5.
  EXPECT_NEAR(edge_store[0].upper_x, 7.8 * kOne, kOne / 256);
  EXPECT_NEAR(edge_store[0].x + fx_mul(edge_store[0].dx, 3 * kOne), 8 * kOne, kOne / 64);

  // Start and end in one quarter-pixel row: no edge. Given upward: winding -1.
  EXPECT_FALSE(ae_set_quad(1, 0, 0, 500, 900, 1000, 20));
  ASSERT_TRUE(ae_set_quad(1, 2048, 2048, 2048, 0, 0, 0));
  EXPECT_EQ(edge_store[1].winding, -1);
}

TEST(AaaEdge, GoY) {
  ASSERT_TRUE(ae_set_line(0, 0, 0, 1024, 1024));  // 45 degrees, 4 pixels
  ae_go_y(0, kOne);
  EXPECT_EQ(edge_store[0].x, kOne);
  ae_go_y(0, 3 * kOne + kOne / 4);
  EXPECT_EQ(edge_store[0].x, 3 * kOne + kOne / 4);
  ae_go_y_shift(0, 3 * kOne + kOne / 2, 2);
  EXPECT_EQ(edge_store[0].x, 3 * kOne + kOne / 2);
  EXPECT_EQ(edge_store[0].y, 3 * kOne + kOne / 2);
}

TEST(AaaTrace, KeepsWholeRecordsOfTheFirstCalls) {
  mask_begin(4, 1);
  for (int i = 0; i < 456; i++)
    blit_trapezoid_row(0, 0, kOne, 0, kOne, kFxMax, kFxMax, 255, i == 0);
  EXPECT_EQ(aaa_trace_n(), 4095);
  EXPECT_EQ(aaa_trace_at(0), 0);
  EXPECT_EQ(aaa_trace_at(2), kOne);
  EXPECT_EQ(aaa_trace_at(7), 255);
  EXPECT_EQ(aaa_trace_at(8), 1);
  EXPECT_EQ(aaa_trace_at(17), 0);
  // Words past the current length keep what an earlier render left.
  trace_len = 0;
  blit_trapezoid_row(0, 0, kOne, 0, kOne, kFxMax, kFxMax, 128, false);
  EXPECT_EQ(aaa_trace_n(), 9);
  EXPECT_EQ(aaa_trace_at(9 + 7), 255);
  EXPECT_EQ(aaa_trace_at(4096), 0);
}

// ---------------------------------------------------------------------------
// Coverage and row blitters
// ---------------------------------------------------------------------------

TEST(AaaBlit, TrapezoidRows) {
  struct Case {
    const char* name;
    int64_t w, ul, ur, ll, lr, l_dy, r_dy, full;
    std::vector<int> want;
  } cases[] = {
      {"quarter insets",
       3,
       kOne / 4,
       2 * kOne + 3 * kOne / 4,
       kOne / 4,
       2 * kOne + 3 * kOne / 4,
       kFxMax,
       kFxMax,
       255,
       {192, 255, 192}},
      {"half alpha",
       7,
       kOne / 2,
       6 * kOne + kOne / 2,
       kOne / 2,
       6 * kOne + kOne / 2,
       kFxMax,
       kFxMax,
       128,
       {64, 128, 128, 128, 128, 128, 64}},
      {"left edge over two pixels",
       7,
       kOne,
       7 * kOne,
       3 * kOne,
       7 * kOne,
       32768,
       kFxMax,
       255,
       {0, 64, 191, 255, 255, 255, 255}},
      {"left edge over four pixels",
       7,
       kOne,
       7 * kOne,
       5 * kOne,
       7 * kOne,
       16384,
       kFxMax,
       255,
       {0, 32, 95, 159, 223, 255, 255}},
      {"left side right of right side",
       4,
       3 * kOne,
       kOne,
       3 * kOne,
       kOne,
       kFxMax,
       kFxMax,
       255,
       {0, 0, 0, 0}},
  };
  for (auto& c : cases) {
    mask_begin(c.w, 1);
    blit_trapezoid_row(0, c.ul, c.ur, c.ll, c.lr, c.l_dy, c.r_dy, c.full, false);
    EXPECT_EQ(mask_row(0), c.want) << c.name;
    EXPECT_EQ(mask[0], 0) << c.name;
    EXPECT_EQ(mask[c.w + 1], 0) << c.name;
  }
  // Crossing edges: both bottoms meet in the middle of the overlap, so a
  // triangle down to x = 2 is drawn.
  mask_begin(4, 1);
  blit_trapezoid_row(0, 0, 4 * kOne, 4 * kOne, 0, 16384, 16384, 255, false);
  std::vector<int> tri = mask_row(0);
  EXPECT_EQ(tri[0], tri[3]);
  EXPECT_EQ(tri[1], tri[2]);
  EXPECT_GT(tri[1], tri[0]);
  EXPECT_NEAR(tri[0] + tri[1] + tri[2] + tri[3], 2 * 255, 8);
}

TEST(AaaBlit, SinglePixelStoresOrAdds) {
  // One pixel of coverage replaces the byte unless told to add.
  mask_begin(2, 1);
  mask[1] = 100;
  blit_trapezoid_row(0, kOne / 4, 3 * kOne / 4, kOne / 4, 3 * kOne / 4, kFxMax, kFxMax, 255, false);
  EXPECT_EQ(mask[1], 128);
  mask[1] = 200;
  blit_trapezoid_row(0, kOne / 4, 3 * kOne / 4, kOne / 4, 3 * kOne / 4, kFxMax, kFxMax, 255, true);
  EXPECT_EQ(mask[1], 255);
  mask[1] = 10;
  blit_single_alpha(0, 0, 128, 128, false);  // partial alpha always adds
  EXPECT_EQ(mask[1], 10 + 64);
}

TEST(AaaBlit, MaskPrimitives) {
  mask_begin(4, 3);
  mask[mi(m_row(1), 2)] = 200;
  mb_anti_h1(2, 1, 56);
  EXPECT_EQ(mask[mi(m_row(1), 2)], 255);  // the folded 256
  mb_anti_h1(0, 0, 255);
  EXPECT_EQ(mask[1], 255);
  mb_anti_h1(1, 0, 100);
  mb_anti_h1(1, 0, 200);
  EXPECT_EQ(mask[2], 255);  // sums past 256 stay at 255
  mb_blit_v(3, 0, 3, 0);
  for (int64_t y = 0; y < 3; y++) EXPECT_EQ(mask[mi(m_row(y), 3)], 0);
  mask_begin(6, 2);
  mb_blit_anti_rect(0, 0, 3, 2, 40, 90);
  EXPECT_EQ(mask_row(0), (std::vector<int>{40, 255, 255, 255, 90, 0}));
  EXPECT_EQ(mask_row(1), (std::vector<int>{40, 255, 255, 255, 90, 0}));
  mb_anti_h(1, 1, 2, 10);
  EXPECT_EQ(mask_row(1), (std::vector<int>{40, 255, 255, 255, 90, 0}));
  // Writes that would leave the mask's storage are dropped.
  mask_width = 4;
  m_safe_add(0, -5, 10);
  m_add_alpha(0, kMaskBytes + 10, 10);
  mb_blit_v(0, -3, 2, 77);
}

TEST(AaaBlit, AlphaFormulas) {
  EXPECT_EQ(trapezoid_to_alpha(kOne / 2, kOne / 2), 128);
  EXPECT_EQ(partial_triangle_to_alpha(kOne, kOne), 128);     // a^2 b / 2 = 1/2
  EXPECT_EQ(partial_triangle_to_alpha(kOne / 2, kOne), 32);  // 1/8
  EXPECT_EQ(partial_alpha_fixed(255, kOne / 2), 128);
  EXPECT_EQ(partial_alpha_alpha(255, 128), 127);
  EXPECT_EQ(fixed_to_alpha(kOne), 255);
  EXPECT_EQ(fixed_to_alpha(kOne / 4), 64);
  EXPECT_EQ(approximate_intersection(0, 4, 6, 2), 3);
  EXPECT_EQ(approximate_intersection(4, 0, 2, 6), 3);
}

TEST(AaaList, BackwardInsertion) {
  // head(900) -> 0 -> 1 -> 2 -> 3 -> tail(901), x = 10, 20, 30, 40.
  edge_count = 4;
  for (int64_t i = 0; i < 4; i++) {
    edge_list[i] = i;
    edge_store[i] = AaEdge{};
    edge_store[i].upper_y = 0;
    edge_store[i].x = 10 * (i + 1);
  }
  sort_and_link();
  auto order = [] {
    std::vector<int64_t> out;
    for (int64_t e = edge_store[head_slot].next; e != tail_slot; e = edge_store[e].next)
      out.push_back(e);
    return out;
  };
  backward_insert_edge_based_on_x(2);
  EXPECT_EQ(order(), (std::vector<int64_t>{0, 1, 2, 3}));
  edge_store[3].x = 15;  // moves left past 2 and 1
  backward_insert_edge_based_on_x(3);
  EXPECT_EQ(order(), (std::vector<int64_t>{0, 3, 1, 2}));
  edge_store[2].x = 15;  // equal x: stays after the first slot that is not greater
  backward_insert_edge_based_on_x(2);
  EXPECT_EQ(order(), (std::vector<int64_t>{0, 3, 2, 1}));
  edge_store[1].x = -100;  // past every edge: right after the head
  backward_insert_edge_based_on_x(1);
  EXPECT_EQ(order(), (std::vector<int64_t>{1, 0, 3, 2}));
  EXPECT_EQ(edge_store[tail_slot].prev, 2);
}

TEST(AaaList, Smoothness) {
  edge_store[0] = AaEdge{};
  edge_store[1] = AaEdge{};
  edge_store[0].dx = 0;
  edge_store[1].dx = kOne;
  edge_store[1].upper_y = 2 * kOne;
  edge_store[1].lower_y = 3 * kOne;
  EXPECT_TRUE(smooth2(0, 1));
  edge_store[1].dx = kOne + 1;
  EXPECT_FALSE(smooth2(0, 1));
  edge_store[1].dx = kOne;
  edge_store[1].lower_y = 3 * kOne - 1;
  EXPECT_FALSE(smooth2(0, 1));
}

// ---------------------------------------------------------------------------
// Outline paths
// ---------------------------------------------------------------------------

namespace {

std::vector<int64_t> verbs() {
  return std::vector<int64_t>(path_verbs, path_verbs + verb_count);
}
std::vector<std::pair<int64_t, int64_t>> points() {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (int64_t i = 0; i < point_count; i++) out.push_back({path_x[i], path_y[i]});
  return out;
}
bool build(const outline_test::Outline& o) {
  return path_from_outline(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.contours());
}
outline_test::Outline outline(std::vector<std::vector<std::tuple<int64_t, int64_t, bool>>> cs) {
  outline_test::Outline o;
  for (auto& c : cs) {
    for (auto [x, y, on] : c) o.add(x, y, on);
    o.end_contour();
  }
  return o;
}

}  // namespace

TEST(AaaPath, ContoursBecomeVerbs) {
  ASSERT_TRUE(build(outline({{{0, 0, 1}, {64, 0, 1}, {64, 64, 1}, {0, 64, 1}}})));
  EXPECT_EQ(verbs(), (std::vector<int64_t>{kMove, kLine, kLine, kLine, kLine, kClose}));
  EXPECT_EQ(points(), (std::vector<std::pair<int64_t, int64_t>>{
                          {0, 0}, {64, 0}, {64, -64}, {0, -64}, {0, 0}}));
  EXPECT_TRUE(path_is_convex());

  // A repeated first point gives no extra closing line.
  ASSERT_TRUE(build(outline({{{0, 0, 1}, {64, 0, 1}, {64, 64, 1}, {0, 0, 1}}})));
  EXPECT_EQ(verbs(), (std::vector<int64_t>{kMove, kLine, kLine, kLine, kClose}));

  // Two contours: two moves, two closes, not convex.
  ASSERT_TRUE(build(
      outline({{{0, 0, 1}, {64, 0, 1}, {64, 64, 1}}, {{128, 0, 1}, {192, 0, 1}, {192, 64, 1}}})));
  EXPECT_EQ(verbs(), (std::vector<int64_t>{kMove, kLine, kLine, kLine, kClose, kMove, kLine, kLine,
                                           kLine, kClose}));
  EXPECT_FALSE(path_is_convex());

  // Only control points: start at the midpoint of the first and last, and
  // end there with the last quadratic.
  ASSERT_TRUE(build(outline({{{0, 0, 0}, {128, 0, 0}, {128, 128, 0}, {1, 128, 0}}})));
  EXPECT_EQ(verbs(), (std::vector<int64_t>{kMove, kQuad, kQuad, kQuad, kQuad, kClose}));
  EXPECT_EQ(points().front(), (std::pair<int64_t, int64_t>{0, -64}));  // (0 + 1) / 2 truncates
  EXPECT_EQ(points().back(), points().front());
  EXPECT_TRUE(path_is_convex());

  // First point off-curve, last on-curve: the contour starts at the last.
  ASSERT_TRUE(build(outline({{{64, 128, 0}, {128, 0, 1}, {0, 0, 1}}})));
  EXPECT_EQ(points().front(), (std::pair<int64_t, int64_t>{0, 0}));
  EXPECT_EQ(verbs(), (std::vector<int64_t>{kMove, kQuad, kLine, kClose}));

  // A contour whose points coincide leaves nothing; a negative end fails.
  ASSERT_TRUE(build(outline({{{5, 5, 1}, {5, 5, 0}, {5, 5, 1}}})));
  EXPECT_EQ(verb_count, 0);
  outline_test::Outline bad = outline({{{0, 0, 1}, {64, 0, 1}}});
  bad.ends[0] = -1;
  EXPECT_FALSE(build(bad));
  // Coordinates beyond the supported range fail instead of wrapping.
  EXPECT_FALSE(build(outline({{{0, 0, 1}, {INT64_MAX, 0, 1}, {0, INT64_MIN, 1}}})));
}

TEST(AaaPath, Convexity) {
  struct {
    const char* name;
    std::vector<std::tuple<int64_t, int64_t, bool>> pts;
    bool convex;
  } cases[] = {
      {"collinear, doubling back", {{0, 0, 1}, {128, 0, 1}, {64, 0, 1}}, false},
      {"all collinear", {{0, 0, 1}, {64, 0, 1}, {128, 0, 1}, {192, 0, 1}}, false},
      {"collinear in one direction", {{0, 0, 1}, {64, 0, 1}, {128, 0, 1}, {128, 64, 1}}, true},
      {"pentagram", {{0, 100, 1}, {59, -81, 1}, {-95, 31, 1}, {95, 31, 1}, {-59, -81, 1}}, false},
      {"concave arrow", {{0, 0, 1}, {128, 64, 1}, {0, 128, 1}, {64, 64, 1}}, false},
      {"triangle", {{0, 0, 1}, {128, 64, 1}, {0, 128, 1}}, true},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(build(outline({c.pts}))) << c.name;
    EXPECT_EQ(path_is_convex(), c.convex) << c.name;
  }
}

TEST(AaaPath, TablesFull) {
  // 500 on-curve points: 401 verbs would be needed.
  std::vector<std::tuple<int64_t, int64_t, bool>> pts;
  for (int i = 0; i < 500; i++) pts.push_back({i * 64, (i % 2) * 64, 1});
  EXPECT_FALSE(build(outline({pts})));
  EXPECT_EQ(verb_count, kMaxVerbs);
  EXPECT_EQ(path_x[1], 64);
  // 500 quadratics in 5 contours: 510 verbs and 1005 points.
  std::vector<std::vector<std::tuple<int64_t, int64_t, bool>>> cs(5);
  for (auto& c : cs)
    for (int i = 0; i < 100; i++) {
      c.push_back({i * 64, 0, 1});
      c.push_back({i * 64 + 32, 64, 0});
    }
  EXPECT_FALSE(build(outline(cs)));
  EXPECT_EQ(verb_count, kMaxVerbs);
  EXPECT_EQ(point_count, kMaxPoints);
}

// ---------------------------------------------------------------------------
// Edge building
// ---------------------------------------------------------------------------

TEST(AaaBuild, VerticalLinesMerge) {
  struct {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> lines;  // y0, y1 of vertical lines at x = 64
    int64_t count, upper, lower, winding;
  } cases[] = {
      {"continuing", {{0, 64}, {64, 128}}, 1, 0, 2 * kOne, 1},
      {"directly above", {{64, 128}, {0, 64}}, 1, 0, 2 * kOne, 1},
      {"retraced", {{0, 128}, {128, 0}}, 0, 0, 0, 0},
      {"opposite, shared top, shorter", {{0, 128}, {64, 0}}, 1, kOne, 2 * kOne, 1},
      {"opposite, shared top, longer", {{0, 64}, {128, 0}}, 1, kOne, 2 * kOne, -1},
      {"opposite, shared bottom", {{0, 128}, {128, 64}}, 1, 0, kOne, 1},
  };
  for (auto& c : cases) {
    std::vector<int64_t> vs = {kMove};
    std::vector<std::pair<int64_t, int64_t>> pts;
    for (auto [y0, y1] : c.lines) {
      if (pts.empty()) pts.push_back({64, y0});
      if (pts.back().second != y0) {
        vs.push_back(kMove);
        pts.push_back({64, y0});
      }
      vs.push_back(kLine);
      pts.push_back({64, y1});
    }
    set_path(vs, pts);
    build_edges();
    ASSERT_EQ(edge_count, c.count) << c.name;
    if (c.count == 0) continue;
    const AaEdge& e = edge_store[edge_list[0]];
    EXPECT_EQ(e.upper_y, c.upper) << c.name;
    EXPECT_EQ(e.lower_y, c.lower) << c.name;
    EXPECT_EQ(e.winding, c.winding) << c.name;
  }
}

TEST(AaaBuild, QuadraticsSplitAtExtremum) {
  EXPECT_EQ(chop_quad_at_y_extrema(0, 0, 5, 10, 10, 0), 1);
  EXPECT_FLOAT_EQ(chop_out[3], 5);
  EXPECT_FLOAT_EQ(chop_out[5], 5);
  EXPECT_FLOAT_EQ(chop_out[7], 5);
  EXPECT_FLOAT_EQ(chop_out[4], 5);
  EXPECT_FLOAT_EQ(chop_out[8], 10);
  // Start and control on one y: no division possible, written unchanged.
  EXPECT_EQ(chop_quad_at_y_extrema(0, 2, 5, 2, 10, 7), 0);
  float want[6] = {0, 2, 5, 2, 10, 7};
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(chop_out[i], want[i]);
  // Monotonic: unchanged.
  EXPECT_EQ(chop_quad_at_y_extrema(0, 0, 5, 3, 10, 7), 0);
  EXPECT_FALSE(valid_unit_divide(0, 1));
  EXPECT_FALSE(valid_unit_divide(2, 1));
  EXPECT_TRUE(valid_unit_divide(-1, -4));
  EXPECT_FLOAT_EQ(unit_t, 0.25f);
  // A hump becomes two edges.
  set_path({kMove, kQuad, kClose}, {{0, 0}, {320, 640}, {640, 0}});
  build_edges();
  EXPECT_EQ(edge_count, 2);
}

TEST(AaaBuild, ClosingAndCapacity) {
  // A square without a close verb gets no closing edge.
  set_path({kMove, kLine, kLine, kLine}, {{0, 0}, {128, 0}, {128, 128}, {0, 128}});
  build_edges();
  EXPECT_EQ(edge_count, 1);
  set_path({kMove, kLine, kLine, kLine, kClose}, {{0, 0}, {128, 0}, {128, 128}, {0, 128}});
  build_edges();
  EXPECT_EQ(edge_count, 2);
  set_path({kMove, kLine, kLine, kLine, kLine, kClose},
           {{0, 0}, {128, 0}, {128, 128}, {0, 128}, {0, 0}});
  build_edges();
  EXPECT_EQ(edge_count, 2);

  // 898 edges fit, the 899th clears the flag.
  aaa_ok = true;
  store_used = 0;
  edge_count = 0;
  for (int i = 0; i < 898; i++) add_line_edge(i, 0, i + 1, 64);
  EXPECT_TRUE(aaa_ok);
  EXPECT_EQ(edge_count, 898);
  add_line_edge(0, 0, 5, 64);
  EXPECT_FALSE(aaa_ok);
  EXPECT_EQ(edge_count, 898);
}

TEST(AaaBuild, SortOrder) {
  // Same top and x: by dx; fully equal: creation order.
  set_path({kMove, kLine, kMove, kLine, kMove, kLine, kMove, kLine},
           {{0, 64}, {64, 128}, {0, 64}, {-64, 128}, {0, 64}, {-64, 128}, {0, 0}, {0, 64}});
  build_edges();
  ASSERT_EQ(edge_count, 4);
  sort_and_link();
  std::vector<int64_t> got(edge_list, edge_list + 4);
  EXPECT_EQ(got, (std::vector<int64_t>{3, 1, 2, 0}));
  EXPECT_EQ(edge_store[head_slot].next, 3);
  EXPECT_EQ(edge_store[head_slot].upper_y, kFxMin);
  EXPECT_EQ(edge_store[tail_slot].prev, 0);
  EXPECT_EQ(edge_store[tail_slot].upper_y, kFxMax);
}

// ---------------------------------------------------------------------------
// Walkers
// ---------------------------------------------------------------------------

TEST(AaaConvex, RectangleBands) {
  set_polygon({{0.5, 0.5}, {1.5, 0.5}, {1.5, 3.5}, {0.5, 3.5}});
  sweep(2, 4, true);
  EXPECT_EQ(mask_row(0), (std::vector<int>{64, 64}));
  EXPECT_EQ(mask_row(1), (std::vector<int>{128, 128}));
  EXPECT_EQ(mask_row(3), (std::vector<int>{64, 64}));

  set_polygon({{0, 0}, {2, 0}, {2, 3}, {0, 3}});
  sweep(2, 3, true);
  for (int y = 0; y < 3; y++) EXPECT_EQ(mask_row(y), (std::vector<int>{255, 255}));
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask[7], 0);

  // Narrower than a pixel: all of it in column 2.
  set_polygon({{2.25, 0}, {2.75, 0}, {2.75, 2}, {2.25, 2}});
  sweep(4, 2, true);
  EXPECT_EQ(mask_row(0), (std::vector<int>{0, 0, 128, 0}));
  EXPECT_EQ(mask_row(1), (std::vector<int>{0, 0, 128, 0}));

  // Four bands a quarter pixel tall stacked in one row give 4 x 64 = 256,
  // stored as 255.
  mask_begin(3, 1);
  set_polygon({{0, 0}, {3, 0}, {3, 0.25}, {0, 0.25}});
  build_edges();
  sort_and_link();
  aaa_walk_convex_edges(head_slot, 0, 1, 0, 3 * kOne);
  EXPECT_EQ(mask_row(0), (std::vector<int>{64, 64, 64}));
  for (double y : {0.25, 0.5, 0.75}) {
    set_polygon({{0, y}, {3, y}, {3, y + 0.25}, {0, y + 0.25}});
    build_edges();
    sort_and_link();
    aaa_walk_convex_edges(head_slot, 0, 1, 0, 3 * kOne);
  }
  EXPECT_EQ(mask_row(0), (std::vector<int>{255, 255, 255}));
}

TEST(AaaConvex, TrianglesAndStops) {
  // The apex at y = 0.5: the first row is a partial row of alpha 128.
  set_polygon({{2, 0.5}, {4, 4}, {0, 4}});
  sweep(4, 4, true);
  ASSERT_FALSE(traced_rows().empty());
  EXPECT_EQ(traced_rows().front(), (std::pair<int64_t, int64_t>{0, 128}));
  int64_t sum = 0;
  for (int64_t i = 1; i <= 16; i++) sum += mask[i];
  EXPECT_NEAR(sum / 255.0, 0.5 * 4 * 3.5, 0.15);

  // Edges listed right before left are swapped; the result is the same.
  std::vector<int> ref = mask_row(3);
  set_polygon({{2, 0.5}, {0, 4}, {4, 4}});
  sweep(4, 4, true);
  EXPECT_EQ(mask_row(3), ref);

  // The sweep stops at the stop row.
  set_polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  mask_begin(4, 4);
  build_edges();
  sort_and_link();
  aaa_walk_convex_edges(head_slot, 0, 2, 0, 4 * kOne);
  EXPECT_EQ(mask_row(1), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(mask_row(2), (std::vector<int>{0, 0, 0, 0}));
}

TEST(AaaGeneral, WindingsAndHoles) {
  // Two overlapping squares of one direction: the union, covered once.
  set_path({kMove, kLine, kLine, kLine, kClose, kMove, kLine, kLine, kLine, kClose},
           {{0, 0}, {192, 0}, {192, 192}, {0, 192}, {64, 64}, {256, 64}, {256, 256}, {64, 256}});
  sweep(4, 4, false);
  EXPECT_EQ(mask_row(0), (std::vector<int>{255, 255, 255, 0}));
  EXPECT_EQ(mask_row(1), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(mask_row(3), (std::vector<int>{0, 255, 255, 255}));
  // A square with a hole of the opposite direction.
  set_path({kMove, kLine, kLine, kLine, kClose, kMove, kLine, kLine, kLine, kClose},
           {{0, 0}, {256, 0}, {256, 256}, {0, 256}, {64, 64}, {64, 192}, {192, 192}, {192, 64}});
  sweep(4, 4, false);
  EXPECT_EQ(mask_row(0), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(mask_row(1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(mask_row(2), (std::vector<int>{255, 0, 0, 255}));
}

TEST(AaaGeneral, StepsStopAtEdgeEndsAndStarts) {
  // A second contour starting at y = 3.5 inside a row.
  set_path({kMove, kLine, kLine, kLine, kClose, kMove, kLine, kLine, kLine, kClose},
           {{0, 0}, {64, 0}, {64, 256}, {0, 256}, {128, 224}, {192, 224}, {192, 256}, {128, 256}});
  sweep(3, 4, false);
  EXPECT_EQ(mask_row(3), (std::vector<int>{255, 0, 128}));
  // An edge ending at y + 0.25 cuts its row into 0.25, 0.25 and 0.5.
  set_path({kMove, kLine, kLine, kLine, kClose, kMove, kLine, kLine, kLine, kClose},
           {{0, 0}, {64, 0}, {64, 80}, {0, 80}, {128, 64}, {192, 64}, {192, 128}, {128, 128}});
  sweep(3, 2, false);
  std::vector<std::pair<int64_t, int64_t>> rows;
  for (auto r : traced_rows())
    if (r.first == 1) rows.push_back(r);
  // The first quarter step covers both contours, then the second alone.
  EXPECT_EQ(rows, (std::vector<std::pair<int64_t, int64_t>>{{1, 64}, {1, 64}, {1, 64}, {1, 128}}));
  EXPECT_EQ(mask_row(1), (std::vector<int>{64, 0, 255}));
}

TEST(AaaGeneral, CrossingsAndOpenContours) {
  // Two edges crossing inside a row: the walker stops a quarter pixel after
  // the step that foresees it.
  set_polygon({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
  sweep(4, 4, false);
  bool quarter = false;
  for (auto r : traced_rows()) quarter |= r.second == 64;
  EXPECT_TRUE(quarter);
  int64_t sum = 0;
  for (int64_t i = 1; i <= 16; i++) sum += mask[i];
  EXPECT_NEAR(sum / 255.0, 8.0, 0.3);  // two triangles of area 4
  // With the crossing tests of the scan skipped (and none from inserting,
  // since every edge starts at the top) the walker takes whole rows.
  sweep(4, 4, false, true);
  for (auto r : traced_rows()) EXPECT_EQ(r.second, 255) << "row " << r.first;

  // An open contour: the winding stays nonzero after its only edge, and the
  // interval reaches the right bound.
  set_path({kMove, kLine}, {{64, 0}, {64, 128}});
  sweep(4, 2, false);
  EXPECT_EQ(mask_row(0), (std::vector<int>{0, 255, 255, 255}));
  EXPECT_EQ(mask_row(1), (std::vector<int>{0, 255, 255, 255}));
}

// ---------------------------------------------------------------------------
// Render entry
// ---------------------------------------------------------------------------

namespace {

struct Rendered {
  bool ok;
  int64_t box[4] = {-7, -7, -7, -7};
  std::vector<uint8_t> bytes = std::vector<uint8_t>(2048, 0xEE);
};

// Renders a polygon given in path coordinates (26.6, y down).
Rendered render_poly(std::vector<std::pair<int64_t, int64_t>> pts, int64_t capacity = 2048) {
  outline_test::Outline o;
  for (auto [x, y] : pts) o.add(x, -y, true);
  o.end_contour();
  Rendered r;
  r.ok = aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                    o.contours(), r.box, r.bytes.data(), capacity);
  return r;
}

}  // namespace

TEST(AaaRender, RectanglePath) {
  Rendered r = render_poly({{16, 32}, {240, 32}, {240, 160}, {16, 160}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::vector<int64_t>(r.box, r.box + 4), (std::vector<int64_t>{0, 0, 4, 3}));
  std::vector<int> want = {95, 127, 127, 95, 191, 255, 255, 191, 95, 127, 127, 95};
  EXPECT_EQ(std::vector<int>(r.bytes.begin(), r.bytes.begin() + 12), want);
  EXPECT_EQ(r.bytes[12], 0xEE);  // nothing beyond width x height
  EXPECT_EQ(aaa_trace_n(), 0);   // no sweep

  // Two columns wide: not the rectangle path, the convex walker.
  r = render_poly({{16, 32}, {112, 32}, {112, 160}, {16, 160}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.box[2], 2);
  EXPECT_EQ(r.bytes[2], 191);

  ASSERT_TRUE(build(outline({{{16, 0, 1}, {240, 0, 1}, {240, -64, 1}, {16, -64, 1}}})));
  EXPECT_TRUE(path_is_rect(16, 240, 0, 64));
  ASSERT_TRUE(
      build(outline({{{16, 0, 1}, {240, 0, 1}, {240, -64, 1}, {100, -90, 0}, {16, -64, 1}}})));
  EXPECT_FALSE(path_is_rect(16, 240, 0, 90));
  ASSERT_TRUE(build(outline({{{0, 0, 1}, {64, 0, 1}, {64, -64, 1}, {0, -64, 1}},
                             {{128, 0, 1}, {192, 0, 1}, {192, -64, 1}, {128, -64, 1}}})));
  EXPECT_FALSE(path_is_rect(0, 192, 0, 64));
  EXPECT_EQ(fat_alpha(2048), 127);
  EXPECT_EQ(fat_alpha(3984), 255);
  EXPECT_EQ(fat_alpha(3983), 247);
  EXPECT_EQ(fat_alpha(129), 8);
  EXPECT_EQ(fat_alpha(128), 0);
}

TEST(AaaRender, SizeLimits) {
  uint64_t ok0, declined0, ok1, declined1;
  aaa_stats(&ok0, &declined0);
  struct {
    const char* name;
    int64_t w, h;
    bool accepted;
  } cases[] = {
      {"32 x 32", 32, 32, true},  {"30 x 33", 30, 33, false}, {"1 x 256", 1, 256, true},
      {"1 x 257", 1, 257, false}, {"33 x 1", 33, 1, false},   {"29 x 32", 29, 32, true},
  };
  int accepted = 0;
  for (auto& c : cases) {
    // A triangle spanning the whole box, so that the rectangle path is not taken.
    Rendered r = render_poly({{0, 0}, {c.w * 64, 0}, {0, c.h * 64}});
    EXPECT_EQ(r.ok, c.accepted) << c.name;
    accepted += c.accepted;
    if (r.ok) {
      EXPECT_EQ(r.box[2] * r.box[3], c.w * c.h) << c.name;
    }
  }
  aaa_stats(&ok1, &declined1);
  EXPECT_EQ(ok1 - ok0, (uint64_t)accepted);
  EXPECT_EQ(declined1 - declined0, std::size(cases) - (uint64_t)accepted);

  // The caller's capacity bounds the box.
  EXPECT_FALSE(render_poly({{0, 0}, {256, 0}, {0, 256}}, 15).ok);
  EXPECT_TRUE(render_poly({{0, 0}, {256, 0}, {0, 256}}, 16).ok);
}

TEST(AaaRender, DegenerateBoxes) {
  // All points on a whole-pixel y: height 0, declined. On y = 130: one row
  // with no edge, an empty mask.
  Rendered r = render_poly({{0, 128}, {128, 128}, {64, 128}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.box[0], -7);
  EXPECT_EQ(r.bytes[0], 0xEE);
  r = render_poly({{0, 130}, {128, 130}, {64, 130}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::vector<int64_t>(r.box, r.box + 4), (std::vector<int64_t>{0, 2, 2, 1}));
  EXPECT_EQ(r.bytes[0], 0);
  EXPECT_EQ(r.bytes[1], 0);
  EXPECT_EQ(r.bytes[2], 0xEE);

  // A contour whose points all coincide: an empty path, an empty box.
  uint64_t ok0, d0, ok1, d1;
  aaa_stats(&ok0, &d0);
  r = render_poly({{5, 5}, {5, 5}, {5, 5}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::vector<int64_t>(r.box, r.box + 4), (std::vector<int64_t>{0, 0, 0, 0}));
  aaa_stats(&ok1, &d1);
  EXPECT_EQ(ok1, ok0);
  EXPECT_EQ(d1, d0);

  EXPECT_EQ(floor_div64(-65), -2);
  EXPECT_EQ(ceil_div64(-64), -1);
  EXPECT_EQ(floor_div64(-64), -1);
  EXPECT_EQ(ceil_div64(65), 2);
  r = render_poly({{-65, -65}, {-1, -65}, {-1, -1}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::vector<int64_t>(r.box, r.box + 4), (std::vector<int64_t>{-2, -2, 2, 2}));
}

TEST(AaaRender, RefusesBadOutlines) {
  int64_t xs[3] = {0, 64, 0}, ys[3] = {0, 0, -64}, tags[3] = {1, 1, 1};
  int64_t box[4];
  uint8_t buf[16];
  struct {
    std::vector<int64_t> ends;
    int64_t n;
  } cases[] = {{{2}, 0}, {{}, 3}, {{3}, 3}, {{-1}, 3}, {{2, 1}, 3}, {{1, 1}, 3}};
  for (auto& c : cases)
    EXPECT_FALSE(
        aaa_render(xs, ys, tags, c.ends.data(), c.n, (int64_t)c.ends.size(), box, buf, 16));
}
