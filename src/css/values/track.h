// Grid values as computed styles keep them: track sizes (Track), named
// lines (LineName), track lists (TrackList), named areas (Area) with their
// map (AreaMap), and the placement of a grid item (GridPlace). The CSS
// value readers fill them; grid layout, animations and computed-style reads
// consume them and never change them. Main thread only.
#pragma once

#include <cstdint>

#include "dom/node/node.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace track {

// Record type ids.
inline constexpr uint32_t kTypeTrack = gc::kTypeTrack;
inline constexpr uint32_t kTypeLineName = gc::kTypeLineName;
inline constexpr uint32_t kTypeTrackList = gc::kTypeTrackList;
inline constexpr uint32_t kTypeArea = gc::kTypeArea;
inline constexpr uint32_t kTypeAreaMap = gc::kTypeAreaMap;
inline constexpr uint32_t kTypeGridPlace = gc::kTypeGridPlace;

template <typename T>
using Result = node::Result<T>;

// Track sizing kinds: 0 length (px), 1 percentage, 2 auto, 3 min-content,
// 4 max-content, 5 fr, 6 length plus percentage (percentage part in the
// percent field).
enum SizingKind : int32_t {
  kLength = 0,
  kPercent = 1,
  kAuto = 2,
  kMinContent = 3,
  kMaxContent = 4,
  kFr = 5,
  kLengthPercent = 6,
};

// One track size.
struct Track {
  int32_t min_kind;
  double min_value;
  int32_t max_kind;
  double max_value;
  double min_percent;
  double max_percent;
  int32_t fit_kind;  // argument kind of fit-content(); 2 otherwise
  double fit_value;
  int32_t fit_content;  // 1 for fit-content()
};

// A named grid line: the name as written and its 1-based line number.
struct LineName {
  gc::Field<node::Chain> name;
  int64_t line;
};

// A track list: explicit tracks (integer repeats expanded, the auto repeat
// once) and named lines.
struct TrackList {
  gc::Field<rt::GcVec> tracks;      // Track references
  gc::Field<rt::GcVec> line_names;  // LineName references
  uint64_t auto_start;
  uint64_t auto_count;
  int32_t auto_repeat;
  int32_t auto_fit;
  uint64_t repeat_count;
  uint64_t repeat_start;
  uint64_t repeat_length;
  int32_t subgrid;
};

// One named area; ends exclusive.
struct Area {
  gc::Field<node::Chain> name;
  int64_t row_start;
  int64_t column_start;
  int64_t row_end;
  int64_t column_end;
};

// The value of grid-template-areas.
struct AreaMap {
  gc::Field<rt::GcVec> areas;  // Area references
  int64_t columns;
  int64_t rows;
};

// One grid line of a placement: kind 0 auto, 1 line number, 2 span count,
// 3 named line, 4 span to a named line.
struct GridLine {
  int32_t kind;
  double number;
  gc::Field<node::Chain> name;
};

// Column start, column end, row start, row end.
struct GridPlace {
  GridLine lines[4];
};

Result<Track> track_new(int32_t min_kind, int32_t max_kind, double min_value, double max_value);
Result<Track> track_fixed(int32_t kind, double value);
inline int32_t track_min_kind(const Track* t) {
  return t->min_kind;
}
inline int32_t track_max_kind(const Track* t) {
  return t->max_kind;
}
inline bool ts_is_intrinsic(int32_t kind) {
  return kind == kAuto || kind == kMinContent || kind == kMaxContent;
}
inline bool ts_is_flexible(int32_t kind) {
  return kind == kFr;
}

Result<LineName> linename_new(node::Chain* name, int64_t line);
Result<TrackList> tracklist_new();
uint64_t tracklist_count(const TrackList* list);
Track* tracklist_at(const TrackList* list, uint64_t i);
rt::GcVec* tracklist_names(const TrackList* list);
uint64_t tracklist_name_count(const TrackList* list);
LineName* tracklist_name_at(const TrackList* list, uint64_t i);

Result<Area> area_new(node::Chain* name, int64_t row_start, int64_t column_start, int64_t row_end,
                      int64_t column_end);
Result<AreaMap> areamap_new(int64_t columns, int64_t rows);
Result<GridPlace> gridplace_new();

}  // namespace track
