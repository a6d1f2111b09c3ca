// Stand-in for the flex, grid and table layouts, as far as block and inline
// layout call them: the three container layouts (flex items placed one after
// another on the main axis at their max-content sizes, grid and table
// content stacked as blocks, table cells side by side in equal shares), the
// grid and table predicates, the grid gaps, a grid placed by line numbers,
// spans and row-major auto-placement over the explicit column template, the
// table queries (with no column measure) and the shift of a box's children.
// The real flex, grid and table modules replace this file under the same
// names.
#pragma once

#include <cstdint>

#include "layout/flow/flow.h"

namespace grid {

// A placed grid item; column lines are 0-based, the end exclusive, counted
// from the first column of the grid (implicit columns before the explicit
// ones included).
struct GridItem {
  gc::Field<box::Box> box;
  int64_t col_start;
  int64_t col_end;
};

// A grid after template expansion and placement.
struct Grid {
  gc::Field<rt::GcVec> columns;  // track::Track per column
  gc::Field<rt::GcVec> items;    // GridItem
  int64_t col_offset;            // implicit columns before the explicit grid
  double col_gap;
  double row_gap;
};

box::Result<Grid> grid_new(const cascade::Style* s);
// Places the items (boxes in order) into the grid: explicit column lines and
// spans where the style gives them, else row by row into the next free cell.
uint32_t grid_build(Grid* g, rt::GcVec* items, double col_gap, double row_gap);

}  // namespace grid

namespace flow {

uint32_t layout_flex(Box* b, bool height_fixed, bool definite, double* out, double width,
                     double height, double containing_height);
uint32_t layout_grid(Box* b, bool height_fixed, double* out, double width, double height);
uint32_t layout_grid_axi(Box* b, bool height_fixed, double* out, double width, double height);
uint32_t layout_table(Box* b, bool height_fixed, double* out, double width, double height);
bool is_grid_box(const Box* b);
bool is_table_box(const Box* b);
double grid_gap_of(const Box* b, uint32_t slot, bool definite, double reference);
box::Result<rt::GcVec> grid_collect(Box* b);
bool table_inner(const Box* b);
bool table_row_like(const Box* b);
double table_hspacing(const Box* b);
uint32_t disp_of(const Box* b);
// Status, whether the table could be measured, and its widths.
struct TableWidths {
  uint32_t status;
  bool ok;
  double min;
  double max;
};
TableWidths table_grid_widths_try(Box* table);
void shift_kids(Box* b, double dy);

}  // namespace flow
