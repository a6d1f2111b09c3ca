// Layout entry points with allocation accounting, and layout time slices:
// exclusive attribution to nested slots, the shrink-to-fit width, balanced
// slots after a failing step, the slice check and its between-callback, and
// sliced layouts that give the geometry of unsliced ones.
#include "layout/flow/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/doc_fixture.h"

namespace {

// Allocates one collected record of about `bytes` bytes.
void allocate(uint64_t bytes) {
  rt::VecResult v = rt::gcvec_new_raw();
  ASSERT_EQ(v.status, 0u);
  ASSERT_EQ(rt::gcvec_slot(v.vec, bytes / 8), 0u);
}

TEST(Accounting, NestedSlotsChargeOnlyTheirOwnBytes) {
  uint64_t outer0 = flow::ax_total(40), inner0 = flow::ax_total(41);
  uint64_t t0 = rt::gc_total_bytes();
  flow::ax_enter(40);
  allocate(600);
  uint64_t t1 = rt::gc_total_bytes();
  flow::ax_enter(41);
  allocate(400);
  uint64_t t2 = rt::gc_total_bytes();
  flow::ax_leave();
  allocate(400);
  uint64_t t3 = rt::gc_total_bytes();
  flow::ax_leave();
  EXPECT_EQ(flow::ax_total(41) - inner0, t2 - t1);
  EXPECT_EQ(flow::ax_total(40) - outer0, (t1 - t0) + (t3 - t2));
  // Nothing open: nobody is charged.
  uint64_t all = 0;
  for (uint64_t s = 0; s < flow::kAxSlots; ++s) all += flow::ax_total(s);
  allocate(1000);
  uint64_t after = 0;
  for (uint64_t s = 0; s < flow::kAxSlots; ++s) after += flow::ax_total(s);
  EXPECT_EQ(after, all);
  EXPECT_EQ(flow::ax_total(48), 0u);
}

TEST(Accounting, DeepNestingStaysBalanced) {
  uint64_t depth = flow::ax_depth();
  for (int i = 0; i < 300; ++i) flow::ax_enter(42);
  EXPECT_EQ(flow::ax_depth(), 127u);
  for (int i = 0; i < 300; ++i) flow::ax_leave();
  EXPECT_EQ(flow::ax_depth(), depth);
}

TEST(Accounting, ShrinkToFitClampsBetweenTheIntrinsicWidths) {
  box::Result<cascade::Style> s = cascade::style_initial();
  box::Result<box::Box> b = box::box_new(box::kBlock, s.value, nullptr);
  // Cached intrinsic widths stand for the box's content.
  struct Row {
    double min, max, available, want;
  };
  const Row rows[] = {
      {50, 200, 100, 100}, {50, 200, 20, 50}, {50, 200, 300, 200}, {80, 60, 100, 60}};
  for (const Row& r : rows) {
    b.value->min_content = r.min;
    b.value->max_content = r.max;
    b.value->widths_ok = 1;
    b.value->flags = 0;
    EXPECT_EQ(flow::shrink_to_fit(b.value, r.available), r.want);
    EXPECT_NE(b.value->flags & box::kFlagContentSized, 0u);
  }
}

TEST(Accounting, FullLayoutLeavesUnusedSlotsEmptyAndChargesTheSteps) {
  NEED_AHEM();
  uint64_t flex0 = flow::ax_total(21) + flow::ax_total(6);
  flowtest::Page p = doctest::doc_page(
      "<div style='display:flex'><div>xx</div><div style='position:absolute'>x</div></div>"
      "<div style='display:grid'><i>x</i></div><table><tr><td>x</td></tr></table>",
      "body{font:20px/1 Ahem}");
  ASSERT_EQ(p.status, 0u);
  EXPECT_GT(flow::ax_total(21) + flow::ax_total(6), flex0);
  for (uint64_t s : {35u, 36u, 37u}) EXPECT_EQ(flow::ax_total(s), 0u) << s;
  EXPECT_GT(flow::fl_alf(6), 0u);  // absolutely positioned boxes laid out
}

TEST(Accounting, FailingLayoutLeavesTheSlotsBalanced) {
  NEED_AHEM();
  flowtest::Page p = doctest::doc_page("<div id=f style='display:flex'><i>x</i><i>y</i></div>",
                                       "body{font:20px/1 Ahem}");
  ASSERT_EQ(p.status, 0u);
  uint64_t depth = flow::ax_depth();
  box::reset_box_geometry(p.root);
  doctest::find_id(p.root, "f")->flex_items = nullptr;
  uint64_t limit = rt::gc_limit();
  rt::gc_collect();
  rt::gc_set_limit(rt::gc_heap_bytes());
  // A chain of small vectors, each holding the one before, fills the heap.
  rt::GcVec* hold = nullptr;
  for (;;) {
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) break;
    if (rt::gcvec_append_raw(v.vec, reinterpret_cast<uint64_t>(hold)).status != 0) break;
    hold = v.vec;
  }
  uint32_t st = flow::layout_document(p.root, 800, 600);
  // The chain stays reachable through the layout: used after the call, it
  // cannot be optimised away before the collector has seen it.
  EXPECT_NE(hold, nullptr);
  hold = nullptr;
  rt::gc_set_limit(limit);
  EXPECT_NE(st, 0u);
  EXPECT_EQ(flow::ax_depth(), depth);
  // Neither placement nor the passes ran.
  EXPECT_EQ(p.root->flags & box::kFlagPlaced, 0u);
}

// ---------------------------------------------------------------------------
// Time slices
// ---------------------------------------------------------------------------

int between_calls = 0;
void count_between() {
  ++between_calls;
}
void collect_between() {
  ++between_calls;
  rt::gc_collect();
}

struct SliceReset {
  SliceReset() { reset(); }
  ~SliceReset() { reset(); }
  static void reset() {
    flow::fl_slice_budget(0);
    flow::fl_between_fn(nullptr);
    flow::fl_slice_start();
    between_calls = 0;
  }
};

TEST(Slices, ClockInMicroseconds) {
  EXPECT_EQ(flow::us_of(2, 999999), 2000999u);
  EXPECT_EQ(flow::us_of(0, 999), 0u);
  uint64_t a = flow::now_us_fl(), b = flow::now_us_fl();
  EXPECT_LE(a, b);
}

TEST(Slices, NoBudgetNeverCalls) {
  SliceReset guard;
  flow::fl_between_fn(count_between);
  flow::fl_slices()->slice_t0 = 0;
  for (int i = 0; i < 1000; ++i) flow::fl_slice_check();
  EXPECT_EQ(between_calls, 0);
  EXPECT_EQ(flow::fl_rufe(), 0u);
}

TEST(Slices, ClockReadOnlyOnEveryEighthStep) {
  SliceReset guard;
  flow::fl_slice_budget(1);
  flow::fl_between_fn(count_between);
  // A slice that started long ago has run out at the first clock read.
  flow::fl_slices()->slice_t0 = 0;
  for (int i = 0; i < 7; ++i) flow::fl_slice_check();
  EXPECT_EQ(between_calls, 0);
  flow::fl_slice_check();
  EXPECT_EQ(between_calls, 1);
  EXPECT_EQ(flow::fl_rufe(), 1u);
  EXPECT_GT(flow::fl_slices()->slice_t0, 0u);
}

TEST(Slices, WithoutCallbackSlicesAreStillCounted) {
  SliceReset guard;
  flow::fl_slice_budget(1);
  flow::fl_slices()->slice_t0 = 0;
  for (int i = 0; i < 8; ++i) flow::fl_slice_check();
  EXPECT_EQ(flow::fl_rufe(), 1u);
  EXPECT_GT(flow::fl_slices()->slice_t0, 0u);
  flow::fl_slice_start();
  EXPECT_EQ(flow::fl_rufe(), 0u);
  EXPECT_EQ(flow::fl_slices()->tick, 0u);
}

// A page with many boxes of every kind laid out with and without a slice
// budget that runs out all the time (the callback collects garbage): the
// geometry is the same.
std::string mixed_page() {
  std::string h;
  for (int i = 0; i < 40; ++i) {
    h += "<div class=f><i>x</i><i>xx x</i><b>y</b></div><div class=g><i>x</i><i>yy</i><i>z</i>"
         "</div><table><tr><td>x</td><td>xx</td></tr></table><p>text <span>span</span> more "
         "text<em class=a>abs</em></p>";
  }
  return h;
}

TEST(Slices, SlicedLayoutMatchesUnsliced) {
  NEED_AHEM();
  SliceReset guard;
  const char* css =
      "body{font:20px/1 Ahem}.f{display:flex;flex-wrap:wrap;width:300px}.g{display:grid;"
      "grid-template-columns:repeat(2,1fr)}.a{position:absolute;right:0}b{flex:1}";
  std::string html = mixed_page();
  flowtest::Page plain = doctest::doc_page(html, css);
  ASSERT_EQ(plain.status, 0u);
  std::vector<double> want = doctest::geometry(plain.root);
  flow::fl_slice_budget(1);
  flow::fl_between_fn(collect_between);
  flow::fl_slice_start();
  flow::fl_slices()->slice_t0 = 0;
  ASSERT_EQ(flow::relayout_document(plain.root, 800, 600), 0u);
  EXPECT_GT(between_calls, 0);
  EXPECT_EQ(doctest::geometry(plain.root), want);
}

}  // namespace
