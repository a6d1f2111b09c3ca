// Scroll offsets of inner scroll containers, kept across relayouts.
#include "layout/box/scroll.h"

#include "css/style/style.h"

namespace box {

namespace {

// Node identities only: the table keeps no node alive.
struct ScrollTable {
  uint64_t keys[kScrollSlots];
  double offsets[kScrollSlots];
  uint64_t count;
  uint64_t generation;
};
ScrollTable g_scroll = {};

uint32_t position_of(const Box* b) {
  return b->style == nullptr ? 0 : cascade::style_position(b->style);
}

uint32_t overflow_of(const Box* b) {
  return b->style == nullptr ? 0 : cascade::style_overflow(b->style);
}

double pad_left(const Box* b) {
  return b->x + b->border_left;
}
double pad_right(const Box* b) {
  return b->x + b->w - b->border_right;
}
double pad_top(const Box* b) {
  return b->y + b->border_top;
}
double pad_bottom(const Box* b) {
  return b->y + b->h - b->border_bottom;
}

double unscrolled_bottom(const Box* b) {
  return content_bottom(b, -1e9) + b->scroll_y + b->padding_bottom;
}

void shift_frags(rt::GcVec* v, double dy) {
  uint64_t n = rt::gcvec_length(v);
  for (uint64_t i = 0; i < n; ++i) {
    Frag* f = rt::gcvec_read<Frag>(v, i);
    if (f != nullptr) f->y += dy;
  }
}

void shift_runs(rt::GcVec* v, double dy) {
  uint64_t n = rt::gcvec_length(v);
  for (uint64_t i = 0; i < n; ++i) {
    TextRun* r = rt::gcvec_read<TextRun>(v, i);
    if (r != nullptr) r->y += dy;
  }
}

}  // namespace

uint64_t scroll_gen() {
  return g_scroll.generation;
}

uint64_t scroll_count() {
  return g_scroll.count;
}

void scroll_clear() {
  g_scroll.count = 0;
  ++g_scroll.generation;
}

double scroll_get(const Node* n) {
  if (n == nullptr) return 0;
  uint64_t key = reinterpret_cast<uint64_t>(n);
  for (uint64_t i = 0; i < g_scroll.count; ++i) {
    if (g_scroll.keys[i] == key) return g_scroll.offsets[i];
  }
  return 0;
}

void scroll_set(const Node* n, double offset) {
  if (n == nullptr) return;
  uint64_t key = reinterpret_cast<uint64_t>(n);
  for (uint64_t i = 0; i < g_scroll.count; ++i) {
    if (g_scroll.keys[i] == key) {
      // A NaN never equals the stored value, so it counts as a change.
      if (!(g_scroll.offsets[i] == offset)) {
        g_scroll.offsets[i] = offset;
        ++g_scroll.generation;
      }
      return;
    }
  }
  if (g_scroll.count == kScrollSlots) {
    for (uint64_t i = 0; i < kScrollSlots / 2; ++i) {
      g_scroll.keys[i] = g_scroll.keys[i + kScrollSlots / 2];
      g_scroll.offsets[i] = g_scroll.offsets[i + kScrollSlots / 2];
    }
    g_scroll.count = kScrollSlots / 2;
  }
  g_scroll.keys[g_scroll.count] = key;
  g_scroll.offsets[g_scroll.count] = offset;
  ++g_scroll.count;
  ++g_scroll.generation;
}

bool is_scroll_box(const Box* b) {
  if (b == nullptr || b->node == nullptr) return false;
  if (b->kind == kInline || b->kind == kTextBox) return false;
  uint32_t ov = overflow_of(b);
  return ov == 2 || ov == 3;
}

double content_bottom(const Box* b, double bottom) {
  uint64_t n = rt::gcvec_length(b->lines);
  for (uint64_t i = 0; i < n; ++i) {
    const Frag* f = rt::gcvec_read<Frag>(b->lines, i);
    if (f != nullptr && f->y + f->h > bottom) bottom = f->y + f->h;
  }
  n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    const Box* c = box_kid(b, i);
    if (c == nullptr || position_of(c) == 3) continue;
    if (c->kind != kInline && c->kind != kTextBox) {
      double e = c->y + c->h + c->margin_bottom;
      if (e > bottom) bottom = e;
    }
    if (overflow_of(c) == 0) bottom = content_bottom(c, bottom);
  }
  return bottom;
}

void scroll_shift_all(Box* b, double dy) {
  b->y += dy;
  shift_frags(b->lines, dy);
  shift_frags(b->frags, dy);
  shift_runs(b->runs, dy);
  uint64_t n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box_kid(b, i);
    if (c != nullptr && position_of(c) != 3) scroll_shift_all(c, dy);
  }
}

double scroll_height_of(const Box* b) {
  double ph = b->h - b->border_top - b->border_bottom;
  double content = unscrolled_bottom(b) - pad_top(b);
  return content > ph ? content : ph;
}

double scroll_max(const Box* b) {
  double m = unscrolled_bottom(b) - pad_bottom(b);
  return m > 0 ? m : 0;
}

void box_scroll_apply(Box* b) {
  if (!is_scroll_box(b)) return;
  double old = b->scroll_y;
  double want = scroll_get(b->node);
  if (want <= 0 && old == 0) return;
  double max = scroll_max(b);
  double v = want;
  if (v > max) v = max;
  if (!(v >= 0)) v = 0;
  if (v != scroll_get(b->node)) scroll_set(b->node, v);
  double diff = old - v;
  if (diff == 0) return;
  shift_frags(b->lines, diff);
  shift_runs(b->runs, diff);
  uint64_t n = box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box_kid(b, i);
    if (c != nullptr && position_of(c) != 3) scroll_shift_all(c, diff);
  }
  b->scroll_y = v;
}

bool scroll_target(const Box* b, double x, double y, double dy, const Node** out) {
  if (b == nullptr) return false;
  bool inside = x >= pad_left(b) && x < pad_right(b) && y >= pad_top(b) && y < pad_bottom(b);
  if (overflow_of(b) != 0 && !inside) return false;
  for (uint64_t i = box_kids(b); i-- > 0;) {
    if (scroll_target(box_kid(b, i), x, y, dy, out)) return true;
  }
  if (!inside || !is_scroll_box(b)) return false;
  double max = scroll_max(b);
  double cur = scroll_get(b->node);
  if (max > 0.5 && ((dy > 0 && cur < max - 0.5) || (dy < 0 && cur > 0.5))) {
    *out = b->node;
    return true;
  }
  return false;
}

}  // namespace box
