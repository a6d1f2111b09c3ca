// Grid records, the explicit grid (automatic repeats, auto-fit, areas,
// implicit tracks, subgrid columns), line resolution and auto-placement
// (sparse and dense, locked items, offsets before the explicit grid), the
// occupancy map, and track sizing with area geometry.
#include "layout/grid/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "css/values/grid.h"

namespace {

using box::Box;
using grid::Grid;
using grid::GridItem;
using grid::GTrack;
using track::Track;
using track::TrackList;

node::Chain* chain(const std::string& s) {
  node::Chain* c = node::chain_new().value;
  for (char ch : s) node::chain_push(c, static_cast<uint8_t>(ch));
  return c;
}

void add(TrackList* l, int32_t min_kind, double min_v, int32_t max_kind, double max_v) {
  Track* t = track::track_new(min_kind, max_kind, min_v, max_v).value;
  rt::gcvec_append_raw(l->tracks, reinterpret_cast<uint64_t>(t));
}

void px(TrackList* l, double v) {
  add(l, track::kLength, v, track::kLength, v);
}

void name(TrackList* l, const std::string& n, int64_t line) {
  track::LineName* ln = track::linename_new(chain(n), line).value;
  rt::gcvec_append_raw(l->line_names, reinterpret_cast<uint64_t>(ln));
}

TrackList* list() {
  return track::tracklist_new().value;
}

cascade::Style* style() {
  return cascade::style_initial().value;
}

Box* item_box(Box* parent, track::GridPlace* place = nullptr) {
  cascade::Style* s = style();
  s->grid_place = place;
  Box* b = box::box_new(box::kBlock, s, nullptr).value;
  if (parent != nullptr) box::box_add(parent, b);
  return b;
}

// A placement: kinds and numbers of column start, column end, row start,
// row end.
track::GridPlace* place(std::vector<std::pair<int32_t, double>> lines,
                        std::vector<std::string> names = {}) {
  track::GridPlace* p = track::gridplace_new().value;
  for (size_t i = 0; i < lines.size(); ++i) {
    p->lines[i].kind = lines[i].first;
    p->lines[i].number = lines[i].second;
    if (i < names.size() && !names[i].empty()) p->lines[i].name = chain(names[i]);
  }
  return p;
}

struct Built {
  Grid* g;
  rt::GcVec* boxes;
};

Built build(cascade::Style* cs, std::vector<track::GridPlace*> places, double width = 300,
            bool rows_def = false, double height = 0) {
  // The places are held only by the vector's buffer, which the collector
  // does not see: a root range keeps them while the boxes are made.
  rt::gc_root_register(places.data(), places.size() * sizeof(places[0]));
  Built b = {grid::grid_new(cs).value, rt::gcvec_new().vec};
  for (track::GridPlace* p : places) {
    rt::gcvec_append_raw(b.boxes, reinterpret_cast<uint64_t>(item_box(nullptr, p)));
  }
  rt::gc_root_unregister(places.data());
  EXPECT_EQ(grid::grid_build(b.g, b.boxes, rows_def, width, height), 0u);
  return b;
}

std::vector<int64_t> area(const GridItem* it) {
  return {it->row_start, it->col_start, it->row_end, it->col_end};
}

TEST(GridRecords, DefaultsAndHelpers) {
  GTrack* t = grid::gtrack_new().value;
  EXPECT_EQ(t->min_kind, track::kAuto);
  EXPECT_TRUE(grid::grid_is_inf(t->limit));
  GridItem* it = grid::griditem_new(nullptr).value;
  EXPECT_EQ(it->col_end, 1);
  EXPECT_EQ(it->measured_width, -1);
  EXPECT_EQ(grid::gmin(1, 2), 1);
  EXPECT_EQ(grid::gmax(NAN, 2), 2);
  EXPECT_TRUE(grid::grid_is_inf(1e17));
  EXPECT_FALSE(grid::grid_is_inf(9.9e16));
  double out = 7;
  EXPECT_FALSE(grid::definite_fn(track::kPercent, false, &out, 50, 200));
  EXPECT_EQ(out, 7);
  EXPECT_TRUE(grid::definite_fn(track::kPercent, true, &out, 50, 200));
  EXPECT_EQ(out, 100);
}

TEST(ExplicitGrid, AutomaticRepeatCounts) {
  TrackList* a = list();
  px(a, 100);
  px(a, 50);
  a->auto_repeat = 1;
  a->auto_start = 1;
  a->auto_count = 1;
  EXPECT_EQ(grid::repeat_count(a, true, 500, 10, 500), 6u);
  EXPECT_EQ(grid::repeat_count(a, false, 500, 10, 500), 1u);
  EXPECT_EQ(grid::repeat_count(a, true, -5, 10, 500), 1u);
  EXPECT_EQ(grid::repeat_count(a, true, NAN, 10, 500), 1u);
  EXPECT_EQ(grid::repeat_count(a, true, 1e30, 0, 1e30), 10000u);
  TrackList* fr = list();
  add(fr, track::kAuto, 0, track::kFr, 1);
  fr->auto_repeat = 1;
  fr->auto_count = 1;
  EXPECT_EQ(grid::repeat_count(fr, true, 500, 0, 500), 1u);
  TrackList* mm = list();
  add(mm, track::kLength, 10, track::kPercent, 20);
  mm->auto_repeat = 1;
  mm->auto_count = 1;
  EXPECT_EQ(grid::repeat_count(mm, true, 1000, 0, 1000), 5u);
  EXPECT_EQ(grid::repeat_count(nullptr, true, 1000, 0, 1000), 1u);
}

TEST(ExplicitGrid, AutoFitGeneratesOnlyWhatTheItemsFill) {
  TrackList* l = list();
  px(l, 100);
  l->auto_repeat = 1;
  l->auto_fit = 1;
  l->auto_count = 1;
  cascade::Style* cs = style();
  cascade::style_set_grid_columns(cs, l);
  EXPECT_EQ(build(cs, {nullptr, nullptr, nullptr}, 1000).g->explicit_cols, 3u);
  EXPECT_EQ(build(cs, {}, 1000).g->explicit_cols, 1u);
  l->auto_fit = 0;
  EXPECT_EQ(build(cs, {}, 1000).g->explicit_cols, 10u);
}

TEST(ExplicitGrid, AreasAndImplicitTracks) {
  cascade::Style* cs = style();
  TrackList* cols = list();
  px(cols, 100);
  cascade::style_set_grid_columns(cs, cols);
  track::AreaMap* m = track::areamap_new(3, 2).value;
  cs->grid_areas = m;
  TrackList* autos = list();
  px(autos, 10);
  px(autos, 20);
  cs->grid_auto_columns = autos;
  Built b = build(cs, {});
  EXPECT_EQ(b.g->explicit_cols, 3u);
  EXPECT_EQ(b.g->explicit_rows, 2u);
  // Implicit tracks repeat grid-auto-columns over their positions.
  std::vector<double> sizes;
  for (uint64_t i = 1; i < 3; ++i) sizes.push_back(grid::grid_col(b.g, i)->min_value);
  EXPECT_EQ(sizes, (std::vector<double>{20, 10}));
  EXPECT_EQ(grid::implicit_track(b.g, 0, 3).value->min_value, 20);
}

TEST(ExplicitGrid, SubgridImportsTheParentsColumns) {
  cascade::Style* ps = style();
  TrackList* cols = list();
  for (double v : {10, 20, 30, 40}) px(cols, v);
  cascade::style_set_grid_columns(ps, cols);
  Built parent = build(ps, {});
  for (uint64_t i = 0; i < 4; ++i) grid::grid_col(parent.g, i)->base = 10.0 * (i + 1);
  parent.g->col_gap = 3;
  cascade::Style* ss = style();
  TrackList* sub = list();
  sub->subgrid = 1;
  cascade::style_set_grid_columns(ss, sub);
  GridItem* it = grid::griditem_new(box::box_new(box::kGrid, ss, nullptr).value).value;
  it->col_start = 2;
  it->col_end = 5;
  grid::grid_sub_set(parent.g, it);
  EXPECT_EQ(grid::grid_sub_pending(), 2u);
  Built child = build(ss, {});
  EXPECT_EQ(grid::grid_sub_pending(), 0u);
  ASSERT_EQ(child.g->explicit_cols, 2u);
  EXPECT_EQ(grid::grid_col(child.g, 0)->min_value, 30);
  EXPECT_EQ(grid::grid_col(child.g, 1)->min_value, 40);
  EXPECT_EQ(child.g->col_gap, 3);
  // Without a pending record a subgrid has no column template.
  EXPECT_EQ(build(ss, {}).g->explicit_cols, 0u);
}

TEST(Placement, LineResolution) {
  struct Row {
    std::vector<std::pair<int32_t, double>> cols;
    int64_t start, end, span;
    int32_t placed;
  };
  const Row rows[] = {
      {{{1, 2}, {2, 3}}, 1, 4, 3, 1},   // 2 / span 3
      {{{2, 2}, {1, 5}}, 2, 4, 2, 1},   // span 2 / 5
      {{{1, 5}, {1, 2}}, 1, 4, 3, 1},   // 5 / 2
      {{{1, 3}, {1, 3}}, 2, 3, 1, 1},   // 3 / 3
      {{{2, 2}, {2, 3}}, -1, 1, 2, 0},  // span 2 / span 3
      {{{0, 0}, {2, 3}}, -1, 2, 3, 0},  // auto / span 3
  };
  for (const Row& r : rows) {
    int64_t s = 0, e = 0, span = 0;
    int32_t placed = 0;
    grid::resolve_axis(place(r.cols), 0, nullptr, nullptr, 3, &s, &e, &placed, &span);
    EXPECT_EQ(std::vector<int64_t>({s - 1, e - 1, span, placed}),
              std::vector<int64_t>({r.start, r.end, r.span, r.placed}));
  }
  int64_t line = 0, span = 0;
  EXPECT_TRUE(grid::resolve_edge(1, nullptr, nullptr, nullptr, 0, 3, -1, true, &line, &span));
  EXPECT_EQ(line, 4);
  EXPECT_TRUE(grid::resolve_edge(1, nullptr, nullptr, nullptr, 0, 3, -5, true, &line, &span));
  EXPECT_EQ(line, 0);
  EXPECT_FALSE(grid::resolve_edge(1, nullptr, nullptr, nullptr, 0, 3, 0, true, &line, &span));
  // Hostile numbers are kept within the honoured range.
  EXPECT_TRUE(grid::resolve_edge(1, nullptr, nullptr, nullptr, 0, 3, 1e300, true, &line, &span));
  EXPECT_EQ(line, grid::kMaxLine);
  EXPECT_FALSE(grid::resolve_edge(2, nullptr, nullptr, nullptr, 0, 3, NAN, true, &line, &span));
  EXPECT_EQ(span, 1);
}

TEST(Placement, NamedLinesAreasAndEdges) {
  TrackList* l = list();
  px(l, 10);
  px(l, 10);
  px(l, 10);
  name(l, "a", 1);
  name(l, "foo-start", 2);
  name(l, "a", 3);
  track::AreaMap* m = track::areamap_new(3, 1).value;
  track::Area* foo = track::area_new(chain("foo"), 0, 1, 1, 3).value;
  rt::gcvec_append_raw(m->areas, reinterpret_cast<uint64_t>(foo));
  node::Chain* a = chain("a");
  EXPECT_EQ(grid::named_line(l, nullptr, 0, a, 0, 2), 3);
  EXPECT_EQ(grid::named_line(l, nullptr, 0, a, 0, -3), 1);
  EXPECT_EQ(grid::named_line(l, nullptr, 0, nullptr, 0, 1), -1);
  EXPECT_TRUE(grid::line_name_is_edge(chain("foo-start"), chain("foo"), 1));
  EXPECT_FALSE(grid::line_name_is_edge(chain("foo-start"), chain("foo"), 2));
  EXPECT_TRUE(grid::line_name_is_edge(chain("foo-end"), chain("foo"), 2));
  int64_t line = 0, span = 0;
  // foo: the area's edges come before lines named foo-start.
  EXPECT_TRUE(grid::resolve_edge(3, chain("foo"), l, m, 0, 3, 1, true, &line, &span));
  EXPECT_EQ(line, 2);
  EXPECT_TRUE(grid::resolve_edge(3, chain("foo"), l, m, 0, 3, 1, false, &line, &span));
  EXPECT_EQ(line, 4);
  EXPECT_TRUE(grid::resolve_edge(3, chain("foo"), l, nullptr, 0, 3, 1, true, &line, &span));
  EXPECT_EQ(line, 2);
  // foo 2 with one line named foo-start and no area: automatic.
  EXPECT_FALSE(grid::resolve_edge(3, chain("foo"), l, nullptr, 0, 3, 2, true, &line, &span));
  EXPECT_FALSE(grid::resolve_edge(3, chain("bar"), l, m, 0, 3, 1, true, &line, &span));
  // span 2 foo spans two tracks, the name unused.
  EXPECT_FALSE(grid::resolve_edge(4, chain("foo"), l, m, 0, 3, 2, true, &line, &span));
  EXPECT_EQ(span, 2);
}

cascade::Style* three_columns(uint32_t flow) {
  cascade::Style* cs = style();
  TrackList* l = list();
  for (int i = 0; i < 3; ++i) px(l, 100);
  cascade::style_set_grid_columns(cs, l);
  cs->grid_flow = flow;
  return cs;
}

TEST(Placement, AutoPlacementSparseAndDense) {
  auto span = [](double n) { return place({{2, n}}); };
  Built b = build(three_columns(0), {span(1), span(2), span(2)});
  EXPECT_EQ(area(grid::grid_item_at(b.g, 0)), (std::vector<int64_t>{0, 0, 1, 1}));
  EXPECT_EQ(area(grid::grid_item_at(b.g, 1)), (std::vector<int64_t>{0, 1, 1, 3}));
  EXPECT_EQ(area(grid::grid_item_at(b.g, 2)), (std::vector<int64_t>{1, 0, 2, 2}));
  Built sparse = build(three_columns(0), {span(2), span(2), span(1)});
  EXPECT_EQ(area(grid::grid_item_at(sparse.g, 2)), (std::vector<int64_t>{1, 2, 2, 3}));
  Built dense = build(three_columns(2), {span(2), span(2), span(1)});
  EXPECT_EQ(area(grid::grid_item_at(dense.g, 2)), (std::vector<int64_t>{0, 2, 1, 3}));
}

TEST(Placement, LockedRowsAndCursor) {
  for (uint32_t flow : {0u, 2u}) {
    // One item fixed on row 1 over columns 1-2; two locked to row 1.
    Built b = build(three_columns(flow),
                    {place({{1, 1}, {1, 3}, {1, 1}}), place({{0, 0}, {0, 0}, {1, 1}}),
                     place({{0, 0}, {0, 0}, {1, 1}})});
    EXPECT_EQ(area(grid::grid_item_at(b.g, 1)), (std::vector<int64_t>{0, 2, 1, 3})) << flow;
    EXPECT_EQ(area(grid::grid_item_at(b.g, 2)), (std::vector<int64_t>{0, 3, 1, 4})) << flow;
    EXPECT_GE(grid::grid_col_count(b.g), 4u);
  }
  // A definite column left of the cursor moves to the next row (sparse).
  Built c = build(three_columns(0), {place({{2, 1}}), place({{2, 1}}), place({{1, 1}})});
  EXPECT_EQ(area(grid::grid_item_at(c.g, 2)), (std::vector<int64_t>{1, 0, 2, 1}));
}

TEST(Placement, LinesBeforeTheExplicitGridAddLeadingTracks) {
  cascade::Style* cs = three_columns(0);
  TrackList* autos = list();
  px(autos, 7);
  px(autos, 9);
  cs->grid_auto_columns = autos;
  Built b = build(cs, {place({{1, -5}, {0, 0}, {1, 1}}), place({{1, 1}, {0, 0}, {1, 1}})});
  EXPECT_EQ(b.g->col_offset, 1);
  EXPECT_EQ(grid::grid_col_count(b.g), 4u);
  EXPECT_EQ(grid::grid_col(b.g, 0)->min_value, 7);  // index 0: next to the explicit grid
  EXPECT_EQ(grid::grid_item_at(b.g, 0)->col_start, 0);
  EXPECT_EQ(grid::grid_item_at(b.g, 1)->col_start, 1);
  EXPECT_EQ(grid::explicit_of(b.g, 0), 4);
}

TEST(Placement, EmptyContainer) {
  Built rows = build(style(), {});
  EXPECT_EQ(grid::grid_col_count(rows.g), 1u);
  EXPECT_EQ(grid::grid_row_count(rows.g), 0u);
  cascade::Style* cs = style();
  cs->grid_flow = 1;
  Built cols = build(cs, {});
  EXPECT_EQ(grid::grid_col_count(cols.g), 0u);
  EXPECT_EQ(grid::grid_row_count(cols.g), 1u);
}

TEST(Placement, OccupancyMap) {
  Grid* g = grid::grid_new(style()).value;
  ASSERT_EQ(grid::occ_set(g, 2, 64), 0u);
  EXPECT_EQ(g->occ_words, 2u);
  EXPECT_EQ(g->occ_rows, 3u);
  EXPECT_TRUE(grid::occ_get(g, 2, 64));
  EXPECT_FALSE(grid::occ_get(g, 2, 63));
  EXPECT_FALSE(grid::occ_get(g, 50, 1000));
  ASSERT_EQ(grid::occ_mark(g, 5, 0, 7, 2), 0u);
  EXPECT_TRUE(grid::occ_get(g, 2, 64));  // kept through the regrowth
  EXPECT_TRUE(grid::occ_get(g, 6, 1));
  EXPECT_FALSE(grid::occ_free(g, 0, 0, 7, 1));
  EXPECT_TRUE(grid::occ_free(g, 0, 0, 5, 64));
  EXPECT_TRUE(grid::occ_free(g, 100, 100, 200, 300));
}

// ---------------------------------------------------------------------------
// Track sizing
// ---------------------------------------------------------------------------

// A grid of one row and the given columns, with items (start, end, min, max).
struct Item {
  int64_t start, end;
  double min, max;
};

Grid* sized(std::vector<std::vector<double>> tracks, std::vector<Item> items, bool definite,
            double size, uint32_t align = 1, double gap = 0) {
  Grid* g = grid::grid_new(style()).value;
  g->col_gap = gap;
  for (const auto& t : tracks) {
    Track tr = {};
    tr.min_kind = static_cast<int32_t>(t[0]);
    tr.min_value = t[1];
    tr.max_kind = static_cast<int32_t>(t[2]);
    tr.max_value = t[3];
    tr.fit_kind = t.size() > 4 ? static_cast<int32_t>(t[4]) : track::kAuto;
    tr.fit_value = t.size() > 5 ? t[5] : 0;
    tr.fit_content = t.size() > 4 ? 1 : 0;
    rt::gcvec_append_raw(g->columns, reinterpret_cast<uint64_t>(grid::gtrack_from(&tr).value));
  }
  for (const Item& i : items) {
    GridItem* it = grid::griditem_new(nullptr).value;
    it->col_start = i.start;
    it->col_end = i.end;
    it->col_min = i.min;
    it->col_max = i.max;
    rt::gcvec_append_raw(g->items, reinterpret_cast<uint64_t>(it));
  }
  EXPECT_EQ(grid::grid_size_axis(g, 0, definite, align, size), 0u);
  grid::grid_place_tracks(g, 0, definite, align, size);
  return g;
}

std::vector<double> bases(const Grid* g) {
  std::vector<double> v;
  for (uint64_t i = 0; i < grid::grid_col_count(g); ++i) v.push_back(grid::grid_col(g, i)->base);
  return v;
}

std::vector<double> positions(const Grid* g) {
  std::vector<double> v;
  for (uint64_t i = 0; i < grid::grid_col_count(g); ++i) v.push_back(grid::grid_col(g, i)->pos);
  return v;
}

constexpr double L = track::kLength, P = track::kPercent, A = track::kAuto, F = track::kFr,
                 MX = track::kMaxContent;

TEST(TrackSizing, FixedPercentAndMinmax) {
  EXPECT_EQ(bases(sized({{L, 100, L, 100}}, {{0, 1, 300, 300}}, true, 500)),
            (std::vector<double>{100}));
  Grid* g = sized({{L, 200, L, 100}}, {}, false, 0);
  EXPECT_EQ(bases(g), (std::vector<double>{200}));
  EXPECT_EQ(grid::grid_col(g, 0)->limit, 200);
  EXPECT_EQ(bases(sized({{P, 25, P, 25}}, {}, false, 0)), (std::vector<double>{0}));
  EXPECT_EQ(bases(sized({{P, 25, P, 25}}, {}, true, 400)), (std::vector<double>{100}));
}

TEST(TrackSizing, IntrinsicTracks) {
  // justify-content start: no stretching of auto tracks.
  EXPECT_EQ(bases(sized({{A, 0, A, 0}}, {{0, 1, 50, 120}}, true, 1000)),
            (std::vector<double>{120}));
  EXPECT_EQ(bases(sized({{A, 0, A, 0}}, {{0, 1, 50, 120}}, true, 1000, 13)),
            (std::vector<double>{1000}));
  EXPECT_EQ(bases(sized({{A, 0, A, 0}, {A, 0, A, 0}}, {{0, 2, 100, 100}}, false, 0)),
            (std::vector<double>{50, 50}));
  // Gaps inside a span are not the item's to fill.
  EXPECT_EQ(
      bases(sized({{A, 0, A, 0}, {A, 0, A, 0}, {A, 0, A, 0}}, {{0, 3, 120, 120}}, false, 0, 1, 10)),
      (std::vector<double>{100.0 / 3, 100.0 / 3, 100.0 / 3}));
  // A span across a flexible track contributes nothing; alone in it, the
  // item raises its base size.
  EXPECT_EQ(bases(sized({{A, 0, F, 1}, {A, 0, A, 0}}, {{0, 2, 300, 300}}, false, 0)),
            (std::vector<double>{0, 0}));
  EXPECT_EQ(bases(sized({{A, 0, F, 1}}, {{0, 1, 70, 90}}, false, 0)), (std::vector<double>{70}));
  // fit-content(100px) caps the growth and the final size.
  EXPECT_EQ(bases(sized({{A, 0, MX, 0, L, 100}}, {{0, 1, 30, 300}}, true, 1000)),
            (std::vector<double>{100}));
  EXPECT_EQ(bases(sized({{A, 0, MX, 0, P, 50}}, {{0, 1, 30, 300}}, false, 0)),
            (std::vector<double>{300}));
}

TEST(TrackSizing, FlexibleTracks) {
  EXPECT_EQ(bases(sized({{A, 0, F, 0.5}}, {}, true, 200)), (std::vector<double>{100}));
  EXPECT_EQ(bases(sized({{A, 0, F, 1}, {A, 0, F, 1}}, {{0, 1, 300, 300}}, true, 400)),
            (std::vector<double>{300, 100}));
  EXPECT_EQ(
      bases(sized({{A, 0, F, 1}, {A, 0, F, 2}}, {{0, 1, 100, 100}, {1, 2, 100, 100}}, false, 0)),
      (std::vector<double>{100, 200}));
  EXPECT_EQ(bases(sized({{L, 100, L, 100}, {A, 0, F, 1}, {A, 0, F, 2}}, {}, true, 400)),
            (std::vector<double>{100, 100, 200}));
}

TEST(TrackSizing, ContentAlignmentAndAreas) {
  Grid* g = sized({{L, 100, L, 100}, {L, 100, L, 100}}, {}, true, 300, 3);
  EXPECT_EQ(positions(g), (std::vector<double>{50, 150}));
  g = sized({{L, 100, L, 100}, {L, 300, L, 300}}, {}, true, 300, 3);
  EXPECT_EQ(positions(g), (std::vector<double>{0, 100}));
  g = sized({{L, 100, L, 100}}, {}, true, 300, 4);
  EXPECT_EQ(positions(g), (std::vector<double>{0}));
  g = sized({{L, 100, L, 100}, {L, 100, L, 100}}, {}, true, 300, 6, 10);
  EXPECT_EQ(positions(g), (std::vector<double>{30, 170}));
  GridItem* after = grid::griditem_new(nullptr).value;
  after->col_start = 5;
  after->col_end = 6;
  EXPECT_EQ(grid::grid_area_pos(g, 0, after), grid::grid_col(g, 1)->pos + 100);
  EXPECT_EQ(grid::grid_area_size(g, 0, after), 0);
  Grid* empty = grid::grid_new(style()).value;
  EXPECT_EQ(grid::grid_area_pos(empty, 0, after), 0);
  EXPECT_EQ(grid::grid_size_axis(empty, 0, true, 1, 100), 0u);
}

}  // namespace
