// Length arithmetic shared by every layout: reading a box-length slot of a
// style as pixels against a reference size, the 1/64 px layout grid,
// clamping between minimum and maximum, edge sums, box-kind classification,
// and the float context of one block formatting context.
#pragma once

#include <cstdint>

#include "layout/box/box.h"

namespace box {

// ---- Lengths ----
bool length_is_auto(const Style* s, uint32_t slot);
bool length_is_none(const Style* s, uint32_t slot);
double length_px(const Style* s, uint32_t slot);
// The slot as pixels against the reference, floored to the 1/64 px grid;
// false (out untouched) for auto, none and the content-size keywords.
bool resolve(const Style* s, uint32_t slot, double* out, double reference);
double resolve_or_zero(const Style* s, uint32_t slot, double reference);
double snap(double x);
// The size clamped by the max slot, then by the min slot; percentages are
// skipped against an indefinite reference.
double clamp_size(const Style* s, uint32_t min_slot, uint32_t max_slot, bool definite, double size,
                  double reference);
double sum_h_edges(const Box* b);
double sum_v_edges(const Box* b);

// ---- Classification ----
bool is_block_level(int32_t kind);
bool is_inline_level(int32_t kind);
bool is_bfc_root(const Box* b);
bool establishes_ifc(const Box* b);

// ---- Float context ----
// The floats placed so far in one block formatting context, in the
// context's own coordinates (caller coordinates plus the origin). Both lists
// are null until the first float is added. Lives on the caller's stack.
struct FloatCtx {
  gc::Field<rt::GcVec> left_floats;  // Frag, in placing order
  gc::Field<rt::GcVec> right_floats;
  double origin_x;
  double origin_y;
};

FloatCtx floatctx_new();
uint32_t floatctx_init(FloatCtx* ctx);
// Side 1 the left list, anything else the right list.
uint32_t float_add(FloatCtx* ctx, uint32_t side, double x, double y, double w, double h);
uint64_t float_mark(const FloatCtx* ctx, uint32_t side);
void float_shift_from(FloatCtx* ctx, uint64_t left_mark, uint64_t right_mark, double dy);
double float_left_edge(const FloatCtx* ctx, double y, double height, double left);
double float_right_edge(const FloatCtx* ctx, double y, double height, double right);
double float_left_edge_solid(const FloatCtx* ctx, double y, double height, double left);
double float_right_edge_solid(const FloatCtx* ctx, double y, double height, double right);
double float_lowest(const FloatCtx* ctx);
double float_next_y(const FloatCtx* ctx, double y);
// Clear codes 1 left, 2 right, 3 both; others clear nothing.
double float_clear_y(const FloatCtx* ctx, uint32_t clear, double y);
double float_clear_y_before(const FloatCtx* ctx, uint32_t clear, uint64_t left_mark,
                            uint64_t right_mark, double y);

}  // namespace box
