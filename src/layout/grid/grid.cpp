// Grid records, accessors and the explicit grid (see grid.h).
#include "layout/grid/grid.h"

#include <cmath>
#include <cstddef>

#include "css/values/grid.h"

namespace grid {

namespace {

gc::TypeReg<GTrack> reg_gtrack(gc::kTypeGTrack, "GTrack", 0);
gc::TypeReg<GridItem> reg_item(gc::kTypeGridItem, "GridItem", 0, {offsetof(GridItem, box)});
gc::TypeReg<Grid> reg_grid(gc::kTypeGrid, "Grid", 0,
                           {offsetof(Grid, columns), offsetof(Grid, rows), offsetof(Grid, items),
                            offsetof(Grid, occ), offsetof(Grid, auto_cols),
                            offsetof(Grid, auto_rows), offsetof(Grid, style)});

constexpr double kInf = 1e18;
constexpr uint64_t kMaxRepeat = 10000;
constexpr uint64_t kSubMax = 64;

// Column sizes waiting for the grid that a subgrid item establishes.
struct SubRecord {
  uint64_t pending;
  double sizes[kSubMax];
  double gap;
};
SubRecord sub = {};

uint32_t append(rt::GcVec* v, const void* p) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p)).status;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

Result<Grid> grid_new(cascade::Style* style) {
  Grid* g = rt::gc_new<Grid>(gc::kTypeGrid);
  if (g == nullptr) return {1, nullptr};
  g->style = style;
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  g->columns = v.vec;
  v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  g->rows = v.vec;
  v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  g->items = v.vec;
  v = rt::gcvec_new_raw();
  if (v.status != 0) return {v.status, nullptr};
  g->occ = v.vec;
  return {0, g};
}

Result<GTrack> gtrack_new() {
  GTrack* t = rt::gc_new<GTrack>(gc::kTypeGTrack);
  if (t == nullptr) return {1, nullptr};
  t->min_kind = track::kAuto;
  t->max_kind = track::kAuto;
  t->fit_kind = track::kAuto;
  t->limit = kInf;
  return {0, t};
}

Result<GTrack> gtrack_from(const Track* src) {
  Result<GTrack> r = gtrack_new();
  if (r.status != 0 || src == nullptr) return r;
  GTrack* t = r.value;
  t->min_kind = src->min_kind;
  t->min_value = src->min_value;
  t->max_kind = src->max_kind;
  t->max_value = src->max_value;
  t->fit_kind = src->fit_kind;
  t->fit_value = src->fit_value;
  t->fit_content = src->fit_content;
  return r;
}

Result<GridItem> griditem_new(Box* b) {
  GridItem* it = rt::gc_new<GridItem>(gc::kTypeGridItem);
  if (it == nullptr) return {1, nullptr};
  it->box = b;
  it->col_end = 1;
  it->row_end = 1;
  it->col_span = 1;
  it->row_span = 1;
  it->measured_width = -1;
  it->measured_forced = -1;
  it->measured_height = -1;
  return {0, it};
}

uint64_t grid_item_count(const Grid* g) {
  return rt::gcvec_length(g->items);
}
GridItem* grid_item_at(const Grid* g, uint64_t i) {
  return rt::gcvec_read<GridItem>(g->items, i);
}
uint64_t grid_col_count(const Grid* g) {
  return rt::gcvec_length(g->columns);
}
uint64_t grid_row_count(const Grid* g) {
  return rt::gcvec_length(g->rows);
}
GTrack* grid_col(const Grid* g, uint64_t i) {
  return rt::gcvec_read<GTrack>(g->columns, i);
}
GTrack* grid_row(const Grid* g, uint64_t i) {
  return rt::gcvec_read<GTrack>(g->rows, i);
}
rt::GcVec* grid_axis_vec(const Grid* g, uint32_t axis) {
  return axis == 0 ? g->columns.get() : g->rows.get();
}
uint64_t grid_axis_count(const Grid* g, uint32_t axis) {
  return rt::gcvec_length(grid_axis_vec(g, axis));
}
GTrack* grid_axis_at(const Grid* g, uint32_t axis, uint64_t i) {
  return rt::gcvec_read<GTrack>(grid_axis_vec(g, axis), i);
}
double grid_gap_axis(const Grid* g, uint32_t axis) {
  return axis == 0 ? g->col_gap : g->row_gap;
}
int64_t item_start(const GridItem* it, uint32_t axis) {
  return axis == 0 ? it->col_start : it->row_start;
}
int64_t item_end(const GridItem* it, uint32_t axis) {
  return axis == 0 ? it->col_end : it->row_end;
}
int32_t axis_def(const GridItem* it, uint32_t axis) {
  return axis == 0 ? it->col_placed : it->row_placed;
}
int64_t axis_span(const GridItem* it, uint32_t axis) {
  return axis == 0 ? it->col_span : it->row_span;
}
double item_min(const GridItem* it, uint32_t axis) {
  return axis == 0 ? it->col_min : it->row_min;
}
double item_max(const GridItem* it, uint32_t axis) {
  return axis == 0 ? it->col_max : it->row_max;
}
void set_axis(GridItem* it, uint32_t axis, int64_t start, int64_t end) {
  if (axis == 0) {
    it->col_start = start;
    it->col_end = end;
    it->col_placed = 1;
  } else {
    it->row_start = start;
    it->row_end = end;
    it->row_placed = 1;
  }
}
double grid_inf() {
  return kInf;
}
bool grid_is_inf(double x) {
  return x >= 1e17;
}
double gmax(double a, double b) {
  return a > b ? a : b;
}
double gmin(double a, double b) {
  return b > a ? a : b;
}

bool definite_fn(int32_t kind, bool basis_definite, double* out, double value, double basis) {
  if (kind == track::kLength) {
    *out = value;
    return true;
  }
  if (kind == track::kPercent && basis_definite) {
    *out = basis * value / 100;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Explicit grid
// ---------------------------------------------------------------------------

double definite_of(const Track* t, double basis) {
  double v = 0;
  if (t->max_kind == track::kLength) {
    v = t->max_value;
  } else if (t->max_kind == track::kPercent) {
    v = basis * t->max_value / 100;
  } else if (t->min_kind == track::kLength) {
    v = t->min_value;
  } else if (t->min_kind == track::kPercent) {
    v = basis * t->min_value / 100;
  }
  return v < 0 ? 0 : v;
}

uint64_t repeat_count(const TrackList* list, bool definite, double available, double gap,
                      double basis) {
  if (list == nullptr || list->auto_repeat == 0 || !definite || !(available > 0)) return 1;
  uint64_t n = track::tracklist_count(list);
  double repeat_sum = 0, fixed_sum = 0, fixed = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Track* t = track::tracklist_at(list, i);
    if (t == nullptr) continue;
    if (i >= list->auto_start && i < list->auto_start + list->auto_count) {
      repeat_sum += definite_of(t, basis);
    } else {
      fixed_sum += definite_of(t, basis);
      fixed += 1;
    }
  }
  if (!(repeat_sum > 0)) return 1;
  double free = available - fixed_sum - gap * fixed;
  double per = repeat_sum + gap * static_cast<double>(list->auto_count);
  if (!(per > 0)) return 1;
  double reps = (free + gap) / per;
  if (!(reps >= 1)) return 1;
  if (reps >= static_cast<double>(kMaxRepeat)) return kMaxRepeat;
  return static_cast<uint64_t>(reps);
}

Result<GTrack> implicit_track(Grid* g, uint32_t axis, uint64_t index) {
  const TrackList* list = axis == 1 ? g->auto_rows.get() : g->auto_cols.get();
  uint64_t n = track::tracklist_count(list);
  if (n == 0) return gtrack_new();
  return gtrack_from(track::tracklist_at(list, index % n));
}

Count expand_template(Grid* g, uint32_t axis, const TrackList* list, uint64_t reps) {
  Count c = {0, 0};
  if (list == nullptr) return c;
  rt::GcVec* v = grid_axis_vec(g, axis);
  uint64_t n = track::tracklist_count(list);
  uint64_t i = 0;
  while (i < n) {
    if (list->auto_repeat != 0 && i == list->auto_start && list->auto_count > 0) {
      uint64_t end = list->auto_start + list->auto_count;
      if (end > n) end = n;
      for (uint64_t r = 0; r < reps; ++r) {
        for (uint64_t k = i; k < end; ++k) {
          Result<GTrack> t = gtrack_from(track::tracklist_at(list, k));
          if (t.status != 0) return {t.status, c.count};
          uint32_t st = append(v, t.value);
          if (st != 0) return {st, c.count};
          ++c.count;
        }
      }
      i = end;
      continue;
    }
    Result<GTrack> t = gtrack_from(track::tracklist_at(list, i));
    if (t.status != 0) return {t.status, c.count};
    uint32_t st = append(v, t.value);
    if (st != 0) return {st, c.count};
    ++c.count;
    ++i;
  }
  return c;
}

void grid_sub_set(Grid* parent, GridItem* item) {
  sub.pending = 0;
  const Box* b = item->box;
  if (b == nullptr || b->style == nullptr || !cascade::style_grid_cols_subgrid(b->style)) return;
  int64_t start = item->col_start > 0 ? item->col_start : 0;
  int64_t count = static_cast<int64_t>(grid_col_count(parent));
  int64_t end = item->col_end < count ? item->col_end : count;
  for (int64_t c = start; c < end && sub.pending < kSubMax; ++c) {
    sub.sizes[sub.pending++] = grid_col(parent, static_cast<uint64_t>(c))->base;
  }
  sub.gap = parent->col_gap;
}

void grid_sub_clear() {
  sub.pending = 0;
}

uint64_t grid_sub_pending() {
  return sub.pending;
}

Result<TrackList> sub_tracklist() {
  Result<TrackList> r = track::tracklist_new();
  if (r.status != 0) return r;
  for (uint64_t i = 0; i < sub.pending; ++i) {
    Result<Track> t = track::track_new(track::kLength, track::kLength, sub.sizes[i], sub.sizes[i]);
    if (t.status != 0) return {t.status, nullptr};
    uint32_t st = append(r.value->tracks, t.value);
    if (st != 0) return {st, nullptr};
  }
  return r;
}

uint32_t grid_build(Grid* g, rt::GcVec* item_boxes, bool rows_definite, double width,
                    double height) {
  cascade::Style* s = g->style;
  TrackList* cols = nullptr;
  if (s != nullptr && cascade::style_grid_cols_subgrid(s)) {
    if (sub.pending > 0) {
      Result<TrackList> t = sub_tracklist();
      if (t.status != 0) return t.status;
      cols = t.value;
      g->col_gap = sub.gap;
      sub.pending = 0;
    }
  } else if (s != nullptr) {
    cols = cascade::style_grid_columns(s);
  }
  TrackList* rows = s == nullptr ? nullptr : cascade::style_grid_rows(s);
  track::AreaMap* areas = s == nullptr ? nullptr : cascade::style_grid_areas(s);
  g->auto_cols = s == nullptr ? nullptr : cascade::style_grid_auto_columns(s);
  g->auto_rows = s == nullptr ? nullptr : cascade::style_grid_auto_rows(s);

  uint64_t col_reps = repeat_count(cols, true, width, g->col_gap, width);
  uint64_t row_reps =
      rows != nullptr ? repeat_count(rows, rows_definite, height, g->row_gap, height) : 1;
  // auto-fit columns: no more repetitions than the items can fill (empty
  // repetitions are not generated rather than collapsed).
  if (cols != nullptr && cols->auto_repeat != 0 && cols->auto_fit != 0 && col_reps > 1 &&
      cols->auto_count > 0) {
    uint64_t items = rt::gcvec_length(item_boxes);
    if (items < 1) items = 1;
    uint64_t total = track::tracklist_count(cols);
    uint64_t fixed = total > cols->auto_count ? total - cols->auto_count : 0;
    uint64_t needed = items > fixed ? items - fixed : 1;
    uint64_t reps = (needed + cols->auto_count - 1) / cols->auto_count;
    if (reps < 1) reps = 1;
    if (reps < col_reps) col_reps = reps;
  }
  Count ec = expand_template(g, 0, cols, col_reps);
  if (ec.status != 0) return ec.status;
  Count er = expand_template(g, 1, rows, row_reps);
  if (er.status != 0) return er.status;
  uint64_t ncols = ec.count, nrows = er.count;
  if (areas != nullptr) {
    uint64_t want_cols = areas->columns > 0 ? static_cast<uint64_t>(areas->columns) : 0;
    uint64_t want_rows = areas->rows > 0 ? static_cast<uint64_t>(areas->rows) : 0;
    if (want_cols > static_cast<uint64_t>(kMaxLine)) want_cols = kMaxLine;
    if (want_rows > static_cast<uint64_t>(kMaxLine)) want_rows = kMaxLine;
    while (ncols < want_cols) {
      Result<GTrack> t = implicit_track(g, 0, ncols);
      if (t.status != 0) return t.status;
      uint32_t st = append(g->columns, t.value);
      if (st != 0) return st;
      ++ncols;
    }
    while (nrows < want_rows) {
      Result<GTrack> t = implicit_track(g, 1, nrows);
      if (t.status != 0) return t.status;
      uint32_t st = append(g->rows, t.value);
      if (st != 0) return st;
      ++nrows;
    }
  }
  g->explicit_cols = ncols;
  g->explicit_rows = nrows;
  return grid_place_phase(g, item_boxes, cols, rows, areas);
}

}  // namespace grid
