// Length arithmetic shared by every layout.
#include "layout/box/length.h"

#include <cmath>

#include "css/style/style.h"

namespace box {

namespace {

bool unit_needs_reference(uint32_t u) {
  return u == cascade::kUnitPercent || u == cascade::kUnitCalc;
}

Frag* frag_at(const rt::GcVec* v, uint64_t i) {
  return rt::gcvec_read<Frag>(v, i);
}

// Whether a float narrows the band [top, bottom); the solid test counts only
// floats of positive area and has no zero-height rule.
bool narrows(const Frag* f, double top, double bottom, bool solid) {
  if (solid) return f->w > 0 && f->h > 0 && f->y < bottom && f->y + f->h > top;
  if (f->y < bottom && f->y + f->h > top) return true;
  return f->h == 0 && f->y == top;
}

double left_edge(const FloatCtx* ctx, double y, double height, double left, bool solid) {
  if (ctx->left_floats == nullptr) return left;
  double top = y + ctx->origin_y;
  double bottom = top + height;
  double e = left + ctx->origin_x;
  uint64_t n = rt::gcvec_length(ctx->left_floats);
  for (uint64_t i = 0; i < n; ++i) {
    const Frag* f = frag_at(ctx->left_floats, i);
    if (f != nullptr && narrows(f, top, bottom, solid)) e = std::fmax(e, f->x + f->w);
  }
  return e - ctx->origin_x;
}

double right_edge(const FloatCtx* ctx, double y, double height, double right, bool solid) {
  if (ctx->left_floats == nullptr) return right;
  double top = y + ctx->origin_y;
  double bottom = top + height;
  double e = right + ctx->origin_x;
  uint64_t n = rt::gcvec_length(ctx->right_floats);
  for (uint64_t i = 0; i < n; ++i) {
    const Frag* f = frag_at(ctx->right_floats, i);
    if (f != nullptr && narrows(f, top, bottom, solid)) e = std::fmin(e, f->x);
  }
  return e - ctx->origin_x;
}

// The lowest bottom edge among the first `limit` floats of a list, at least v.
double lowest_in(const rt::GcVec* list, uint64_t limit, double v) {
  uint64_t n = rt::gcvec_length(list);
  if (limit < n) n = limit;
  for (uint64_t i = 0; i < n; ++i) {
    const Frag* f = frag_at(list, i);
    if (f != nullptr) v = std::fmax(v, f->y + f->h);
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lengths
// ---------------------------------------------------------------------------

bool length_is_auto(const Style* s, uint32_t slot) {
  return cascade::style_unit(s, slot) == cascade::kUnitAuto;
}

bool length_is_none(const Style* s, uint32_t slot) {
  return cascade::style_unit(s, slot) == cascade::kUnitNone;
}

double length_px(const Style* s, uint32_t slot) {
  return cascade::style_length(s, slot);
}

double snap(double x) {
  return std::floor(x * 64) / 64;
}

bool resolve(const Style* s, uint32_t slot, double* out, double reference) {
  uint32_t u = cascade::style_unit(s, slot);
  double v = cascade::style_length(s, slot);
  switch (u) {
    case cascade::kUnitPx:
    case cascade::kUnitNormal:
    case cascade::kUnitNumber:
      *out = snap(v);
      return true;
    case cascade::kUnitPercent:
      *out = std::floor(v * reference / 100 * 64) / 64;
      return true;
    case cascade::kUnitCalc:
      *out = std::floor((v + cascade::style_pct(s, slot) * reference / 100) * 64) / 64;
      return true;
    default:
      return false;
  }
}

double resolve_or_zero(const Style* s, uint32_t slot, double reference) {
  double v = 0;
  return resolve(s, slot, &v, reference) ? v : 0.0;
}

double clamp_size(const Style* s, uint32_t min_slot, uint32_t max_slot, bool definite, double size,
                  double reference) {
  double v = size;
  uint32_t mu = cascade::style_unit(s, max_slot);
  if (mu != cascade::kUnitNone && (definite || !unit_needs_reference(mu))) {
    double r = 0;
    if (resolve(s, max_slot, &r, reference) && v > r) v = r;
  }
  uint32_t nu = cascade::style_unit(s, min_slot);
  if (nu != cascade::kUnitAuto && (definite || !unit_needs_reference(nu))) {
    double r = 0;
    if (resolve(s, min_slot, &r, reference) && r > v) v = r;
  }
  return v;
}

double sum_h_edges(const Box* b) {
  return b->margin_left + b->border_left + b->padding_left + b->padding_right + b->border_right +
         b->margin_right;
}

double sum_v_edges(const Box* b) {
  return b->margin_top + b->border_top + b->padding_top + b->padding_bottom + b->border_bottom +
         b->margin_bottom;
}

// ---------------------------------------------------------------------------
// Classification
// ---------------------------------------------------------------------------

bool is_block_level(int32_t kind) {
  return kind == kBlock || kind == kAnonBlock || kind == kFlex || kind == kGrid || kind == kTable;
}

bool is_inline_level(int32_t kind) {
  return kind == kInline || kind == kTextBox || kind == kAtomic;
}

bool is_bfc_root(const Box* b) {
  return (b->flags & kFlagBfc) != 0;
}

bool establishes_ifc(const Box* b) {
  return (b->flags & kFlagBlockKids) == 0;
}

// ---------------------------------------------------------------------------
// Float context
// ---------------------------------------------------------------------------

FloatCtx floatctx_new() {
  return FloatCtx{{nullptr}, {nullptr}, 0.0, 0.0};
}

uint32_t floatctx_init(FloatCtx* ctx) {
  ctx->left_floats = nullptr;
  ctx->right_floats = nullptr;
  ctx->origin_x = 0;
  ctx->origin_y = 0;
  return 0;
}

uint32_t float_add(FloatCtx* ctx, uint32_t side, double x, double y, double w, double h) {
  if (ctx->left_floats == nullptr) {
    // Both lists are made before either is stored, so that they exist
    // together or not at all.
    rt::VecResult l = rt::gcvec_new();
    if (l.status != 0) return l.status;
    rt::VecResult r = rt::gcvec_new();
    if (r.status != 0) return r.status;
    ctx->left_floats = l.vec;
    ctx->right_floats = r.vec;
  }
  Result<Frag> f = frag_new(nullptr);
  if (f.status != 0) return f.status;
  f.value->x = x + ctx->origin_x;
  f.value->y = y + ctx->origin_y;
  f.value->w = w;
  f.value->h = h;
  rt::GcVec* list = side == 1 ? ctx->left_floats.get() : ctx->right_floats.get();
  return rt::gcvec_append_raw(list, reinterpret_cast<uint64_t>(f.value)).status;
}

uint64_t float_mark(const FloatCtx* ctx, uint32_t side) {
  if (ctx->left_floats == nullptr) return 0;
  return rt::gcvec_length(side == 1 ? ctx->left_floats.get() : ctx->right_floats.get());
}

void float_shift_from(FloatCtx* ctx, uint64_t left_mark, uint64_t right_mark, double dy) {
  if (dy == 0 || ctx->left_floats == nullptr) return;
  uint64_t n = rt::gcvec_length(ctx->left_floats);
  for (uint64_t i = left_mark; i < n; ++i) {
    Frag* f = frag_at(ctx->left_floats, i);
    if (f != nullptr) f->y += dy;
  }
  n = rt::gcvec_length(ctx->right_floats);
  for (uint64_t i = right_mark; i < n; ++i) {
    Frag* f = frag_at(ctx->right_floats, i);
    if (f != nullptr) f->y += dy;
  }
}

double float_left_edge(const FloatCtx* ctx, double y, double height, double left) {
  return left_edge(ctx, y, height, left, false);
}

double float_right_edge(const FloatCtx* ctx, double y, double height, double right) {
  return right_edge(ctx, y, height, right, false);
}

double float_left_edge_solid(const FloatCtx* ctx, double y, double height, double left) {
  return left_edge(ctx, y, height, left, true);
}

double float_right_edge_solid(const FloatCtx* ctx, double y, double height, double right) {
  return right_edge(ctx, y, height, right, true);
}

double float_lowest(const FloatCtx* ctx) {
  if (ctx->left_floats == nullptr) return -ctx->origin_y;
  double m = lowest_in(ctx->left_floats, UINT64_MAX, 0.0);
  m = lowest_in(ctx->right_floats, UINT64_MAX, m);
  return m - ctx->origin_y;
}

double float_next_y(const FloatCtx* ctx, double y) {
  if (ctx->left_floats == nullptr) return y;
  double at = y + ctx->origin_y;
  bool found = false;
  double best = 0;
  for (const rt::GcVec* list : {ctx->left_floats.get(), ctx->right_floats.get()}) {
    uint64_t n = rt::gcvec_length(list);
    for (uint64_t i = 0; i < n; ++i) {
      const Frag* f = frag_at(list, i);
      if (f == nullptr) continue;
      double bottom = f->y + f->h;
      if (bottom > at && (!found || bottom < best)) {
        best = bottom;
        found = true;
      }
    }
  }
  return found ? best - ctx->origin_y : y;
}

double float_clear_y_before(const FloatCtx* ctx, uint32_t clear, uint64_t left_mark,
                            uint64_t right_mark, double y) {
  if (ctx->left_floats == nullptr) return y;
  double v = y + ctx->origin_y;
  if (clear == 1 || clear == 3) v = lowest_in(ctx->left_floats, left_mark, v);
  if (clear == 2 || clear == 3) v = lowest_in(ctx->right_floats, right_mark, v);
  return v - ctx->origin_y;
}

double float_clear_y(const FloatCtx* ctx, uint32_t clear, double y) {
  return float_clear_y_before(ctx, clear, UINT64_MAX, UINT64_MAX, y);
}

}  // namespace box
