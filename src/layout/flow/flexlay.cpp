// Flex container layout: item sizes that need content layout, item layout,
// line cross sizes, alignment, static positions and the container driver
// (see container.h).
#include <cmath>

#include "layout/box/replaced.h"
#include "layout/flow/container.h"
#include "layout/flow/entry.h"
#include "layout/flow/flow_internal.h"
#include "layout/flow/place.h"

namespace flow {

namespace {

constexpr uint32_t kFlexStart = 1;
constexpr uint32_t kFlexEnd = 2;
constexpr uint32_t kCenter = 3;
constexpr uint32_t kSpaceBetween = 4;
constexpr uint32_t kSpaceAround = 5;
constexpr uint32_t kSpaceEvenly = 6;
constexpr uint32_t kStretch = 7;
constexpr uint32_t kBaseline = 8;
constexpr uint32_t kStart = 9;
constexpr uint32_t kEnd = 10;
constexpr uint32_t kLeft = 11;
constexpr uint32_t kRight = 12;

bool auto_unit(const Style* s, uint32_t slot) {
  return unit_of(s, slot) == cascade::kUnitAuto;
}

bool pct_unit(const Style* s, uint32_t slot) {
  return cascade::unit_pct(unit_of(s, slot));
}

// Paddings and borders on the main axis.
double main_extra(const Box* b, bool column) {
  return column ? v_extra(b) : h_extra(b);
}

FlexItem* item(rt::GcVec* items, uint64_t i) {
  return flex::item_at(items, i);
}

FlexLine* line_of(rt::GcVec* lines, uint64_t i) {
  return flex::line_at(lines, i);
}

uint32_t overflow_of(const Box* b) {
  return b->style == nullptr ? 0 : b->style->overflow;
}

// left becomes start; right becomes end on a horizontal axis and start on
// a vertical one.
uint32_t map_lr(uint32_t v, bool horizontal) {
  if (v == kLeft) return kStart;
  if (v == kRight) return horizontal ? kEnd : kStart;
  return v;
}

// The resolved length of a slot, when it resolves and is finite.
bool length_of(const Box* b, uint32_t slot, double basis, double* out) {
  return res(b->style, slot, basis, out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points of the flex steps
// ---------------------------------------------------------------------------

box::Result<rt::GcVec> flex_collect(Box* c) {
  return in_slot(21, [&] { return flex::flex_collect_axi(c); });
}

box::Result<rt::GcVec> flex_make_lines(Box* c, rt::GcVec* items, bool column, bool multi,
                                       double available, double gap) {
  return in_slot(
      22, [&] { return flex::flex_make_lines_axi(c, items, column, multi, available, gap); });
}

void flex_resolve_line(rt::GcVec* items, FlexLine* line, bool column, double available,
                       double gap) {
  in_slot(23, [&] { flex::flex_resolve_line_axi(items, line, column, available, gap); });
}

uint32_t flex_base_size(FlexItem* it, bool column, bool main_def, double* out, double available,
                        double cw) {
  return in_slot(24, [&] { return flex_base_size_axi(it, column, main_def, out, available, cw); });
}

uint32_t flex_min_main(FlexItem* it, bool column, bool main_def, double* out, double available,
                       double cw) {
  return in_slot(25, [&] { return flex_min_main_axi(it, column, main_def, out, available, cw); });
}

double flex_initial_cross(Box* c, FlexItem* it, bool column, bool cross_def, bool multi,
                          double available_cross, double cw) {
  return in_slot(26, [&] {
    return flex_initial_cross_axi(c, it, column, cross_def, multi, available_cross, cw);
  });
}

uint32_t flex_content_main(FlexItem* it, bool column, double* out, double cw) {
  return in_slot(27, [&] { return flex_content_main_axi(it, column, out, cw); });
}

uint32_t flex_layout_item(FlexItem* it, bool column, bool cross_def, bool stretched, double cw,
                          double available_cross, double stretched_cross) {
  return in_slot(28, [&] {
    return flex_layout_item_axi(it, column, cross_def, stretched, cw, available_cross,
                                stretched_cross);
  });
}

void flex_line_cross(Box* c, rt::GcVec* items, FlexLine* line, bool column, uint64_t lines,
                     bool cross_def, bool single, bool ch_def, double available_cross, double ch) {
  in_slot(29, [&] {
    flex_line_cross_axi(c, items, line, column, lines, cross_def, single, ch_def, available_cross,
                        ch);
  });
}

uint32_t flex_align_cross(Box* c, rt::GcVec* items, FlexLine* line, bool column, bool wrap_rev,
                          double cw) {
  return in_slot(30, [&] { return flex_align_cross_axi(c, items, line, column, wrap_rev, cw); });
}

void flex_align_main(Box* c, rt::GcVec* items, FlexLine* line, bool column, bool reverse,
                     double used, double gap) {
  in_slot(31, [&] { flex_align_main_axi(c, items, line, column, reverse, used, gap); });
}

void flex_place_lines(rt::GcVec* lines, uint32_t align, uint64_t count, bool stretch, double free,
                      double gap) {
  in_slot(32, [&] { flex::flex_place_lines_axi(lines, align, count, stretch, free, gap); });
}

double flex_max_baseline(Box* c, rt::GcVec* items, FlexLine* line, bool column) {
  return in_slot(33, [&] { return flex::flex_max_baseline_axi(c, items, line, column); });
}

void flex_abspos_static(Box* c, bool column, bool reverse, bool wrap_rev, double cw,
                        double main_size, double cross_size) {
  in_slot(34,
          [&] { flex_abspos_static_axi(c, column, reverse, wrap_rev, cw, main_size, cross_size); });
}

// ---------------------------------------------------------------------------
// Item sizes
// ---------------------------------------------------------------------------

double flex_limit(const FlexItem* it, bool column, bool main_def, uint32_t slot, double basis,
                  double fallback) {
  const Box* b = it->box;
  uint32_t u = unit_of(b->style, slot);
  if (u == cascade::kUnitNone || u == cascade::kUnitAuto) return fallback;
  if (cascade::unit_pct(u) && !main_def) return fallback;
  double v = 0;
  if (!length_of(b, slot, basis, &v)) return fallback;
  return content_from_specified(b, v, main_extra(b, column));
}

double flex_initial_cross_axi(Box* c, FlexItem* it, bool column, bool cross_def, bool multi,
                              double available_cross, double cw) {
  if (!column) return 0;
  Box* b = it->box;
  const Style* s = b->style;
  double hx = h_extra(b);
  double w = 0;
  if (length_of(b, kSlotWidth, cw, &w)) {
    return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, content_from_specified(b, w, hx), cw,
                      hx);
  }
  double avail = available_cross - b->margin_left - b->margin_right - hx;
  if (!(avail > 0)) avail = 0;
  uint32_t align = flex::flex_align_self(c->style, s);
  if (align == kStretch && cross_def && !multi && !auto_unit(s, kSlotMarginLeft) &&
      !auto_unit(s, kSlotMarginRight)) {
    return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, avail, cw, hx);
  }
  double size = 0;
  if (!keyword_size_axis(b, kSlotWidth, false, &size, avail)) size = shrink_to_fit(b, avail);
  return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, size, cw, hx);
}

uint32_t flex_content_main_axi(FlexItem* it, bool column, double* out, double cw) {
  Box* b = it->box;
  if (box::box_is_replaced(b)) {
    double hx = h_extra(b), vx = v_extra(b);
    double w = 0, h = 0;
    bool wk = length_of(b, kSlotWidth, cw, &w);
    if (wk) {
      w = content_from_specified(b, w, hx);
    } else if (column && it->cross > 0) {
      w = it->cross;
      wk = true;
    }
    bool hk = length_of(b, kSlotHeight, 0, &h);
    if (hk) h = content_from_specified(b, h, vx);
    double ow = 0, oh = 0;
    box::replaced_size(b, wk, hk, &ow, &oh, w, h);
    *out = column ? oh : ow;
    return 0;
  }
  if (!column) {
    *out = it->max_content;
    return 0;
  }
  if (it->measured != 0 && it->measured_cross == it->cross && it->measured_basis == cw) {
    *out = it->measured_height;
    return 0;
  }
  FloatCtx fc = box::floatctx_new();
  double report = 0;
  uint32_t st = layout_content_report(b, false, false, &fc, &report, it->cross, cw, 0, 0);
  if (st != 0) return st;
  if (!std::isfinite(report)) report = 0;
  it->measured_height = report;
  it->measured_cross = it->cross;
  it->measured_basis = cw;
  it->measured = 1;
  *out = report;
  return 0;
}

uint32_t flex_base_size_axi(FlexItem* it, bool column, bool main_def, double* out, double available,
                            double cw) {
  Box* b = it->box;
  const Style* s = b->style;
  double extra = main_extra(b, column);
  auto try_slot = [&](uint32_t slot) {
    uint32_t u = unit_of(s, slot);
    if (u == cascade::kUnitAuto || u == cascade::kUnitNone) return false;
    if (cascade::unit_pct(u) && !main_def) return false;
    double v = 0;
    if (!length_of(b, slot, available, &v)) return false;
    *out = content_from_specified(b, v, extra);
    return true;
  };
  if (try_slot(kSlotFlexBasis)) return 0;
  if (try_slot(column ? kSlotHeight : kSlotWidth)) return 0;
  if (!column) b->flags |= box::kFlagContentSized;
  return flex_content_main(it, column, out, cw);
}

uint32_t flex_min_main_axi(FlexItem* it, bool column, bool main_def, double* out, double available,
                           double cw) {
  Box* b = it->box;
  uint32_t min_slot = column ? kSlotMinHeight : kSlotMinWidth;
  if (!auto_unit(b->style, min_slot)) {
    *out = flex_limit(it, column, main_def, min_slot, available, 0);
    return 0;
  }
  if (overflow_of(b) != 0 || (!column && flex::no_natural_size(b))) {
    *out = 0;
    return 0;
  }
  double content = 0;
  if (column) {
    uint32_t st = flex_content_main(it, true, &content, cw);
    if (st != 0) return st;
  } else {
    content = it->min_content;
  }
  double specified =
      flex_limit(it, column, main_def, column ? kSlotHeight : kSlotWidth, available, flex::kNoMax);
  double m = content < specified ? content : specified;
  if (m > it->max_main) m = it->max_main;
  *out = m;
  return 0;
}

// ---------------------------------------------------------------------------
// Item layout and line cross sizes
// ---------------------------------------------------------------------------

uint32_t flex_layout_item_axi(FlexItem* it, bool column, bool cross_def, bool stretched, double cw,
                              double available_cross, double stretched_cross) {
  Box* b = it->box;
  const Style* s = b->style;
  if (box::box_is_replaced(b)) {
    double hx = h_extra(b), vx = v_extra(b);
    double ow = 0, oh = 0;
    if (!column) {
      double h = 0;
      bool hk = false;
      if (stretched) {
        h = stretched_cross;
        hk = true;
      } else if ((!pct_unit(s, kSlotHeight) || cross_def) &&
                 length_of(b, kSlotHeight, available_cross, &h)) {
        h = content_from_specified(b, h, vx);
        hk = true;
      }
      if (!hk && flex::no_natural_size(b) && b->natural_height > 0) {
        h = b->natural_height;
        hk = true;
      }
      box::replaced_size(b, true, hk, &ow, &oh, it->target, h);
    } else {
      double w = 0;
      bool wk = length_of(b, kSlotWidth, cw, &w);
      if (wk) w = content_from_specified(b, w, hx);
      box::replaced_size(b, wk, true, &ow, &oh, w, it->target);
    }
    if (!std::isfinite(ow) || ow < 0) ow = 0;
    if (!std::isfinite(oh) || oh < 0) oh = 0;
    b->w = ow + hx;
    b->h = oh + vx;
    resolve_relative(b, cross_def, cw, available_cross);
    return 0;
  }
  FloatCtx fc = box::floatctx_new();
  if (column) {
    if (it->measured != 0 && it->measured_cross == it->cross && it->measured_basis == cw &&
        it->measured_height == it->target && flex::flex_pass_reusable(b)) {
      return 0;
    }
    if (it->measured != 0 && fl_single_pass()) {
      // Past the repeated-layout budget the measuring layout stays.
      b->h = it->target + v_extra(b);
      return 0;
    }
    return layout_content_settled(b, &fc, it->cross, cw, it->target);
  }
  if (stretched) return layout_content_settled(b, &fc, it->target, cw, stretched_cross);
  return layout_content(b, cross_def, &fc, it->target, cw, available_cross);
}

void flex_line_cross_axi(Box* c, rt::GcVec* items, FlexLine* line, bool column, uint64_t lines,
                         bool cross_def, bool single, bool ch_def, double available_cross,
                         double ch) {
  if (single && lines == 1 && cross_def) {
    line->cross = available_cross;
    line->baseline = flex_max_baseline(c, items, line, column);
    return;
  }
  double above = 0, below = 0, tallest = 0;
  for (uint64_t i = line->start; i < line->end; ++i) {
    FlexItem* it = item(items, i);
    double outer = flex::flex_outer_cross(it, column);
    const Style* s = it->box->style;
    if (!column && flex::flex_align_self(c->style, s) == kBaseline &&
        !auto_unit(s, kSlotMarginTop)) {
      if (it->baseline > above) above = it->baseline;
      if (outer - it->baseline > below) below = outer - it->baseline;
    } else if (outer > tallest) {
      tallest = outer;
    }
  }
  double cross = above + below > tallest ? above + below : tallest;
  if (single && !column) {
    cross = clamp_axis(c, ch_def, kSlotMinHeight, kSlotMaxHeight, cross, ch, v_extra(c));
  }
  line->cross = cross;
  line->baseline = above;
}

// ---------------------------------------------------------------------------
// Alignment and static positions
// ---------------------------------------------------------------------------

uint32_t flex_align_cross_axi(Box* c, rt::GcVec* items, FlexLine* line, bool column, bool wrap_rev,
                              double cw) {
  for (uint64_t i = line->start; i < line->end; ++i) {
    FlexItem* it = item(items, i);
    Box* b = it->box;
    const Style* s = b->style;
    uint32_t value = align_norm(map_lr(flex::flex_align_self(c->style, s), column), wrap_rev);
    bool start_auto = auto_unit(s, column ? kSlotMarginLeft : kSlotMarginTop);
    bool end_auto = auto_unit(s, column ? kSlotMarginRight : kSlotMarginBottom);
    bool size_auto = auto_unit(s, column ? kSlotWidth : kSlotHeight);
    if (!column && flex::no_natural_size(b) && b->natural_height > 0) size_auto = false;
    if (value == kStretch && size_auto && !start_auto && !end_auto) {
      double margins = column ? b->margin_left + b->margin_right : b->margin_top + b->margin_bottom;
      double extra = column ? h_extra(b) : v_extra(b);
      double avail = line->cross - margins - extra;
      if (!(avail > 0)) avail = 0;
      if (!column) {
        double ns = clamp_axis(b, false, kSlotMinHeight, kSlotMaxHeight, avail, 0, extra);
        bool relayout =
            (b->flags & (box::kFlagHeightDep | box::kFlagFlexBox | box::kFlagGridBox)) != 0 ||
            b->kind == box::kFlex || b->kind == box::kGrid;
        if (ns != it->cross && relayout && !fl_single_pass()) {
          it->cross = ns;
          uint32_t st = flex_layout_item(it, false, false, true, cw, 0, ns);
          if (st != 0) return st;
        } else {
          double prev = b->h;
          it->cross = ns;
          b->h = ns + extra;
          if ((b->flags & box::kFlagButton) != 0 && b->h > prev && prev > extra) {
            shift_kids(b, (b->h - prev) / 2);
          }
        }
      } else {
        double ns = clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, avail, cw, extra);
        if (ns != it->cross) {
          it->cross = ns;
          if (fl_single_pass()) {
            b->w = ns + extra;
          } else {
            uint32_t st = flex_layout_item(it, true, false, false, cw, 0, 0);
            if (st != 0) return st;
          }
        }
      }
    }
    double free = line->cross - flex::flex_outer_cross(it, column);
    if (start_auto || end_auto) {
      if (free > 0) {
        double* first = column ? &b->margin_left : &b->margin_top;
        double* last = column ? &b->margin_right : &b->margin_bottom;
        if (start_auto && end_auto) {
          *first = free / 2;
          *last = free - free / 2;
        } else if (start_auto) {
          *first = free;
        } else {
          *last = free;
        }
      }
      it->cross_pos = box::snap(line->cross_pos);
      continue;
    }
    double offset = 0;
    if (value == kFlexEnd) {
      offset = free;
    } else if (value == kCenter) {
      offset = free / 2;
    } else if (value == kBaseline && !column) {
      offset = line->baseline - it->baseline > 0 ? line->baseline - it->baseline : 0;
    }
    if (wrap_rev) offset = free - offset;
    it->cross_pos = box::snap(line->cross_pos + offset);
  }
  return 0;
}

void flex_align_main_axi(Box* c, rt::GcVec* items, FlexLine* line, bool column, bool reverse,
                         double used, double gap) {
  uint64_t n = line->end - line->start;
  double free = used - line->main;
  uint32_t first_slot = column ? kSlotMarginTop : kSlotMarginLeft;
  uint32_t last_slot = column ? kSlotMarginBottom : kSlotMarginRight;
  uint64_t autos = 0;
  for (uint64_t i = line->start; i < line->end; ++i) {
    const Style* s = item(items, i)->box->style;
    autos += auto_unit(s, first_slot) ? 1 : 0;
    autos += auto_unit(s, last_slot) ? 1 : 0;
  }
  if (autos > 0 && free > 0) {
    double share = box::snap(free / static_cast<double>(autos));
    for (uint64_t i = line->start; i < line->end; ++i) {
      Box* b = item(items, i)->box;
      if (auto_unit(b->style, first_slot)) *(column ? &b->margin_top : &b->margin_left) = share;
      if (auto_unit(b->style, last_slot)) *(column ? &b->margin_bottom : &b->margin_right) = share;
    }
    line->main = used;
    free = 0;
  }
  uint32_t jc = c->style == nullptr ? 13 : c->style->justify_content;
  jc = align_norm(map_lr(jc, !column), reverse);
  if (free < 0) {
    if (jc == kSpaceBetween) jc = kFlexStart;
    if (jc == kSpaceAround || jc == kSpaceEvenly) jc = kCenter;
  }
  double cnt = static_cast<double>(n);
  double start = 0, step = gap;
  if (jc == kFlexEnd) {
    start = free;
  } else if (jc == kCenter) {
    start = free / 2;
  } else if (jc == kSpaceBetween) {
    if (n >= 2) step = gap + free / (cnt - 1);
  } else if (jc == kSpaceAround) {
    start = free / cnt / 2;
    step = gap + free / cnt;
  } else if (jc == kSpaceEvenly) {
    start = free / (cnt + 1);
    step = gap + free / (cnt + 1);
  }
  double p = start;
  for (uint64_t i = line->start; i < line->end; ++i) {
    FlexItem* it = item(items, i);
    double outer = flex::flex_outer(it, column, it->target);
    it->main_pos = box::snap(reverse ? used - p - outer : p);
    p = p + outer + step;
  }
}

void flex_abspos_static_axi(Box* c, bool column, bool reverse, bool wrap_rev, double cw,
                            double main_size, double cross_size) {
  const Style* cs = c->style;
  uint32_t jc = cs == nullptr ? 13 : cs->justify_content;
  jc = align_norm(map_lr(jc, !column), reverse);
  uint64_t n = box::box_kids(c);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(c, i);
    if (k == nullptr || !is_abs(k)) continue;
    const Style* s = k->style;
    resolve_edges(k, cw);
    bool border_box = s != nullptr && s->box_sizing == 1;
    double ow = k->margin_left + k->margin_right;
    double v = 0;
    if (length_of(k, kSlotWidth, cw, &v)) ow += border_box ? v : v + h_extra(k);
    double inner_h = column ? main_size : cross_size;
    double oh = k->margin_top + k->margin_bottom;
    if (length_of(k, kSlotHeight, inner_h, &v)) oh += border_box ? v : v + v_extra(k);
    double main_free = main_size - (column ? oh : ow);
    double cross_free = cross_size - (column ? ow : oh);
    double main_off = flex::flex_static_align(jc, true, main_free);
    if (reverse) main_off = main_free - main_off;
    uint32_t cv = align_norm(map_lr(flex::flex_align_self(cs, s), column), wrap_rev);
    double cross_off = flex::flex_static_align(cv, false, cross_free);
    if (wrap_rev) cross_off = cross_free - cross_off;
    k->static_x = box::snap(column ? cross_off : main_off);
    k->static_y = box::snap(column ? main_off : cross_off);
  }
}

// ---------------------------------------------------------------------------
// Container driver
// ---------------------------------------------------------------------------

namespace {

// Sets the trimmed margins of one container layout.
void trim_margins(Box* c, rt::GcVec* items, rt::GcVec* lines, bool column, bool reverse,
                  bool wrap_rev) {
  uint32_t trim = c->style == nullptr ? 0 : cascade::style_margin_trim(c->style);
  if (trim == 0) return;
  uint64_t nl = rt::gcvec_length(lines);
  if (nl == 0) return;
  uint64_t cross_start = wrap_rev ? nl - 1 : 0;
  uint64_t cross_end = wrap_rev ? 0 : nl - 1;
  for (uint64_t li = 0; li < nl; ++li) {
    FlexLine* l = line_of(lines, li);
    if (l->end <= l->start) continue;
    Box* main_start = item(items, reverse ? l->end - 1 : l->start)->box;
    Box* main_end = item(items, reverse ? l->start : l->end - 1)->box;
    for (uint64_t i = l->start; i < l->end; ++i) {
      Box* b = item(items, i)->box;
      if (!column) {
        if ((trim & 1) != 0 && li == cross_start) b->margin_top = 0;
        if ((trim & 2) != 0 && li == cross_end) b->margin_bottom = 0;
        if ((trim & 4) != 0 && b == main_start) b->margin_left = 0;
        if ((trim & 8) != 0 && b == main_end) b->margin_right = 0;
      } else {
        if ((trim & 1) != 0 && b == main_start) b->margin_top = 0;
        if ((trim & 2) != 0 && b == main_end) b->margin_bottom = 0;
        if ((trim & 4) != 0 && li == cross_start) b->margin_left = 0;
        if ((trim & 8) != 0 && li == cross_end) b->margin_right = 0;
      }
    }
  }
}

}  // namespace

uint32_t layout_flex_axi(Box* c, bool own_def, bool ch_def, double* out, double width,
                         double height, double ch) {
  const Style* cs = c->style;
  uint32_t dir = cs == nullptr ? 0 : cs->flex_direction;
  uint32_t wrap = cs == nullptr ? 0 : cs->flex_wrap;
  bool column = dir == 2 || dir == 3;
  bool reverse = dir == 1 || dir == 3;
  bool wrap_rev = wrap == 2;
  bool wraps = wrap != 0;
  double avail_main = column ? height : width;
  bool main_def = column ? own_def : true;
  double avail_cross = column ? width : height;
  bool cross_def = column ? true : own_def;
  bool multi = wraps && main_def;
  double main_gap = column ? grid_gap_of(c, kSlotRowGap, own_def, height)
                           : grid_gap_of(c, kSlotColumnGap, true, width);
  double cross_gap = column ? grid_gap_of(c, kSlotColumnGap, true, width)
                            : grid_gap_of(c, kSlotRowGap, own_def, height);
  *out = 0;
  box::Result<rt::GcVec> cr = flex_collect(c);
  if (cr.status != 0) return cr.status;
  rt::GcVec* items = cr.value;
  uint64_t n = rt::gcvec_length(items);
  if (n == 0) {
    double cross = column ? width : (cross_def ? avail_cross : 0);
    flex_abspos_static(c, column, reverse, wrap_rev, width, main_def ? avail_main : 0, cross);
    return 0;
  }
  for (uint64_t i = 0; i < n; ++i) {
    FlexItem* it = item(items, i);
    Box* b = it->box;
    resolve_edges(b, width);
    it->measured = 0;
    it->cross = flex_initial_cross(c, it, column, cross_def, multi, avail_cross, width);
    if (!column) {
      // The widths of the item's content alone, not from the box's cache:
      // the item's own width must not raise its content-based minimum.
      b->widths_ok = 0;
      intrinsic_widths_in(b, &it->min_content, &it->max_content, false);
    }
  }
  for (uint64_t i = 0; i < n; ++i) {
    FlexItem* it = item(items, i);
    uint32_t st = flex_base_size(it, column, main_def, &it->base, avail_main, width);
    if (st != 0) return st;
    it->max_main = flex_limit(it, column, main_def, column ? kSlotMaxHeight : kSlotMaxWidth,
                              avail_main, flex::kNoMax);
    st = flex_min_main(it, column, main_def, &it->min_main, avail_main, width);
    if (st != 0) return st;
    it->hypo = flex::flex_clamp(it, it->base);
  }
  double line_size = avail_main;
  if (!main_def) {
    double sum = 0;
    bool scrolls = false;
    for (uint64_t i = 0; i < n; ++i) {
      FlexItem* it = item(items, i);
      sum += flex::flex_outer(it, column, it->hypo);
      uint32_t o = overflow_of(it->box);
      if (o == 2 || o == 3) scrolls = true;
    }
    if (n >= 2) sum += static_cast<double>(n - 1) * main_gap;
    line_size = column && scrolls ? clamp_height(c, false, sum, 0) : sum;
  }
  box::Result<rt::GcVec> lr = flex_make_lines(c, items, column, multi, line_size, main_gap);
  if (lr.status != 0) return lr.status;
  rt::GcVec* lines = lr.value;
  uint64_t nl = rt::gcvec_length(lines);
  trim_margins(c, items, lines, column, reverse, wrap_rev);
  for (uint64_t li = 0; li < nl; ++li) {
    flex_resolve_line(items, line_of(lines, li), column, line_size, main_gap);
  }
  for (uint64_t i = 0; i < n; ++i) {
    FlexItem* it = item(items, i);
    uint32_t st = flex_layout_item(it, column, cross_def, false, width, avail_cross, 0);
    if (st != 0) return st;
    if (!column) {
      Box* b = it->box;
      it->cross = b->h - v_extra(b);
      it->baseline = atomic_baseline(b);
    }
  }
  double longest = 0;
  for (uint64_t li = 0; li < nl; ++li) {
    FlexLine* l = line_of(lines, li);
    l->main = flex::flex_line_main(items, l, column, main_gap);
    if (l->main > longest) longest = l->main;
  }
  double used_main = main_def ? line_size : longest;
  double sum_cross = 0;
  for (uint64_t li = 0; li < nl; ++li) {
    FlexLine* l = line_of(lines, li);
    flex_line_cross(c, items, l, column, nl, cross_def, !multi, ch_def, avail_cross, ch);
    sum_cross += l->cross;
  }
  double gaps = nl >= 2 ? static_cast<double>(nl - 1) * cross_gap : 0;
  uint32_t ac = cs == nullptr ? kStretch : cs->align_content;
  ac = align_norm(align_phys(ac, column), wrap_rev);
  double free = cross_def ? avail_cross - sum_cross - gaps : 0;
  flex_place_lines(lines, ac, nl, true, free, cross_gap);
  double used_cross = cross_def ? avail_cross : sum_cross + gaps;
  if (wrap_rev) {
    for (uint64_t li = 0; li < nl; ++li) {
      FlexLine* l = line_of(lines, li);
      l->cross_pos = used_cross - l->cross_pos - l->cross;
    }
  }
  for (uint64_t li = 0; li < nl; ++li) {
    uint32_t st = flex_align_cross(c, items, line_of(lines, li), column, wrap_rev, width);
    if (st != 0) return st;
  }
  for (uint64_t li = 0; li < nl; ++li) {
    flex_align_main(c, items, line_of(lines, li), column, reverse, used_main, main_gap);
  }
  for (uint64_t i = 0; i < n; ++i) {
    FlexItem* it = item(items, i);
    Box* b = it->box;
    if (!column) {
      b->x = it->main_pos + b->margin_left;
      b->y = it->cross_pos + b->margin_top;
    } else {
      b->y = it->main_pos + b->margin_top;
      b->x = it->cross_pos + b->margin_left;
    }
    resolve_relative(b, false, width, 0);
  }
  if (!column) {
    FlexItem* base_item = item(items, 0);
    FlexLine* first = line_of(lines, 0);
    for (uint64_t i = first->start; i < first->end; ++i) {
      FlexItem* it = item(items, i);
      if (flex::flex_align_self(cs, it->box->style) == kBaseline) {
        base_item = it;
        break;
      }
    }
    c->baseline = c->border_top + c->padding_top + base_item->cross_pos + base_item->baseline;
  }
  double content = 0;
  if (column) {
    content = used_main;
  } else {
    for (uint64_t li = 0; li < nl; ++li) {
      FlexLine* l = line_of(lines, li);
      if (l->cross_pos + l->cross > content) content = l->cross_pos + l->cross;
    }
  }
  if (!std::isfinite(content)) content = 0;
  *out = content;
  double cross = column ? width : (cross_def ? avail_cross : content);
  flex_abspos_static(c, column, reverse, wrap_rev, width, used_main, cross);
  return 0;
}

}  // namespace flow
