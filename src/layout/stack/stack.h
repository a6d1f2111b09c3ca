// Paint order by CSS stacking contexts. One collection pass per stacking
// context (and per float or positioned piece) yields either a flat list of
// boxes in the order they are painted, which hit testing walks from the end,
// or a list of paint operations for the display-list builders: paint a box,
// paint the texts of a box's lines, begin and end a layer, and paint the
// deferred texts of a positioned inline box.
//
// Nothing here changes geometry; the only writes to boxes are the
// deferred-text and inside-fixed marks of the flag word. Operations that
// allocate return a status (0 ok, else the allocator's code) and stop at the
// first failure, leaving what was appended so far. Main thread only.
#pragma once

#include <cstdint>

#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace stack {

using box::Box;
using box::Style;
template <typename T>
using Result = node::Result<T>;

// Operation kinds.
enum OpKind : uint32_t {
  kOpBox = 0,   // paint the box itself
  kOpText = 1,  // paint the texts on the box's lines (skipping deferred ones)
  kOpBeginLayer = 2,
  kOpEndLayer = 3,
  kOpDeferred = 4,  // paint only `texts`, which lie on the lines of `box`
};

struct PaintOp {
  gc::Field<Box> box;
  uint32_t kind;
  gc::Field<Box> owner;        // kind 4: the positioned inline box
  gc::Field<rt::GcVec> texts;  // kind 4: the text boxes to paint
};

// The working lists of one collection pass.
struct PaintCtx {
  gc::Field<rt::GcVec> negative;     // stacking contexts with z below 0
  gc::Field<rt::GcVec> blocks;       // in-flow block-level boxes that paint
  gc::Field<rt::GcVec> floats;       // floats
  gc::Field<rt::GcVec> inlines;      // in-flow inline-level boxes that paint
  gc::Field<rt::GcVec> level_zero;   // positioned boxes and z 0 / auto contexts, tree order
  gc::Field<rt::GcVec> positive;     // stacking contexts with z above 0
  gc::Field<rt::GcVec> text_owners;  // in-flow descendants that own lines
  gc::Field<Box> line_owner;         // during collection: nearest box owning lines
  gc::Field<rt::GcVec> deferred;     // kind 4 operations made during collection
};

Result<PaintCtx> paintctx_new();

// ---- Entry points ----
Result<rt::GcVec> paint_order(Box* root);
Result<rt::GcVec> paint_order_ops(Box* root);
uint32_t paint_context(Box* b, rt::GcVec* out);
uint32_t paint_piece(Box* b, rt::GcVec* out);
uint32_t ops_context(Box* b, rt::GcVec* ops);
uint32_t ops_context_in(Box* b, rt::GcVec* ops);
uint32_t ops_piece(Box* b, rt::GcVec* ops);
void clear_defer(Box* b, bool inside_fixed);
Box* hit_test(const rt::GcVec* order, double x, double y);

// ---- Tests ----
bool forms_stacking_context(const Box* b);
bool paints(const Box* b);
bool is_positioned(const Box* b);
bool is_floated(const Box* b);
double z_of(const Box* b);

// ---- Steps ----
uint32_t collect(Box* b, PaintCtx* ctx);
uint32_t hoist(Box* b, PaintCtx* ctx);
uint32_t file_context(PaintCtx* ctx, Box* b);
uint32_t defer_texts(Box* b, PaintCtx* ctx);
uint32_t defer_gather(Box* b, rt::GcVec* out);
uint32_t emit_sub(rt::GcVec* ops, PaintCtx* ctx, Box* b);
uint32_t emit(rt::GcVec* out, Box* b);
uint32_t emit_op(rt::GcVec* ops, Box* b, uint32_t kind);
uint32_t emit_texts(Box* b, PaintCtx* ctx, rt::GcVec* ops);
void sort_by_z(rt::GcVec* v);

}  // namespace stack
