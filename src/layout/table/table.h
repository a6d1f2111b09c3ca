// The grid of one table while it is sized or laid out: its cells, columns
// and rows and a bitmap of the grid slots that cells cover; the placement
// of cells with their column and row spans; and the column sizing that
// needs nothing of content layout: column and column-group boxes, merging
// single-column cells into their columns, spreading spanning cells, the
// fixed and the automatic width algorithms, and the positions of columns
// and rows. The table layout driver, which builds the grid from the box
// tree and measures and lays out the cells, lives with block layout.
//
// A Table lives for one layout or one intrinsic-width query. Slot, span and
// index numbers are u64; sizes are CSS pixels in f64. Operations that
// allocate return the runtime's status (0 ok, 1 out of memory). Main thread
// only.
#pragma once

#include <cstdint>

#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace table {

using box::Box;
template <typename T>
using Result = box::Result<T>;

inline constexpr uint64_t kMaxSpan = 1000;

// Specified width kinds of a cell.
enum WidthKind : int32_t { kWidthNone = 0, kWidthLength = 1, kWidthPercent = 2 };

struct TCell {
  gc::Field<Box> box;
  uint64_t column;
  uint64_t row;
  uint64_t colspan;
  uint64_t rowspan;
  double min_width;   // min-content width plus horizontal border and padding
  double max_width;   // max-content width likewise
  double spec_width;  // border-box px (kind 1) or the percentage (kind 2)
  int32_t spec_kind;
  double height;  // measured border-box height
};

struct TCol {
  double min_width;
  double max_width;
  double fixed;
  int32_t has_fixed;
  double pct;
  int32_t has_pct;
  double width;
  double pos;  // left edge from the table box's content area
};

struct TRow {
  gc::Field<Box> box;
  double height;
  double pos;  // top edge from the top of the row area
  double spec_height;
  int32_t has_spec_height;
};

struct Table {
  gc::Field<rt::GcVec> cells;    // TCell, row by row
  gc::Field<rt::GcVec> columns;  // TCol
  gc::Field<rt::GcVec> rows;     // TRow, parallel to the table's row list
  gc::Field<rt::GcVec> occ;      // occupancy bits (plain words)
  uint64_t occ_words;
  uint64_t occ_rows;
  double hspacing;
  double vspacing;
  int32_t collapsed;
  // Working values of cell placement: the number of rows the grid will
  // have (slots below it are never read, so they are not marked), and the
  // first slot of the current row that may still be free.
  uint64_t row_limit;
  uint64_t hint_row;
  uint64_t hint_col;
};

Result<Table> table_new();
Result<TCell> tcell_new(Box* b);
Result<TCol> tcol_new();
Result<TRow> trow_new(Box* b);

uint64_t table_cols(const Table* t);
uint64_t table_rows_count(const Table* t);
uint64_t table_cell_count(const Table* t);
TCol* table_col_at(const Table* t, uint64_t i);
TRow* table_row_at(const Table* t, uint64_t i);
TCell* table_cell_at(const Table* t, uint64_t i);
double tcol_width(const TCol* c);
double tcol_pos(const TCol* c);
double trow_height(const TRow* r);
double trow_pos(const TRow* r);
double gmax(double a, double b);

uint32_t occ_need(Table* t, uint64_t rows, uint64_t cols);
bool occ_get(const Table* t, uint64_t row, uint64_t col);
uint32_t occ_set(Table* t, uint64_t row, uint64_t col);

// Places a cell in the given row at the leftmost run of free slots wide
// enough for it; spans are kept within 1 to 1000.
Result<TCell> table_add_cell(Table* t, Box* b, uint64_t row, uint64_t colspan, uint64_t rowspan);
// Creates the columns and cuts row spans at the last row.
uint32_t table_place(Table* t);

// ---- Column sizing ----
// Horizontal spacing as sizing adds it (0 when collapsed).
double table_h(const Table* t);
double table_v(const Table* t);
// left border + left padding + right padding + right border.
double cell_extra(const Box* b);
// The horizontal border-spacing of a table box against a basis of 0; 0
// when collapsed or unresolved.
double table_hspacing(const Box* b);
// Applies the table box's column and column-group boxes to the columns.
void apply_columns(const Box* table_box, Table* t);
uint64_t apply_one_col(const Box* col_box, Table* t, uint64_t index);
// Merges the single-column cells into their columns (with their specified
// widths when `specified`).
void table_merge_cells(Table* t, bool specified);
// Spreads what spanning cells need over the columns they span.
void table_spread_cells(Table* t);
void table_size_columns_fixed(Table* t, double avail);
void table_size_columns_auto(Table* t, bool width_definite, double avail);
double table_place_columns(Table* t);
double table_place_rows(Table* t);
double lines_x(const Table* t);
double lines_width(const Table* t, double fallback);

}  // namespace table
