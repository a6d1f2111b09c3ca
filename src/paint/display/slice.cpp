// Slice display lists: the list of one horizontal strip of the viewport,
// taken from an operation list the caller keeps. Layers are opened only
// when something inside them paints into the strip (or when they have a
// backdrop filter), and every command's vertical clip is clamped to the
// strip widened by the filter spread of the layers around it.
#include "breath/breath.h"
#include "css/style/style.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

constexpr uint32_t kStack = 32;
constexpr uint32_t kBreathSite = 13;

bool box_fixed(const Box* b) {
  return b != nullptr && (b->flags & box::kFlagInFixed) != 0;
}

// The filter spreads of the open layers. Layers nested deeper than the
// stack record no spread but are counted, so that their ends pop nothing
// and the running sum keeps matching the layers that did record one.
struct Spreads {
  double v[kStack];
  uint32_t n;
  uint64_t over;
  double sum;

  void open(const Style* s) {
    if (n < kStack) {
      v[n] = layer_spread(s);
      sum += v[n];
      ++n;
    } else {
      ++over;
    }
  }
  void close() {
    if (over > 0) {
      --over;
    } else if (n > 0) {
      --n;
      sum -= v[n];
    }
  }
};

struct SliceState {
  DisplayList* list;
  const rt::GcVec* ops;
  double v;
  uint64_t pending[kStack];
  uint32_t depth;
  uint32_t emitted;
  uint64_t overflow;
};

// Emits the pushes of the pending layers that are not emitted yet.
uint32_t open_pending(SliceState* st) {
  for (uint32_t j = st->emitted; j < st->depth; ++j) {
    const PaintOp* op = rt::gcvec_read<PaintOp>(st->ops, st->pending[j]);
    uint64_t mark = dl_count(st->list);
    uint32_t r = emit_layer(st->list, op->box, true);
    if (r != 0) return r;
    if (box_fixed(op->box)) shift_cmds(st->list->cmds, mark, -st->v);
  }
  st->emitted = st->depth;
  return 0;
}

uint32_t emit_shifted_layer(SliceState* st, Box* b, bool push, double f) {
  uint64_t mark = dl_count(st->list);
  uint32_t r = emit_layer(st->list, b, push);
  if (r == 0 && f != 0) shift_cmds(st->list->cmds, mark, -f);
  return r;
}

}  // namespace

Result<DisplayList> build_display_list_slice(Box* root, rt::GcVec* ops, uint32_t fallback_color,
                                             bool with_background, double width, double height,
                                             double y0, double y1, double v, double min_height) {
  Result<DisplayList> l = dl_new();
  if (l.status != 0) return l;
  DisplayList* list = l.value;
  if (with_background) {
    Result<Cmd> bg = cmd_new(kCmdRect);
    if (bg.status != 0) return {bg.status, nullptr};
    bg.value->w = width;
    bg.value->h = min_height > height ? min_height : height;
    bg.value->color = canvas_color(root, fallback_color);
    uint32_t r = dl_append(list, bg.value);
    if (r != 0) return {r, nullptr};
  }
  if (root == nullptr || ops == nullptr) return l;
  uint64_t base = dl_count(list);
  SliceState st = {};
  st.list = list;
  st.ops = ops;
  st.v = v;
  Spreads sp = {};
  uint64_t n = rt::gcvec_length(ops);
  for (uint64_t i = 0; i < n; ++i) {
    breath::breath_tick_s(kBreathSite);
    const PaintOp* op = rt::gcvec_read<PaintOp>(ops, i);
    if (op == nullptr || op->box.get() == nullptr) continue;
    Box* b = op->box;
    double f = box_fixed(b) ? v : 0;
    uint32_t r = 0;
    if (op->kind == stack::kOpBeginLayer) {
      if (st.depth == kStack || st.overflow > 0) {
        r = open_pending(&st);
        if (r == 0) r = emit_shifted_layer(&st, b, true, f);
        ++st.overflow;
      } else {
        st.pending[st.depth++] = i;
        const Style* s = b->style;
        if (s != nullptr && s->flt_side.get() != nullptr && s->flt_side->backdrop_count != 0)
          r = open_pending(&st);
      }
      sp.open(b->style);
    } else if (op->kind == stack::kOpEndLayer) {
      if (st.overflow > 0) {
        r = emit_shifted_layer(&st, b, false, f);
        --st.overflow;
      } else if (st.depth > 0) {
        if (st.depth - 1 < st.emitted) {
          r = emit_shifted_layer(&st, b, false, f);
          st.emitted = st.depth - 1;
        }
        --st.depth;
      }
      sp.close();
    } else if (op_in_band(op, y0 - sp.sum - f, y1 + sp.sum - f)) {
      r = open_pending(&st);
      uint64_t mark = dl_count(list);
      if (r == 0)
        r = op->kind == stack::kOpBox ? emit_box(list, b)
                                      : emit_text(list, b, op->texts, y0 - f, y1 - f);
      if (r == 0 && f != 0) shift_cmds(list->cmds, mark, -f);
    }
    if (r != 0) return {r, nullptr};
  }
  if (v != 0) shift_cmds(list->cmds, base, v);
  clamp_clip(list->cmds, base, y0 - v, y1 - v);
  return l;
}

void clamp_clip(rt::GcVec* cmds, uint64_t start, double lo, double hi) {
  Spreads sp = {};
  uint64_t n = rt::gcvec_length(cmds);
  for (uint64_t i = start; i < n; ++i) {
    Cmd* c = rt::gcvec_read<Cmd>(cmds, i);
    if (c == nullptr) continue;
    if (c->kind == kCmdLayerPop) sp.close();
    if (c->clip_y0 < lo - sp.sum) c->clip_y0 = lo - sp.sum;
    if (c->clip_y1 > hi + sp.sum) c->clip_y1 = hi + sp.sum;
    if (c->kind == kCmdLayerPush) sp.open(c->style);
  }
}

}  // namespace display
