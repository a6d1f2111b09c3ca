// Computed grid records: tracks, line names, track lists, areas and placements.
#include "css/values/track.h"

#include <cstddef>

namespace track {

namespace {

gc::TypeReg<Track> reg_track(kTypeTrack, "Track", 0);
gc::TypeReg<LineName> reg_linename(kTypeLineName, "LineName", 0, {offsetof(LineName, name)});
gc::TypeReg<TrackList> reg_tracklist(kTypeTrackList, "TrackList", 0,
                                     {offsetof(TrackList, tracks),
                                      offsetof(TrackList, line_names)});
gc::TypeReg<Area> reg_area(kTypeArea, "Area", 0, {offsetof(Area, name)});
gc::TypeReg<AreaMap> reg_areamap(kTypeAreaMap, "AreaMap", 0, {offsetof(AreaMap, areas)});
gc::TypeReg<GridPlace> reg_gridplace(kTypeGridPlace, "GridPlace", 0,
                                     {offsetof(GridPlace, lines[0].name),
                                      offsetof(GridPlace, lines[1].name),
                                      offsetof(GridPlace, lines[2].name),
                                      offsetof(GridPlace, lines[3].name)});

}  // namespace

Result<Track> track_new(int32_t min_kind, int32_t max_kind, double min_value, double max_value) {
  Track* t = rt::gc_new<Track>(kTypeTrack);
  if (t == nullptr) return {1, nullptr};
  t->min_kind = min_kind;
  t->min_value = min_value;
  t->max_kind = max_kind;
  t->max_value = max_value;
  t->fit_kind = kAuto;
  return {0, t};
}

Result<Track> track_fixed(int32_t kind, double value) {
  if (kind == kFr) return track_new(kAuto, kFr, 0, value);
  return track_new(kind, kind, value, value);
}

Result<LineName> linename_new(node::Chain* name, int64_t line) {
  LineName* l = rt::gc_new<LineName>(kTypeLineName);
  if (l == nullptr) return {1, nullptr};
  l->name = name;
  l->line = line;
  return {0, l};
}

Result<TrackList> tracklist_new() {
  TrackList* list = rt::gc_new<TrackList>(kTypeTrackList);
  if (list == nullptr) return {1, nullptr};
  rt::VecResult a = rt::gcvec_new();
  if (a.status != 0) return {a.status, nullptr};
  list->tracks = a.vec;
  rt::VecResult b = rt::gcvec_new();
  if (b.status != 0) return {b.status, nullptr};
  list->line_names = b.vec;
  return {0, list};
}

uint64_t tracklist_count(const TrackList* list) {
  return list == nullptr ? 0 : rt::gcvec_length(list->tracks);
}

Track* tracklist_at(const TrackList* list, uint64_t i) {
  return rt::gcvec_read<Track>(list->tracks, i);
}

rt::GcVec* tracklist_names(const TrackList* list) {
  return list->line_names;
}

uint64_t tracklist_name_count(const TrackList* list) {
  return list == nullptr ? 0 : rt::gcvec_length(list->line_names);
}

LineName* tracklist_name_at(const TrackList* list, uint64_t i) {
  return rt::gcvec_read<LineName>(list->line_names, i);
}

Result<Area> area_new(node::Chain* name, int64_t row_start, int64_t column_start, int64_t row_end,
                      int64_t column_end) {
  Area* a = rt::gc_new<Area>(kTypeArea);
  if (a == nullptr) return {1, nullptr};
  a->name = name;
  a->row_start = row_start;
  a->column_start = column_start;
  a->row_end = row_end;
  a->column_end = column_end;
  return {0, a};
}

Result<AreaMap> areamap_new(int64_t columns, int64_t rows) {
  AreaMap* m = rt::gc_new<AreaMap>(kTypeAreaMap);
  if (m == nullptr) return {1, nullptr};
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  m->areas = v.vec;
  m->columns = columns;
  m->rows = rows;
  return {0, m};
}

Result<GridPlace> gridplace_new() {
  GridPlace* p = rt::gc_new<GridPlace>(kTypeGridPlace);
  if (p == nullptr) return {1, nullptr};
  return {0, p};
}

}  // namespace track
