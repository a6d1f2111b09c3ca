// Tests of line placement with a proportional face (DejaVu Sans): text runs
// at unrounded positions inside a run, each run as a whole rounded up to
// 1/64 px, kerning inside words, an atomic inline after the run, alignment
// of a line whose content has fractions, and the content test of item
// ranges.
#include <gtest/gtest.h>

#include <cmath>

#include "support/flow_fixture.h"

namespace {

using flowtest::Page;

double adv(const box::Box* b, uint32_t cp) {
  metrics::FontReq req = box::font_req(b->style);
  return metrics::fm_advance(flowtest::fonts().faces.get(), &req, cp, b->style->font_size);
}

double kern(const box::Box* b, uint32_t l, uint32_t r) {
  metrics::FontReq req = box::font_req(b->style);
  return metrics::fm_kern(flowtest::fonts().faces.get(), &req, l, r, b->style->font_size);
}

TEST(LinePlacement, RunsRoundedAsAWholeWithKerning) {
  NEED_DEJAVU();
  Page p = flowtest::layout_page(
      "<p id=p>AV To<span id=a style='display:inline-block;width:10px;height:10px'></span></p>"
      "<p id=r>AV To</p>",
      "body{margin:0} p{margin:0;font:13px/20px 'DejaVu Sans'} #r{text-align:right;width:300px}");
  box::Box* b = flowtest::box_of(p, "p");
  std::vector<flowtest::Run> runs = flowtest::runs(p, "p");
  ASSERT_EQ(runs.size(), 2u);
  double av = adv(b, 'A') + kern(b, 'A', 'V') + adv(b, 'V') + kern(b, 'V', ' ');
  EXPECT_NE(kern(b, 'A', 'V'), 0);  // DejaVu kerns the pair
  EXPECT_DOUBLE_EQ(runs[0].w, av);
  double space = adv(b, ' ') + kern(b, ' ', 'T');
  EXPECT_DOUBLE_EQ(runs[1].x, av + space);  // unrounded inside the run
  double to = adv(b, 'T') + kern(b, 'T', 'o') + adv(b, 'o');
  EXPECT_DOUBLE_EQ(runs[1].w, to);
  // The inline block starts where the whole run ends, rounded up to 1/64.
  double run = flow::ceil64(av + space + to);
  EXPECT_EQ(flowtest::rect(p, "a").x, run);
  EXPECT_EQ(std::fmod(run * 64, 1.0), 0.0);
  // Right alignment: the content ends at the right edge of the line.
  std::vector<flowtest::Run> right = flowtest::runs(p, "r");
  ASSERT_EQ(right.size(), 2u);
  EXPECT_DOUBLE_EQ(right[0].x, 300 - flow::ceil64(av + space + to));
  // Line height 20 px with ascent 12 and descent 3 at 13 px: half-leading 2.
  EXPECT_EQ(runs[0].y, 14);
  EXPECT_EQ(flowtest::lines(p, "p")[0].h, 20);
}

TEST(LinePlacement, ContentOfItemRanges) {
  NEED_AHEM();
  Page p = flowtest::layout_page("<p id=p>a</p><p id=q style='white-space:pre'>a</p>",
                                 "body{font:20px/1 Ahem}");
  cascade::Style* normal = flowtest::box_of(p, "p")->style;
  cascade::Style* pre = flowtest::box_of(p, "q")->style;
  rt::GcVec* v = rt::gcvec_new().vec;
  auto add = [&](int32_t kind, cascade::Style* s, double w, int32_t count) {
    box::Item* it = box::item_alloc(kind, s, nullptr).value;
    it->w = w;
    it->end = count;
    rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(it));
  };
  add(flow::kItemSpace, normal, 20, 0);       // 0 collapsible space
  add(flow::kItemBox, normal, 0, 1);          // 1 placeholder
  add(flow::kItemOpportunity, normal, 0, 0);  // 2
  add(flow::kItemStart, normal, 0, 0);        // 3 edge without width
  add(flow::kItemSpace, pre, 20, 0);          // 4 kept space
  add(flow::kItemEnd, normal, 3, 0);          // 5 edge with padding
  add(flow::kItemBox, normal, 10, 0);         // 6 atomic inline
  EXPECT_FALSE(flow::line_has_content(v, 0, 4));
  EXPECT_TRUE(flow::line_has_content(v, 0, 5));
  EXPECT_TRUE(flow::line_has_content(v, 5, 6));
  EXPECT_TRUE(flow::line_has_content(v, 6, 7));
  EXPECT_FALSE(flow::line_has_content(v, 3, 3));
}

}  // namespace
