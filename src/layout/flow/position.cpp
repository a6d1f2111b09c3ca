// Absolute and sticky positioning (see document.h).
#include <cmath>

#include "breath/breath.h"
#include "layout/box/replaced.h"
#include "layout/flow/document.h"
#include "layout/flow/entry.h"
#include "layout/flow/flow_internal.h"
#include "layout/flow/place.h"
#include "lib/gc/heap.h"

namespace flow {

namespace {

constexpr uint32_t kBreathSite = 14;

FixedCb fixed_cb = {};

struct Rect4 {
  double x, y, w, h;
};

Rect4 padding_box(const Box* b) {
  return {b->x + b->border_left, b->y + b->border_top, b->w - b->border_left - b->border_right,
          b->h - b->border_top - b->border_bottom};
}

Rect4 content_box(const Box* b) {
  return {(b->x + b->border_left) + b->padding_left, (b->y + b->border_top) + b->padding_top,
          b->w - b->border_left - b->border_right - b->padding_left - b->padding_right,
          b->h - b->border_top - b->border_bottom - b->padding_top - b->padding_bottom};
}

uint32_t position_of(const Box* b) {
  return b->style == nullptr ? 0 : b->style->position;
}

bool sizing_keyword(const Style* s, uint32_t slot) {
  return unit_of(s, slot) >= cascade::kUnitMinContent;
}

// The width that fits an available width a: a sizing keyword's size, else
// the shrink-to-fit width.
double fitted_width(Box* b, double a) {
  double k = 0;
  if (sizing_keyword(b->style, kSlotWidth) && keyword_size_axis(b, kSlotWidth, false, &k, a)) {
    return k;
  }
  return shrink_to_fit(b, a);
}

// The replaced branch of the absolute solver, after the horizontal margins
// were resolved.
uint32_t absolute_replaced(Box* b, double cx, double cy, double w, double h, bool ml_auto,
                           bool mr_auto) {
  const Style* s = b->style;
  uint32_t st = in_slot(9, [&] { return layout_replaced_axi(b, true, w, h); });
  if (st != 0) return st;
  double bw = b->w;
  double left = 0, right = 0;
  bool has_left = res(s, kSlotLeft, w, &left);
  bool has_right = res(s, kSlotRight, w, &right);
  if (!has_left && !has_right) {
    left = b->static_x - cx;
  } else if (has_left && has_right && ml_auto && mr_auto) {
    double free = w - left - right - bw;
    if (free > 0) {
      b->margin_left = free / 2;
      b->margin_right = free - b->margin_left;
    } else {
      b->margin_left = 0;
      b->margin_right = free;
    }
  } else if (!has_left && has_right) {
    left = w - right - bw - b->margin_left - b->margin_right;
  }
  double top = 0, bottom = 0;
  bool has_top = res(s, kSlotTop, h, &top);
  bool has_bottom = res(s, kSlotBottom, h, &bottom);
  if (!has_top) {
    top = has_bottom ? h - bottom - b->h - b->margin_top - b->margin_bottom : b->static_y - cy;
  }
  b->x = (cx + left) + b->margin_left;
  b->y = (cy + top) + b->margin_top;
  b->flags |= box::kFlagPlaced;
  return 0;
}

}  // namespace

FixedCb* fl_fixed_cb() {
  return &fixed_cb;
}

// ---------------------------------------------------------------------------
// Absolute pass
// ---------------------------------------------------------------------------

uint32_t layout_abs_pass(Box* p, double x, double y, double w, double h, double vw, double vh) {
  breath::breath_tick_s(kBreathSite);
  uint64_t n = box::box_kids(p);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(p, i);
    if (c == nullptr) continue;
    uint32_t st = 0;
    if (is_abs(c)) {
      Rect4 cb = {x, y, w, h};
      if (position_of(c) == 3) {
        cb = fixed_cb.active != 0 ? Rect4{fixed_cb.x, fixed_cb.y, fixed_cb.w, fixed_cb.h}
                                  : Rect4{0, 0, vw, vh};
      }
      st = layout_absolute(c, cb.x, cb.y, cb.w, cb.h);
      if (st != 0) return st;
      place_content(c);
      st = layout_abs_pass_in(c, vw, vh);
    } else if (position_of(c) == 0 && !contains_abs(c)) {
      st = layout_abs_pass(c, x, y, w, h, vw, vh);
    } else {
      st = layout_abs_pass_in(c, vw, vh);
    }
    if (st != 0) return st;
  }
  return 0;
}

uint32_t layout_abs_pass_in(Box* p, double vw, double vh) {
  FixedCb saved = fixed_cb;
  Rect4 pb = padding_box(p);
  if (contains_abs(p)) fixed_cb = {1, pb.x, pb.y, pb.w, pb.h};
  uint32_t st = layout_abs_pass(p, pb.x, pb.y, pb.w, pb.h, vw, vh);
  if (st != 0) return st;
  fixed_cb = saved;
  return 0;
}

uint32_t layout_absolute(Box* b, double x, double y, double w, double h) {
  uint64_t t0 = rt::gc_total_bytes();
  uint32_t st = layout_absolute_in(b, x, y, w, h);
  if (st != 0) return st;
  fl_alf_add(5, rt::gc_total_bytes() - t0);
  fl_alf_add(6, 1);
  return 0;
}

uint32_t layout_absolute_in(Box* b, double x, double y, double w, double h) {
  return in_slot(14, [&] { return layout_absolute_in_axi(b, x, y, w, h); });
}

uint32_t layout_absolute_in_axi(Box* b, double cx, double cy, double w, double h) {
  const Style* s = b->style;
  resolve_edges(b, w);
  double eh = b->border_left + b->padding_left + b->padding_right + b->border_right;
  double ev = b->border_top + b->padding_top + b->padding_bottom + b->border_bottom;
  double left = 0, right = 0, width = 0;
  bool has_left = res(s, kSlotLeft, w, &left);
  bool has_right = res(s, kSlotRight, w, &right);
  bool has_width = res(s, kSlotWidth, w, &width);
  if (has_width) width = content_from_specified(b, width, eh);
  bool ml_auto = s != nullptr && box::length_is_auto(s, kSlotMarginLeft);
  bool mr_auto = s != nullptr && box::length_is_auto(s, kSlotMarginRight);
  if (ml_auto) b->margin_left = 0;
  if (mr_auto) b->margin_right = 0;
  if (box::box_is_replaced(b)) return absolute_replaced(b, cx, cy, w, h, ml_auto, mr_auto);

  double ml = b->margin_left, mr = b->margin_right;
  if (!has_left && !has_right) {
    if (!has_width) width = fitted_width(b, w - ml - mr - eh);
    left = b->static_x - cx;
  } else if (has_left && has_right) {
    if (!has_width) {
      width = w - left - right - ml - mr - eh;
      if (width < 0) width = 0;
    }
  } else if (has_right) {
    if (!has_width) width = fitted_width(b, w - right - ml - mr - eh);
  } else if (!has_width) {
    width = fitted_width(b, w - left - ml - mr - eh);
  }
  width = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, width, w, eh);
  if (!has_left && has_right) left = w - right - width - ml - mr - eh;
  if (has_left && has_right && (ml_auto || mr_auto)) {
    double free = w - left - right - width - eh - (ml_auto ? 0 : ml) - (mr_auto ? 0 : mr);
    if (ml_auto && mr_auto) {
      if (free > 0) {
        b->margin_left = free / 2;
        b->margin_right = free - b->margin_left;
      } else {
        b->margin_left = 0;
        b->margin_right = free;
      }
    } else if (ml_auto) {
      b->margin_left = free;
    } else {
      b->margin_right = free;
    }
  }

  double top = 0, bottom = 0, height = 0;
  bool has_top = res(s, kSlotTop, h, &top);
  bool has_bottom = res(s, kSlotBottom, h, &bottom);
  bool has_height = res(s, kSlotHeight, h, &height);
  if (has_height) height = content_from_specified(b, height, ev);
  double mt = b->margin_top, mb = b->margin_bottom;
  FloatCtx fc = box::floatctx_new();
  uint32_t st = 0;
  double settled = h - top - bottom - mt - mb - ev;
  if (!has_height && has_top && has_bottom && settled > 0) {
    st = layout_content_settled(b, &fc, width, w, settled);
  } else {
    st = layout_content(b, true, &fc, width, w, h);
  }
  if (st != 0) return st;
  if (has_height) {
    b->h = height + ev;
  } else if (has_top && has_bottom && h - top - bottom - mt - mb > 0) {
    b->h = h - top - bottom - mt - mb;
  }
  b->h = clamp_axis(b, true, kSlotMinHeight, kSlotMaxHeight, b->h - ev, h, ev) + ev;
  if (!has_top) top = has_bottom ? h - bottom - b->h - mt - mb : b->static_y - cy;
  b->x = (cx + left) + b->margin_left;
  b->y = (cy + top) + mt;
  b->flags |= box::kFlagPlaced;
  return 0;
}

// ---------------------------------------------------------------------------
// Sticky pass
// ---------------------------------------------------------------------------

void sticky_pass(Box* p, double x, double y, double w, double h, double vw, double vh) {
  breath::breath_tick_s(kBreathSite);
  uint64_t n = box::box_kids(p);
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(p, i);
    if (c == nullptr || is_abs(c) || c->kind == box::kInline || c->kind == box::kTextBox) continue;
    if (position_of(c) == 4) apply_sticky(c, x, y, w, h, vw, vh);
    Rect4 cb = content_box(c);
    sticky_pass(c, cb.x, cb.y, cb.w, cb.h, vw, vh);
  }
}

void apply_sticky(Box* b, double cx, double cy, double cw, double ch, double vw, double vh) {
  const Style* s = b->style;
  auto margin = [&](uint32_t slot) {
    double v = 0;
    return res(s, slot, cw, &v) ? v : 0.0;
  };
  double ml = margin(kSlotMarginLeft), mr = margin(kSlotMarginRight);
  double mt = margin(kSlotMarginTop), mb = margin(kSlotMarginBottom);
  double min_x = cx + ml, min_y = cy + mt;
  double avail_w = (cw - ml) - mr, avail_h = (ch - mt) - mb;
  double x = b->x, y = b->y, bw = b->w, bh = b->h;
  double u = 0, v = 0, off = 0;
  if (res(s, kSlotLeft, cw, &off)) {
    u = off > x ? off - x : 0;
  } else if (res(s, kSlotRight, cw, &off)) {
    u = x + bw > vw - off ? (vw - off) - x - bw : 0;
  }
  if (res(s, kSlotTop, ch, &off)) {
    v = off > y ? off - y : 0;
  } else if (res(s, kSlotBottom, ch, &off)) {
    v = y + bh > vh - off ? (vh - off) - y - bh : 0;
  }
  // Inside the allowed area: the far edge first, the near edge winning.
  if (x + u + bw > min_x + avail_w) u = (min_x + avail_w) - x - bw;
  if (min_x > x + u) u = min_x - x;
  if (y + v + bh > min_y + avail_h) v = (min_y + avail_h) - y - bh;
  if (min_y > y + v) v = min_y - y;
  if (u == 0 && v == 0) return;
  double dx = std::floor(u * 64) / 64;
  double dy = std::floor(v * 64) / 64;
  if (!std::isfinite(dx)) dx = 0;
  if (!std::isfinite(dy)) dy = 0;
  shift_tree(b, dx, dy);
}

void shift_tree(Box* b, double dx, double dy) {
  breath::breath_tick_s(kBreathSite);
  b->x += dx;
  b->y += dy;
  move_frags(b->lines, dx, dy);
  move_frags(b->frags, dx, dy);
  move_runs(b->runs, dx, dy);
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k != nullptr && !is_abs(k)) shift_tree(k, dx, dy);
  }
}

}  // namespace flow
