// Layout entry points, allocation accounting and layout time slices (see
// entry.h).
#include "layout/flow/entry.h"

#include "breath/breath.h"
#include "lib/gc/heap.h"
#include "vclock/vclock.h"

namespace flow {

namespace {

constexpr uint64_t kStackMax = 127;

struct Accounting {
  uint64_t totals[kAxSlots];
  uint32_t stack[128];
  uint64_t depth;
  // Opens beyond the 127 recorded ones: they are charged to the innermost
  // recorded slot, and their leaves are matched against this count first.
  uint64_t overflow;
  uint64_t mark;
};
Accounting acct = {};

SliceState slices = {};

struct PassGuard {
  uint64_t budget;
  uint64_t count;
};
PassGuard passes = {};

void charge(uint64_t now) {
  if (acct.depth > 0) acct.totals[acct.stack[acct.depth - 1]] += now - acct.mark;
}

}  // namespace

// ---------------------------------------------------------------------------
// Accounting
// ---------------------------------------------------------------------------

void ax_enter(uint32_t slot) {
  uint64_t now = rt::gc_total_bytes();
  charge(now);
  if (acct.depth < kStackMax) {
    acct.stack[acct.depth++] = slot < kAxSlots ? slot : 0;
  } else {
    ++acct.overflow;
  }
  acct.mark = now;
}

void ax_leave() {
  uint64_t now = rt::gc_total_bytes();
  charge(now);
  if (acct.overflow > 0) {
    --acct.overflow;
  } else if (acct.depth > 0) {
    --acct.depth;
  }
  acct.mark = now;
}

void ax_reset() {
  acct.depth = 0;
  acct.overflow = 0;
  acct.mark = rt::gc_total_bytes();
}

uint64_t ax_total(uint64_t slot) {
  return slot < kAxSlots ? acct.totals[slot] : 0;
}

uint64_t ax_depth() {
  return acct.depth;
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

uint32_t build_items(Box* c, rt::GcVec* items, bool* space, bool* content, bool definite,
                     double available, double ch) {
  return in_slot(
      1, [&] { return build_items_axi(c, items, space, content, definite, available, ch); });
}

StatusFlag ifc_restore(Box* b, IfcMemo* memo, double* out, rt::GcVec* runs, double width) {
  return in_slot(2, [&] { return ifc_restore_axi(b, memo, out, runs, width); });
}

uint32_t ifc_store(Box* b, uint64_t key, uint64_t sh, uint64_t th, uint64_t st, double width,
                   double content_height) {
  return in_slot(3, [&] { return ifc_store_axi(b, key, sh, th, st, width, content_height); });
}

StatusFlag layout_inline(Box* b, FloatCtx* floats, bool definite, double* out, double available,
                         double ch) {
  return in_slot(4, [&] { return layout_inline_axi(b, floats, definite, out, available, ch); });
}

uint32_t layout_block_children(Box* b, bool child_definite, FloatCtx* floats, bool auto_height,
                               MarginPair* top, MarginPair* bottom, uint8_t* no_content,
                               double* content_height, double width, double child_ch) {
  return in_slot(5, [&] {
    return layout_block_children_axi(b, child_definite, floats, auto_height, top, bottom,
                                     no_content, content_height, width, child_ch);
  });
}

uint32_t layout_flex(Box* b, bool height_definite, bool containing_definite, double* out,
                     double width, double height, double ch) {
  return in_slot(6, [&] {
    return layout_flex_axi(b, height_definite, containing_definite, out, width, height, ch);
  });
}

uint32_t layout_grid(Box* b, bool height_definite, double* out, double width, double height) {
  return in_slot(7, [&] { return layout_grid_axi(b, height_definite, out, width, height); });
}

uint32_t layout_table(Box* b, bool height_definite, double* out, double width, double height) {
  return in_slot(8, [&] { return layout_table_axi(b, height_definite, out, width, height); });
}

uint32_t layout_replaced(Box* b, bool definite, double cw, double ch) {
  return in_slot(9, [&] { return layout_replaced_axi(b, definite, cw, ch); });
}

StatusFlag layout_atomic(Box* b, bool definite, double available, double ch) {
  return in_slot(10, [&] { return layout_atomic_axi(b, definite, available, ch); });
}

void intrinsic_widths(Box* b, double* min, double* max) {
  in_slot(11, [&] { intrinsic_widths_axi(b, min, max); });
}

double shrink_to_fit(Box* b, double available) {
  return in_slot(12, [&] { return shrink_to_fit_axi(b, available); });
}

StatusFlag place_float(Box* f, FloatCtx* floats, bool definite, double width, double y, double ch) {
  return in_slot(13, [&] { return place_float_axi(f, floats, definite, width, y, ch); });
}

uint32_t layout_content_report(Box* b, bool definite, bool settled, FloatCtx* floats,
                               double* report, double width, double available, double ch,
                               double settled_height) {
  ++passes.count;
  return in_slot(16, [&] {
    return layout_content_report_axi(b, definite, settled, floats, report, width, available, ch,
                                     settled_height);
  });
}

uint32_t layout_block_avail(Box* b, bool definite, FloatCtx* floats, double available, double cw,
                            double ch) {
  return in_slot(17,
                 [&] { return layout_block_avail_axi(b, definite, floats, available, cw, ch); });
}

void line_extent(Box* c, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                 double* above, double* below) {
  in_slot(18, [&] { line_extent_axi(c, items, start, end, open, above, below); });
}

uint32_t place_line(Box* c, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                    double* height, double* baseline, double y, double left, double available) {
  return in_slot(19, [&] {
    return place_line_axi(c, items, start, end, open, height, baseline, y, left, available);
  });
}

StatusFlag ifc_walk(Box* b, uint64_t* sh, uint64_t* th, uint64_t* st, rt::GcVec* styles) {
  return in_slot(20, [&] { return ifc_walk_axi(b, sh, th, st, styles); });
}

StatusFlag text_items(Box* text, rt::GcVec* items, bool* space, bool* content) {
  return in_slot(39, [&] { return text_items_axi(text, items, space, content); });
}

// ---------------------------------------------------------------------------
// Repeated-layout guard
// ---------------------------------------------------------------------------

void fl_pass_budget(uint64_t budget) {
  passes.budget = budget;
  passes.count = 0;
}

bool fl_single_pass() {
  return passes.budget != 0 && passes.count > passes.budget;
}

uint64_t fl_pass_count() {
  return passes.count;
}

// ---------------------------------------------------------------------------
// Time slices
// ---------------------------------------------------------------------------

SliceState* fl_slices() {
  return &slices;
}

uint64_t us_of(uint64_t seconds, uint64_t nanoseconds) {
  return seconds * 1000000 + nanoseconds / 1000;
}

uint64_t now_us_fl() {
  uint64_t ts[2] = {0, 0};
  vclock::clock_read(1, ts);
  return us_of(ts[0], ts[1]);
}

void ruf_fl(BetweenFn callback) {
  if (callback != nullptr) callback();
}

void fl_slice_budget(uint64_t budget_us) {
  slices.budget_us = budget_us;
}

void fl_between_fn(BetweenFn callback) {
  slices.between = callback;
}

void fl_slice_start() {
  slices.calls = 0;
  slices.tick = 0;
  slices.slice_t0 = now_us_fl();
}

uint64_t fl_rufe() {
  return slices.calls;
}

void fl_slice_check() {
  ++slices.tick;
  if (slices.tick % 8 != 0 || slices.budget_us == 0) return;
  uint64_t now = now_us_fl();
  if (now - slices.slice_t0 < slices.budget_us) return;
  ++slices.calls;
  if (slices.between != nullptr) {
    breath::breath_site_set(5);
    ruf_fl(slices.between);
  }
  // Read again: the callback's own time does not count against the next
  // slice.
  slices.slice_t0 = now_us_fl();
}

uint64_t fl_t_items() {
  return slices.items_us;
}

void fl_items_add(uint64_t us) {
  slices.items_us += us;
}

}  // namespace flow
