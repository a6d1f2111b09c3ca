// Block children in a block formatting context: each in-flow child laid out
// below the previous one with margin collapsing (through the container's top
// and bottom and through empty children), clearance, floats placed into the
// float context, block formatting context roots fitted beside floats, static
// positions of absolutely positioned children, the baseline and margin-trim;
// and the placement of one float.
#include "layout/box/replaced.h"
#include "layout/flow/flow_internal.h"

namespace flow {

namespace {

constexpr uint32_t kFloatSteps = 1000;

double value(MarginPair p) {
  return box::margin_value(p);
}

uint32_t clear_of(const Box* b) {
  return b->style == nullptr ? 0 : b->style->clear;
}

// The width a float or root takes before its min/max clamp: a resolved
// width, else the given fallback.
double specified_width(Box* b, double width, double extra, bool* resolved) {
  double w = 0;
  *resolved = false;
  if (res(b->style, kSlotWidth, width, &w)) {
    *resolved = true;
    return content_from_specified(b, w, extra);
  }
  return 0;
}

}  // namespace

uint32_t layout_block_children_axi(Box* b, bool cdef, FloatCtx* floats, bool auto_height,
                                   MarginPair* top, MarginPair* bottom, uint8_t* no_content,
                                   double* content_height, double width, double cch) {
  double cur = 0;
  MarginPair p = box::margin_empty();
  bool top_open = b->border_top + b->padding_top == 0 && !box::is_bfc_root(b);
  *top = box::margin_empty();
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    fl_slice_check();
    Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    if (is_abs(k)) {
      k->static_x = 0;
      k->static_y = top_open ? cur : cur + value(p);
      continue;
    }
    if (is_float(k)) {
      StatusFlag r = place_float(k, floats, cdef, width, top_open ? cur : cur + value(p), cch);
      if (r.status != 0) return r.status;
      continue;
    }
    resolve_edges(k, width);
    MarginPair q = box::margin_add(p, k->margin_top);
    double est = top_open ? cur : cur + value(q);
    uint32_t clear = clear_of(k);
    double y0 = est;
    if (clear != 0) {
      double c = box::float_clear_y(floats, clear, est);
      if (c > y0) y0 = c;
    }
    double layout_y = y0;
    double xoff = 0;
    double avail = width;
    bool fitted = false;
    double fitted_y = 0;
    if (box::is_bfc_root(k)) {
      double minw = bfc_min_border_width(k, width);
      bool auto_w = k->style == nullptr || box::length_is_auto(k->style, kSlotWidth);
      double right = auto_w ? k->margin_right : (k->margin_right < 0 ? k->margin_right : 0);
      double ys = y0;
      double fy = floatfit::bfc_fit_y(floats, ys, width, k->margin_left, right, minw);
      if (fy > ys) {
        ys = fy;
        fitted = true;
        fitted_y = fy;
      }
      double l = 0, r = 0;
      if (floatfit::bfc_edges(floats, &l, &r, ys, width, k->margin_left, right)) {
        xoff = l - k->margin_left;
        if (auto_w) {
          double a = r - l + k->margin_left + k->margin_right;
          avail = a < 0 ? 0 : a;
        }
      }
      layout_y = ys;
    }
    uint64_t lm = box::float_mark(floats, 1);
    uint64_t rm = box::float_mark(floats, 2);
    double ox = floats->origin_x;
    double oy = floats->origin_y;
    floats->origin_x += xoff + k->margin_left + k->border_left + k->padding_left;
    floats->origin_y += layout_y + k->border_top + k->padding_top;
    uint32_t st = layout_block_avail(k, cdef, floats, avail, width, cch);
    if (st != 0) return st;
    floats->origin_x = ox;
    floats->origin_y = oy;
    MarginPair j = box::margin_join(p, top_pair(k));
    bool placed = false;
    double y = 0;
    if (clear != 0) {
      double est2 = top_open ? cur : cur + value(j);
      double cb = box::float_clear_y_before(floats, clear, lm, rm, est2);
      if (cb > est2) {
        placed = true;
        y = cb;
      }
    }
    if (!placed && fitted) {
      placed = true;
      y = fitted_y;
    }
    if (placed) {
      if (top_open) {
        *top = p;
        top_open = false;
      }
      k->y = y;
      k->x = k->margin_left + xoff;
      box::float_shift_from(floats, lm, rm, y - layout_y);
      cur = y + k->h;
      p = bottom_pair(k);
      *no_content = 0;
      continue;
    }
    if ((k->flags & box::kFlagCollapseThrough) != 0) {
      MarginPair kk = box::margin_join(p, through_pair(k));
      y = top_open ? 0 : cur + value(kk);
      k->y = y;
      k->x = k->margin_left + xoff;
      box::float_shift_from(floats, lm, rm, y - layout_y);
      p = box::margin_join(j, bottom_pair(k));
      continue;
    }
    p = j;
    if (top_open) {
      *top = p;
      p = box::margin_empty();
      top_open = false;
    }
    y = cur + value(p);
    k->y = y;
    k->x = k->margin_left + xoff;
    box::float_shift_from(floats, lm, rm, y - layout_y);
    cur = y + k->h;
    p = bottom_pair(k);
    *no_content = 0;
  }
  if (top_open) {
    *top = p;
    p = box::margin_empty();
  }
  if (b->baseline == 0) {
    for (uint64_t i = n; i > 0; --i) {
      const Box* k = box::box_kid(b, i - 1);
      if (k == nullptr || k->kind == box::kTextBox || is_out_of_flow(k) || !(k->baseline > 0)) {
        continue;
      }
      b->baseline = b->border_top + b->padding_top + k->y + k->baseline;
      break;
    }
  }
  uint32_t trim = b->style == nullptr ? 0 : b->style->margin_trim;
  if ((trim & 2) != 0) {
    trim_block_end(b, cur);
    p = box::margin_empty();
  }
  if ((trim & 1) != 0) {
    for (uint64_t i = 0; i < n; ++i) {
      Box* k = box::box_kid(b, i);
      if (k == nullptr || is_out_of_flow(k)) continue;
      k->margin_top = 0;
      set_top_pair(k, box::margin_empty());
      break;
    }
    *top = box::margin_empty();
  }
  if (b->border_bottom + b->padding_bottom == 0 && !box::is_bfc_root(b) && auto_height) {
    *bottom = p;
    *content_height = cur;
  } else {
    *bottom = box::margin_empty();
    *content_height = cur + value(p);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Floats
// ---------------------------------------------------------------------------

StatusFlag place_float_axi(Box* f, FloatCtx* floats, bool definite, double width, double y,
                           double ch) {
  resolve_edges(f, width);
  double extra = h_extra(f);
  bool resolved = false;
  double w = specified_width(f, width, extra, &resolved);
  if (!resolved) w = auto_or_keyword_width(f, width - f->margin_left - f->margin_right - extra);
  w = clamp_axis(f, true, kSlotMinWidth, kSlotMaxWidth, w, width, extra);
  FloatCtx own = box::floatctx_new();
  box::floatctx_init(&own);
  uint32_t st = layout_content(f, definite, &own, w, width, ch);
  if (st != 0) return {st, false};
  double ow = f->margin_left + f->w + f->margin_right;
  double oh = f->margin_top + f->h + f->margin_bottom;
  uint32_t clear = clear_of(f);
  if (clear != 0) y = box::float_clear_y(floats, clear, y);
  uint32_t side = (f->style != nullptr && f->style->float_ == 1) ? 1 : 2;
  for (uint32_t step = 0; step < kFloatSteps; ++step) {
    double left = box::float_left_edge(floats, y, oh, 0);
    double right = box::float_right_edge(floats, y, oh, width);
    double x = 0;
    bool place = right - left >= ow || right - left >= width;
    if (place) {
      x = side == 1 ? left + f->margin_left : right - ow + f->margin_left;
    } else {
      double ny = box::float_next_y(floats, y);
      if (!(ny > y)) {
        place = true;
        x = side == 1 ? f->margin_left : width - ow + f->margin_left;
      } else {
        y = ny;
      }
    }
    if (place) {
      f->x = x;
      f->y = y + f->margin_top;
      st = box::float_add(floats, side, x - f->margin_left, y, ow, oh);
      if (st != 0) return {st, false};
      return {0, true};
    }
  }
  return {0, true};
}

double float_outer_width(Box* f, double width) {
  resolve_edges(f, width);
  double extra = h_extra(f);
  bool resolved = false;
  double w = specified_width(f, width, extra, &resolved);
  if (!resolved) {
    double avail = width - f->margin_left - f->margin_right - extra;
    if (!keyword_size_axis(f, kSlotWidth, false, &w, avail)) {
      ax_enter(12);
      double mn = 0, mx = 0;
      intrinsic_widths(f, &mn, &mx);
      w = mn > avail ? mn : avail;
      if (mx < w) w = mx;
      f->flags |= box::kFlagContentSized;
      ax_leave();
    }
  }
  w = clamp_axis(f, true, kSlotMinWidth, kSlotMaxWidth, w, width, extra);
  return f->margin_left + w +
         (f->border_left + f->padding_left + f->padding_right + f->border_right) + f->margin_right;
}

double bfc_min_border_width(Box* b, double width) {
  double extra = h_extra(b);
  double w = 0;
  bool cyclic = content_words.cyclic_pct != 0 && cascade::unit_pct(unit_of(b->style, kSlotWidth));
  if (!cyclic && res(b->style, kSlotWidth, width, &w)) {
    return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, content_from_specified(b, w, extra),
                      width, extra) +
           extra;
  }
  if (box::box_is_replaced(b)) return 0;
  double mn = 0, mx = 0;
  intrinsic_widths_in(b, &mn, &mx, true);
  return mn + extra;
}

bool bottom_open(const Box* b) {
  return b->border_bottom + b->padding_bottom == 0 && !box::is_bfc_root(b) &&
         (b->style == nullptr || box::length_is_auto(b->style, kSlotHeight));
}

void trim_block_end(Box* b, double height) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = n; i > 0; --i) {
    Box* k = box::box_kid(b, i - 1);
    if (k == nullptr || is_out_of_flow(k)) continue;
    if ((k->flags & box::kFlagCollapseThrough) != 0) {
      trim_through(k, height);
      continue;
    }
    k->margin_bottom = 0;
    set_bottom_pair(k, box::margin_empty());
    if (bottom_open(k)) trim_block_end(k, k->h - k->border_top - k->padding_top);
    return;
  }
}

void trim_through(Box* b, double y) {
  b->y = y;
  b->margin_top = 0;
  b->margin_bottom = 0;
  set_top_pair(b, box::margin_empty());
  set_through_pair(b, box::margin_empty());
  set_bottom_pair(b, box::margin_empty());
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k != nullptr && (k->flags & box::kFlagCollapseThrough) != 0) trim_through(k, 0);
  }
}

}  // namespace flow
