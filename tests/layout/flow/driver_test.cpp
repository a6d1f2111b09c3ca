// Tests of the inline layout driver beyond the reference pages: greedy line
// counts and balancing over item lists, text-wrap balance, line clamp (own
// and inherited), empty formatting contexts, time slices, and the inline
// layout memo (noting, storing, restoring, its key parts, check mode).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/flow_fixture.h"

namespace {

using flowtest::Page;

const char kBase[] = "body{margin:0;font:20px/1 Ahem} p{margin:0}";

// An item list of words (positive widths), spaces (0) and forced breaks
// (-1) at 20 px per space.
rt::GcVec* item_list(const std::vector<double>& spec) {
  rt::GcVec* v = rt::gcvec_new().vec;
  cascade::Style* s = cascade::style_initial().value;
  for (double w : spec) {
    int32_t kind = w > 0 ? flow::kItemWord : (w == 0 ? flow::kItemSpace : flow::kItemBreak);
    box::Item* it = box::item_alloc(kind, s, nullptr).value;
    it->w = w > 0 ? w : (w == 0 ? 20 : 0);
    rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(it));
  }
  return v;
}

TEST(InlineDriver, GreedyCountsAndBalanceWidths) {
  // xx xx xx xx x at 20 px per character.
  rt::GcVec* v = item_list({40, 0, 40, 0, 40, 0, 40, 0, 20});
  uint64_t n = rt::gcvec_length(v);
  EXPECT_EQ(flow::greedy_line_count(v, n, false, 240), 2u);
  EXPECT_EQ(flow::greedy_line_count(v, n, false, 139.99), 3u);
  EXPECT_EQ(flow::greedy_line_count(v, n, false, 1), 5u);  // each word overflows alone
  double bw = flow::balance_width(v, n, false, 240);
  EXPECT_GE(bw, 140);
  EXPECT_LE(bw, 140 + 1.0 / 64);
  EXPECT_EQ(flow::greedy_line_count(v, n, false, bw), 2u);
  // One line, or more than six: no balancing.
  EXPECT_EQ(flow::balance_width(v, n, false, 1000), 1000);
  rt::GcVec* many = item_list({40, 0, 40, 0, 40, 0, 40, 0, 40, 0, 40, 0, 40});
  EXPECT_EQ(flow::greedy_line_count(many, rt::gcvec_length(many), false, 40), 7u);
  EXPECT_EQ(flow::balance_width(many, rt::gcvec_length(many), false, 40), 40);
  // Forced breaks end lines; spaces at a line start are skipped unless kept.
  rt::GcVec* br = item_list({-1, 40, -1, 0, 0, 40});
  EXPECT_EQ(flow::greedy_line_count(br, rt::gcvec_length(br), false, 1000), 3u);
  EXPECT_TRUE(std::isnan(flow::fit_limit(NAN, 3)));
  EXPECT_EQ(flow::fit_limit(5, 3), 3);
  EXPECT_EQ(flow::fit_limit(2, 3), 2);
  EXPECT_EQ(flow::ifc_bits(1.0), 0x3FF0000000000000ull);
  EXPECT_EQ(flow::ifc_mix(0, 1), 1099511628211ull);
}

// The number of text runs of an element on the line whose baseline lies
// that far below the element's top.
int32_t lines_on(const Page& p, const std::string& id, double baseline) {
  int32_t n = 0;
  double top = flowtest::rect(p, id).y;
  for (const flowtest::Run& r : flowtest::runs(p, id)) n += r.y - top == baseline ? 1 : 0;
  return n;
}

TEST(InlineDriver, BalanceMovesWordsDown) {
  NEED_AHEM();
  Page p = flowtest::layout_page("<p id=p>xx xx xx xx x</p><p id=q>xx xx xx xx x</p>",
                                 std::string(kBase) + "p{width:240px} #p{text-wrap:balance}");
  EXPECT_EQ(lines_on(p, "p", 16), 2);  // xx xx / xx xx x
  EXPECT_EQ(lines_on(p, "p", 36), 3);
  EXPECT_EQ(lines_on(p, "q", 16), 4);  // greedy: xx xx xx xx / x
  EXPECT_EQ(lines_on(p, "q", 36), 1);
  // The line boxes keep the full width.
  for (const flowtest::Rect& r : flowtest::lines(p, "p")) EXPECT_EQ(r.w, 240);
  // A float inside: no balancing.
  Page f = flowtest::layout_page(
      "<p id=p>xx xx <span style='float:left;width:5px;height:5px'></span>"
      "xx xx x</p>",
      std::string(kBase) + "p{width:240px;text-wrap:balance}");
  EXPECT_EQ(lines_on(f, "p", 16), 4);
}

TEST(InlineDriver, LineClampOwnAndInherited) {
  NEED_AHEM();
  const std::string clamp =
      "#c{display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:2;width:60px}";
  Page p = flowtest::layout_page("<div id=c>aa bb cc dd</div>", std::string(kBase) + clamp);
  box::Box* c = flowtest::box_of(p, "c");
  EXPECT_EQ(c->h, 40);
  EXPECT_EQ(rt::gcvec_length(c->lines), 4u);  // lines after the clamp still exist
  EXPECT_EQ(c->clamp_runs, 2);
  EXPECT_EQ(c->clamp_x, 60);
  // Inherited by a paragraph inside (no formatting context between), and
  // then not memoised.
  Page q = flowtest::layout_page("<div id=c><p id=p>aa bb cc dd</p><p id=r>ee</p></div>",
                                 std::string(kBase) + clamp);
  box::Box* para = flowtest::box_of(q, "p");
  EXPECT_EQ(para->h, 40);
  EXPECT_EQ(para->clamp_runs, 2);
  EXPECT_EQ(para->ifc_memo.get(), nullptr);
  flowtest::relayout(&q, 800);
  EXPECT_EQ(para->ifc_memo.get(), nullptr);
  // A clamp on fewer lines than it allows changes nothing.
  Page short_page = flowtest::layout_page("<div id=c>aa</div>", std::string(kBase) + clamp);
  EXPECT_EQ(flowtest::box_of(short_page, "c")->clamp_runs, 0);
  EXPECT_EQ(flowtest::box_of(short_page, "c")->h, 20);
}

TEST(InlineDriver, EmptyContentsAndBaselines) {
  NEED_AHEM();
  Page p = flowtest::layout_page("<p id=a></p><p id=b><span></span></p><p id=c><br>x</p>", kBase);
  box::Box* a = flowtest::box_of(p, "a");
  EXPECT_EQ(a->h, 0);
  EXPECT_EQ(a->baseline, 0);
  EXPECT_EQ(a->lines.get(), nullptr);
  box::Box* b = flowtest::box_of(p, "b");
  EXPECT_EQ(b->h, 0);  // an empty inline box makes no line
  EXPECT_EQ(rt::gcvec_length(b->lines), 0u);
  box::Box* c = flowtest::box_of(p, "c");
  EXPECT_EQ(c->h, 40);  // the forced break alone makes a line
  EXPECT_EQ(c->baseline, 36);
}

int between_calls = 0;
void between() {
  ++between_calls;
}

TEST(InlineDriver, TimeSlices) {
  NEED_AHEM();
  std::string text;
  for (int i = 0; i < 300; ++i) text += "xx ";
  between_calls = 0;
  flow::fl_slice_budget(0);
  flow::fl_between_fn(between);
  flow::fl_null();
  Page off =
      flowtest::layout_page("<p id=p>" + text + "</p>", std::string(kBase) + "p{width:40px}");
  EXPECT_EQ(between_calls, 0);
  EXPECT_EQ(flow::fl_rufe(), 0u);
  flow::fl_slice_budget(1);
  flow::fl_null();
  Page on = flowtest::layout_page("<p id=p>" + text + "</p>", std::string(kBase) + "p{width:40px}");
  EXPECT_GT(between_calls, 0);
  EXPECT_EQ(flow::fl_rufe(), static_cast<uint64_t>(between_calls));
  EXPECT_EQ(flowtest::box_of(on, "p")->h, flowtest::box_of(off, "p")->h);
  flow::fl_slice_budget(0);
  flow::fl_between_fn(nullptr);
}

// ---------------------------------------------------------------------------
// The memo
// ---------------------------------------------------------------------------

struct Snapshot {
  std::vector<flowtest::Rect> lines;
  std::vector<std::string> runs;
  std::vector<flowtest::Rect> frags;
  double height;
  double baseline;
};

Snapshot snapshot(const Page& p) {
  Snapshot s;
  s.lines = flowtest::lines(p, "p");
  for (const flowtest::Run& r : flowtest::runs(p, "p")) {
    s.runs.push_back(r.text + "@" + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                     std::to_string(r.w));
  }
  s.frags = flowtest::inline_frags(p, "s");
  box::Box* b = flowtest::box_of(p, "p");
  s.height = b->h;
  s.baseline = b->baseline;
  return s;
}

void expect_same(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.runs, b.runs);
  EXPECT_EQ(a.frags, b.frags);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.baseline, b.baseline);
}

const char kMemoPage[] = "<p id=p>one <span id=s>two three four</span> five six seven</p>";
const char kMemoCss[] = "body{margin:0;font:20px/1 Ahem} p{margin:0;width:200px} #s{padding:0 3px}";

TEST(InlineMemo, NoteStoreRestoreGiveTheFreshLines) {
  NEED_AHEM();
  flow::fl_ifc_set(1, 0);
  Page p = flowtest::layout_page(kMemoPage, kMemoCss);
  box::Box* b = flowtest::box_of(p, "p");
  ASSERT_NE(b->ifc_memo.get(), nullptr);
  EXPECT_EQ(b->ifc_memo->valid, 0);  // noted
  Snapshot fresh = snapshot(p);
  uint64_t restores = flow::fl_ifc_stat(0);
  // The second layout (without a geometry reset, as a partial relayout
  // does) stores; the fragments of the first go to the previous-fragment
  // lists.
  ASSERT_EQ(flowtest::relayout_keep(&p, 800), 0u);
  EXPECT_EQ(b->ifc_memo->valid, 1);
  EXPECT_EQ(flow::fl_ifc_stat(0), restores);
  expect_same(snapshot(p), fresh);
  box::Box* span = flowtest::box_of(p, "s");
  rt::GcVec* previous = span->prev_frags;
  ASSERT_NE(previous, nullptr);
  uint64_t put_back = flow::fl_ifc_stat(18);
  ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
  EXPECT_EQ(flow::fl_ifc_stat(0), restores + 1);  // restored
  // After a geometry reset the fragments go back into the records of the
  // previous layout.
  EXPECT_EQ(span->frags.get(), previous);
  EXPECT_GT(flow::fl_ifc_stat(18), put_back);
  expect_same(snapshot(p), fresh);

  // The same tree laid out with the memo off gives the same lines.
  flow::fl_ifc_set(0, 0);
  ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
  expect_same(snapshot(p), fresh);
  flow::fl_ifc_set(1, 0);
}

TEST(InlineMemo, KeysWidthsAndCheckMode) {
  NEED_AHEM();
  flow::fl_ifc_set(1, 0);
  Page p = flowtest::layout_page(kMemoPage, kMemoCss);
  box::Box* b = flowtest::box_of(p, "p");
  // Width 400, 401, 400: noted again each time, nothing restored. The
  // paragraph's width is fixed, so the containing width is its own: the
  // body's width changes nothing; the paragraph's width does.
  uint64_t restores = flow::fl_ifc_stat(0);
  uint64_t other_width = flow::fl_ifc_stat(5) + flow::fl_ifc_stat(6);
  for (double w : {400.0, 401.0, 400.0}) {
    b->style->lengths[12] = w;
    ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
    EXPECT_EQ(b->ifc_memo->valid, 0);
  }
  EXPECT_EQ(flow::fl_ifc_stat(0), restores);
  EXPECT_GT(flow::fl_ifc_stat(5) + flow::fl_ifc_stat(6), other_width);

  // A new Style record with equal values changes the style part of the key.
  uint64_t style_part = flow::fl_ifc_stat(7);
  cascade::Style* copy = cascade::style_new().value;
  std::memcpy(static_cast<void*>(copy), static_cast<const void*>(b->style.get()),
              sizeof(cascade::Style));
  b->style = copy;
  ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
  EXPECT_EQ(flow::fl_ifc_stat(7), style_part + 1);

  // Check mode lays out every time and compares with the stored result.
  ASSERT_EQ(flowtest::relayout(&p, 800), 0u);  // stored
  uint64_t compared = flow::fl_ifc_stat(17);
  uint64_t mismatches = flow::fl_ifc_stat(3);
  flow::fl_ifc_set(1, 1);
  ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
  ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
  EXPECT_EQ(flow::fl_ifc_stat(17), compared + 2);
  EXPECT_EQ(flow::fl_ifc_stat(3), mismatches);
  EXPECT_EQ(flow::fl_ifc_stat(0), restores);
  // Memo off: no key, the memo is left alone.
  flow::fl_ifc_set(0, 0);
  box::IfcMemo* memo = b->ifc_memo;
  ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
  EXPECT_EQ(b->ifc_memo.get(), memo);
  flow::fl_ifc_set(1, 0);
  EXPECT_EQ(flow::fl_ifc_stat(99), flow::fl_ifc_stat(3));
}

TEST(InlineMemo, FloatsAndInlineBlocksAreNeverMemoised) {
  NEED_AHEM();
  flow::fl_ifc_set(1, 0);
  uint64_t walks_no = flow::fl_ifc_stat(2);
  Page f = flowtest::layout_page("<p id=p>a <span style='float:left'>f</span> b</p>", kBase);
  Page a =
      flowtest::layout_page("<p id=p>a <span style='display:inline-block'>i</span> b</p>", kBase);
  for (int i = 0; i < 3; ++i) {
    flowtest::relayout(&f, 800);
    flowtest::relayout(&a, 800);
  }
  EXPECT_EQ(flowtest::box_of(f, "p")->ifc_memo.get(), nullptr);
  EXPECT_EQ(flowtest::box_of(a, "p")->ifc_memo.get(), nullptr);
  EXPECT_EQ(flow::fl_ifc_stat(2), walks_no + 8);
}

}  // namespace
