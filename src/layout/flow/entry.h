// Layout entry points with allocation accounting, and layout time slices.
//
// Every layout step that other steps call by name is entered through its
// entry point here, which runs the step's body (the same name with the
// suffix _axi) inside a numbered accounting slot: bytes that the collected
// heap allocates while a slot is the innermost open one are charged to it,
// so that a diagnostic dump can show which step allocates how much. The
// entry point hands the body's result back unchanged and closes its slot on
// every path.
//
// The slice state lets long layout loops yield: a budget in microseconds,
// the start of the current slice and a between-callback that the page
// pipeline installs; fl_slice_check, called once per child or item by the
// loops of block and inline layout, runs the callback when the budget is
// spent. Module-level state, main thread only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "layout/flow/flow.h"

namespace flow {

// ---- Allocation accounting: 48 slots, open slots recorded up to 127 ----
inline constexpr uint64_t kAxSlots = 48;
void ax_enter(uint32_t slot);
void ax_leave();
// Forgets every open slot and takes a fresh mark; the totals stay.
void ax_reset();
uint64_t ax_total(uint64_t slot);
// Number of open slots recorded (diagnostics and tests).
uint64_t ax_depth();

// Runs body() inside a slot and returns its result.
template <typename F>
inline auto in_slot(uint32_t slot, F body) {
  ax_enter(slot);
  if constexpr (std::is_void_v<decltype(body())>) {
    body();
    ax_leave();
  } else {
    auto r = body();
    ax_leave();
    return r;
  }
}

// ---- Entry points (slot numbers in the comments) ----
uint32_t build_items(Box* container, rt::GcVec* items, bool* space, bool* content, bool definite,
                     double available, double containing_height);  // 1
StatusFlag ifc_restore(Box* b, IfcMemo* memo, double* out, rt::GcVec* runs_aside,
                       double width);  // 2
uint32_t ifc_store(Box* b, uint64_t key, uint64_t style_hash, uint64_t text_hash,
                   uint64_t structure_hash, double width, double content_height);  // 3
StatusFlag layout_inline(Box* b, FloatCtx* floats, bool definite, double* out, double available,
                         double containing_height);  // 4
uint32_t layout_block_children(Box* b, bool child_definite, FloatCtx* floats, bool auto_height,
                               MarginPair* top, MarginPair* bottom, uint8_t* no_content,
                               double* content_height, double width,
                               double child_containing_height);  // 5
// Flex container: own height definite, containing height definite, out
// content height, content width, own content height, containing height.
uint32_t layout_flex(Box* b, bool height_definite, bool containing_definite, double* out,
                     double width, double height, double containing_height);  // 6
// Grid container: height definite, out content height, content width and
// height.
uint32_t layout_grid(Box* b, bool height_definite, double* out, double width,
                     double height);  // 7
// Table: height definite, out content height, content width and height.
uint32_t layout_table(Box* b, bool height_definite, double* out, double width,
                      double height);  // 8
uint32_t layout_replaced(Box* b, bool definite, double containing_width,
                         double containing_height);  // 9
StatusFlag layout_atomic(Box* b, bool definite, double available,
                         double containing_height);       // 10
void intrinsic_widths(Box* b, double* min, double* max);  // 11
// min(max(min-content, available), max-content); sets the shrink-to-fit
// flag of the box.
double shrink_to_fit(Box* b, double available);  // 12
StatusFlag place_float(Box* f, FloatCtx* floats, bool definite, double width, double y,
                       double containing_height);  // 13
uint32_t layout_content_report(Box* b, bool definite, bool settled, FloatCtx* floats,
                               double* report, double width, double available,
                               double containing_height, double settled_height);  // 16
uint32_t layout_block_avail(Box* b, bool definite, FloatCtx* floats, double available,
                            double containing_width, double containing_height);  // 17
void line_extent(Box* container, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                 double* above, double* below);  // 18
uint32_t place_line(Box* container, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                    double* height, double* baseline, double y, double left,
                    double available);  // 19
StatusFlag ifc_walk(Box* b, uint64_t* style_hash, uint64_t* text_hash, uint64_t* structure_hash,
                    rt::GcVec* styles);                                          // 20
StatusFlag text_items(Box* text, rt::GcVec* items, bool* space, bool* content);  // 39
// layout_absolute_in (14) is declared in document.h, place_tree (15) in
// place.h, the flex steps (21-34) and grid_lay_item (38) in container.h.

// ---- Repeated-layout guard ----
// Flex, grid and table layout lay some boxes out more than once (a cell is
// measured, then laid out at its final size); nested, such passes multiply.
// While a document is laid out, content layouts are counted against a
// budget proportional to the number of boxes; once it is spent, the second
// passes keep the first layout instead, so that a page of deeply nested
// tables cannot take exponential time. A budget of 0 is unlimited.
void fl_pass_budget(uint64_t budget);
// True once the content layouts since the budget was set exceed it.
bool fl_single_pass();
uint64_t fl_pass_count();

// ---- Layout time slices ----
using BetweenFn = void (*)();
struct SliceState {
  uint64_t budget_us;  // 0 turns the check off
  BetweenFn between;
  uint64_t calls;     // budgets run out since the slice state was started
  uint32_t tick;      // steps since the slice state was started
  uint64_t slice_t0;  // start of the current slice, monotonic microseconds
  uint64_t items_us;  // microseconds spent building inline items (item timing)
};
// The module's slice state (diagnostics and tests read it).
SliceState* fl_slices();
// Monotonic microseconds: seconds * 1,000,000 + nanoseconds / 1000.
uint64_t now_us_fl();
uint64_t us_of(uint64_t seconds, uint64_t nanoseconds);
void ruf_fl(BetweenFn callback);
void fl_slice_budget(uint64_t budget_us);
void fl_between_fn(BetweenFn callback);
// Zeroes the slice count and the step counter and starts a slice now.
void fl_slice_start();
// The same, under the name block layout's callers know it by.
inline void fl_null() {
  fl_slice_start();
}
uint64_t fl_rufe();
// One step of a layout loop: on every 8th step, with a budget set, reads
// the clock and, when the slice has run out, counts it, runs the
// between-callback and starts a new slice.
void fl_slice_check();
// The item-building time total and its adder.
uint64_t fl_t_items();
void fl_items_add(uint64_t us);

}  // namespace flow
