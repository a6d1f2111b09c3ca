// Kerning across inline items: a word split over two text nodes is as wide
// as the same letters in one node when the font kerns the pair, and keeps
// its widths when an edge, a space, another size or an empty item stands
// between the letters.
#include "layout/kerncross/kerncross.h"

#include <gtest/gtest.h>

#include "support/flow_fixture.h"

namespace {

double line_width(const std::string& body, const std::string& css) {
  flowtest::Page p = flowtest::layout_page("<div id=d>" + body + "</div>",
                                           "body{margin:0;font:40px 'DejaVu Sans'}" + css);
  EXPECT_EQ(p.status, 0u);
  std::vector<flowtest::Run> runs = flowtest::runs(p, "d");
  double w = 0;
  for (const flowtest::Run& r : runs) w += r.w;
  return w;
}

TEST(KernAcrossItems, SplitWordMatchesTheWholeWord) {
  NEED_DEJAVU();
  double whole = line_width("AV", "");
  double apart = line_width("A<span>V</span>", "");
  double plain = line_width("A", "") + line_width("V", "");
  ASSERT_NE(whole, plain) << "the test face does not kern A V";
  EXPECT_EQ(apart, whole);
  // An edge with padding, a different size and a space all keep the pair
  // apart (the runs do not hold the padding).
  EXPECT_EQ(line_width("A<span style='padding-left:1px'>V</span>", ""), plain);
  EXPECT_EQ(line_width("A <span>V</span>", ""), line_width("A V", ""));
  EXPECT_EQ(line_width("A<span style='font-size:41px'>V</span>", ""),
            line_width("A", "") + line_width("<span style='font-size:41px'>V</span>", ""));
}

TEST(KernAcrossItems, SameFontNeedsTheSameSetSizeAndRequest) {
  box::Result<cascade::Style> s = cascade::style_initial();
  s.value->font_size = 16;
  box::Box* a = box::box_new(box::kTextBox, s.value, nullptr).value;
  box::Box* b = box::box_new(box::kTextBox, s.value, nullptr).value;
  EXPECT_TRUE(kerncross::same_font(a, b));
  b->fonts = 1;
  EXPECT_FALSE(kerncross::same_font(a, b));
  b->fonts = a->fonts;
  box::Result<cascade::Style> t = cascade::style_initial();
  t.value->font_size = 17;
  b->style = t.value;
  EXPECT_FALSE(kerncross::same_font(a, b));
}

TEST(KernAcrossItems, FewerThanTwoItemsChangeNothing) {
  rt::GcVec* v = rt::gcvec_new().vec;
  kerncross::core_across_items(v);
  kerncross::core_across_items(nullptr);
  EXPECT_EQ(rt::gcvec_length(v), 0u);
}

}  // namespace
