// Stand-in for the layout services of the document-level share of block and
// inline layout, as far as the layout bodies here call them: the layout
// entry points that run each body inside a numbered allocation-accounting
// slot, the accounting itself, the layout time slices with their
// between-callback, kerning across inline items, and the fitting of block
// formatting context roots beside floats. The real modules replace this
// file under the same names.
#pragma once

#include <cstdint>

#include "layout/flow/flow.h"

namespace flow {

// ---- Allocation accounting (48 slots, nesting recorded up to 127) ----
void ax_enter(uint32_t slot);
void ax_leave();
void ax_reset();
uint64_t ax_total(uint64_t slot);

// ---- Entry points: each runs its body (name + _axi) inside its slot ----
uint32_t build_items(Box* container, rt::GcVec* items, bool* space, bool* content, bool definite,
                     double available, double containing_height);
StatusFlag ifc_restore(Box* b, IfcMemo* memo, double* out, rt::GcVec* runs_aside, double width);
uint32_t ifc_store(Box* b, uint64_t key, uint64_t style_hash, uint64_t text_hash,
                   uint64_t structure_hash, double width, double content_height);
StatusFlag layout_inline(Box* b, FloatCtx* floats, bool definite, double* out, double available,
                         double containing_height);
uint32_t layout_block_children(Box* b, bool child_definite, FloatCtx* floats, bool auto_height,
                               MarginPair* top, MarginPair* bottom, uint8_t* no_content,
                               double* content_height, double width,
                               double child_containing_height);
uint32_t layout_replaced(Box* b, bool definite, double containing_width, double containing_height);
StatusFlag layout_atomic(Box* b, bool definite, double available, double containing_height);
void intrinsic_widths(Box* b, double* min, double* max);
double shrink_to_fit(Box* b, double available);
StatusFlag place_float(Box* f, FloatCtx* floats, bool definite, double width, double y,
                       double containing_height);
uint32_t layout_content_report(Box* b, bool definite, bool settled, FloatCtx* floats,
                               double* report, double width, double available,
                               double containing_height, double settled_height);
uint32_t layout_block_avail(Box* b, bool definite, FloatCtx* floats, double available,
                            double containing_width, double containing_height);
void line_extent(Box* container, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                 double* above, double* below);
uint32_t place_line(Box* container, rt::GcVec* items, uint64_t start, uint64_t end, rt::GcVec* open,
                    double* height, double* baseline, double y, double left, double available);
StatusFlag ifc_walk(Box* b, uint64_t* style_hash, uint64_t* text_hash, uint64_t* structure_hash,
                    rt::GcVec* styles);
StatusFlag text_items(Box* text, rt::GcVec* items, bool* space, bool* content);

// ---- Layout time slices ----
using BetweenFn = void (*)();
uint64_t now_us_fl();
void ruf_fl(BetweenFn callback);
void fl_slice_budget(uint64_t budget_us);
void fl_between_fn(BetweenFn callback);
uint64_t fl_rufe();
// Zeroes the slice count and the step counter and starts a slice now.
void fl_null();
// One step of a layout loop: every 8th step, with a budget set, checks the
// clock and calls the between-callback when the slice has run out.
void fl_slice_check();

}  // namespace flow

namespace kerncross {
// Adds the kerning between adjacent text items of different text boxes in
// the same font to the first item of each pair.
void core_across_items(rt::GcVec* items);
bool same_font(const box::Box* a, const box::Box* b);
}  // namespace kerncross

namespace floatfit {
// The room beside the floats at y; false when no float intrudes (left and
// right are still written).
bool bfc_edges(const box::FloatCtx* ctx, double* left, double* right, double y, double limit,
               double start_left, double right_term);
// The first y from y down at which the needed width fits beside the floats.
double bfc_fit_y(const box::FloatCtx* ctx, double y, double limit, double start_left,
                 double right_term, double needed);
}  // namespace floatfit
