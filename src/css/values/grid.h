// Grid values: track sizes and track lists with line names and repeat(),
// grid lines, grid-template-areas, the grid shorthand expanders, the strict
// grid validators behind the object model and supports queries, and the
// grid and table keywords with the grid and table fields of a style.
// Records are those of css/track. Functions that make records answer a
// status (0 ok, 1 out of memory) with their result. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/values/track.h"
#include "dom/node/node.h"
#include "lib/gc/vec.h"

namespace cascade {

struct Style;

// ---- Track values ----
// One track breadth: kind (track sizing kind), value and percentage part.
bool breadth_of_pct(const cv::Cv* value, int32_t* out_kind, double* out_value, double* out_percent,
                    double em, double rem);
bool breadth_of(const cv::Cv* value, int32_t* out_kind, double* out_value, double em, double rem);
// A breadth, minmax() or fit-content(); null (status 0) when invalid.
node::Result<track::Track> track_size_of(const cv::Cv* value, double em, double rem);
// A LineName for every identifier of a line-name block.
uint32_t line_names_add(const cv::Cv* block, track::TrackList* list, int64_t line);
bool is_repeat_function(const cv::Cv* value);
node::OkResult parse_repeat(const cv::Cv* fn, track::TrackList* list, double em, double rem);
// A track list, "subgrid", or null for "none" and invalid values.
node::Result<track::TrackList> parse_track_list(const cv::Cv* value, double em, double rem);
double trunc_to_integer(double x);
double scale_em(const cv::Cv* value, double fallback, double em, double rem);
// Most tracks one list may hold after integer repeats are expanded.
inline constexpr uint64_t kMaxTracks = 100000;

// ---- Grid lines, areas, shorthands ----
bool parse_grid_line(const cv::Cv* value, uint32_t* out_kind, double* out_number,
                     node::Chain** out_name);
node::Result<track::AreaMap> parse_grid_areas(const cv::Cv* value);
node::Result<rt::GcVec> split_area_row(const node::Chain* text);
bool area_is_null(const node::Chain* cell);
bool area_already(const node::Chain* name, const track::AreaMap* map);
node::OkResult grid_template_shorthand(cv::Cv* value, bool important, rt::GcVec* out);
bool has_auto_flow(const cv::Cv* value);
node::OkResult grid_place_shorthand(cv::Cv* value, bool important, bool is_column, bool is_row,
                                    rt::GcVec* out);
node::Result<cv::Cv> missing_part(const cv::Cv* source);
node::Result<cv::Cv> ident_word_cv(const char* bytes, uint64_t n);
bool is_ident_word_auto(const cv::Cv* value);

// ---- Strict validation ----
node::OkResult grid_line_strict(const cv::Cv* value);
node::OkResult value_valid_grid_lines(const cv::Cv* value, uint64_t most_parts);
node::OkResult value_valid_grid_short(const cv::Cv* value, bool grid);
node::OkResult value_valid_grid_lines2(const cv::Cv* value, uint64_t from, uint64_t to);
node::OkResult tracksize_strict(const cv::Cv* value);
node::OkResult tracelist_strict(const cv::Cv* value);
uint64_t fn_parts(const cv::Cv* fn, uint64_t k);

// ---- Grid and table keywords ----
// Direction 0 row, 1 column, plus 2 for dense.
bool value_grid_flow(const cv::Cv* value, uint32_t* out);
bool value_table_layout(const cv::Cv* item, uint32_t* out);
bool value_border_collapse(const cv::Cv* item, uint32_t* out);
bool value_caption_side(const cv::Cv* item, uint32_t* out);
bool value_empty_cells(const cv::Cv* item, uint32_t* out);
bool value_justify_items(const cv::Cv* item, uint32_t* out);

// ---- Grid and table fields of a style ----
track::TrackList* style_grid_columns(const Style* s);
bool style_grid_cols_subgrid(const Style* s);
track::TrackList* style_grid_rows(const Style* s);
track::AreaMap* style_grid_areas(const Style* s);
track::TrackList* style_grid_auto_columns(const Style* s);
track::TrackList* style_grid_auto_rows(const Style* s);
track::GridPlace* style_grid_place(const Style* s);
uint32_t style_grid_flow(const Style* s);
uint32_t style_justify_items(const Style* s);
uint32_t style_justify_self(const Style* s);
uint32_t style_table_layout(const Style* s);
uint32_t style_border_collapse(const Style* s);
uint32_t style_caption_side(const Style* s);
uint32_t style_empty_cells(const Style* s);
bool style_is_grid(const Style* s);
bool style_is_table_part(uint32_t display);
void style_set_grid_columns(Style* s, track::TrackList* list);
void style_set_grid_rows(Style* s, track::TrackList* list);

}  // namespace cascade
