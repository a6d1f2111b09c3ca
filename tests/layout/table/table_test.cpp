// Table grid and column sizing: cell placement with spans and the
// occupancy bitmap, cut row spans, merging and spreading cell widths, the
// fixed and automatic width algorithms and the positions of columns and
// rows with spacing.
#include "layout/table/table.h"

#include <gtest/gtest.h>

#include <vector>

#include "css/style/style.h"

namespace {

using table::Table;
using table::TCell;
using table::TCol;

Table* grid_of(uint64_t rows) {
  Table* t = table::table_new().value;
  for (uint64_t i = 0; i < rows; ++i) {
    rt::gcvec_append_raw(t->rows, reinterpret_cast<uint64_t>(table::trow_new(nullptr).value));
  }
  t->row_limit = rows;
  return t;
}

std::vector<uint64_t> cols_of(const Table* t) {
  std::vector<uint64_t> v;
  for (uint64_t i = 0; i < table::table_cell_count(t); ++i) {
    v.push_back(table::table_cell_at(t, i)->column);
  }
  return v;
}

TEST(TableGrid, CellsTakeTheLeftmostFreeRun) {
  Table* t = grid_of(3);
  table::table_add_cell(t, nullptr, 0, 1, 2);  // covers column 0 of rows 0-1
  table::table_add_cell(t, nullptr, 0, 2, 1);
  table::table_add_cell(t, nullptr, 1, 1, 1);     // row 1 starts after the span
  table::table_add_cell(t, nullptr, 1, 0, 5);     // span 0 counts as 1; rows cut later
  table::table_add_cell(t, nullptr, 2, 5000, 1);  // after the span from row 1
  ASSERT_EQ(table::table_place(t), 0u);
  EXPECT_EQ(cols_of(t), (std::vector<uint64_t>{0, 1, 1, 2, 3}));
  EXPECT_EQ(table::table_cell_at(t, 3)->colspan, 1u);
  EXPECT_EQ(table::table_cell_at(t, 3)->rowspan, 2u);  // cut at the last row
  EXPECT_EQ(table::table_cell_at(t, 4)->colspan, 1000u);
  EXPECT_EQ(table::table_cols(t), 1003u);
  EXPECT_EQ(t->occ_words, 16u);
}

TEST(TableGrid, BitmapGrowsAndKeepsMarks) {
  Table* t = table::table_new().value;
  ASSERT_EQ(table::occ_set(t, 0, 3), 0u);
  ASSERT_EQ(table::occ_set(t, 4, 64), 0u);
  EXPECT_EQ(t->occ_words, 2u);
  EXPECT_TRUE(table::occ_get(t, 0, 3));
  EXPECT_TRUE(table::occ_get(t, 4, 64));
  EXPECT_FALSE(table::occ_get(t, 4, 63));
  EXPECT_FALSE(table::occ_get(t, 99, 0));
  // A row with no cells still counts; a cell spanning 65 columns makes
  // every bitmap row two words wide.
  Table* u = grid_of(2);
  table::table_add_cell(u, nullptr, 1, 65, 1);
  table::table_place(u);
  EXPECT_EQ(u->occ_words, 2u);
  EXPECT_EQ(table::table_rows_count(u), 2u);
}

Table* with_columns(std::vector<std::vector<double>> cols, double h = 0) {
  Table* t = table::table_new().value;
  t->hspacing = h;
  for (const auto& c : cols) {
    TCol* col = table::tcol_new().value;
    col->min_width = c[0];
    col->max_width = c[1];
    if (c.size() > 2 && c[2] >= 0) {
      col->fixed = c[2];
      col->has_fixed = 1;
    }
    if (c.size() > 3 && c[3] >= 0) {
      col->pct = c[3];
      col->has_pct = 1;
    }
    rt::gcvec_append_raw(t->columns, reinterpret_cast<uint64_t>(col));
  }
  return t;
}

std::vector<double> widths(const Table* t) {
  std::vector<double> v;
  for (uint64_t i = 0; i < table::table_cols(t); ++i) v.push_back(table::table_col_at(t, i)->width);
  return v;
}

TEST(TableColumns, FixedAlgorithm) {
  Table* t = with_columns({{0, 0, 100}, {0, 0, -1, 25}, {0, 0}, {0, 0}});
  table::table_size_columns_fixed(t, 400);
  EXPECT_EQ(widths(t), (std::vector<double>{100, 100, 100, 100}));
  t = with_columns({{0, 0, 100}, {0, 0, 100}});
  table::table_size_columns_fixed(t, 400);
  EXPECT_EQ(widths(t), (std::vector<double>{200, 200}));
  t = with_columns({{0, 0, 0}, {0, 0, 0}});
  table::table_size_columns_fixed(t, 400);
  EXPECT_EQ(widths(t), (std::vector<double>{200, 200}));
  // Widths never shrink below what was asked for.
  t = with_columns({{0, 0, 300}, {0, 0, 300}});
  table::table_size_columns_fixed(t, 400);
  EXPECT_EQ(widths(t), (std::vector<double>{300, 300}));
}

TEST(TableColumns, AutomaticAlgorithm) {
  Table* t = with_columns({{50, 100}, {50, 200}});
  table::table_size_columns_auto(t, false, 800);
  EXPECT_EQ(widths(t), (std::vector<double>{100, 200}));
  t = with_columns({{50, 100}, {50, 200}, {0, 0, 10}});
  table::table_size_columns_auto(t, true, 800);
  EXPECT_EQ(widths(t), (std::vector<double>{100 + 245, 200 + 245, 10}));
  t = with_columns({{50, 100}, {50, 200}});
  table::table_size_columns_auto(t, false, 80);
  EXPECT_EQ(widths(t), (std::vector<double>{50, 50}));
  t = with_columns({{50, 100}, {50, 200}});
  table::table_size_columns_auto(t, false, 200);  // between: 100 of 200 extra
  EXPECT_EQ(widths(t), (std::vector<double>{50 + 100.0 * 50 / 200, 50 + 100.0 * 150 / 200}));
}

TEST(TableColumns, SpreadingSpanningCells) {
  Table* t = with_columns({{10, 10}, {30, 30}}, 4);
  TCell* c = table::tcell_new(nullptr).value;
  c->colspan = 2;
  c->min_width = 100;
  c->max_width = 100;
  rt::gcvec_append_raw(t->cells, reinterpret_cast<uint64_t>(c));
  table::table_spread_cells(t);
  EXPECT_EQ(table::table_col_at(t, 0)->min_width, 38);
  EXPECT_EQ(table::table_col_at(t, 1)->min_width, 58);
}

TEST(TableColumns, PositionsWithSpacingAndCollapse) {
  Table* t = with_columns({{0, 0}, {0, 0}, {0, 0}}, 10);
  for (uint64_t i = 0; i < 3; ++i) table::table_col_at(t, i)->width = 50;
  EXPECT_EQ(table::table_place_columns(t), 190);
  EXPECT_EQ(table::table_col_at(t, 0)->pos, 10);
  EXPECT_EQ(table::lines_x(t), 10);
  EXPECT_EQ(table::lines_width(t, 0), 170);
  t->collapsed = 1;
  EXPECT_EQ(table::table_place_columns(t), 150);
  EXPECT_EQ(table::table_col_at(t, 0)->pos, 0);
  Table* e = table::table_new().value;
  EXPECT_EQ(table::lines_x(e), 0);
  EXPECT_EQ(table::lines_width(e, 33), 33);
  Table* r = grid_of(2);
  r->vspacing = 5;
  table::table_row_at(r, 0)->height = 20;
  EXPECT_EQ(table::table_place_rows(r), 35);
  EXPECT_EQ(table::table_row_at(r, 1)->pos, 30);
}

}  // namespace
