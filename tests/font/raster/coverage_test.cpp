// Coverage of simple shapes by the two glyph rasterisers (the cell sweep and
// analytic anti-aliasing), measured against the exact nonzero area of each
// pixel: rectangles, rotated rectangles, circles, thin lines, overlapping
// and self-intersecting contours, holes.
#include <gtest/gtest.h>

#include <string>

#include "outline_support.h"

using namespace outline_test;

namespace {

// Rectangles take the analytic rasteriser's rectangle path, which keeps the
// outline's 1/64 pixel; other polygons have their edge ends on quarter
// pixels; curves are cut into a few chords.
enum class Kind { kRect, kPolygon, kCurved };

struct Case {
  std::string name;
  Kind kind;
  Shape shape;
};

std::vector<Case> shapes() {
  const Kind R = Kind::kRect, P = Kind::kPolygon, C = Kind::kCurved;
  return {
      {"axis-aligned, quarter pixels",
       R,
       {polygon({{1.25, 0.75}, {7.5, 0.75}, {7.5, 5.25}, {1.25, 5.25}})}},
      {"axis-aligned, any fraction",
       R,
       {polygon({{1.3, 0.6}, {7.6, 0.6}, {7.6, 5.3}, {1.3, 5.3}})}},
      {"axis-aligned, anticlockwise",
       R,
       {polygon({{2.5, 1.5}, {2.5, 9.5}, {12.25, 9.5}, {12.25, 1.5}})}},
      {"axis-aligned, two columns", P, {polygon({{3.3, 0.6}, {4.6, 0.6}, {4.6, 9.3}, {3.3, 9.3}})}},
      {"rotated 30 degrees", P, {rotated_rect(8, 8, 9, 4, kPi / 6)}},
      {"rotated 45 degrees", P, {rotated_rect(8, 8, 6, 6, kPi / 4)}},
      {"rotated 80 degrees", P, {rotated_rect(8, 8, 11, 3, 1.4)}},
      {"thin line 0.1 wide", P, {rotated_rect(8, 8, 14, 0.1, 0.3)}},
      {"thin line 0.25 wide, steep", P, {rotated_rect(8, 8, 12, 0.25, 1.3)}},
      {"triangle", P, {polygon({{2, 1}, {14.5, 6.2}, {4.1, 13.9}})}},
      {"circle", C, {circle(8.3, 7.7, 6.4)}},
      {"small circle", C, {circle(4.5, 4.25, 2.1)}},
      {"ring (circle with reversed hole)", C, {circle(8, 8, 7), circle(8, 8, 4, true)}},
      {"square with opposite hole",
       P,
       {polygon({{1, 1}, {15, 1}, {15, 15}, {1, 15}}),
        polygon({{5, 5}, {5, 11}, {11, 11}, {11, 5}})}},
      {"overlapping squares, same direction",
       P,
       {polygon({{1.5, 1.5}, {9.5, 1.5}, {9.5, 9.5}, {1.5, 9.5}}),
        polygon({{5.25, 5.25}, {14.5, 5.25}, {14.5, 14.5}, {5.25, 14.5}})}},
      {"overlapping rotated squares",
       P,
       {rotated_rect(6, 6, 7, 7, 0.4), rotated_rect(10, 9.5, 7, 7, 1.1)}},
      {"pentagram (centre winds twice)", P, {star(8, 8.5, 7.5)}},
      {"bow tie (edges cross)", P, {polygon({{1.5, 2}, {14.5, 13.5}, {14.5, 2}, {1.5, 13.5}})}},
  };
}

}  // namespace

// The cell sweep keeps 1/256 pixel and flattens curves to within 1/16 pixel.
// Its reference counts overlapping windings by their summed area (capped at
// one pixel), as signed-area accumulation does.
TEST(Coverage, GrayRasteriserMatchesExactArea) {
  for (const Case& c : shapes()) {
    bool ok = false;
    std::vector<double> got = gray_render(c.shape, 16, 16, &ok);
    ASSERT_TRUE(ok) << c.name;
    Diff d = compare(got, nonzero_coverage(on_grid(c.shape), 0, 0, 16, 16, Rule::kWindingArea));
    bool curved = c.kind == Kind::kCurved;
    EXPECT_LE(d.max, curved ? 0.07 : 0.01) << c.name << " (mean error " << d.mean << ")";
    // Bytes are truncated: up to one step of 1/255 per edge pixel.
    EXPECT_NEAR(d.total_got, d.total_want,
                (curved ? 0.03 : 0.002) * d.total_want + d.partial / 255.0)
        << c.name << " (mean error " << d.mean << ")";
  }
}

// Rectangles are exact to the outline's 1/64 pixel. Other edges hold their
// ends on quarter pixels and their x to 1/16 pixel in the convex sweep, so
// polygons are measured against their quarter-snapped form; curves become two
// to sixty-four chords each and are measured against the true curve.
TEST(Coverage, AnalyticRasteriserMatchesExactArea) {
  for (const Case& c : shapes()) {
    bool ok = false;
    int64_t box[4] = {};
    std::vector<double> got = aaa_render(c.shape, box, &ok);
    ASSERT_TRUE(ok) << c.name;
    Shape ref = c.kind == Kind::kPolygon ? quarter_snapped(on_grid(c.shape)) : on_grid(c.shape);
    Diff d = compare(got, nonzero_coverage(ref, box[0], box[1], box[2], box[3]));
    double max = c.kind == Kind::kRect ? 0.01 : c.kind == Kind::kPolygon ? 0.07 : 0.25;
    double total = c.kind == Kind::kCurved ? 0.06 : 0.01;
    EXPECT_LE(d.max, max) << c.name << " (mean error " << d.mean << ")";
    EXPECT_NEAR(d.total_got, d.total_want, total * d.total_want + d.partial / 255.0)
        << c.name << " (mean error " << d.mean << ")";
  }
}
