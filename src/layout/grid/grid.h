// The layout of one grid container as a Grid record: its column and row
// tracks (GTrack), its items (GridItem) and an occupancy bit map of the
// cells they cover.
//
// grid.cpp builds the explicit grid from the container's templates
// (automatic repeats counted against the available size, areas, implicit
// tracks from grid-auto-columns/-rows, columns imported into a subgrid);
// place.cpp resolves every item's grid lines and auto-places the rest,
// adding implicit tracks before and after the explicit grid; size.cpp sizes
// and positions the tracks of one axis from the items' contributions and
// answers the positions and sizes of grid areas. The grid layout driver,
// which measures and lays out the items, lives with block layout.
//
// Axis 0 is the columns (inline axis), axis 1 the rows. Sizes are CSS
// pixels in f64; an infinite growth limit is 1e18 and anything from 1e17 up
// counts as infinite. Operations that allocate return the runtime's status
// (0 ok, 1 out of memory); a Grid lives for one layout. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "css/values/track.h"
#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace grid {

using box::Box;
using track::Track;
using track::TrackList;
template <typename T>
using Result = box::Result<T>;

// One track while it is sized.
struct GTrack {
  int32_t min_kind;
  double min_value;
  int32_t max_kind;
  double max_value;
  int32_t fit_kind;  // kind of a fit-content() argument; 2 otherwise
  double fit_value;
  int32_t fit_content;
  double base;    // base size
  double limit;   // growth limit; 1e18 = infinite
  double frozen;  // 1.0 while frozen in the fr search, else 0
  double pos;     // offset of the track's start
};

// One in-flow child of the grid container. Starts and ends are 0-based
// track indices, ends exclusive.
struct GridItem {
  gc::Field<Box> box;
  int64_t col_start;
  int64_t col_end;
  int64_t row_start;
  int64_t row_end;
  int32_t col_placed;
  int32_t row_placed;
  int64_t col_span;
  int64_t row_span;
  double col_min;    // outer min-content contribution
  double col_fixed;  // outer width when `width` is a length, else 0
  double col_max;    // outer max-content contribution
  double row_min;
  double row_max;
  double measured_width;   // measuring pass: content width, -1 = none
  double measured_forced;  // forced content height, -1 = none
  double measured_height;  // resulting content height
};

struct Grid {
  gc::Field<rt::GcVec> columns;  // GTrack, implicit tracks before the explicit grid first
  gc::Field<rt::GcVec> rows;
  gc::Field<rt::GcVec> items;  // GridItem, in the driver's item order
  gc::Field<rt::GcVec> occ;    // occupancy bits (plain words)
  uint64_t occ_words;          // words per map row
  uint64_t occ_rows;
  int64_t col_offset;  // implicit tracks before the explicit grid
  int64_t row_offset;
  uint64_t explicit_cols;
  uint64_t explicit_rows;
  double col_gap;
  double row_gap;
  gc::Field<TrackList> auto_cols;
  gc::Field<TrackList> auto_rows;
  gc::Field<cascade::Style> style;
};

// Largest line number or span honoured: lines beyond it are clamped, so
// that a hostile value cannot make the tracks and the map grow without end.
inline constexpr int64_t kMaxLine = 10000;

// A status with a count.
struct Count {
  uint32_t status;
  uint64_t count;
};

// ---- Records and accessors (grid.cpp) ----
Result<Grid> grid_new(cascade::Style* style);
Result<GTrack> gtrack_new();
Result<GTrack> gtrack_from(const Track* t);
Result<GridItem> griditem_new(Box* b);

// Builds the explicit grid, then resolves and places the items (boxes in
// order). The width is the available width of the columns (always taken as
// definite); the height counts only when rows_definite.
uint32_t grid_build(Grid* g, rt::GcVec* item_boxes, bool rows_definite, double width,
                    double height);

// Repetitions of the list's automatic repeat, 1 to 10000.
uint64_t repeat_count(const TrackList* list, bool definite, double available, double gap,
                      double basis);
double definite_of(const Track* t, double basis);
Count expand_template(Grid* g, uint32_t axis, const TrackList* list, uint64_t repetitions);
Result<GTrack> implicit_track(Grid* g, uint32_t axis, uint64_t index);

// Subgrid columns: the parent's final column sizes handed to the grid that
// a subgrid item establishes.
void grid_sub_set(Grid* parent, GridItem* item);
void grid_sub_clear();
uint64_t grid_sub_pending();
Result<TrackList> sub_tracklist();

uint64_t grid_item_count(const Grid* g);
GridItem* grid_item_at(const Grid* g, uint64_t i);
uint64_t grid_col_count(const Grid* g);
uint64_t grid_row_count(const Grid* g);
GTrack* grid_col(const Grid* g, uint64_t i);
GTrack* grid_row(const Grid* g, uint64_t i);
rt::GcVec* grid_axis_vec(const Grid* g, uint32_t axis);
uint64_t grid_axis_count(const Grid* g, uint32_t axis);
GTrack* grid_axis_at(const Grid* g, uint32_t axis, uint64_t i);
double grid_gap_axis(const Grid* g, uint32_t axis);
int64_t item_start(const GridItem* it, uint32_t axis);
int64_t item_end(const GridItem* it, uint32_t axis);
int32_t axis_def(const GridItem* it, uint32_t axis);
int64_t axis_span(const GridItem* it, uint32_t axis);
double item_min(const GridItem* it, uint32_t axis);
double item_max(const GridItem* it, uint32_t axis);
void set_axis(GridItem* it, uint32_t axis, int64_t start, int64_t end);
double grid_inf();
bool grid_is_inf(double x);
double gmax(double a, double b);
double gmin(double a, double b);
bool definite_fn(int32_t kind, bool basis_definite, double* out, double value, double basis);

// ---- Occupancy bit maps (place.cpp), shared with the table grid ----
// A row-major map of cells: row r, column c is bit c mod 64 of word
// r * words + c / 64 of a vector of plain words. bits_need grows the map to
// at least `rows` rows and room for `cols` columns (every old bit kept in
// place); a cell outside the map reads as clear.
uint32_t bits_need(gc::Field<rt::GcVec>* map, uint64_t* words, uint64_t* map_rows, uint64_t rows,
                   uint64_t cols);
bool bits_get(const rt::GcVec* map, uint64_t words, uint64_t map_rows, uint64_t row, uint64_t col);
// Sets a bit inside the map.
void bits_set(rt::GcVec* map, uint64_t words, uint64_t row, uint64_t col);

// ---- Placement (place.cpp) ----
bool line_name_is_edge(const node::Chain* line_name, const node::Chain* name, int32_t which);
int64_t named_line(const TrackList* list, const track::AreaMap* areas, uint32_t axis,
                   const node::Chain* name, int32_t mode, int64_t n);
bool resolve_edge(int32_t kind, const node::Chain* name, const TrackList* list,
                  const track::AreaMap* areas, uint32_t axis, int64_t explicit_count, double number,
                  bool is_start, int64_t* out_line, int64_t* out_span);
void resolve_axis(const track::GridPlace* place, uint32_t axis, const TrackList* list,
                  const track::AreaMap* areas, int64_t explicit_count, int64_t* out_start,
                  int64_t* out_end, int32_t* out_placed, int64_t* out_span);
uint32_t occ_need(Grid* g, uint64_t rows, uint64_t cols);
bool occ_get(const Grid* g, uint64_t row, uint64_t col);
uint32_t occ_set(Grid* g, uint64_t row, uint64_t col);
bool occ_free(const Grid* g, uint64_t r0, uint64_t c0, uint64_t r1, uint64_t c1);
uint32_t occ_mark(Grid* g, uint64_t r0, uint64_t c0, uint64_t r1, uint64_t c1);
uint32_t mark_item(Grid* g, const GridItem* it);
uint32_t place_locked(Grid* g, GridItem* it, uint32_t major, uint32_t minor);
uint32_t place_items(Grid* g);
uint32_t ensure_tracks(Grid* g, uint32_t axis, uint64_t n);
int64_t explicit_of(const Grid* g, uint32_t axis);
bool free_at(const Grid* g, uint32_t axis, int64_t start, int64_t other_start, int64_t span,
             int64_t other_span);
// Resolves every item box's placement and places the items (the second
// phase of grid_build).
uint32_t grid_place_phase(Grid* g, rt::GcVec* item_boxes, const TrackList* cols,
                          const TrackList* rows, const track::AreaMap* areas);

// ---- Track sizing (size.cpp) ----
bool min_from_min_content(const GTrack* t);
bool min_from_max_content(const GTrack* t);
bool max_from_min_content(const GTrack* t);
bool max_from_max_content(const GTrack* t);
bool track_is_flexible(const GTrack* t);
bool track_is_intrinsic(const GTrack* t);
double gap_count(uint64_t n);

uint32_t grid_size_axis(Grid* g, uint32_t axis, bool definite, uint32_t align, double size);
void grid_place_tracks(Grid* g, uint32_t axis, bool definite, uint32_t align, double size);
double grid_track_pos(const Grid* g, uint32_t axis, uint64_t i);
double grid_track_size(const Grid* g, uint32_t axis, uint64_t i);
double grid_area_pos(const Grid* g, uint32_t axis, const GridItem* it);
double grid_area_size(const Grid* g, uint32_t axis, const GridItem* it);
void init_tracks(Grid* g, uint32_t axis, bool definite, double size);
uint32_t resolve_intrinsic(Grid* g, uint32_t axis);
void maximise(Grid* g, uint32_t axis, bool definite, double size);
void expand_flexible(Grid* g, uint32_t axis, bool definite, double size);
void stretch_auto(Grid* g, uint32_t axis, bool definite, uint32_t align, double size);
bool spans_flexible(const Grid* g, uint32_t axis, int64_t start, int64_t end);
uint32_t grow_for_item(Grid* g, uint32_t axis, const GridItem* it, int64_t start, int64_t end,
                       int64_t span);
uint32_t distribute(Grid* g, uint32_t axis, int64_t start, int64_t end, uint32_t target, bool limit,
                    double amount);
bool track_affected(const GTrack* t, uint32_t target);
double room_of(const GTrack* t, bool limit);
void add_to(GTrack* t, bool limit, double amount);

}  // namespace grid
