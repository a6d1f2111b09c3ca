// Grid item placement: line resolution, the occupancy map and
// auto-placement (see grid.h).
#include <cmath>

#include "css/values/grid.h"
#include "layout/grid/grid.h"

namespace grid {

namespace {

uint32_t append(rt::GcVec* v, const void* p) {
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p)).status;
}

// A line or span number as written, truncated toward zero and kept within
// the honoured range (NaN counts as 0).
int64_t trunc_line(double x) {
  if (!(x == x)) return 0;
  double t = std::trunc(x);
  if (t > static_cast<double>(kMaxLine)) return kMaxLine;
  if (t < -static_cast<double>(kMaxLine)) return -kMaxLine;
  return static_cast<int64_t>(t);
}

int64_t clamp_line(int64_t v) {
  if (v > 2 * kMaxLine) return 2 * kMaxLine;
  if (v < -2 * kMaxLine) return -2 * kMaxLine;
  return v;
}

int64_t max0(int64_t v) {
  return v > 0 ? v : 0;
}

// The edge lines of an item rectangle on the map: start clipped to 0, an
// end that is not above 0 taken as start + 1.
void span_of(int64_t start, int64_t end, uint64_t* a, uint64_t* b) {
  int64_t s = max0(start);
  int64_t e = end > 0 ? end : s + 1;
  if (e < s) e = s;
  *a = static_cast<uint64_t>(s);
  *b = static_cast<uint64_t>(e);
}

bool suffix_is(const node::Chain* c, uint64_t from, const char* text, uint64_t n) {
  if (node::chain_len(c) != from + n) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (node::chain_at(c, from + i) != static_cast<uint8_t>(text[i])) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Line resolution
// ---------------------------------------------------------------------------

bool line_name_is_edge(const node::Chain* line_name, const node::Chain* name, int32_t which) {
  uint64_t n = node::chain_len(name);
  if (node::chain_len(line_name) <= n) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (node::chain_at(line_name, i) != node::chain_at(name, i)) return false;
  }
  return which == 1 ? suffix_is(line_name, n, "-start", 6) : suffix_is(line_name, n, "-end", 4);
}

int64_t named_line(const TrackList* list, const track::AreaMap* areas, uint32_t axis,
                   const node::Chain* name, int32_t mode, int64_t n) {
  if (name == nullptr) return -1;
  if (list != nullptr && (mode == 0 || mode == 3 || mode == 4)) {
    int64_t count = 0;
    uint64_t k = track::tracklist_name_count(list);
    for (uint64_t i = 0; i < k; ++i) {
      const track::LineName* ln = track::tracklist_name_at(list, i);
      if (ln == nullptr) continue;
      bool match = mode == 0 ? node::chain_equal(ln->name, name)
                             : line_name_is_edge(ln->name, name, mode - 2);
      if (!match) continue;
      ++count;
      if (count >= n || n <= 1) return ln->line;
    }
  }
  if (areas != nullptr && (mode == 1 || mode == 2)) {
    uint64_t k = rt::gcvec_length(areas->areas);
    for (uint64_t i = 0; i < k; ++i) {
      const track::Area* a = rt::gcvec_read<track::Area>(areas->areas, i);
      if (a == nullptr || !node::chain_equal(a->name, name)) continue;
      if (axis == 0) return (mode == 1 ? a->column_start : a->column_end) + 1;
      return (mode == 1 ? a->row_start : a->row_end) + 1;
    }
  }
  return -1;
}

bool resolve_edge(int32_t kind, const node::Chain* name, const TrackList* list,
                  const track::AreaMap* areas, uint32_t axis, int64_t explicit_count, double number,
                  bool is_start, int64_t* out_line, int64_t* out_span) {
  *out_line = 0;
  *out_span = 0;
  if (kind == 1) {
    int64_t n = trunc_line(number);
    if (n > 0) {
      *out_line = n;
      return true;
    }
    if (n == 0) return false;
    *out_line = clamp_line(explicit_count + 2 + n);
    return true;
  }
  if (kind == 2 || kind == 4) {
    int64_t n = trunc_line(number);
    *out_span = n < 1 ? 1 : n;
    return false;
  }
  if (kind == 3) {
    int64_t n = trunc_line(number);
    if (n < 1) n = 1;
    int64_t line = named_line(list, nullptr, axis, name, 0, n);
    if (line < 0) line = named_line(nullptr, areas, axis, name, is_start ? 1 : 2, n);
    if (line < 0) line = named_line(list, nullptr, axis, name, is_start ? 3 : 4, n);
    if (line < 0) return false;
    *out_line = clamp_line(line);
    return true;
  }
  return false;
}

void resolve_axis(const track::GridPlace* place, uint32_t axis, const TrackList* list,
                  const track::AreaMap* areas, int64_t explicit_count, int64_t* out_start,
                  int64_t* out_end, int32_t* out_placed, int64_t* out_span) {
  const track::GridLine* sv = place == nullptr ? nullptr : &place->lines[axis == 0 ? 0 : 2];
  const track::GridLine* ev = place == nullptr ? nullptr : &place->lines[axis == 0 ? 1 : 3];
  int64_t a = 0, as = 0, b = 0, bs = 0;
  bool ad = sv != nullptr && resolve_edge(sv->kind, sv->name, list, areas, axis, explicit_count,
                                          sv->number, true, &a, &as);
  bool bd = ev != nullptr && resolve_edge(ev->kind, ev->name, list, areas, axis, explicit_count,
                                          ev->number, false, &b, &bs);
  if (ad && bd) {
    int64_t s = a < b ? a : b;
    int64_t e = a < b ? b : a;
    if (e == s) e = s + 1;
    *out_start = s;
    *out_end = e;
    *out_placed = 1;
    *out_span = e - s;
  } else if (ad) {
    int64_t span = bs > 0 ? bs : 1;
    *out_start = a;
    *out_end = a + span;
    *out_placed = 1;
    *out_span = span;
  } else if (bd) {
    int64_t span = as > 0 ? as : 1;
    *out_start = b - span;
    *out_end = b;
    *out_placed = 1;
    *out_span = span;
  } else {
    int64_t span = as > 0 ? as : (bs > 0 ? bs : 1);
    *out_start = 0;
    *out_end = span;
    *out_placed = 0;
    *out_span = span;
  }
}

// ---------------------------------------------------------------------------
// Occupancy map
// ---------------------------------------------------------------------------

uint32_t bits_need(gc::Field<rt::GcVec>* map, uint64_t* words, uint64_t* map_rows, uint64_t rows,
                   uint64_t cols) {
  uint64_t need = (cols + 63) >> 6;
  if (need < 1) need = 1;
  if (*words >= need && *map_rows >= rows) return 0;
  uint64_t new_words = *words > need ? *words : need;
  uint64_t new_rows = *map_rows > rows ? *map_rows : rows;
  if (new_words == *words) {
    // Same row width: zero rows appended after the old ones leave every old
    // word in place.
    for (uint64_t i = *map_rows * *words; i < new_rows * new_words; ++i) {
      uint32_t st = rt::gcvec_append_raw(map->get(), 0).status;
      if (st != 0) return st;
    }
    *map_rows = new_rows;
    return 0;
  }
  rt::VecResult v = rt::gcvec_new_raw();
  if (v.status != 0) return v.status;
  for (uint64_t r = 0; r < new_rows; ++r) {
    for (uint64_t w = 0; w < new_words; ++w) {
      uint64_t word = 0;
      if (r < *map_rows && w < *words) word = rt::gcvec_read_raw(map->get(), r * *words + w);
      uint32_t st = rt::gcvec_append_raw(v.vec, word).status;
      if (st != 0) return st;
    }
  }
  *map = v.vec;
  *words = new_words;
  *map_rows = new_rows;
  return 0;
}

bool bits_get(const rt::GcVec* map, uint64_t words, uint64_t map_rows, uint64_t row, uint64_t col) {
  if (row >= map_rows || (col >> 6) >= words) return false;
  uint64_t w = rt::gcvec_read_raw(map, row * words + (col >> 6));
  return ((w >> (col & 63)) & 1) != 0;
}

void bits_set(rt::GcVec* map, uint64_t words, uint64_t row, uint64_t col) {
  uint64_t i = row * words + (col >> 6);
  rt::gcvec_set_raw(map, i, rt::gcvec_read_raw(map, i) | (uint64_t{1} << (col & 63)));
}

uint32_t occ_need(Grid* g, uint64_t rows, uint64_t cols) {
  return bits_need(&g->occ, &g->occ_words, &g->occ_rows, rows, cols);
}

bool occ_get(const Grid* g, uint64_t row, uint64_t col) {
  return bits_get(g->occ, g->occ_words, g->occ_rows, row, col);
}

uint32_t occ_set(Grid* g, uint64_t row, uint64_t col) {
  uint32_t st = occ_need(g, row + 1, col + 1);
  if (st == 0) bits_set(g->occ, g->occ_words, row, col);
  return st;
}

bool occ_free(const Grid* g, uint64_t r0, uint64_t c0, uint64_t r1, uint64_t c1) {
  // Cells outside the map are free.
  if (r1 > g->occ_rows) r1 = g->occ_rows;
  uint64_t cmax = g->occ_words * 64;
  if (c1 > cmax) c1 = cmax;
  for (uint64_t r = r0; r < r1; ++r) {
    for (uint64_t c = c0; c < c1; ++c) {
      if (occ_get(g, r, c)) return false;
    }
  }
  return true;
}

uint32_t occ_mark(Grid* g, uint64_t r0, uint64_t c0, uint64_t r1, uint64_t c1) {
  if (r1 <= r0 || c1 <= c0) return 0;
  uint32_t st = occ_need(g, r1, c1);
  if (st != 0) return st;
  for (uint64_t r = r0; r < r1; ++r) {
    for (uint64_t c = c0; c < c1; ++c) bits_set(g->occ, g->occ_words, r, c);
  }
  return 0;
}

uint32_t mark_item(Grid* g, const GridItem* it) {
  uint64_t r0, r1, c0, c1;
  span_of(it->row_start, it->row_end, &r0, &r1);
  span_of(it->col_start, it->col_end, &c0, &c1);
  return occ_mark(g, r0, c0, r1, c1);
}

bool free_at(const Grid* g, uint32_t axis, int64_t start, int64_t other_start, int64_t span,
             int64_t other_span) {
  uint64_t a = static_cast<uint64_t>(max0(start));
  uint64_t b = static_cast<uint64_t>(max0(other_start));
  uint64_t as = static_cast<uint64_t>(max0(span));
  uint64_t bs = static_cast<uint64_t>(max0(other_span));
  if (axis == 1) return occ_free(g, a, b, a + as, b + bs);
  return occ_free(g, b, a, b + bs, a + as);
}

// ---------------------------------------------------------------------------
// Auto-placement
// ---------------------------------------------------------------------------

int64_t explicit_of(const Grid* g, uint32_t axis) {
  return axis == 0 ? static_cast<int64_t>(g->explicit_cols) + g->col_offset
                   : static_cast<int64_t>(g->explicit_rows) + g->row_offset;
}

uint32_t ensure_tracks(Grid* g, uint32_t axis, uint64_t n) {
  rt::GcVec* v = grid_axis_vec(g, axis);
  while (rt::gcvec_length(v) < n) {
    Result<GTrack> t = implicit_track(g, axis, rt::gcvec_length(v));
    if (t.status != 0) return t.status;
    uint32_t st = append(v, t.value);
    if (st != 0) return st;
  }
  return 0;
}

uint32_t place_locked(Grid* g, GridItem* it, uint32_t major, uint32_t minor) {
  int64_t l = max0(item_start(it, major));
  int64_t len = item_end(it, major) - item_start(it, major);
  int64_t s = axis_span(it, minor);
  int64_t pos = 0;
  while (!free_at(g, major, l, pos, len, s)) ++pos;
  set_axis(it, minor, pos, pos + s);
  return mark_item(g, it);
}

uint32_t place_items(Grid* g) {
  uint32_t flow = g->style == nullptr ? 0 : cascade::style_grid_flow(g->style);
  uint32_t major = (flow & 1) != 0 ? 0 : 1;
  uint32_t minor = 1 - major;
  bool dense = (flow & 2) != 0;
  uint64_t n = grid_item_count(g);
  for (uint64_t i = 0; i < n; ++i) {
    GridItem* it = grid_item_at(g, i);
    if (axis_def(it, major) != 0 && axis_def(it, minor) != 0) {
      uint32_t st = mark_item(g, it);
      if (st != 0) return st;
    }
  }
  for (uint64_t i = 0; i < n; ++i) {
    GridItem* it = grid_item_at(g, i);
    if (axis_def(it, major) != 0 && axis_def(it, minor) == 0) {
      uint32_t st = place_locked(g, it, major, minor);
      if (st != 0) return st;
    }
  }
  int64_t count = explicit_of(g, minor);
  for (uint64_t i = 0; i < n; ++i) {
    GridItem* it = grid_item_at(g, i);
    int64_t v = axis_def(it, minor) != 0 ? item_end(it, minor) : axis_span(it, minor);
    if (v > 0 && v > count) count = v;
  }
  if (count < 1) count = 1;
  uint32_t st = ensure_tracks(g, minor, static_cast<uint64_t>(count));
  if (st != 0) return st;

  int64_t cur_major = 0, cur_minor = 0;
  for (uint64_t i = 0; i < n; ++i) {
    GridItem* it = grid_item_at(g, i);
    if (axis_def(it, major) != 0) continue;
    int64_t big = axis_span(it, major);
    if (axis_def(it, minor) == 0) {
      int64_t s = axis_span(it, minor);
      if (s > count) s = count;
      int64_t ma = dense ? 0 : cur_major;
      int64_t mi = dense ? 0 : cur_minor;
      for (;;) {
        if (mi + s > count) {
          mi = 0;
          ++ma;
        } else if (free_at(g, major, ma, mi, big, s)) {
          break;
        } else {
          ++mi;
        }
      }
      set_axis(it, major, ma, ma + big);
      set_axis(it, minor, mi, mi + s);
      st = mark_item(g, it);
      if (st != 0) return st;
      if (!dense) {
        cur_major = ma;
        cur_minor = mi + s;
      }
    } else {
      int64_t c = max0(item_start(it, minor));
      int64_t w = item_end(it, minor) - item_start(it, minor);
      int64_t ma = dense ? 0 : cur_major + (c < cur_minor ? 1 : 0);
      while (!free_at(g, major, ma, c, big, w)) ++ma;
      set_axis(it, major, ma, ma + big);
      st = mark_item(g, it);
      if (st != 0) return st;
      if (!dense) {
        cur_major = ma;
        cur_minor = c;
      }
    }
  }
  int64_t col_end = 0, row_end = 0;
  for (uint64_t i = 0; i < n; ++i) {
    GridItem* it = grid_item_at(g, i);
    if (it->col_end > col_end) col_end = it->col_end;
    if (it->row_end > row_end) row_end = it->row_end;
  }
  st = ensure_tracks(g, 0, static_cast<uint64_t>(col_end));
  if (st != 0) return st;
  return ensure_tracks(g, 1, static_cast<uint64_t>(row_end));
}

// ---------------------------------------------------------------------------
// Placement phase of grid_build
// ---------------------------------------------------------------------------

namespace {

// Puts `count` implicit tracks in front of the axis's tracks: the one next
// to the explicit grid has index 0.
uint32_t add_leading(Grid* g, uint32_t axis, int64_t count) {
  if (count <= 0) return 0;
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return v.status;
  for (int64_t k = count - 1; k >= 0; --k) {
    Result<GTrack> t = implicit_track(g, axis, static_cast<uint64_t>(k));
    if (t.status != 0) return t.status;
    uint32_t st = append(v.vec, t.value);
    if (st != 0) return st;
  }
  rt::GcVec* old = grid_axis_vec(g, axis);
  uint64_t n = rt::gcvec_length(old);
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t st = rt::gcvec_append_raw(v.vec, rt::gcvec_read_raw(old, i)).status;
    if (st != 0) return st;
  }
  if (axis == 0) {
    g->columns = v.vec;
  } else {
    g->rows = v.vec;
  }
  return 0;
}

}  // namespace

uint32_t grid_place_phase(Grid* g, rt::GcVec* item_boxes, const TrackList* cols,
                          const TrackList* rows, const track::AreaMap* areas) {
  int64_t min_col = 0, min_row = 0;
  uint64_t n = rt::gcvec_length(item_boxes);
  for (uint64_t i = 0; i < n; ++i) {
    Box* b = rt::gcvec_read<Box>(item_boxes, i);
    if (b == nullptr) continue;
    Result<GridItem> r = griditem_new(b);
    if (r.status != 0) return r.status;
    GridItem* it = r.value;
    const track::GridPlace* p = b->style == nullptr ? nullptr : cascade::style_grid_place(b->style);
    int64_t s = 0, e = 0, span = 1;
    int32_t placed = 0;
    resolve_axis(p, 0, cols, areas, static_cast<int64_t>(g->explicit_cols), &s, &e, &placed, &span);
    it->col_start = s - 1;
    it->col_end = e - 1;
    it->col_placed = placed;
    it->col_span = span;
    if (placed != 0 && it->col_start < min_col) min_col = it->col_start;
    resolve_axis(p, 1, rows, areas, static_cast<int64_t>(g->explicit_rows), &s, &e, &placed, &span);
    it->row_start = s - 1;
    it->row_end = e - 1;
    it->row_placed = placed;
    it->row_span = span;
    if (placed != 0 && it->row_start < min_row) min_row = it->row_start;
    uint32_t st = append(g->items, it);
    if (st != 0) return st;
  }
  g->col_offset = -min_col;
  g->row_offset = -min_row;
  uint64_t count = grid_item_count(g);
  for (uint64_t i = 0; i < count; ++i) {
    GridItem* it = grid_item_at(g, i);
    if (it->col_placed != 0) {
      it->col_start += g->col_offset;
      it->col_end += g->col_offset;
    }
    if (it->row_placed != 0) {
      it->row_start += g->row_offset;
      it->row_end += g->row_offset;
    }
  }
  uint32_t st = add_leading(g, 0, g->col_offset);
  if (st != 0) return st;
  st = add_leading(g, 1, g->row_offset);
  if (st != 0) return st;
  return place_items(g);
}

}  // namespace grid
