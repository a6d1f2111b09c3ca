// Paint order by CSS stacking contexts.
#include "layout/stack/stack.h"

#include <cstddef>

#include "breath/breath.h"
#include "css/style/style.h"
#include "layout/box/stamp.h"

namespace stack {

static gc::TypeReg<PaintOp> reg_paintop(gc::kTypePaintOp, "PaintOp", 0,
                                        {offsetof(PaintOp, box), offsetof(PaintOp, owner),
                                         offsetof(PaintOp, texts)});
static gc::TypeReg<PaintCtx> reg_paintctx(
    gc::kTypePaintCtx, "PaintCtx", 0,
    {offsetof(PaintCtx, negative), offsetof(PaintCtx, blocks), offsetof(PaintCtx, floats),
     offsetof(PaintCtx, inlines), offsetof(PaintCtx, level_zero), offsetof(PaintCtx, positive),
     offsetof(PaintCtx, text_owners), offsetof(PaintCtx, line_owner),
     offsetof(PaintCtx, deferred)});

namespace {

constexpr uint32_t kBreathSite = 12;

uint32_t push(rt::GcVec* v, const void* p) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p)).status;
}

Box* at(const rt::GcVec* v, uint64_t i) {
  return rt::gcvec_read<Box>(v, i);
}

uint32_t position_of(const Box* b) {
  return b->style == nullptr ? 0 : cascade::style_position(b->style);
}

bool owns_lines(const Box* b) {
  return b->runs != nullptr;
}

bool inline_level(int32_t kind) {
  return kind == box::kInline || kind == box::kTextBox || kind == box::kAtomic;
}

// A fresh collection of the children of b, sorted.
Result<PaintCtx> collected(Box* b) {
  Result<PaintCtx> c = paintctx_new();
  if (c.status != 0) return c;
  uint32_t st = collect(b, c.value);
  if (st != 0) return {st, nullptr};
  sort_by_z(c.value->negative);
  sort_by_z(c.value->positive);
  return c;
}

}  // namespace

Result<PaintCtx> paintctx_new() {
  rt::VecResult v[8];
  for (auto& x : v) {
    x = rt::gcvec_new();
    if (x.status != 0) return {x.status, nullptr};
  }
  PaintCtx* c = rt::gc_new<PaintCtx>(gc::kTypePaintCtx);
  if (c == nullptr) return {1, nullptr};
  c->negative = v[0].vec;
  c->blocks = v[1].vec;
  c->floats = v[2].vec;
  c->inlines = v[3].vec;
  c->level_zero = v[4].vec;
  c->positive = v[5].vec;
  c->text_owners = v[6].vec;
  c->deferred = v[7].vec;
  return {0, c};
}

// ---------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------

bool is_positioned(const Box* b) {
  return position_of(b) != 0;
}

bool is_floated(const Box* b) {
  return (b->flags & box::kFlagFloat) != 0;
}

double z_of(const Box* b) {
  const Style* s = b->style;
  if (s == nullptr || cascade::style_z_auto(s)) return 0;
  return cascade::style_z_index(s);
}

bool forms_stacking_context(const Box* b) {
  const Style* s = b->style;
  if (s == nullptr) return false;
  uint32_t pos = cascade::style_position(s);
  bool z_set = !cascade::style_z_auto(s);
  if (pos == 3 || pos == 4) return true;
  if ((pos == 1 || pos == 2) && z_set) return true;
  if ((b->flags & box::kFlagItem) != 0 && z_set) return true;
  if (cascade::style_needs_layer(s)) return true;
  if (cascade::style_has_transform(s) || cascade::style_opacity(s) < 1.0 ||
      (cascade::style_contain(s) & 32) != 0)
    return true;
  return b->kind != box::kInline && (b->flags & box::kFlagTurnedBlock) == 0 &&
         (cascade::style_contain(s) & (4 | 8)) != 0;
}

bool paints(const Box* b) {
  if ((b->flags & box::kFlagGenerated) != 0) return true;
  return b->node != nullptr && b->node->kind == node::kElement;
}

// ---------------------------------------------------------------------------
// Collection
// ---------------------------------------------------------------------------

uint32_t file_context(PaintCtx* ctx, Box* b) {
  double z = z_of(b);
  if (z < 0) return push(ctx->negative, b);
  if (z > 0) return push(ctx->positive, b);
  return push(ctx->level_zero, b);
}

uint32_t defer_gather(Box* b, rt::GcVec* out) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    if (c->kind == box::kTextBox) {
      c->flags |= box::kFlagDeferText;
      uint32_t st = push(out, c);
      if (st != 0) return st;
    } else if (c->kind == box::kInline && !is_positioned(c) && !forms_stacking_context(c)) {
      uint32_t st = defer_gather(c, out);
      if (st != 0) return st;
    }
  }
  return 0;
}

uint32_t defer_texts(Box* b, PaintCtx* ctx) {
  if (b->kind != box::kInline || !paints(b) || ctx->line_owner == nullptr) return 0;
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return v.status;
  uint32_t st = defer_gather(b, v.vec);
  if (st != 0) return st;
  if (rt::gcvec_length(v.vec) == 0) return 0;
  PaintOp* op = rt::gc_new<PaintOp>(gc::kTypePaintOp);
  if (op == nullptr) return 1;
  op->box = ctx->line_owner.get();
  op->kind = kOpDeferred;
  op->owner = b;
  op->texts = v.vec;
  return push(ctx->deferred, op);
}

uint32_t hoist(Box* b, PaintCtx* ctx) {
  breath::breath_tick_s(kBreathSite);
  Box* saved = ctx->line_owner;
  if (owns_lines(b)) ctx->line_owner = b;
  uint32_t st = 0;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n && st == 0; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    if (forms_stacking_context(c)) {
      st = file_context(ctx, c);
      if (st == 0) st = defer_texts(c, ctx);
    } else if (is_positioned(c)) {
      st = push(ctx->level_zero, c);
      if (st == 0) st = defer_texts(c, ctx);
      if (st == 0) st = hoist(c, ctx);
    } else {
      st = hoist(c, ctx);
    }
  }
  ctx->line_owner = saved;
  return st;
}

uint32_t collect(Box* b, PaintCtx* ctx) {
  breath::breath_tick_s(kBreathSite);
  Box* saved = ctx->line_owner;
  if (owns_lines(b)) ctx->line_owner = b;
  uint32_t st = 0;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n && st == 0; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    if (forms_stacking_context(c)) {
      st = file_context(ctx, c);
      if (st == 0) st = defer_texts(c, ctx);
    } else if (is_positioned(c)) {
      st = push(ctx->level_zero, c);
      if (st == 0) st = defer_texts(c, ctx);
      if (st == 0) st = hoist(c, ctx);
    } else if (is_floated(c)) {
      st = push(ctx->floats, c);
      if (st == 0) st = hoist(c, ctx);
    } else {
      if (paints(c)) st = push(inline_level(c->kind) ? ctx->inlines : ctx->blocks, c);
      if (st == 0 && owns_lines(c)) st = push(ctx->text_owners, c);
      if (st == 0) st = collect(c, ctx);
    }
  }
  ctx->line_owner = saved;
  return st;
}

void sort_by_z(rt::GcVec* v) {
  uint64_t n = rt::gcvec_length(v);
  if (n < 2) return;
  uint64_t* w = rt::gcslots_addr(v);
  for (uint64_t i = 1; i < n; ++i) {
    uint64_t item = w[i];
    double z = z_of(reinterpret_cast<Box*>(item));
    uint64_t j = i;
    while (j > 0 && z_of(reinterpret_cast<Box*>(w[j - 1])) > z) {
      rt::gc_barrier(&w[j], reinterpret_cast<void*>(w[j - 1]));
      --j;
    }
    rt::gc_barrier(&w[j], reinterpret_cast<void*>(item));
  }
}

// ---------------------------------------------------------------------------
// Flat order
// ---------------------------------------------------------------------------

uint32_t emit(rt::GcVec* out, Box* b) {
  return paints(b) ? push(out, b) : 0;
}

uint32_t paint_context(Box* b, rt::GcVec* out) {
  uint32_t st = emit(out, b);
  if (st != 0) return st;
  Result<PaintCtx> c = collected(b);
  if (c.status != 0) return c.status;
  PaintCtx* ctx = c.value;
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->negative); ++i)
    st = paint_context(at(ctx->negative, i), out);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->blocks); ++i)
    st = emit(out, at(ctx->blocks, i));
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->floats); ++i)
    st = paint_piece(at(ctx->floats, i), out);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->inlines); ++i)
    st = emit(out, at(ctx->inlines, i));
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->level_zero); ++i) {
    Box* z = at(ctx->level_zero, i);
    st = forms_stacking_context(z) ? paint_context(z, out) : paint_piece(z, out);
  }
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->positive); ++i)
    st = paint_context(at(ctx->positive, i), out);
  return st;
}

uint32_t paint_piece(Box* b, rt::GcVec* out) {
  breath::breath_tick_s(kBreathSite);
  uint32_t st = emit(out, b);
  if (st != 0) return st;
  Result<PaintCtx> c = collected(b);
  if (c.status != 0) return c.status;
  PaintCtx* ctx = c.value;
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->blocks); ++i)
    st = emit(out, at(ctx->blocks, i));
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->floats); ++i)
    st = paint_piece(at(ctx->floats, i), out);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->inlines); ++i)
    st = emit(out, at(ctx->inlines, i));
  return st;
}

Result<rt::GcVec> paint_order(Box* root) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  if (root == nullptr) return {0, v.vec};
  uint32_t st = paint_context(root, v.vec);
  return {st, v.vec};
}

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

uint32_t emit_op(rt::GcVec* ops, Box* b, uint32_t kind) {
  if (kind == kOpBox && !paints(b)) return 0;
  PaintOp* op = rt::gc_new<PaintOp>(gc::kTypePaintOp);
  if (op == nullptr) return 1;
  op->box = b;
  op->kind = kind;
  return push(ops, op);
}

uint32_t emit_sub(rt::GcVec* ops, PaintCtx* ctx, Box* b) {
  if (b->kind != box::kInline) return 0;
  uint64_t n = rt::gcvec_length(ctx->deferred);
  for (uint64_t i = 0; i < n; ++i) {
    PaintOp* op = rt::gcvec_read<PaintOp>(ctx->deferred, i);
    if (op != nullptr && op->owner == b) {
      uint32_t st = push(ops, op);
      if (st != 0) return st;
    }
  }
  return 0;
}

uint32_t emit_texts(Box* b, PaintCtx* ctx, rt::GcVec* ops) {
  if (owns_lines(b)) {
    uint32_t st = emit_op(ops, b, kOpText);
    if (st != 0) return st;
  }
  uint64_t n = rt::gcvec_length(ctx->text_owners);
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t st = emit_op(ops, at(ctx->text_owners, i), kOpText);
    if (st != 0) return st;
  }
  return 0;
}

uint32_t ops_context(Box* b, rt::GcVec* ops) {
  bool layer = paints(b) && cascade::style_needs_layer(b->style);
  uint32_t st = 0;
  if (layer) st = emit_op(ops, b, kOpBeginLayer);
  if (st == 0) st = ops_context_in(b, ops);
  if (st == 0 && layer) st = emit_op(ops, b, kOpEndLayer);
  return st;
}

uint32_t ops_context_in(Box* b, rt::GcVec* ops) {
  uint32_t st = emit_op(ops, b, kOpBox);
  if (st != 0) return st;
  Result<PaintCtx> c = collected(b);
  if (c.status != 0) return c.status;
  PaintCtx* ctx = c.value;
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->negative); ++i) {
    Box* k = at(ctx->negative, i);
    st = ops_context(k, ops);
    if (st == 0) st = emit_sub(ops, ctx, k);
  }
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->blocks); ++i)
    st = emit_op(ops, at(ctx->blocks, i), kOpBox);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->floats); ++i)
    st = ops_piece(at(ctx->floats, i), ops);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->inlines); ++i)
    st = emit_op(ops, at(ctx->inlines, i), kOpBox);
  if (st == 0) st = emit_texts(b, ctx, ops);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->level_zero); ++i) {
    Box* z = at(ctx->level_zero, i);
    st = forms_stacking_context(z) ? ops_context(z, ops) : ops_piece(z, ops);
    if (st == 0) st = emit_sub(ops, ctx, z);
  }
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->positive); ++i) {
    Box* k = at(ctx->positive, i);
    st = ops_context(k, ops);
    if (st == 0) st = emit_sub(ops, ctx, k);
  }
  return st;
}

uint32_t ops_piece(Box* b, rt::GcVec* ops) {
  breath::breath_tick_s(kBreathSite);
  uint32_t st = emit_op(ops, b, kOpBox);
  if (st != 0) return st;
  Result<PaintCtx> c = collected(b);
  if (c.status != 0) return c.status;
  PaintCtx* ctx = c.value;
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->blocks); ++i)
    st = emit_op(ops, at(ctx->blocks, i), kOpBox);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->floats); ++i)
    st = ops_piece(at(ctx->floats, i), ops);
  for (uint64_t i = 0; st == 0 && i < rt::gcvec_length(ctx->inlines); ++i)
    st = emit_op(ops, at(ctx->inlines, i), kOpBox);
  if (st == 0) st = emit_texts(b, ctx, ops);
  return st;
}

Result<rt::GcVec> paint_order_ops(Box* root) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  if (root == nullptr) return {0, v.vec};
  clear_defer(root, false);
  uint32_t st = ops_context(root, v.vec);
  return {st, v.vec};
}

void clear_defer(Box* b, bool inside_fixed) {
  breath::breath_tick_s(kBreathSite);
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr) continue;
    if (c->kind == box::kTextBox) c->flags &= ~static_cast<uint32_t>(box::kFlagDeferText);
    bool fixed =
        inside_fixed || (c->kind != box::kTextBox && c->style != nullptr && position_of(c) == 3);
    if (fixed) {
      c->flags |= box::kFlagInFixed;
    } else {
      c->flags &= ~static_cast<uint32_t>(box::kFlagInFixed);
    }
    clear_defer(c, fixed);
  }
}

// ---------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------

Box* hit_test(const rt::GcVec* order, double x, double y) {
  uint64_t n = rt::gcvec_length(order);
  for (uint64_t i = n; i-- > 0;) {
    Box* b = at(order, i);
    if (b == nullptr) continue;
    double px = x;
    double py = y;
    if (b->has_xf != 0 && !box::tunmap(b, x, y, &px, &py)) continue;
    if (b->x <= px && px < b->x + b->w && b->y <= py && py < b->y + b->h) return b;
  }
  return nullptr;
}

}  // namespace stack
