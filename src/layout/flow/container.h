// Flex, grid and table container layout: the drivers that size and place
// the items of a flex container, a grid container and a table, and the
// steps of them that call back into block and inline layout (measuring and
// laying out items and cells). The records and the steps that need nothing
// of content layout live in layout/flex, layout/grid and layout/table.
//
// Positions written into item boxes are relative to the container's content
// box; sizes are CSS pixels in f64. Steps that allocate or lay out content
// return the runtime's status (0 ok, else the first failure, returned at
// once). Every step that other steps call by name runs inside its
// accounting slot (entry.h); bodies carry the suffix _axi. Main thread only.
#pragma once

#include <cstdint>

#include "layout/flex/flex.h"
#include "layout/flow/flow.h"
#include "layout/grid/grid.h"
#include "layout/table/table.h"

namespace flow {

using flex::FlexItem;
using flex::FlexLine;

// ---------------------------------------------------------------------------
// Flex (flexlay.cpp)
// ---------------------------------------------------------------------------
uint32_t layout_flex_axi(Box* c, bool height_definite, bool containing_definite, double* out,
                         double width, double height, double containing_height);

// Entry points of the flex steps (slots 21 to 34).
box::Result<rt::GcVec> flex_collect(Box* c);
box::Result<rt::GcVec> flex_make_lines(Box* c, rt::GcVec* items, bool column, bool multi_line,
                                       double available, double gap);
void flex_resolve_line(rt::GcVec* items, FlexLine* line, bool column, double available, double gap);
uint32_t flex_base_size(FlexItem* it, bool column, bool main_definite, double* out,
                        double available, double containing_width);
uint32_t flex_min_main(FlexItem* it, bool column, bool main_definite, double* out, double available,
                       double containing_width);
double flex_initial_cross(Box* c, FlexItem* it, bool column, bool cross_definite, bool multi_line,
                          double available_cross, double containing_width);
uint32_t flex_content_main(FlexItem* it, bool column, double* out, double containing_width);
uint32_t flex_layout_item(FlexItem* it, bool column, bool cross_definite, bool stretched,
                          double containing_width, double available_cross, double stretched_cross);
void flex_line_cross(Box* c, rt::GcVec* items, FlexLine* line, bool column, uint64_t lines,
                     bool cross_definite, bool single_line, bool containing_definite,
                     double available_cross, double containing_height);
uint32_t flex_align_cross(Box* c, rt::GcVec* items, FlexLine* line, bool column, bool wrap_reverse,
                          double containing_width);
void flex_align_main(Box* c, rt::GcVec* items, FlexLine* line, bool column, bool reverse,
                     double used_main, double gap);
void flex_place_lines(rt::GcVec* lines, uint32_t align, uint64_t count, bool stretch_allowed,
                      double free, double gap);
double flex_max_baseline(Box* c, rt::GcVec* items, FlexLine* line, bool column);
void flex_abspos_static(Box* c, bool column, bool reverse, bool wrap_reverse,
                        double containing_width, double main_size, double cross_size);

// Bodies that call back into content layout.
double flex_limit(const FlexItem* it, bool column, bool main_definite, uint32_t slot, double basis,
                  double fallback);
double flex_initial_cross_axi(Box* c, FlexItem* it, bool column, bool cross_definite,
                              bool multi_line, double available_cross, double containing_width);
uint32_t flex_content_main_axi(FlexItem* it, bool column, double* out, double containing_width);
uint32_t flex_base_size_axi(FlexItem* it, bool column, bool main_definite, double* out,
                            double available, double containing_width);
uint32_t flex_min_main_axi(FlexItem* it, bool column, bool main_definite, double* out,
                           double available, double containing_width);
uint32_t flex_layout_item_axi(FlexItem* it, bool column, bool cross_definite, bool stretched,
                              double containing_width, double available_cross,
                              double stretched_cross);
void flex_line_cross_axi(Box* c, rt::GcVec* items, FlexLine* line, bool column, uint64_t lines,
                         bool cross_definite, bool single_line, bool containing_definite,
                         double available_cross, double containing_height);
uint32_t flex_align_cross_axi(Box* c, rt::GcVec* items, FlexLine* line, bool column,
                              bool wrap_reverse, double containing_width);
void flex_align_main_axi(Box* c, rt::GcVec* items, FlexLine* line, bool column, bool reverse,
                         double used_main, double gap);
void flex_abspos_static_axi(Box* c, bool column, bool reverse, bool wrap_reverse,
                            double containing_width, double main_size, double cross_size);

// ---------------------------------------------------------------------------
// Grid (gridlay.cpp)
// ---------------------------------------------------------------------------
uint32_t layout_grid_axi(Box* c, bool height_definite, double* out, double width, double height);
bool is_grid_box(const Box* b);
// The container's in-flow children in `order` order (status, vector).
box::Result<rt::GcVec> grid_collect(Box* c);
// A row-gap (24) or column-gap (25) resolved for a container; 0 for a
// percentage against an indefinite basis, an unresolved or negative value.
double grid_gap_of(const Box* b, uint32_t slot, bool definite, double basis);
void grid_measure_inline(grid::GridItem* it, double basis);
double grid_definite_outer_width(Box* b);
double grid_item_width(Box* c, Box* item, double area_width);
uint32_t grid_self_inline(const Style* container, const Style* item);
uint32_t grid_self_block(const Style* container, const Style* item);
double grid_align_offset(uint32_t align, double free);
bool grid_stretches(uint32_t align, const Box* b, uint32_t size_slot, uint32_t margin_a,
                    uint32_t margin_b);
// Lays one item out (slot 38); forced < 0 means no forced content height.
uint32_t grid_lay_item(Box* b, double* out_height, double width, double containing_width,
                       double forced);
uint32_t grid_lay_item_axi(Box* b, double* out_height, double width, double containing_width,
                           double forced);
bool gl_unit_sensitive(const Style* s, uint32_t slot);
bool gl_subtree_sensitive(const Box* b, uint64_t* counter);
void grid_abspos_static(Box* c, double width);

// ---------------------------------------------------------------------------
// Tables (tablelay.cpp)
// ---------------------------------------------------------------------------
uint32_t layout_table_axi(Box* b, bool height_definite, double* out, double width, double height);
bool is_table_box(const Box* b);
// Row, row group of any kind or column group.
bool table_inner(const Box* b);
bool table_row_like(const Box* b);
uint32_t disp_of(const Box* b);
using table::table_hspacing;
// The table's rows in grid order (header groups, bodies and direct rows,
// footer groups) and the box that directly holds each.
uint32_t collect_rows(Box* table_box, rt::GcVec* rows, rt::GcVec* owners);
uint32_t collect_rows_from(Box* group, rt::GcVec* rows, rt::GcVec* owners);
// Builds the grid of a table box: rows (with their specified heights when
// `heights`), cells, columns (status, table); the row and owner lists go to
// the out vectors when given.
box::Result<table::Table> table_build(Box* table_box, bool heights, rt::GcVec* rows,
                                      rt::GcVec* owners);
// Cell min/max widths (edges resolved against the basis), and with
// `specified` the cells' specified widths.
void table_cell_widths(table::Table* t, double basis, bool specified);
struct TableWidths {
  uint32_t status;
  bool ok;
  double min;
  double max;
};
// Min-content and max-content widths of a table's grid; ok false when the
// grid has no columns or no rows.
TableWidths table_grid_widths_try(Box* table_box);
uint32_t place_rows_and_groups(Box* b, table::Table* t, rt::GcVec* rows, rt::GcVec* owners,
                               double top, double grid_width);
uint32_t table_captions(Box* b, double* out_top, double width);
double caption_below(Box* b, double width, double y0);

}  // namespace flow
