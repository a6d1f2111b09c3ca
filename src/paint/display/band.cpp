// Band display lists: the paint-order operations of the page's root
// stacking context become the list of one horizontal band (or the whole
// page), canvas background first. Also the tests that decide whether an
// operation can paint into a band, the canvas colour, the operation-list
// builder with its generation counter, and the filter spreads.
#include "css/style/style.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

uint64_t g_ops_gen = 1;

constexpr double kOpen = 1e8;

bool box_fixed(const Box* b) {
  return b != nullptr && (b->flags & box::kFlagInFixed) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Canvas colour and background
// ---------------------------------------------------------------------------

uint32_t canvas_color(const Box* root, uint32_t fallback_color) {
  if (root == nullptr) return fallback_color;
  const Style* s = root->style;
  if (s != nullptr && (s->colors[5] >> 24) != 0) return s->colors[5];
  uint64_t n = box::box_kids(root);
  for (uint64_t i = 0; i < n; ++i) {
    const Box* c = box::box_kid(root, i);
    if (c == nullptr || c->node == nullptr || c->node->kind != node::kElement) continue;
    const Style* cs = c->style;
    if (cs != nullptr && (cs->colors[5] >> 24) != 0) return cs->colors[5];
    return fallback_color;
  }
  return fallback_color;
}

namespace {

// A new list holding the canvas background rectangle.
Result<DisplayList> list_with_background(const Box* root, uint32_t fallback_color, double width,
                                         double height) {
  Result<DisplayList> l = dl_new();
  if (l.status != 0) return l;
  Result<Cmd> bg = cmd_new(kCmdRect);
  if (bg.status != 0) return {bg.status, nullptr};
  bg.value->w = width;
  bg.value->h = height;
  bg.value->color = canvas_color(root, fallback_color);
  uint32_t st = dl_append(l.value, bg.value);
  if (st != 0) return {st, nullptr};
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Band lists
// ---------------------------------------------------------------------------

Result<DisplayList> build_display_list_band(Box* root, uint32_t fallback_color, double width,
                                            double height, double y0, double y1) {
  Result<DisplayList> l = list_with_background(root, fallback_color, width, height);
  if (l.status != 0 || root == nullptr) return l;
  DisplayList* list = l.value;
  bool band = y0 > -kOpen || y1 < kOpen;
  rt::VecResult ops = rt::gcvec_new();
  if (ops.status != 0) return {ops.status, nullptr};
  stack::clear_defer(root, false);
  uint32_t st = stack::ops_context(root, ops.vec);
  if (st != 0) return {st, nullptr};
  uint64_t base = dl_count(list);
  double fix = (band && y0 != 0) ? y0 : 0;
  uint64_t n = rt::gcvec_length(ops.vec);
  for (uint64_t i = 0; i < n; ++i) {
    const PaintOp* op = rt::gcvec_read<PaintOp>(ops.vec, i);
    if (op == nullptr || op->box.get() == nullptr) continue;
    Box* b = op->box;
    double f = box_fixed(b) ? fix : 0;
    uint64_t mark = dl_count(list);
    if (op->kind == stack::kOpBeginLayer || op->kind == stack::kOpEndLayer) {
      st = emit_layer(list, b, op->kind == stack::kOpBeginLayer);
    } else if (band && !op_in_band(op, y0 - f, y1 - f)) {
      continue;
    } else if (op->kind == stack::kOpBox) {
      st = emit_box(list, b);
    } else {
      st = emit_text(list, b, op->texts, y0 - f, y1 - f);
    }
    if (st != 0) return {st, nullptr};
    // A viewport-fixed box sits at the viewport's place in the band.
    if (f != 0) shift_cmds(list->cmds, mark, -f);
  }
  if (band && y0 != 0) shift_cmds(list->cmds, base, y0);
  return l;
}

Result<DisplayList> build_display_list(Box* root, uint32_t fallback_color, double width,
                                       double height) {
  return build_display_list_band(root, fallback_color, width, height, -kNoClip, kNoClip);
}

// ---------------------------------------------------------------------------
// Operation lists
// ---------------------------------------------------------------------------

Result<rt::GcVec> paint_ops_build(Box* root) {
  ++g_ops_gen;
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  if (root != nullptr) {
    stack::clear_defer(root, false);
    uint32_t st = stack::ops_context(root, v.vec);
    if (st != 0) return {st, nullptr};
  }
  uint32_t st = fixed_rows_build(v.vec);
  if (st != 0) return {st, nullptr};
  return {0, v.vec};
}

uint64_t ops_gen() {
  return g_ops_gen;
}

void ops_gen_bump() {
  ++g_ops_gen;
}

// ---------------------------------------------------------------------------
// Band tests
// ---------------------------------------------------------------------------

double paint_margin(const Box* b) {
  const Style* s = b->style;
  if (s == nullptr) return 0;
  double a = 0;
  if (s->has_box_shadow != 0) {
    a = fabs_d(s->box_shadow[1]) + s->box_shadow[2] + s->box_shadow[3];
    double reach = cascade::style_bsh_reach(s);
    if (reach > a) a = reach;
  }
  if (s->has_text_shadow != 0) {
    double t = fabs_d(s->text_shadow[1]) + s->text_shadow[2];
    if (t > a) a = t;
  }
  return a;
}

bool in_band(const Box* b, double y0, double y1) {
  if (b == nullptr) return false;
  if (b->has_xf != 0) return true;
  double m = paint_margin(b);
  return !(y0 > b->y + b->h + m || y1 < b->y - m);
}

bool op_in_band(const PaintOp* op, double y0, double y1) {
  const Box* b = op->box;
  if (in_band(b, y0, y1)) return true;
  if (op->kind == stack::kOpBox || b == nullptr) return false;
  uint64_t n = rt::gcvec_length(b->runs);
  if (n == 0) return false;
  const TextRun* first = rt::gcvec_read<TextRun>(b->runs, 0);
  const TextRun* last = rt::gcvec_read<TextRun>(b->runs, n - 1);
  if (first != nullptr && last != nullptr && !(last->y > b->y + b->h) && !(first->y < b->y))
    return false;
  for (uint64_t i = 0; i < n; ++i) {
    const TextRun* r = rt::gcvec_read<TextRun>(b->runs, i);
    if (r != nullptr && line_in_band(r, y0, y1)) return true;
  }
  return false;
}

double effective_alpha(const Box* b) {
  return b->alpha;
}

bool visible(const Box* b) {
  return style_shown(b->style);
}

// ---------------------------------------------------------------------------
// Filter spreads
// ---------------------------------------------------------------------------

double layer_spread(const Style* style) {
  if (style == nullptr || style->flt_side.get() == nullptr) return 0;
  const cascade::FltSide* f = style->flt_side;
  uint32_t n = f->filter_count > 6 ? 6 : f->filter_count;
  double sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (f->filter_kinds[i] == 1) {
      sum += 3 * f->filter_values[i] + 1;
    } else if (f->filter_kinds[i] == 10) {
      sum += fabs_d(f->filter_x[i]) + fabs_d(f->filter_y[i]) + 1.5 * f->filter_values[i] + 1;
    }
  }
  return sum;
}

bool has_spread_layer(const rt::GcVec* ops) {
  uint64_t n = rt::gcvec_length(ops);
  uint64_t count = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const PaintOp* op = rt::gcvec_read<PaintOp>(ops, i);
    if (op == nullptr || op->kind != stack::kOpBeginLayer || op->box.get() == nullptr) continue;
    const Style* s = op->box->style;
    if (s == nullptr) continue;
    bool backdrop = s->flt_side.get() != nullptr && s->flt_side->backdrop_count != 0;
    if (layer_spread(s) > 0 || backdrop) ++count;
  }
  return count > 16;
}

}  // namespace display
