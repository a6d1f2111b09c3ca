// Table grid and column sizing (see table.h).
#include "layout/table/table.h"

#include <cmath>
#include <cstddef>

#include "css/style/style.h"
#include "css/values/grid.h"
#include "layout/box/length.h"
#include "layout/grid/grid.h"

namespace table {

namespace {

gc::TypeReg<TCell> reg_cell(gc::kTypeTCell, "TCell", 0, {offsetof(TCell, box)});
gc::TypeReg<TCol> reg_col(gc::kTypeTCol, "TCol", 0);
gc::TypeReg<TRow> reg_row(gc::kTypeTRow, "TRow", 0, {offsetof(TRow, box)});
gc::TypeReg<Table> reg_table(gc::kTypeTable, "Table", 0,
                             {offsetof(Table, cells), offsetof(Table, columns),
                              offsetof(Table, rows), offsetof(Table, occ)});

uint32_t append(rt::GcVec* v, const void* p) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p)).status;
}

uint64_t clamp_span(uint64_t s) {
  if (s == 0) return 1;
  return s > kMaxSpan ? kMaxSpan : s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

Result<Table> table_new() {
  Table* t = rt::gc_new<Table>(gc::kTypeTable);
  if (t == nullptr) return {1, nullptr};
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  t->cells = v.vec;
  v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  t->columns = v.vec;
  v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  t->rows = v.vec;
  v = rt::gcvec_new_raw();
  if (v.status != 0) return {v.status, nullptr};
  t->occ = v.vec;
  return {0, t};
}

Result<TCell> tcell_new(Box* b) {
  TCell* c = rt::gc_new<TCell>(gc::kTypeTCell);
  if (c == nullptr) return {1, nullptr};
  c->box = b;
  c->colspan = 1;
  c->rowspan = 1;
  return {0, c};
}

Result<TCol> tcol_new() {
  TCol* c = rt::gc_new<TCol>(gc::kTypeTCol);
  if (c == nullptr) return {1, nullptr};
  return {0, c};
}

Result<TRow> trow_new(Box* b) {
  TRow* r = rt::gc_new<TRow>(gc::kTypeTRow);
  if (r == nullptr) return {1, nullptr};
  r->box = b;
  return {0, r};
}

uint64_t table_cols(const Table* t) {
  return rt::gcvec_length(t->columns);
}
uint64_t table_rows_count(const Table* t) {
  return rt::gcvec_length(t->rows);
}
uint64_t table_cell_count(const Table* t) {
  return rt::gcvec_length(t->cells);
}
TCol* table_col_at(const Table* t, uint64_t i) {
  return rt::gcvec_read<TCol>(t->columns, i);
}
TRow* table_row_at(const Table* t, uint64_t i) {
  return rt::gcvec_read<TRow>(t->rows, i);
}
TCell* table_cell_at(const Table* t, uint64_t i) {
  return rt::gcvec_read<TCell>(t->cells, i);
}
double tcol_width(const TCol* c) {
  return c->width;
}
double tcol_pos(const TCol* c) {
  return c->pos;
}
double trow_height(const TRow* r) {
  return r->height;
}
double trow_pos(const TRow* r) {
  return r->pos;
}
double gmax(double a, double b) {
  return a > b ? a : b;
}

// ---------------------------------------------------------------------------
// Occupancy bitmap
// ---------------------------------------------------------------------------

uint32_t occ_need(Table* t, uint64_t rows, uint64_t cols) {
  return grid::bits_need(&t->occ, &t->occ_words, &t->occ_rows, rows, cols);
}

bool occ_get(const Table* t, uint64_t row, uint64_t col) {
  return grid::bits_get(t->occ, t->occ_words, t->occ_rows, row, col);
}

uint32_t occ_set(Table* t, uint64_t row, uint64_t col) {
  uint32_t st = occ_need(t, row + 1, col + 1);
  if (st == 0) grid::bits_set(t->occ, t->occ_words, row, col);
  return st;
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

Result<TCell> table_add_cell(Table* t, Box* b, uint64_t row, uint64_t colspan, uint64_t rowspan) {
  Result<TCell> r = tcell_new(b);
  if (r.status != 0) return r;
  TCell* cell = r.value;
  cell->colspan = clamp_span(colspan);
  cell->rowspan = clamp_span(rowspan);
  cell->row = row;
  // The leftmost free run of the row: slots only ever become covered, so
  // the search of the next cell of the same row starts where this one's
  // began, and a covered slot lets the search jump past it.
  if (t->hint_row != row) {
    t->hint_row = row;
    t->hint_col = 0;
  }
  while (occ_get(t, row, t->hint_col)) ++t->hint_col;
  uint64_t c = t->hint_col;
  for (;;) {
    uint64_t j = 0;
    while (j < cell->colspan && !occ_get(t, row, c + j)) ++j;
    if (j == cell->colspan) break;
    c = c + j + 1;
  }
  cell->column = c;
  uint64_t r1 = row + cell->rowspan;
  if (t->row_limit > 0 && r1 > t->row_limit) r1 = t->row_limit > row ? t->row_limit : row + 1;
  uint32_t st = occ_need(t, r1, c + cell->colspan);
  if (st != 0) return {st, nullptr};
  for (uint64_t y = row; y < r1; ++y) {
    for (uint64_t x = c; x < c + cell->colspan; ++x) grid::bits_set(t->occ, t->occ_words, y, x);
  }
  st = append(t->cells, cell);
  if (st != 0) return {st, nullptr};
  return r;
}

uint32_t table_place(Table* t) {
  uint64_t cols = 0;
  uint64_t n = table_cell_count(t);
  for (uint64_t i = 0; i < n; ++i) {
    const TCell* c = table_cell_at(t, i);
    if (c->column + c->colspan > cols) cols = c->column + c->colspan;
  }
  while (table_cols(t) < cols) {
    Result<TCol> c = tcol_new();
    if (c.status != 0) return c.status;
    uint32_t st = append(t->columns, c.value);
    if (st != 0) return st;
  }
  uint64_t rows = table_rows_count(t);
  for (uint64_t i = 0; i < n; ++i) {
    TCell* c = table_cell_at(t, i);
    if (c->row + c->rowspan > rows) c->rowspan = c->row < rows ? rows - c->row : 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Column sizing
// ---------------------------------------------------------------------------

double table_h(const Table* t) {
  return t->collapsed != 0 ? 0 : t->hspacing;
}

double table_v(const Table* t) {
  return t->collapsed != 0 ? 0 : t->vspacing;
}

double cell_extra(const Box* b) {
  return b->border_left + b->padding_left + b->padding_right + b->border_right;
}

double table_hspacing(const Box* b) {
  const cascade::Style* s = b->style;
  if (s == nullptr || cascade::style_border_collapse(s) == 1) return 0;
  double v = 0;
  if (!box::resolve(s, 26, &v, 0) || !std::isfinite(v) || v < 0) return 0;
  return v;
}

uint64_t apply_one_col(const Box* col_box, Table* t, uint64_t index) {
  TCol* col = table_col_at(t, index);
  const cascade::Style* s = col_box->style;
  if (col == nullptr || s == nullptr) return index + 1;
  uint32_t u = cascade::style_unit(s, 12);
  double v = cascade::style_length(s, 12);
  if (!std::isfinite(v)) return index + 1;
  if (u == cascade::kUnitPx) {
    col->fixed = v;
    col->has_fixed = 1;
  } else if (u == cascade::kUnitPercent) {
    col->pct = v;
    col->has_pct = 1;
  }
  return index + 1;
}

void apply_columns(const Box* table_box, Table* t) {
  uint64_t index = 0;
  uint64_t n = box::box_kids(table_box);
  for (uint64_t i = 0; i < n; ++i) {
    const Box* k = box::box_kid(table_box, i);
    if (k == nullptr || k->style == nullptr) continue;
    uint32_t d = k->style->display;
    if (d == 15) {
      index = apply_one_col(k, t, index);
    } else if (d == 16) {
      bool any = false;
      uint64_t m = box::box_kids(k);
      for (uint64_t j = 0; j < m; ++j) {
        const Box* c = box::box_kid(k, j);
        if (c == nullptr || c->style == nullptr || c->style->display != 15) continue;
        index = apply_one_col(c, t, index);
        any = true;
      }
      if (!any) index = apply_one_col(k, t, index);
    }
  }
}

void table_merge_cells(Table* t, bool specified) {
  uint64_t n = table_cell_count(t);
  for (uint64_t i = 0; i < n; ++i) {
    const TCell* c = table_cell_at(t, i);
    if (c->colspan != 1) continue;
    TCol* col = table_col_at(t, c->column);
    if (col == nullptr) continue;
    col->min_width = gmax(col->min_width, c->min_width);
    col->max_width = gmax(col->max_width, c->max_width);
    if (!specified) continue;
    if (c->spec_kind == kWidthLength) {
      col->fixed = col->has_fixed != 0 ? gmax(col->fixed, c->spec_width) : c->spec_width;
      col->has_fixed = 1;
    } else if (c->spec_kind == kWidthPercent && col->has_pct == 0) {
      col->pct = c->spec_width;
      col->has_pct = 1;
    }
  }
}

void table_spread_cells(Table* t) {
  double h = table_h(t);
  uint64_t n = table_cell_count(t);
  for (uint64_t i = 0; i < n; ++i) {
    const TCell* c = table_cell_at(t, i);
    uint64_t k = c->colspan;
    if (k <= 1) continue;
    double mins = 0, maxs = 0;
    uint64_t end = c->column + k;
    if (end > table_cols(t)) end = table_cols(t);
    for (uint64_t j = c->column; j < end; ++j) {
      mins += table_col_at(t, j)->min_width;
      maxs += table_col_at(t, j)->max_width;
    }
    double inner = static_cast<double>(k - 1) * h;
    double kk = static_cast<double>(k);
    double missing = c->min_width - inner - mins;
    if (missing > 0) {
      for (uint64_t j = c->column; j < end; ++j) {
        TCol* col = table_col_at(t, j);
        col->min_width += missing / kk;
        if (col->max_width < col->min_width) col->max_width = col->min_width;
      }
    }
    double missing_max = c->max_width - inner - maxs;
    if (missing_max > 0) {
      for (uint64_t j = c->column; j < end; ++j) table_col_at(t, j)->max_width += missing_max / kk;
    }
  }
}

void table_size_columns_fixed(Table* t, double avail) {
  uint64_t n = table_cols(t);
  if (n == 0) return;
  double w = avail - static_cast<double>(n + 1) * table_h(t);
  if (!(w > 0)) w = 0;
  double sum = 0;
  uint64_t autos = 0;
  for (uint64_t i = 0; i < n; ++i) {
    TCol* c = table_col_at(t, i);
    if (c->has_pct != 0) {
      c->width = w * c->pct / 100;
    } else if (c->has_fixed != 0) {
      c->width = c->fixed;
    } else {
      c->width = 0;
      ++autos;
    }
    sum += c->width;
  }
  double rest = w - sum;
  if (!(rest > 0)) rest = 0;
  if (autos > 0) {
    double share = rest / static_cast<double>(autos);
    for (uint64_t i = 0; i < n; ++i) {
      TCol* c = table_col_at(t, i);
      if (c->has_pct == 0 && c->has_fixed == 0) c->width = share;
    }
  } else if (rest > 0) {
    for (uint64_t i = 0; i < n; ++i) {
      TCol* c = table_col_at(t, i);
      c->width = sum <= 0 ? w / static_cast<double>(n) : c->width + rest * c->width / sum;
    }
  }
}

void table_size_columns_auto(Table* t, bool width_definite, double avail) {
  uint64_t n = table_cols(t);
  if (n == 0) return;
  double w = avail - static_cast<double>(n + 1) * table_h(t);
  if (!(w > 0)) w = 0;
  double smin = 0, smax = 0;
  for (uint64_t i = 0; i < n; ++i) {
    TCol* c = table_col_at(t, i);
    if (c->has_fixed != 0) c->max_width = gmax(c->max_width, c->fixed);
    c->max_width = gmax(c->max_width, c->min_width);
    smin += c->min_width;
    smax += c->max_width;
  }
  double target = width_definite ? gmax(smin, w) : gmax(smin, smax < w ? smax : w);
  if (target <= smin) {
    for (uint64_t i = 0; i < n; ++i) table_col_at(t, i)->width = table_col_at(t, i)->min_width;
    return;
  }
  if (target <= smax) {
    double range = smax - smin;
    for (uint64_t i = 0; i < n; ++i) {
      TCol* c = table_col_at(t, i);
      double f = range > 0 ? (c->max_width - c->min_width) / range : 0;
      c->width = c->min_width + (target - smin) * f;
    }
    return;
  }
  uint64_t free_cols = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const TCol* c = table_col_at(t, i);
    if (c->has_fixed == 0 && c->has_pct == 0) ++free_cols;
  }
  bool all = free_cols == 0;
  double share = (target - smax) / static_cast<double>(all ? n : free_cols);
  for (uint64_t i = 0; i < n; ++i) {
    TCol* c = table_col_at(t, i);
    c->width = c->max_width;
    if (all || (c->has_fixed == 0 && c->has_pct == 0)) c->width += share;
  }
}

double table_place_columns(Table* t) {
  double h = table_h(t);
  double x = h;
  uint64_t n = table_cols(t);
  for (uint64_t i = 0; i < n; ++i) {
    TCol* c = table_col_at(t, i);
    c->pos = x;
    x += c->width + h;
  }
  return x;
}

double table_place_rows(Table* t) {
  double v = table_v(t);
  double y = v;
  uint64_t n = table_rows_count(t);
  for (uint64_t i = 0; i < n; ++i) {
    TRow* r = table_row_at(t, i);
    r->pos = y;
    y += r->height + v;
  }
  return y;
}

double lines_x(const Table* t) {
  const TCol* c = table_col_at(t, 0);
  return c == nullptr ? 0 : c->pos;
}

double lines_width(const Table* t, double fallback) {
  uint64_t n = table_cols(t);
  if (n == 0) return fallback;
  const TCol* first = table_col_at(t, 0);
  const TCol* last = table_col_at(t, n - 1);
  double w = last->pos + last->width - first->pos;
  return w > 0 ? w : 0;
}

}  // namespace table
