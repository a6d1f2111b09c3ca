// Grid track sizing and area geometry (see grid.h).
#include <cmath>

#include "layout/grid/grid.h"

namespace grid {

namespace {

constexpr int kRounds = 32;
constexpr double kEpsilon = 1e-6;

// Content-alignment values read here.
constexpr uint32_t kFlexEnd = 2;
constexpr uint32_t kCenter = 3;
constexpr uint32_t kSpaceBetween = 4;
constexpr uint32_t kSpaceAround = 5;
constexpr uint32_t kSpaceEvenly = 6;
constexpr uint32_t kStretch = 7;
constexpr uint32_t kEnd = 10;
constexpr uint32_t kRight = 12;
constexpr uint32_t kNormal = 13;

uint64_t count_of(const Grid* g, uint32_t axis) {
  return grid_axis_count(g, axis);
}

GTrack* at(const Grid* g, uint32_t axis, uint64_t i) {
  return grid_axis_at(g, axis, i);
}

double sum_base(const Grid* g, uint32_t axis) {
  double s = 0;
  uint64_t n = count_of(g, axis);
  for (uint64_t i = 0; i < n; ++i) s += at(g, axis, i)->base;
  return s;
}

// The spanned index range [a, b) clipped to the track list.
void clip(const Grid* g, uint32_t axis, int64_t start, int64_t end, uint64_t* a, uint64_t* b) {
  int64_t n = static_cast<int64_t>(count_of(g, axis));
  int64_t s = start < 0 ? 0 : start;
  int64_t e = end > n ? n : end;
  if (e < s) e = s;
  *a = static_cast<uint64_t>(s);
  *b = static_cast<uint64_t>(e);
}

}  // namespace

bool min_from_min_content(const GTrack* t) {
  return t->min_kind == track::kAuto || t->min_kind == track::kMinContent;
}
bool min_from_max_content(const GTrack* t) {
  return t->min_kind == track::kMaxContent;
}
bool max_from_min_content(const GTrack* t) {
  return t->max_kind == track::kMinContent;
}
bool max_from_max_content(const GTrack* t) {
  return t->max_kind == track::kMaxContent || t->max_kind == track::kAuto;
}
bool track_is_flexible(const GTrack* t) {
  return t->max_kind == track::kFr;
}
bool track_is_intrinsic(const GTrack* t) {
  return track::ts_is_intrinsic(t->min_kind) || track::ts_is_intrinsic(t->max_kind);
}
double gap_count(uint64_t n) {
  return n <= 1 ? 0 : static_cast<double>(n - 1);
}

// ---------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------

void init_tracks(Grid* g, uint32_t axis, bool definite, double size) {
  uint64_t n = count_of(g, axis);
  for (uint64_t i = 0; i < n; ++i) {
    GTrack* t = at(g, axis, i);
    t->base = 0;
    if (t->min_kind == track::kLength) {
      t->base = t->min_value;
    } else if (t->min_kind == track::kPercent && definite) {
      t->base = size * t->min_value / 100;
    }
    t->limit = grid_inf();
    if (t->max_kind == track::kLength) {
      t->limit = t->max_value;
    } else if (t->max_kind == track::kPercent && definite) {
      t->limit = size * t->max_value / 100;
    }
    if (!grid_is_inf(t->limit) && t->limit < t->base) t->limit = t->base;
  }
}

bool spans_flexible(const Grid* g, uint32_t axis, int64_t start, int64_t end) {
  uint64_t a, b;
  clip(g, axis, start, end, &a, &b);
  for (uint64_t i = a; i < b; ++i) {
    if (track_is_flexible(at(g, axis, i))) return true;
  }
  return false;
}

bool track_affected(const GTrack* t, uint32_t target) {
  switch (target) {
    case 0:
      return min_from_min_content(t);
    case 1:
      return min_from_max_content(t);
    case 2:
      return max_from_min_content(t);
    case 4:
      return t->min_kind == track::kMinContent;
    default:
      return max_from_max_content(t);
  }
}

double room_of(const GTrack* t, bool limit) {
  if (limit || grid_is_inf(t->limit)) return grid_inf();
  double r = t->limit - t->base;
  return r > 0 ? r : 0;
}

void add_to(GTrack* t, bool limit, double amount) {
  if (!limit) {
    t->base += amount;
    return;
  }
  t->limit = (grid_is_inf(t->limit) ? t->base : t->limit) + amount;
  if (t->fit_content != 0 && t->fit_kind == track::kLength && t->limit > t->fit_value) {
    t->limit = t->fit_value;
  }
}

uint32_t distribute(Grid* g, uint32_t axis, int64_t start, int64_t end, uint32_t target, bool limit,
                    double amount) {
  if (!(amount > 0)) return 0;
  uint64_t a, b;
  clip(g, axis, start, end, &a, &b);
  double current = 0;
  uint64_t affected = 0;
  for (uint64_t i = a; i < b; ++i) {
    const GTrack* t = at(g, axis, i);
    current += limit ? (grid_is_inf(t->limit) ? t->base : t->limit) : t->base;
    if (track_affected(t, target)) ++affected;
  }
  double extra = amount - current;
  if (affected == 0 || !(extra > 0)) return 0;
  double remaining = extra;
  for (int round = 0; round < kRounds && remaining > kEpsilon; ++round) {
    uint64_t with_room = 0;
    for (uint64_t i = a; i < b; ++i) {
      const GTrack* t = at(g, axis, i);
      if (track_affected(t, target) && room_of(t, limit) > 0) ++with_room;
    }
    if (with_room == 0) {
      // Nothing has room left: share what remains equally past the limits.
      double share = remaining / static_cast<double>(affected);
      for (uint64_t i = a; i < b; ++i) {
        GTrack* t = at(g, axis, i);
        if (track_affected(t, target)) add_to(t, limit, share);
      }
      break;
    }
    double share = remaining / static_cast<double>(with_room);
    double given = 0;
    for (uint64_t i = a; i < b; ++i) {
      GTrack* t = at(g, axis, i);
      if (!track_affected(t, target)) continue;
      double room = room_of(t, limit);
      if (!(room > 0)) continue;
      double give = share < room ? share : room;
      add_to(t, limit, give);
      given += give;
    }
    remaining = given <= 0 ? 0 : remaining - given;
  }
  return 0;
}

uint32_t grow_for_item(Grid* g, uint32_t axis, const GridItem* it, int64_t start, int64_t end,
                       int64_t span) {
  double gaps = static_cast<double>(span - 1) * grid_gap_axis(g, axis);
  double mn = item_min(it, axis) - gaps;
  double mx = item_max(it, axis) - gaps;
  uint32_t st = distribute(g, axis, start, end, 0, false, mn);
  if (st == 0) st = distribute(g, axis, start, end, 1, false, mx);
  if (st == 0) st = distribute(g, axis, start, end, 2, true, mn);
  if (st == 0) st = distribute(g, axis, start, end, 3, true, mx);
  if (st != 0) return st;
  if (axis == 0 && it->col_fixed > it->col_min) {
    double f = it->col_fixed - gaps;
    st = distribute(g, axis, start, end, 4, false, f);
    if (st == 0) st = distribute(g, axis, start, end, 2, true, f);
  }
  return st;
}

uint32_t resolve_intrinsic(Grid* g, uint32_t axis) {
  uint64_t n = grid_item_count(g);
  uint64_t tracks = count_of(g, axis);
  // Spans are visited in increasing order, each with its items in item
  // order; spans no item has change nothing and are skipped.
  int64_t s = 1;
  for (;;) {
    for (uint64_t i = 0; i < tracks; ++i) at(g, axis, i)->frozen = 0;
    for (uint64_t i = 0; i < n; ++i) {
      const GridItem* it = grid_item_at(g, i);
      int64_t a = item_start(it, axis), b = item_end(it, axis);
      if (b - a != s || a < 0) continue;
      if (s != 1 && spans_flexible(g, axis, a, b)) continue;
      uint32_t st = grow_for_item(g, axis, it, a, b, s);
      if (st != 0) return st;
    }
    int64_t next = 0;
    for (uint64_t i = 0; i < n; ++i) {
      const GridItem* it = grid_item_at(g, i);
      int64_t span = item_end(it, axis) - item_start(it, axis);
      if (span > s && (next == 0 || span < next)) next = span;
    }
    if (next == 0) break;
    s = next;
  }
  for (uint64_t i = 0; i < tracks; ++i) {
    GTrack* t = at(g, axis, i);
    if (grid_is_inf(t->limit) || t->limit < t->base) t->limit = t->base;
  }
  return 0;
}

void maximise(Grid* g, uint32_t axis, bool definite, double size) {
  uint64_t n = count_of(g, axis);
  if (!definite) {
    for (uint64_t i = 0; i < n; ++i) {
      GTrack* t = at(g, axis, i);
      if (!grid_is_inf(t->limit) && t->limit > t->base) t->base = t->limit;
    }
    return;
  }
  double free = size - (sum_base(g, axis) + gap_count(n) * grid_gap_axis(g, axis));
  if (!(free > 0)) return;
  double remaining = free;
  for (int round = 0; round < kRounds && remaining > kEpsilon; ++round) {
    uint64_t growable = 0;
    for (uint64_t i = 0; i < n; ++i) {
      const GTrack* t = at(g, axis, i);
      if (!grid_is_inf(t->limit) && t->limit > t->base) ++growable;
    }
    if (growable == 0) break;
    double share = remaining / static_cast<double>(growable);
    double given = 0;
    for (uint64_t i = 0; i < n; ++i) {
      GTrack* t = at(g, axis, i);
      if (grid_is_inf(t->limit) || !(t->limit > t->base)) continue;
      double room = t->limit - t->base;
      double give = share < room ? share : room;
      t->base += give;
      given += give;
    }
    remaining = given <= 0 ? 0 : remaining - given;
  }
}

void expand_flexible(Grid* g, uint32_t axis, bool definite, double size) {
  uint64_t n = count_of(g, axis);
  bool any = false;
  for (uint64_t i = 0; i < n && !any; ++i) any = track_is_flexible(at(g, axis, i));
  if (!any) return;
  double fr = 0;
  if (definite) {
    double space = size - gap_count(n) * grid_gap_axis(g, axis);
    bool froze = true;
    for (uint64_t iter = 0; froze && iter <= n; ++iter) {
      froze = false;
      double used = 0, flex_sum = 0;
      for (uint64_t i = 0; i < n; ++i) {
        const GTrack* t = at(g, axis, i);
        if (!track_is_flexible(t) || t->frozen != 0) {
          used += t->base;
        } else {
          flex_sum += t->max_value;
        }
      }
      double leftover = space - used;
      if (flex_sum < 1) flex_sum = 1;
      fr = (leftover > 0 ? leftover : 0) / flex_sum;
      for (uint64_t i = 0; i < n; ++i) {
        GTrack* t = at(g, axis, i);
        if (track_is_flexible(t) && t->frozen == 0 && t->base > t->max_value * fr) {
          t->frozen = 1;
          froze = true;
        }
      }
    }
  } else {
    for (uint64_t i = 0; i < n; ++i) {
      const GTrack* t = at(g, axis, i);
      if (!track_is_flexible(t)) continue;
      double v = t->base / (t->max_value > 1 ? t->max_value : 1);
      if (v > fr) fr = v;
    }
  }
  for (uint64_t i = 0; i < n; ++i) {
    GTrack* t = at(g, axis, i);
    if (track_is_flexible(t) && t->frozen == 0) t->base = gmax(t->base, t->max_value * fr);
    t->frozen = 0;
  }
}

void stretch_auto(Grid* g, uint32_t axis, bool definite, uint32_t align, double size) {
  if (!definite || (align != kStretch && align != kNormal)) return;
  uint64_t n = count_of(g, axis);
  double used = gap_count(n) * grid_gap_axis(g, axis) + sum_base(g, axis);
  uint64_t autos = 0;
  for (uint64_t i = 0; i < n; ++i) autos += at(g, axis, i)->max_kind == track::kAuto ? 1 : 0;
  double free = size - used;
  if (autos == 0 || !(free > 0)) return;
  double share = free / static_cast<double>(autos);
  for (uint64_t i = 0; i < n; ++i) {
    GTrack* t = at(g, axis, i);
    if (t->max_kind == track::kAuto) t->base += share;
  }
}

uint32_t grid_size_axis(Grid* g, uint32_t axis, bool definite, uint32_t align, double size) {
  init_tracks(g, axis, definite, size);
  uint32_t st = resolve_intrinsic(g, axis);
  if (st != 0) return st;
  maximise(g, axis, definite, size);
  expand_flexible(g, axis, definite, size);
  stretch_auto(g, axis, definite, align, size);
  uint64_t n = count_of(g, axis);
  for (uint64_t i = 0; i < n; ++i) {
    GTrack* t = at(g, axis, i);
    if (t->fit_content != 0) {
      double lim = grid_inf();
      if (t->fit_kind == track::kPercent) {
        if (definite) lim = size * t->fit_value / 100;
      } else {
        lim = t->fit_value;
      }
      t->base = gmin(t->base, lim);
    }
    // A base size is never negative, and never other than finite.
    if (!(t->base > 0) || !std::isfinite(t->base)) t->base = 0;
  }
  return 0;
}

void grid_place_tracks(Grid* g, uint32_t axis, bool definite, uint32_t align, double size) {
  uint64_t n = count_of(g, axis);
  if (n == 0) return;
  double gap = grid_gap_axis(g, axis);
  double total = gap_count(n) * gap + sum_base(g, axis);
  double free = definite && size - total > 0 ? size - total : 0;
  double cnt = static_cast<double>(n);
  double offset = 0, step = gap;
  if (align == kCenter) {
    offset = free / 2;
  } else if (align == kFlexEnd || align == kEnd || align == kRight) {
    offset = free;
  } else if (align == kSpaceBetween) {
    if (n > 1) step = gap + free / (cnt - 1);
  } else if (align == kSpaceAround) {
    offset = (free / cnt) / 2;
    step = gap + free / cnt;
  } else if (align == kSpaceEvenly) {
    offset = free / (cnt + 1);
    step = gap + free / (cnt + 1);
  }
  double p = offset;
  for (uint64_t i = 0; i < n; ++i) {
    GTrack* t = at(g, axis, i);
    t->pos = p;
    p += t->base + step;
  }
}

double grid_track_pos(const Grid* g, uint32_t axis, uint64_t i) {
  const GTrack* t = at(g, axis, i);
  return t == nullptr ? 0 : t->pos;
}

double grid_track_size(const Grid* g, uint32_t axis, uint64_t i) {
  const GTrack* t = at(g, axis, i);
  return t == nullptr ? 0 : t->base;
}

double grid_area_pos(const Grid* g, uint32_t axis, const GridItem* it) {
  int64_t s = item_start(it, axis);
  if (s < 0) s = 0;
  uint64_t n = count_of(g, axis);
  if (static_cast<uint64_t>(s) < n) return at(g, axis, static_cast<uint64_t>(s))->pos;
  if (n == 0) return 0;
  const GTrack* last = at(g, axis, n - 1);
  return last->pos + last->base;
}

double grid_area_size(const Grid* g, uint32_t axis, const GridItem* it) {
  uint64_t a, b;
  clip(g, axis, item_start(it, axis), item_end(it, axis), &a, &b);
  if (b <= a) return 0;
  double sum = grid_gap_axis(g, axis) * static_cast<double>(b - a - 1);
  for (uint64_t i = a; i < b; ++i) sum += at(g, axis, i)->base;
  return sum > 0 ? sum : 0;
}

}  // namespace grid
