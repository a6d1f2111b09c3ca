// Stand-in for the flex, grid and table layouts (see standin_grid.h).
#include "layout/flow/standin_grid.h"

#include <cstddef>

#include "css/values/grid.h"
#include "css/values/track.h"

namespace grid {

static gc::TypeReg<Grid> reg_grid(gc::kTypeGridStandin, "Grid", 0,
                                  {offsetof(Grid, columns), offsetof(Grid, items)});
static gc::TypeReg<GridItem> reg_grid_item(gc::kTypeGridItemStandin, "GridItem", 0,
                                           {offsetof(GridItem, box)});

box::Result<Grid> grid_new(const cascade::Style* s) {
  rt::VecResult cols = rt::gcvec_new();
  if (cols.status != 0) return {cols.status, nullptr};
  rt::VecResult items = rt::gcvec_new();
  if (items.status != 0) return {items.status, nullptr};
  Grid* g = rt::gc_new<Grid>(gc::kTypeGridStandin);
  if (g == nullptr) return {1, nullptr};
  g->columns = cols.vec;
  g->items = items.vec;
  const track::TrackList* t = s == nullptr ? nullptr : cascade::style_grid_columns(s);
  uint64_t n = t == nullptr ? 0 : track::tracklist_count(t);
  for (uint64_t i = 0; i < n; ++i) {
    track::Track* tr = track::tracklist_at(t, i);
    if (tr == nullptr) continue;
    uint32_t st = rt::gcvec_append_raw(g->columns, reinterpret_cast<uint64_t>(tr)).status;
    if (st != 0) return {st, nullptr};
  }
  return {0, g};
}

uint32_t grid_build(Grid* g, rt::GcVec* items, double col_gap, double row_gap) {
  g->col_gap = col_gap;
  g->row_gap = row_gap;
  int64_t ncols = static_cast<int64_t>(rt::gcvec_length(g->columns));
  if (ncols < 1) ncols = 1;
  int64_t cursor = 0;
  uint64_t n = rt::gcvec_length(items);
  for (uint64_t i = 0; i < n; ++i) {
    box::Box* b = rt::gcvec_read<box::Box>(items, i);
    if (b == nullptr) continue;
    const track::GridPlace* p = b->style == nullptr ? nullptr : cascade::style_grid_place(b->style);
    int64_t start = -1;
    int64_t span = 1;
    if (p != nullptr) {
      const track::GridLine& s = p->lines[0];
      const track::GridLine& e = p->lines[1];
      if (s.kind == 1 && s.number >= 1 && s.number <= 1000)
        start = static_cast<int64_t>(s.number) - 1;
      if (e.kind == 2 && e.number >= 1 && e.number <= 1000) span = static_cast<int64_t>(e.number);
      if (s.kind == 2 && s.number >= 1 && s.number <= 1000) span = static_cast<int64_t>(s.number);
      if (start >= 0 && e.kind == 1 && e.number - 1 > start && e.number <= 1001) {
        span = static_cast<int64_t>(e.number) - 1 - start;
      }
    }
    if (start < 0) {
      if (cursor + span > ncols && cursor > 0) cursor = 0;
      start = cursor;
      cursor = start + span;
      if (cursor >= ncols) cursor = 0;
    }
    GridItem* it = rt::gc_new<GridItem>(gc::kTypeGridItemStandin);
    if (it == nullptr) return 1;
    it->box = b;
    it->col_start = start;
    it->col_end = start + span;
    uint32_t st = rt::gcvec_append_raw(g->items, reinterpret_cast<uint64_t>(it)).status;
    if (st != 0) return st;
    // Columns past the explicit grid are implicit auto tracks.
    while (static_cast<int64_t>(rt::gcvec_length(g->columns)) < start + span) {
      box::Result<track::Track> t = track::track_new(track::kAuto, track::kAuto, 0, 0);
      if (t.status != 0) return t.status;
      st = rt::gcvec_append_raw(g->columns, reinterpret_cast<uint64_t>(t.value)).status;
      if (st != 0) return st;
    }
  }
  return 0;
}

}  // namespace grid

namespace flow {

namespace {

bool in_flow(const Box* k) {
  return k != nullptr && !is_abs(k);
}

// Lays out a child as a block of the given width at y; returns its outer
// height.
uint32_t stack_child(Box* k, bool definite, double width, double ch, double y, double* outer) {
  FloatCtx fc = box::floatctx_new();
  uint32_t st = layout_block_avail(k, definite, &fc, width, width, ch);
  if (st != 0) return st;
  k->y = y + k->margin_top;
  *outer = k->margin_top + k->h + k->margin_bottom;
  return 0;
}

// Lays out the in-flow children one below the other with a gap between them.
uint32_t stack_children(Box* b, bool definite, double width, double ch, double gap, double* out) {
  double y = 0;
  bool first = true;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    if (!in_flow(k)) {
      k->static_x = 0;
      k->static_y = y;
      continue;
    }
    if (!first) y += gap;
    first = false;
    double outer = 0;
    uint32_t st = stack_child(k, definite, width, ch, y, &outer);
    if (st != 0) return st;
    y += outer;
  }
  *out = y;
  return 0;
}

// Lays out the cells of a row side by side in equal shares.
uint32_t row_cells(Box* row, double width, double* out) {
  uint64_t n = box::box_kids(row);
  uint64_t cells = 0;
  for (uint64_t i = 0; i < n; ++i) cells += in_flow(box::box_kid(row, i)) ? 1 : 0;
  double share = cells == 0 ? width : width / static_cast<double>(cells);
  double x = 0;
  double h = 0;
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(row, i);
    if (!in_flow(k)) continue;
    double outer = 0;
    uint32_t st = stack_child(k, false, share, 0, 0, &outer);
    if (st != 0) return st;
    k->x = x + k->margin_left;
    x += share;
    if (outer > h) h = outer;
  }
  *out = h;
  return 0;
}

uint32_t table_rows(Box* b, double width, double* out) {
  double y = 0;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (!in_flow(k)) continue;
    double h = 0;
    uint32_t st = 0;
    if (table_row_like(k) || table_inner(k)) {
      resolve_edges(k, width);
      st = table_row_like(k) ? row_cells(k, width, &h) : table_rows(k, width, &h);
      if (st != 0) return st;
      k->x = 0;
      k->y = y;
      k->w = width;
      k->h = h;
    } else {
      st = stack_child(k, false, width, 0, y, &h);
      if (st != 0) return st;
    }
    y += h;
  }
  *out = y;
  return 0;
}

void shift_inline(Box* b, double dy) {
  if (b->frags != nullptr) {
    uint64_t n = rt::gcvec_length(b->frags);
    for (uint64_t i = 0; i < n; ++i) rt::gcvec_read<Frag>(b->frags, i)->y += dy;
  }
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    k->y += dy;
    if (k->kind == box::kInline) shift_inline(k, dy);
  }
}

}  // namespace

uint32_t layout_flex(Box* b, bool height_fixed, bool definite, double* out, double width,
                     double height, double ch) {
  ax_enter(6);
  double cross_ch = height_fixed ? height : ch;
  bool row = b->style == nullptr || b->style->flex_direction < 2;
  uint32_t st = 0;
  if (!row) {
    st = stack_children(b, definite, width, cross_ch, 0, out);
  } else {
    double x = 0;
    double line = 0;
    uint64_t n = box::box_kids(b);
    for (uint64_t i = 0; i < n && st == 0; ++i) {
      Box* k = box::box_kid(b, i);
      if (k == nullptr) continue;
      if (!in_flow(k)) {
        k->static_x = x;
        k->static_y = 0;
        continue;
      }
      resolve_edges(k, width);
      double extra = h_extra(k);
      double w = 0;
      if (k->style != nullptr && box::resolve(k->style, kSlotWidth, &w, width)) {
        w = content_from_specified(k, w, extra);
      } else {
        double avail = width - x - k->margin_left - k->margin_right - extra;
        w = shrink_to_fit(k, avail < 0 ? 0 : avail);
      }
      w = clamp_axis(k, true, kSlotMinWidth, kSlotMaxWidth, w, width, extra);
      FloatCtx fc = box::floatctx_new();
      st = layout_content(k, definite, &fc, w, width, cross_ch);
      k->x = x + k->margin_left;
      k->y = k->margin_top;
      x += k->margin_left + k->w + k->margin_right;
      double outer = k->margin_top + k->h + k->margin_bottom;
      if (outer > line) line = outer;
    }
    *out = line;
  }
  ax_leave();
  return st;
}

uint32_t layout_grid_axi(Box* b, bool height_fixed, double* out, double width, double height) {
  fl_gl_count(0);
  double gap = grid_gap_of(b, kSlotRowGap, height_fixed, height);
  return stack_children(b, height_fixed, width, height_fixed ? height : 0, gap, out);
}

uint32_t layout_grid(Box* b, bool height_fixed, double* out, double width, double height) {
  ax_enter(7);
  uint32_t st = layout_grid_axi(b, height_fixed, out, width, height);
  ax_leave();
  return st;
}

uint32_t layout_table(Box* b, bool, double* out, double width, double) {
  ax_enter(8);
  uint32_t st = table_rows(b, width, out);
  ax_leave();
  return st;
}

bool is_grid_box(const Box* b) {
  return b->kind == box::kGrid || (b->flags & box::kFlagGridBox) != 0;
}

bool is_table_box(const Box* b) {
  return b->kind == box::kTable || (b->flags & box::kFlagTableBox) != 0;
}

double grid_gap_of(const Box* b, uint32_t slot, bool definite, double reference) {
  const Style* s = b->style;
  if (s == nullptr) return 0;
  if (cascade::unit_pct(cascade::style_unit(s, slot)) && !definite) return 0;
  double v = 0;
  return box::resolve(s, slot, &v, reference) ? v : 0;
}

box::Result<rt::GcVec> grid_collect(Box* b) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  uint64_t n = box::box_kids(b);
  // Insertion by `order`, stable for equal values.
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (!in_flow(k)) continue;
    uint32_t st = rt::gcvec_append_raw(v.vec, reinterpret_cast<uint64_t>(k)).status;
    if (st != 0) return {st, nullptr};
    double order = k->style == nullptr ? 0 : k->style->order;
    uint64_t j = rt::gcvec_length(v.vec) - 1;
    while (j > 0) {
      Box* p = rt::gcvec_read<Box>(v.vec, j - 1);
      double po = p->style == nullptr ? 0 : p->style->order;
      if (po <= order) break;
      rt::gcvec_set_raw(v.vec, j, reinterpret_cast<uint64_t>(p));
      --j;
    }
    rt::gcvec_set_raw(v.vec, j, reinterpret_cast<uint64_t>(k));
  }
  return {0, v.vec};
}

uint32_t disp_of(const Box* b) {
  return b->style == nullptr ? 0 : b->style->display;
}

bool table_row_like(const Box* b) {
  return disp_of(b) == 9;
}

bool table_inner(const Box* b) {
  uint32_t d = disp_of(b);
  return d == 9 || d == 12 || d == 13 || d == 14;
}

double table_hspacing(const Box* b) {
  const Style* s = b->style;
  if (s == nullptr || cascade::style_border_collapse(s) == 1) return 0;
  if (cascade::style_unit(s, 26) != cascade::kUnitPx) return 0;
  double v = cascade::style_length(s, 26);
  return v > 0 ? v : 0;
}

TableWidths table_grid_widths_try(Box*) {
  return {0, false, 0, 0};
}

void shift_kids(Box* b, double dy) {
  if (dy == 0) return;
  if (b->lines != nullptr) {
    uint64_t n = rt::gcvec_length(b->lines);
    for (uint64_t i = 0; i < n; ++i) rt::gcvec_read<Frag>(b->lines, i)->y += dy;
  }
  if (b->runs != nullptr) {
    uint64_t n = rt::gcvec_length(b->runs);
    for (uint64_t i = 0; i < n; ++i) rt::gcvec_read<TextRun>(b->runs, i)->y += dy;
  }
  shift_inline(b, dy);
}

}  // namespace flow
