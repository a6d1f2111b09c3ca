// Table layout: the table grid built from the box tree, cell width
// contributions, the intrinsic widths of a table, and the table layout
// driver with captions, row groups, rows and cells (see container.h).
#include <cmath>

#include "css/values/grid.h"
#include "layout/box/stamp.h"
#include "layout/flow/container.h"
#include "layout/flow/entry.h"
#include "layout/flow/flow_internal.h"
#include "layout/flow/place.h"

namespace flow {

namespace {

constexpr uint32_t kDispRow = 9;
constexpr uint32_t kDispCell = 10;
constexpr uint32_t kDispBody = 12;
constexpr uint32_t kDispHeader = 13;
constexpr uint32_t kDispFooter = 14;
constexpr uint32_t kDispColGroup = 16;
constexpr uint32_t kDispCaption = 17;

uint32_t append_vec(rt::GcVec* v, const void* p) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p)).status;
}

bool is_group(uint32_t d) {
  return d == kDispBody || d == kDispHeader || d == kDispFooter;
}

void zero_edges(Box* b) {
  b->margin_top = b->margin_right = b->margin_bottom = b->margin_left = 0;
  b->border_top = b->border_right = b->border_bottom = b->border_left = 0;
  b->padding_top = b->padding_right = b->padding_bottom = b->padding_left = 0;
}

// Rows and row groups have no edges of their own. Boxes that take no part
// in the grid (column and column-group boxes, anything in a row that is not
// a cell, anything in a group that is neither a row nor a group) are not
// laid out: their subtrees are cleared, so that nothing in them (static
// positions of absolutely positioned boxes included) depends on what earlier
// passes left there.
// Level 0 is the table box, 1 a row group, 2 a row.
void clear_unused(Box* b, int level) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr || is_abs(k)) continue;
    uint32_t d = disp_of(k);
    if (level == 2) {
      if (d != kDispCell) box::reset_box_geometry(k);
    } else if (d == kDispRow) {
      zero_edges(k);
      clear_unused(k, 2);
    } else if (is_group(d)) {
      zero_edges(k);
      clear_unused(k, 1);
    } else if (d != kDispCaption || level != 0) {
      box::reset_box_geometry(k);
    }
  }
}

// Sum of the widths of the columns a cell spans plus the spacing inside.
double spanned_width(const table::Table* t, const table::TCell* c) {
  double w = static_cast<double>(c->colspan - 1) * table::table_h(t);
  for (uint64_t j = c->column; j < c->column + c->colspan; ++j) {
    const table::TCol* col = table::table_col_at(t, j);
    if (col != nullptr) w += col->width;
  }
  return w;
}

double spanned_height(const table::Table* t, const table::TCell* c) {
  double h = static_cast<double>(c->rowspan - 1) * table::table_v(t);
  for (uint64_t j = c->row; j < c->row + c->rowspan; ++j) {
    const table::TRow* r = table::table_row_at(t, j);
    if (r != nullptr) h += r->height;
  }
  return h;
}

double spacing_of(const Style* s, uint32_t slot, double basis) {
  double v = 0;
  if (!res(s, slot, basis, &v) || v < 0) return 0;
  return v;
}

}  // namespace

bool is_table_box(const Box* b) {
  return b->kind == box::kTable || (b->flags & box::kFlagTableBox) != 0;
}

uint32_t disp_of(const Box* b) {
  return b->style == nullptr ? 0 : b->style->display;
}

bool table_row_like(const Box* b) {
  return disp_of(b) == kDispRow;
}

bool table_inner(const Box* b) {
  uint32_t d = disp_of(b);
  return d == kDispRow || is_group(d) || d == kDispColGroup;
}

uint32_t collect_rows_from(Box* group, rt::GcVec* rows, rt::GcVec* owners) {
  uint64_t n = box::box_kids(group);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(group, i);
    if (k == nullptr || is_abs(k)) continue;
    uint32_t d = disp_of(k);
    uint32_t st = 0;
    if (d == kDispRow) {
      st = append_vec(rows, k);
      if (st == 0) st = append_vec(owners, group);
    } else if (is_group(d)) {
      st = collect_rows_from(k, rows, owners);
    }
    if (st != 0) return st;
  }
  return 0;
}

uint32_t collect_rows(Box* tb, rt::GcVec* rows, rt::GcVec* owners) {
  uint64_t n = box::box_kids(tb);
  for (int pass = 0; pass < 3; ++pass) {
    for (uint64_t i = 0; i < n; ++i) {
      Box* k = box::box_kid(tb, i);
      if (k == nullptr || is_abs(k)) continue;
      uint32_t d = disp_of(k);
      uint32_t st = 0;
      if (pass == 0 && d == kDispHeader) {
        st = collect_rows_from(k, rows, owners);
      } else if (pass == 1 && d == kDispBody) {
        st = collect_rows_from(k, rows, owners);
      } else if (pass == 1 && d == kDispRow) {
        st = append_vec(rows, k);
        if (st == 0) st = append_vec(owners, tb);
      } else if (pass == 2 && d == kDispFooter) {
        st = collect_rows_from(k, rows, owners);
      }
      if (st != 0) return st;
    }
  }
  return 0;
}

box::Result<table::Table> table_build(Box* tb, bool heights, rt::GcVec* rows, rt::GcVec* owners) {
  box::Result<table::Table> tr = table::table_new();
  if (tr.status != 0) return tr;
  table::Table* t = tr.value;
  uint32_t st = collect_rows(tb, rows, owners);
  if (st != 0) return {st, nullptr};
  uint64_t nrows = rt::gcvec_length(rows);
  t->row_limit = nrows;
  for (uint64_t i = 0; i < nrows; ++i) {
    Box* row = rt::gcvec_read<Box>(rows, i);
    box::Result<table::TRow> r = table::trow_new(row);
    if (r.status != 0) return {r.status, nullptr};
    const Style* rs = row->style;
    double h = 0;
    if (heights && unit_of(rs, kSlotHeight) == cascade::kUnitPx && res(rs, kSlotHeight, 0, &h)) {
      r.value->spec_height = h;
      r.value->has_spec_height = 1;
    }
    st = append_vec(t->rows, r.value);
    if (st != 0) return {st, nullptr};
    uint64_t n = box::box_kids(row);
    for (uint64_t j = 0; j < n; ++j) {
      Box* k = box::box_kid(row, j);
      if (k == nullptr || is_abs(k) || disp_of(k) != kDispCell) continue;
      box::Result<table::TCell> c =
          table::table_add_cell(t, k, i, box::box_colspan(k), box::box_rowspan(k));
      if (c.status != 0) return {c.status, nullptr};
    }
  }
  st = table::table_place(t);
  if (st != 0) return {st, nullptr};
  return tr;
}

void table_cell_widths(table::Table* t, double basis, bool specified) {
  uint64_t n = table::table_cell_count(t);
  for (uint64_t i = 0; i < n; ++i) {
    table::TCell* c = table::table_cell_at(t, i);
    Box* b = c->box;
    resolve_edges(b, basis);
    double mn = 0, mx = 0;
    intrinsic_widths(b, &mn, &mx);
    double extra = table::cell_extra(b);
    c->min_width = mn + extra;
    c->max_width = mx + extra;
    c->spec_kind = table::kWidthNone;
    if (!specified) continue;
    const Style* s = b->style;
    uint32_t u = unit_of(s, kSlotWidth);
    double v = 0;
    if (u == cascade::kUnitPx && res(s, kSlotWidth, basis, &v)) {
      c->spec_kind = table::kWidthLength;
      c->spec_width = specified_to_border(b, v, extra);
    } else if (u == cascade::kUnitPercent && std::isfinite(cascade::style_length(s, kSlotWidth))) {
      c->spec_kind = table::kWidthPercent;
      c->spec_width = cascade::style_length(s, kSlotWidth);
    }
  }
}

TableWidths table_grid_widths_try(Box* tb) {
  TableWidths r = {0, false, 0, 0};
  rt::VecResult rows = rt::gcvec_new();
  if (rows.status != 0) return {rows.status, false, 0, 0};
  rt::VecResult owners = rt::gcvec_new();
  if (owners.status != 0) return {owners.status, false, 0, 0};
  box::Result<table::Table> tr = table_build(tb, false, rows.vec, owners.vec);
  if (tr.status != 0) return {tr.status, false, 0, 0};
  table::Table* t = tr.value;
  const Style* s = tb->style;
  if (s != nullptr && cascade::style_border_collapse(s) == 1) {
    t->collapsed = 1;
  } else {
    t->hspacing = spacing_of(s, 26, 0);
  }
  uint64_t n = table::table_cols(t);
  if (n == 0 || table::table_rows_count(t) == 0) return r;
  table_cell_widths(t, 0, false);
  table::table_merge_cells(t, false);
  table::table_spread_cells(t);
  double h = table::table_h(t);
  for (uint64_t i = 0; i < n; ++i) {
    r.min += table::table_col_at(t, i)->min_width;
    r.max += table::table_col_at(t, i)->max_width;
  }
  r.min += static_cast<double>(n) * h;
  r.max += static_cast<double>(n) * h;
  r.ok = true;
  return r;
}

uint32_t table_captions(Box* b, double* out_top, double width) {
  double top = 0;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr || is_abs(k) || disp_of(k) != kDispCaption) continue;
    resolve_edges(k, width);
    double cw = width - k->margin_left - k->margin_right - h_extra(k);
    if (!(cw > 0)) cw = 0;
    FloatCtx fc = box::floatctx_new();
    uint32_t st = box::floatctx_init(&fc);
    if (st == 0) st = layout_content(k, false, &fc, cw, width, 0);
    if (st != 0) return st;
    if (cascade::style_caption_side(k->style) == 0) {
      k->x = k->margin_left;
      k->y = top + k->margin_top;
      top += k->h + k->margin_top + k->margin_bottom;
    }
  }
  *out_top = top;
  return 0;
}

double caption_below(Box* b, double /*width*/, double y0) {
  double below = 0;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr || is_abs(k) || disp_of(k) != kDispCaption) continue;
    if (cascade::style_caption_side(k->style) != 1) continue;
    k->x = k->margin_left;
    k->y = y0 + below + k->margin_top;
    below += k->h + k->margin_top + k->margin_bottom;
  }
  return below;
}

uint32_t place_rows_and_groups(Box* b, table::Table* t, rt::GcVec* rows, rt::GcVec* owners,
                               double top, double grid_width) {
  double lx = table::lines_x(t);
  double lw = table::lines_width(t, grid_width);
  uint64_t n = rt::gcvec_length(rows);
  uint64_t i = 0;
  while (i < n) {
    Box* owner = rt::gcvec_read<Box>(owners, i);
    if (owner == b) {
      Box* row = rt::gcvec_read<Box>(rows, i);
      const table::TRow* tr = table::table_row_at(t, i);
      zero_edges(row);
      row->x = lx;
      row->y = top + tr->pos;
      row->w = lw;
      row->h = tr->height;
      ++i;
      continue;
    }
    uint64_t j = i;
    while (j < n && rt::gcvec_read<Box>(owners, j) == owner) ++j;
    const table::TRow* first = table::table_row_at(t, i);
    const table::TRow* last = table::table_row_at(t, j - 1);
    zero_edges(owner);
    owner->x = lx;
    owner->y = top + first->pos;
    owner->w = lw;
    owner->h = (last->pos + last->height) - first->pos;
    for (uint64_t k = i; k < j; ++k) {
      Box* row = rt::gcvec_read<Box>(rows, k);
      const table::TRow* tr = table::table_row_at(t, k);
      zero_edges(row);
      row->x = 0;
      row->y = tr->pos - first->pos;
      row->w = lw;
      row->h = tr->height;
    }
    i = j;
  }
  return 0;
}

uint32_t layout_table_axi(Box* b, bool hdef, double* out, double width, double height) {
  *out = 0;
  const Style* s = b->style;
  rt::VecResult rows = rt::gcvec_new();
  if (rows.status != 0) return rows.status;
  rt::VecResult owners = rt::gcvec_new();
  if (owners.status != 0) return owners.status;
  box::Result<table::Table> tr = table_build(b, true, rows.vec, owners.vec);
  if (tr.status != 0) return tr.status;
  table::Table* t = tr.value;
  clear_unused(b, 0);
  if (s != nullptr && cascade::style_border_collapse(s) == 1) {
    t->collapsed = 1;
  } else {
    t->hspacing = spacing_of(s, 26, width);
    t->vspacing = spacing_of(s, 27, width);
  }
  table::apply_columns(b, t);
  uint64_t ncols = table::table_cols(t), nrows = table::table_rows_count(t);
  if (ncols == 0 || nrows == 0) {
    double top = 0;
    uint32_t st = table_captions(b, &top, width);
    if (st != 0) return st;
    *out = top + caption_below(b, width, top);
    return 0;
  }
  table_cell_widths(t, width, true);
  table::table_merge_cells(t, true);
  table::table_spread_cells(t);
  if (s != nullptr && cascade::style_table_layout(s) == 1) {
    table::table_size_columns_fixed(t, width);
  } else {
    double v = 0;
    bool wd = res(s, kSlotWidth, width, &v) || unit_of(s, kSlotWidth) == cascade::kUnitStretch;
    table::table_size_columns_auto(t, wd, width);
  }
  double grid_width = table::table_place_columns(t);

  uint64_t ncells = table::table_cell_count(t);
  for (uint64_t i = 0; i < ncells; ++i) {
    table::TCell* c = table::table_cell_at(t, i);
    Box* cb = c->box;
    double cw = spanned_width(t, c) - table::cell_extra(cb);
    if (!(cw > 0)) cw = 0;
    FloatCtx fc = box::floatctx_new();
    uint32_t st = box::floatctx_init(&fc);
    double ch = 0;
    if (st == 0) st = layout_content_report(cb, false, false, &fc, &ch, cw, width, 0, 0);
    if (st != 0) return st;
    double vx = v_extra(cb);
    c->height = ch + vx;
    double v = 0;
    if (unit_of(cb->style, kSlotHeight) == cascade::kUnitPx && res(cb->style, kSlotHeight, 0, &v)) {
      c->height = table::gmax(c->height, specified_to_border(cb, v, vx));
    }
    if (!std::isfinite(c->height)) c->height = 0;
  }
  for (uint64_t i = 0; i < nrows; ++i) {
    table::TRow* r = table::table_row_at(t, i);
    r->height = r->has_spec_height != 0 ? r->spec_height : 0;
  }
  for (uint64_t i = 0; i < ncells; ++i) {
    const table::TCell* c = table::table_cell_at(t, i);
    if (c->rowspan != 1) continue;
    table::TRow* r = table::table_row_at(t, c->row);
    if (c->height > r->height) r->height = c->height;
  }
  for (uint64_t i = 0; i < ncells; ++i) {
    const table::TCell* c = table::table_cell_at(t, i);
    if (c->rowspan <= 1) continue;
    double sh = spanned_height(t, c);
    if (c->height > sh) table::table_row_at(t, c->row + c->rowspan - 1)->height += c->height - sh;
  }
  double total = table::table_place_rows(t);
  if (hdef && height > total) {
    double share = (height - total) / static_cast<double>(nrows);
    for (uint64_t i = 0; i < nrows; ++i) table::table_row_at(t, i)->height += share;
    total = table::table_place_rows(t);
  }
  double top = 0;
  uint32_t st = table_captions(b, &top, width);
  if (st != 0) return st;
  st = place_rows_and_groups(b, t, rows.vec, owners.vec, top, grid_width);
  if (st != 0) return st;

  double lx = table::lines_x(t);
  for (uint64_t i = 0; i < ncells; ++i) {
    table::TCell* c = table::table_cell_at(t, i);
    Box* cb = c->box;
    double sw = spanned_width(t, c), sh = spanned_height(t, c);
    double vx = v_extra(cb);
    double cw = sw - table::cell_extra(cb);
    double ch = sh - vx;
    if (!(cw > 0)) cw = 0;
    if (!(ch > 0)) ch = 0;
    // Past the repeated-layout budget the measuring layout stays.
    if (!fl_single_pass()) {
      FloatCtx fc = box::floatctx_new();
      st = box::floatctx_init(&fc);
      if (st == 0) st = layout_content_settled(cb, &fc, cw, width, ch);
      if (st != 0) return st;
    }
    const table::TCol* col = table::table_col_at(t, c->column);
    cb->x = (col == nullptr ? 0 : col->pos) - lx;
    cb->y = 0;
    cb->w = sw;
    cb->h = sh;
    double free = ch + vx - c->height;
    if (free > 0) {
      uint32_t va = cb->style == nullptr ? 0 : cb->style->vertical_align;
      double off = va == 3 ? free / 2 : (va == 2 ? free : 0);
      if (off > 0) shift_kids(cb, off);
    }
  }
  *out = top + total;
  *out += caption_below(b, width, *out);
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr || !is_abs(k)) continue;
    resolve_edges(k, width);
    k->static_x = 0;
    k->static_y = 0;
  }
  return 0;
}

}  // namespace flow
