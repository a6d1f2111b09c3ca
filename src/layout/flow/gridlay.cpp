// The grid layout driver: item collection, item measuring and layout in two
// passes with reuse of the first, alignment in the grid areas, gaps and the
// static positions of absolutely positioned children (see container.h).
#include <cmath>

#include "css/values/grid.h"
#include "layout/box/replaced.h"
#include "layout/flow/container.h"
#include "layout/flow/entry.h"
#include "layout/flow/flow_internal.h"

namespace flow {

namespace {

constexpr uint32_t kStretch = 7;
constexpr uint64_t kSensitiveLimit = 3000;

double box_order(const void* r) {
  const Box* b = static_cast<const Box*>(r);
  return b->style == nullptr ? 0 : b->style->order;
}

bool auto_unit(const Style* s, uint32_t slot) {
  return unit_of(s, slot) == cascade::kUnitAuto;
}

uint32_t append_vec(rt::GcVec* v, const void* p) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p)).status;
}

// A new vector of the base sizes of one axis's tracks.
box::Result<rt::GcVec> track_sizes(const grid::Grid* g, uint32_t axis) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  uint64_t n = grid::grid_axis_count(g, axis);
  for (uint64_t i = 0; i < n; ++i) {
    box::Result<box::GSize> s = box::gsize_new(grid::grid_axis_at(g, axis, i)->base);
    if (s.status != 0) return {s.status, nullptr};
    uint32_t st = append_vec(v.vec, s.value);
    if (st != 0) return {st, nullptr};
  }
  return {0, v.vec};
}

bool is_subgrid(const Box* b) {
  return b->style != nullptr && cascade::style_grid_cols_subgrid(b->style);
}

}  // namespace

bool is_grid_box(const Box* b) {
  return b->kind == box::kGrid || (b->flags & box::kFlagGridBox) != 0;
}

box::Result<rt::GcVec> grid_collect(Box* c) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  uint64_t n = box::box_kids(c);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(c, i);
    if (k == nullptr || is_abs(k)) continue;
    uint32_t st = append_vec(v.vec, k);
    if (st != 0) return {st, nullptr};
  }
  uint32_t st = flex::order_sort(v.vec, box_order);
  if (st != 0) return {st, nullptr};
  return {0, v.vec};
}

double grid_gap_of(const Box* b, uint32_t slot, bool definite, double basis) {
  const Style* s = b->style;
  if (s == nullptr) return 0;
  if (cascade::unit_pct(cascade::style_unit(s, slot)) && !definite) return 0;
  double v = 0;
  if (!res(s, slot, basis, &v) || v < 0) return 0;
  return v;
}

double grid_definite_outer_width(Box* b) {
  if (unit_of(b->style, kSlotWidth) != cascade::kUnitPx) return 0;
  double w = 0;
  if (!res(b->style, kSlotWidth, 0, &w)) return 0;
  double hx = h_extra(b);
  return content_from_specified(b, w, hx) + b->margin_left + b->margin_right + hx;
}

void grid_measure_inline(grid::GridItem* it, double basis) {
  Box* b = it->box;
  const Style* s = b->style;
  resolve_edges(b, basis);
  double mn = 0, mx = 0;
  intrinsic_widths(b, &mn, &mx);
  double hx = h_extra(b);
  double extra = b->margin_left + b->margin_right + hx;
  double minimum = 0;
  if (!auto_unit(s, kSlotMinWidth)) {
    minimum = mn;
  } else if (s != nullptr && s->overflow != 0) {
    minimum = 0;
  } else {
    double cmin = 0, cmax = 0;
    intrinsic_widths_in(b, &cmin, &cmax, false);
    minimum = mn < cmin ? mn : cmin;
    double w = 0;
    if (unit_of(s, kSlotWidth) == cascade::kUnitPx && res(s, kSlotWidth, basis, &w)) {
      double cw = content_from_specified(b, w, hx);
      if (cw < minimum) minimum = cw;
    }
  }
  it->col_min = minimum + extra;
  it->col_max = mx + extra;
  it->col_fixed = grid_definite_outer_width(b);
  if (!(it->col_min > 0)) it->col_min = 0;
  if (!(it->col_max >= it->col_min)) it->col_max = it->col_min;
}

uint32_t grid_self_inline(const Style* cs, const Style* is) {
  uint32_t v = is == nullptr ? 0 : cascade::style_justify_self(is);
  if (v != 0) return v;
  return cs == nullptr ? kStretch : cascade::style_justify_items(cs);
}

uint32_t grid_self_block(const Style* cs, const Style* is) {
  uint32_t v = is == nullptr ? 0 : is->align_self;
  if (v != 0) return v;
  return cs == nullptr ? kStretch : cs->align_items;
}

double grid_align_offset(uint32_t align, double free) {
  if (!(free > 0)) return 0;
  if (align == 3) return free / 2;
  if (align == 2 || align == 10 || align == 12) return free;
  return 0;
}

bool grid_stretches(uint32_t align, const Box* b, uint32_t size_slot, uint32_t ma, uint32_t mb) {
  const Style* s = b->style;
  return align == kStretch && auto_unit(s, size_slot) && !auto_unit(s, ma) && !auto_unit(s, mb);
}

double grid_item_width(Box* c, Box* b, double aw) {
  const Style* s = b->style;
  double hx = h_extra(b);
  double v = 0;
  if (res(s, kSlotWidth, aw, &v)) {
    return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, content_from_specified(b, v, hx), aw,
                      hx);
  }
  double avail = aw - b->margin_left - b->margin_right - hx;
  if (!(avail > 0)) avail = 0;
  uint32_t align = grid_self_inline(c->style, s);
  if (grid_stretches(align, b, kSlotWidth, kSlotMarginLeft, kSlotMarginRight)) {
    return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, avail, aw, hx);
  }
  double k = 0;
  if (keyword_size_axis(b, kSlotWidth, false, &k, avail)) {
    return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, k, aw, hx);
  }
  return clamp_axis(b, true, kSlotMinWidth, kSlotMaxWidth, shrink_to_fit(b, avail), aw, hx);
}

uint32_t grid_lay_item(Box* b, double* out_h, double w, double cw, double forced) {
  return in_slot(38, [&] { return grid_lay_item_axi(b, out_h, w, cw, forced); });
}

uint32_t grid_lay_item_axi(Box* b, double* out_h, double w, double cw, double forced) {
  if (box::box_is_replaced(b)) {
    const Style* s = b->style;
    double hx = h_extra(b), vx = v_extra(b);
    double h = 0;
    bool hk = false;
    if (forced >= 0) {
      h = forced;
      hk = true;
    } else if (!cascade::unit_pct(unit_of(s, kSlotHeight)) && res(s, kSlotHeight, 0, &h)) {
      h = content_from_specified(b, h, vx);
      hk = true;
    }
    double ow = 0, oh = 0;
    box::replaced_size(b, true, hk, &ow, &oh, w, h);
    if (!std::isfinite(ow) || ow < 0) ow = 0;
    if (!std::isfinite(oh) || oh < 0) oh = 0;
    b->w = ow + hx;
    b->h = oh + vx;
    *out_h = oh;
    return 0;
  }
  FloatCtx fc = box::floatctx_new();
  return layout_content_report(b, false, false, &fc, out_h, w, cw, 0, 0);
}

bool gl_unit_sensitive(const Style* s, uint32_t slot) {
  uint32_t u = unit_of(s, slot);
  return u == cascade::kUnitPercent || u == cascade::kUnitCalc || u >= cascade::kUnitMinContent;
}

bool gl_subtree_sensitive(const Box* b, uint64_t* counter) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    const Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    if (++*counter > kSensitiveLimit) return true;
    const Style* s = k->style;
    if (gl_unit_sensitive(s, kSlotHeight) || gl_unit_sensitive(s, kSlotMinHeight) ||
        gl_unit_sensitive(s, kSlotMaxHeight) || gl_unit_sensitive(s, kSlotTop) ||
        gl_unit_sensitive(s, kSlotBottom)) {
      return true;
    }
    if (unit_of(s, kSlotHeight) != cascade::kUnitPx && gl_subtree_sensitive(k, counter)) {
      return true;
    }
  }
  return false;
}

void grid_abspos_static(Box* c, double width) {
  uint64_t n = box::box_kids(c);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(c, i);
    if (k == nullptr || !is_abs(k)) continue;
    resolve_edges(k, width);
    k->static_x = 0;
    k->static_y = 0;
  }
}

uint32_t layout_grid_axi(Box* c, bool hdef, double* out, double width, double height) {
  *out = 0;
  fl_gl_count(5);
  const Style* cs = c->style;
  box::Result<rt::GcVec> items = grid_collect(c);
  if (items.status != 0) return items.status;
  box::Result<grid::Grid> gr = grid::grid_new(c->style.get());
  if (gr.status != 0) return gr.status;
  grid::Grid* g = gr.value;
  g->col_gap = grid_gap_of(c, kSlotColumnGap, true, width);
  g->row_gap = grid_gap_of(c, kSlotRowGap, hdef, height);
  uint32_t st = grid::grid_build(g, items.value, hdef, width, height);
  if (st != 0) return st;
  uint64_t n = grid::grid_item_count(g);
  if (n == 0 && grid::grid_col_count(g) == 0) {
    grid_abspos_static(c, width);
    return 0;
  }
  for (uint64_t i = 0; i < n; ++i) grid_measure_inline(grid::grid_item_at(g, i), width);
  uint32_t jc = cs == nullptr ? 13 : cs->justify_content;
  uint32_t ac = cs == nullptr ? kStretch : cs->align_content;
  st = grid::grid_size_axis(g, 0, true, jc, width);
  if (st != 0) return st;
  grid::grid_place_tracks(g, 0, true, jc, width);

  for (uint64_t i = 0; i < n; ++i) {
    grid::GridItem* it = grid::grid_item_at(g, i);
    Box* b = it->box;
    const Style* s = b->style;
    double vx = v_extra(b);
    double aw = grid::grid_area_size(g, 0, it);
    double w = grid_item_width(c, b, aw);
    double forced = -1;
    double v = 0;
    if (hdef && res(s, kSlotHeight, height, &v)) forced = content_from_specified(b, v, vx);
    double h = 0;
    grid::grid_sub_set(g, it);
    st = grid_lay_item(b, &h, w, width, forced);
    grid::grid_sub_clear();
    if (st != 0) return st;
    fl_gl_count(0);
    it->measured_width = w;
    it->measured_forced = forced;
    it->measured_height = h;
    if ((b->flags & box::kFlagTextarea) != 0) {
      double t = box::textarea_auto_height(b);
      if (t > 0) h = t;
    }
    double outer = clamp_height(b, hdef, h, height) + vx + b->margin_top + b->margin_bottom;
    if (res(s, kSlotHeight, height, &v) && (!cascade::unit_pct(unit_of(s, kSlotHeight)) || hdef)) {
      outer = clamp_height(b, hdef, content_from_specified(b, v, vx), height) + vx + b->margin_top +
              b->margin_bottom;
    }
    if (!std::isfinite(outer)) outer = 0;
    it->row_min = outer;
    it->row_max = outer;
  }
  st = grid::grid_size_axis(g, 1, hdef, ac, height);
  if (st != 0) return st;
  grid::grid_place_tracks(g, 1, hdef, ac, height);

  box::Result<rt::GcVec> sizes = track_sizes(g, 0);
  if (sizes.status != 0) return sizes.status;
  c->grid_cols = sizes.value;
  sizes = track_sizes(g, 1);
  if (sizes.status != 0) return sizes.status;
  c->grid_rows = sizes.value;

  double bottom = 0;
  for (uint64_t i = 0; i < n; ++i) {
    grid::GridItem* it = grid::grid_item_at(g, i);
    Box* b = it->box;
    const Style* s = b->style;
    double hx = h_extra(b), vx = v_extra(b);
    double x0 = grid::grid_area_pos(g, 0, it), aw = grid::grid_area_size(g, 0, it);
    double y0 = grid::grid_area_pos(g, 1, it), ah = grid::grid_area_size(g, 1, it);
    double w = grid_item_width(c, b, aw);
    uint32_t block = grid_self_block(cs, s);
    double settled = 0;
    bool specified = false, stretched = false;
    double v = 0;
    if (res(s, kSlotHeight, ah, &v)) {
      settled = clamp_height(b, true, content_from_specified(b, v, vx), ah);
      specified = true;
    } else if (grid_stretches(block, b, kSlotHeight, kSlotMarginTop, kSlotMarginBottom)) {
      settled = ah - b->margin_top - b->margin_bottom - vx;
      if (!(settled > 0)) settled = 0;
      stretched = true;
    }
    grid::grid_sub_set(g, it);
    if ((specified || stretched) && !box::box_is_replaced(b)) {
      fl_gl_count(1);
      uint64_t counter = 0;
      bool keep = fl_gskip() == 0 && stretched && it->measured_width == w &&
                  it->measured_height == settled && it->measured_forced < 0 && b->w == w + hx &&
                  b->h == settled + vx && !is_subgrid(b) && auto_unit(s, kSlotHeight) &&
                  !gl_subtree_sensitive(b, &counter);
      if (keep) {
        fl_gl_count(6);
      } else if (fl_single_pass()) {
        // Past the repeated-layout budget the measuring layout stays.
        b->h = settled + vx;
      } else {
        FloatCtx fc = box::floatctx_new();
        st = box::floatctx_init(&fc);
        if (st == 0) st = layout_content_settled(b, &fc, w, width, settled);
      }
    } else {
      double forced = specified ? settled : -1;
      fl_gl_count(2);
      if ((fl_gskip() == 0 && it->measured_width == w && it->measured_forced == forced &&
           !is_subgrid(b)) ||
          fl_single_pass()) {
        fl_gl_count(7);
      } else {
        double h = 0;
        st = grid_lay_item(b, &h, w, width, forced);
      }
    }
    grid::grid_sub_clear();
    if (st != 0) return st;
    uint32_t inl = grid_self_inline(cs, s);
    b->x =
        x0 + b->margin_left + grid_align_offset(inl, aw - b->w - b->margin_left - b->margin_right);
    b->y =
        y0 + b->margin_top + grid_align_offset(block, ah - b->h - b->margin_top - b->margin_bottom);
    resolve_relative(b, true, width, ah);
    if (y0 + ah > bottom) bottom = y0 + ah;
  }
  double content = bottom;
  uint64_t nrows = grid::grid_row_count(g);
  if (nrows > 0) {
    const grid::GTrack* last = grid::grid_row(g, nrows - 1);
    if (last->pos + last->base > content) content = last->pos + last->base;
  }
  if (contains_size(c)) content = grid_fixed_sum(c, true);
  if (!std::isfinite(content)) content = 0;
  *out = content;
  grid_abspos_static(c, width);
  return 0;
}

}  // namespace flow
