// Grid values: track lists, lines, areas and the grid shorthands.
#include "css/values/grid.h"

#include <unordered_map>
#include <vector>

#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/calc.h"
#include "css/values/values.h"
#include "std/text/math.h"

namespace cascade {

using node::OkResult;
using track::AreaMap;
using track::Track;
using track::TrackList;

namespace {

bool is_string(const Cv* v) {
  return v != nullptr && v->kind == tok::kString;
}
bool is_block(const Cv* v) {
  return v != nullptr && v->kind == cv::kSquareBlock;
}

// A number token written as an integer.
bool is_integer_token(const Cv* v) {
  return v != nullptr && v->kind == tok::kNumber && (v->flags & tok::kFlagInteger) != 0;
}

OkResult append_decl(uint32_t prop, Cv* value, bool important, rt::GcVec* out) {
  Result<Decl> d = decl_new(prop, value, important ? 1 : 0);
  if (d.status != 0) return {1, false};
  return decls_append(out, d.value);
}

// A new list of the value's non-whitespace items from..to-1.
Result<Cv> list_of(const Cv* value, uint64_t from, uint64_t to) {
  Result<Cv> l = cv::list_new();
  if (l.status != 0) return l;
  for (uint64_t i = from; i < to; ++i)
    if (cv::kids_append(l.value, vals_nws_at(value, i)) != 0) return {1, nullptr};
  return l;
}

// A new one-item list holding a new identifier.
Result<Cv> word_list(const char* bytes, uint64_t n) {
  Result<Cv> w = ident_word_cv(bytes, n);
  if (w.status != 0) return w;
  Result<Cv> l = cv::list_new();
  if (l.status != 0) return l;
  if (cv::kids_append(l.value, w.value) != 0) return {1, nullptr};
  return l;
}

uint64_t chain_hash(const Chain* c) {
  uint64_t h = 1469598103934665603ull, n = node::chain_len(c);
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(c));
  for (uint64_t i = 0; i < n; ++i) h = (h ^ node::run_char(&r)) * 1099511628211ull;
  return h;
}

}  // namespace

// ---------------------------------------------------------------------------
// Track values
// ---------------------------------------------------------------------------

bool breadth_of_pct(const Cv* value, int32_t* out_kind, double* out_value, double* out_percent,
                    double em, double rem) {
  *out_percent = 0;
  if (value == nullptr) return false;
  if (is_word(value, "auto") || is_word(value, "min-content") || is_word(value, "max-content")) {
    *out_kind = is_word(value, "auto")          ? track::kAuto
                : is_word(value, "min-content") ? track::kMinContent
                                                : track::kMaxContent;
    *out_value = 0;
    return true;
  }
  if (value->kind == tok::kDimension && chain_word(value->unit, "fr")) {
    double n = chain_number(value->text);
    if (n < 0) return false;
    *out_kind = track::kFr;
    *out_value = n;
    return true;
  }
  bool math = is_calc_function(value);
  double v = 0, p = 0;
  uint32_t unit = 0;
  if (math && parse_length_full(value, &v, &p, &unit, em, rem) && unit == 6) {
    if (p == 0) {
      *out_kind = track::kLength;
      *out_value = v;
    } else {
      *out_kind = track::kLengthPercent;
      *out_value = v;
      *out_percent = p;
    }
    return true;
  }
  if (!parse_length(value, &v, &unit, em, rem)) return false;
  if (unit != 0 && unit != 1) return false;
  if (v < 0 && !math) return false;
  *out_kind = unit == 1 ? track::kPercent : track::kLength;
  *out_value = v;
  return true;
}

bool breadth_of(const Cv* value, int32_t* out_kind, double* out_value, double em, double rem) {
  double scratch = 0;
  return breadth_of_pct(value, out_kind, out_value, &scratch, em, rem);
}

Result<Track> track_size_of(const Cv* value, double em, double rem) {
  if (value == nullptr) return {0, nullptr};
  int32_t k1 = 0, k2 = 0;
  double v1 = 0, v2 = 0, p1 = 0, p2 = 0;
  if (value->kind == cv::kFunction && chain_word(value->text, "minmax")) {
    if (fn_arg_count(value) != 2) return {0, nullptr};
    if (!breadth_of_pct(fn_arg(value, 0), &k1, &v1, &p1, em, rem)) return {0, nullptr};
    if (!breadth_of_pct(fn_arg(value, 1), &k2, &v2, &p2, em, rem)) return {0, nullptr};
    if (k1 == track::kFr) {
      k1 = track::kAuto;
      v1 = 0;
    }
    Result<Track> t = track::track_new(k1, k2, v1, v2);
    if (t.value != nullptr) {
      t.value->min_percent = p1;
      t.value->max_percent = p2;
    }
    return t;
  }
  if (value->kind == cv::kFunction && chain_word(value->text, "fit-content")) {
    if (fn_arg_count(value) != 1) return {0, nullptr};
    if (!breadth_of_pct(fn_arg(value, 0), &k1, &v1, &p1, em, rem)) return {0, nullptr};
    if (k1 != track::kLength && k1 != track::kPercent && k1 != track::kLengthPercent)
      return {0, nullptr};
    Result<Track> t = track::track_new(track::kAuto, track::kMaxContent, 0, 0);
    if (t.value != nullptr) {
      t.value->fit_kind = k1;
      t.value->fit_value = v1;
      t.value->fit_content = 1;
    }
    return t;
  }
  if (value->kind == cv::kFunction && !is_calc_function(value)) return {0, nullptr};
  if (!breadth_of_pct(value, &k1, &v1, &p1, em, rem)) return {0, nullptr};
  if (k1 == track::kFr) return track::track_new(track::kAuto, track::kFr, 0, v1);
  Result<Track> t = track::track_new(k1, k1, v1, v1);
  if (t.value != nullptr && k1 == track::kLengthPercent) {
    t.value->min_percent = p1;
    t.value->max_percent = p1;
  }
  return t;
}

uint32_t line_names_add(const Cv* block, TrackList* list, int64_t line) {
  uint64_t n = cv::cv_kids_count(block);
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = cv::cv_kid(block, i);
    if (k == nullptr || k->kind != tok::kIdent) continue;
    Result<track::LineName> l = track::linename_new(k->text, line);
    if (l.status != 0) return 1;
    if (rt::gcvec_append_raw(list->line_names, reinterpret_cast<uint64_t>(l.value)).status != 0)
      return 1;
  }
  return 0;
}

bool is_repeat_function(const Cv* value) {
  return is_fn(value, "repeat");
}

OkResult parse_repeat(const Cv* fn, TrackList* list, double em, double rem) {
  if (fn_arg_count(fn) < 2) return {0, false};
  const Cv* first = fn_arg(fn, 0);
  bool is_auto = false, fit = false;
  uint64_t count = 0;
  if (is_word(first, "auto-fill")) {
    is_auto = true;
  } else if (is_word(first, "auto-fit")) {
    is_auto = true;
    fit = true;
  } else if (first != nullptr && first->kind == tok::kNumber) {
    double n = chain_number(first->text);
    if (!(n >= 1)) return {0, false};
    count = n > 10000 ? 10000 : static_cast<uint64_t>(n);
  } else {
    return {0, false};
  }
  rt::GcVec* tracks = list->tracks;
  uint64_t start = rt::gcvec_length(tracks);
  uint64_t kids = cv::cv_kids_count(fn), i = 0;
  while (i < kids) {
    const Cv* k = cv::cv_kid(fn, i++);
    if (k != nullptr && k->kind == tok::kComma) break;
  }
  uint64_t added = 0;
  for (; i < kids; ++i) {
    const Cv* k = cv::cv_kid(fn, i);
    if (k == nullptr || k->kind == tok::kWhitespace) continue;
    if (is_block(k)) {
      if (line_names_add(k, list, static_cast<int64_t>(rt::gcvec_length(tracks)) + 1) != 0)
        return {1, false};
      continue;
    }
    Result<Track> t = track_size_of(k, em, rem);
    if (t.status != 0) return {1, false};
    if (t.value == nullptr) return {0, false};
    if (rt::gcvec_length(tracks) >= kMaxTracks) return {0, false};
    if (rt::gcvec_append_raw(tracks, reinterpret_cast<uint64_t>(t.value)).status != 0)
      return {1, false};
    ++added;
  }
  if (added == 0) return {0, false};
  if (is_auto) {
    list->auto_repeat = 1;
    list->auto_start = start;
    list->auto_count = added;
    if (fit) list->auto_fit = 1;
    return {0, true};
  }
  if (list->repeat_count == 0 && count >= 2) {
    list->repeat_count = count;
    list->repeat_start = start;
    list->repeat_length = added;
  }
  if (start + added * count > kMaxTracks) return {0, false};
  for (uint64_t c = 1; c < count; ++c) {
    for (uint64_t j = 0; j < added; ++j) {
      const Track* src = rt::gcvec_read<Track>(tracks, start + j);
      Result<Track> t =
          track::track_new(src->min_kind, src->max_kind, src->min_value, src->max_value);
      if (t.status != 0) return {1, false};
      src = rt::gcvec_read<Track>(tracks, start + j);
      *t.value = *src;
      if (rt::gcvec_append_raw(tracks, reinterpret_cast<uint64_t>(t.value)).status != 0)
        return {1, false};
    }
  }
  return {0, true};
}

Result<TrackList> parse_track_list(const Cv* value, double em, double rem) {
  Result<TrackList> made = track::tracklist_new();
  if (made.status != 0) return made;
  TrackList* list = made.value;
  uint64_t n = vals_nws_count(value);
  if (n == 0) return {0, nullptr};
  const Cv* first = vals_nws_at(value, 0);
  if (n == 1 && is_ident_none(first)) return {0, nullptr};
  if (is_word(first, "subgrid")) {
    list->subgrid = 1;
    return {0, list};
  }
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* item = vals_nws_at(value, i);
    if (is_block(item)) {
      if (line_names_add(item, list, static_cast<int64_t>(rt::gcvec_length(list->tracks)) + 1) != 0)
        return {1, nullptr};
    } else if (is_repeat_function(item)) {
      OkResult r = parse_repeat(item, list, em, rem);
      if (r.status != 0) return {1, nullptr};
      if (!r.ok) return {0, nullptr};
    } else {
      Result<Track> t = track_size_of(item, em, rem);
      if (t.status != 0) return {1, nullptr};
      if (t.value == nullptr || rt::gcvec_length(list->tracks) >= kMaxTracks) return {0, nullptr};
      if (rt::gcvec_append_raw(list->tracks, reinterpret_cast<uint64_t>(t.value)).status != 0)
        return {1, nullptr};
    }
  }
  if (rt::gcvec_length(list->tracks) == 0) return {0, nullptr};
  return {0, list};
}

double trunc_to_integer(double x) {
  if (x > 1e9) return 1e9;
  if (x < -1e9) return -1e9;
  return math::trunc(x);
}

double scale_em(const Cv* value, double fallback, double em, double rem) {
  if (value == nullptr || value->kind != tok::kDimension) return fallback;
  uint8_t known = 0;
  double f = unit_factor(value, &known, em, rem);
  return known == 0 ? fallback : chain_number(value->text) * f;
}

// ---------------------------------------------------------------------------
// Grid lines
// ---------------------------------------------------------------------------

bool parse_grid_line(const Cv* value, uint32_t* out_kind, double* out_number, Chain** out_name) {
  *out_kind = 0;
  *out_number = 0;
  *out_name = nullptr;
  uint64_t n = vals_nws_count(value);
  if (n == 0) return false;
  bool span = false, have_number = false;
  double number = 0;
  Chain* name = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (is_word(k, "span")) {
      span = true;
    } else if (is_word(k, "auto")) {
      return n == 1;  // kind 0, already written
    } else if (k->kind == tok::kNumber) {
      number = chain_number(k->text);
      have_number = true;
    } else if (k->kind == tok::kIdent) {
      name = k->text;
    } else {
      return false;
    }
  }
  if (span && name != nullptr) {
    *out_kind = 4;
    *out_number = have_number ? number : 1;
  } else if (span) {
    double s = have_number ? number : 1;
    if (!(s >= 1)) s = 1;
    *out_kind = 2;
    *out_number = math::trunc(s);
  } else if (name != nullptr) {
    *out_kind = 3;
    *out_number = have_number ? math::trunc(number) : 1;
  } else {
    double t = math::trunc(number);
    if (t == 0 || t != t) return false;
    *out_kind = 1;
    *out_number = t;
  }
  *out_name = name;
  return true;
}

// ---------------------------------------------------------------------------
// Areas
// ---------------------------------------------------------------------------

bool area_is_null(const Chain* cell) {
  uint64_t n = node::chain_len(cell);
  for (uint64_t i = 0; i < n; ++i)
    if (node::chain_at(cell, i) != '.') return false;
  return true;
}

bool area_already(const Chain* name, const AreaMap* map) {
  uint64_t n = map == nullptr ? 0 : rt::gcvec_length(map->areas);
  for (uint64_t i = 0; i < n; ++i)
    if (node::chain_equal(rt::gcvec_read<track::Area>(map->areas, i)->name, name)) return true;
  return false;
}

Result<rt::GcVec> split_area_row(const Chain* text) {
  rt::VecResult cells = rt::gcvec_new();
  if (cells.status != 0) return {1, nullptr};
  uint64_t n = node::chain_len(text);
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(text));
  Chain* cur = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c = node::run_char(&r);
    bool ws = c == ' ' || c == 9 || c == 10 || c == 13 || c == 12;
    if (ws) {
      cur = nullptr;
      continue;
    }
    if (cur == nullptr) {
      Result<Chain> made = node::chain_new();
      if (made.status != 0) return {1, nullptr};
      cur = made.value;
      if (rt::gcvec_append_raw(cells.vec, reinterpret_cast<uint64_t>(cur)).status != 0)
        return {1, nullptr};
    }
    if (node::chain_push(cur, c) != 0) return {1, nullptr};
  }
  return {0, cells.vec};
}

Result<AreaMap> parse_grid_areas(const Cv* value) {
  uint64_t n = vals_nws_count(value);
  if (n == 0 || (n == 1 && is_ident_none(vals_nws_at(value, 0)))) return {0, nullptr};
  for (uint64_t i = 0; i < n; ++i)
    if (!is_string(vals_nws_at(value, i))) return {0, nullptr};
  rt::VecResult rows = rt::gcvec_new();
  if (rows.status != 0) return {1, nullptr};
  uint64_t columns = 0;
  for (uint64_t i = 0; i < n; ++i) {
    Result<rt::GcVec> cells = split_area_row(vals_nws_at(value, i)->text);
    if (cells.status != 0) return {1, nullptr};
    uint64_t c = rt::gcvec_length(cells.value);
    if (i == 0)
      columns = c;
    else if (c != columns)
      return {0, nullptr};
    if (rt::gcvec_append_raw(rows.vec, reinterpret_cast<uint64_t>(cells.value)).status != 0)
      return {1, nullptr};
  }
  if (columns == 0) return {0, nullptr};
  Result<AreaMap> map = track::areamap_new(static_cast<int64_t>(columns), static_cast<int64_t>(n));
  if (map.status != 0) return map;
  auto cell = [&](uint64_t r, uint64_t c) -> Chain* {
    return rt::gcvec_read<Chain>(rt::gcvec_read<rt::GcVec>(rows.vec, r), c);
  };
  // Each name's area is the rectangle that starts at its first cell in
  // reading order; the cells it covers are marked, and any later cell of a
  // known name lies outside its rectangle, so the value is no set of
  // rectangles. Names are found through a hash of their text.
  std::vector<uint8_t> taken(columns * n, 0);
  std::unordered_map<uint64_t, std::vector<uint64_t>> known;  // hash -> area indexes
  for (uint64_t r = 0; r < n; ++r) {
    for (uint64_t c = 0; c < columns; ++c) {
      Chain* name = cell(r, c);
      if (area_is_null(name) || taken[r * columns + c] != 0) continue;
      uint64_t h = chain_hash(name);
      auto it = known.find(h);
      if (it != known.end()) {
        for (uint64_t a : it->second)
          if (node::chain_equal(rt::gcvec_read<track::Area>(map.value->areas, a)->name, name))
            return {0, nullptr};
      }
      uint64_t w = 1, ht = 1;
      while (c + w < columns && node::chain_equal(cell(r, c + w), name)) ++w;
      while (r + ht < n && node::chain_equal(cell(r + ht, c), name)) ++ht;
      for (uint64_t y = r; y < r + ht; ++y) {
        for (uint64_t x = c; x < c + w; ++x) {
          if (!node::chain_equal(cell(y, x), name)) return {0, nullptr};
          taken[y * columns + x] = 1;
        }
      }
      Result<track::Area> area =
          track::area_new(name, static_cast<int64_t>(r), static_cast<int64_t>(c),
                          static_cast<int64_t>(r + ht), static_cast<int64_t>(c + w));
      if (area.status != 0) return {1, nullptr};
      known[h].push_back(rt::gcvec_length(map.value->areas));
      if (rt::gcvec_append_raw(map.value->areas, reinterpret_cast<uint64_t>(area.value)).status !=
          0)
        return {1, nullptr};
    }
  }
  return map;
}

// ---------------------------------------------------------------------------
// Shorthands
// ---------------------------------------------------------------------------

Result<Cv> ident_word_cv(const char* bytes, uint64_t n) {
  Result<Cv> w = cv::cv_new(tok::kIdent);
  if (w.status != 0) return w;
  Result<Chain> text = cv::chain_from_ascii(bytes, n);
  if (text.status != 0) return {1, nullptr};
  w.value->text = text.value;
  return w;
}

bool is_ident_word_auto(const Cv* value) {
  return is_word(value, "auto");
}

bool has_auto_flow(const Cv* value) {
  uint64_t n = vals_nws_count(value);
  for (uint64_t i = 0; i < n; ++i)
    if (is_word(vals_nws_at(value, i), "auto-flow")) return true;
  return false;
}

Result<Cv> missing_part(const Cv* source) {
  if (vals_nws_count(source) == 1) {
    Cv* item = vals_nws_at(source, 0);
    if (item->kind == tok::kIdent && keyword_kind(item) == 0 && !is_word(item, "auto")) {
      Result<Cv> l = cv::list_new();
      if (l.status != 0) return l;
      if (cv::kids_append(l.value, item) != 0) return {1, nullptr};
      return l;
    }
  }
  return word_list("auto", 4);
}

OkResult grid_place_shorthand(Cv* value, bool important, bool is_column, bool is_row,
                              rt::GcVec* out) {
  static const uint32_t kColumn[] = {kPropGridColumnStart, kPropGridColumnEnd};
  static const uint32_t kRow[] = {kPropGridRowStart, kPropGridRowEnd};
  static const uint32_t kArea[] = {kPropGridRowStart, kPropGridColumnStart, kPropGridRowEnd,
                                   kPropGridColumnEnd};
  const uint32_t* targets = is_column ? kColumn : is_row ? kRow : kArea;
  uint64_t n_targets = (is_column || is_row) ? 2 : 4;
  uint64_t n = vals_nws_count(value);
  uint64_t starts[4] = {0, 0, 0, 0}, ends[4] = {0, 0, 0, 0}, parts = 1;
  for (uint64_t i = 0; i < n; ++i) {
    if (!is_solidus(vals_nws_at(value, i))) continue;
    if (parts == n_targets) return {0, false};
    ends[parts - 1] = i;
    starts[parts] = i + 1;
    ++parts;
  }
  ends[parts - 1] = n;
  // The parts as lists; absent and empty parts stay null.
  Result<Cv> part[4] = {{0, nullptr}, {0, nullptr}, {0, nullptr}, {0, nullptr}};
  for (uint64_t p = 0; p < parts; ++p) {
    if (ends[p] == starts[p]) continue;
    part[p] = list_of(value, starts[p], ends[p]);
    if (part[p].status != 0) return {1, false};
  }
  for (uint64_t t = 0; t < n_targets; ++t) {
    Cv* v = part[t].value;
    if (v == nullptr) {
      const Cv* source =
          (n_targets == 4 && t == 3 && part[1].value != nullptr) ? part[1].value : part[0].value;
      Result<Cv> m = missing_part(source);
      if (m.status != 0) return {1, false};
      v = m.value;
    }
    OkResult r = append_decl(targets[t], v, important, out);
    if (r.status != 0) return {1, false};
  }
  return {0, true};
}

OkResult grid_template_shorthand(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = vals_nws_count(value);
  if (n == 0) return {0, false};
  uint64_t slash = n;
  for (uint64_t i = 0; i < n; ++i) {
    if (is_solidus(vals_nws_at(value, i))) {
      slash = i;
      break;
    }
  }
  bool any_string = false;
  for (uint64_t i = 0; i < slash; ++i)
    if (is_string(vals_nws_at(value, i))) any_string = true;
  if (slash == n && !any_string) {
    Result<Cv> one = list_of(value, 0, 1);
    if (one.status != 0) return {1, false};
    for (uint32_t id : {79u, 78u, 80u}) {
      OkResult r = append_decl(id, one.value, important, out);
      if (r.status != 0) return {1, false};
    }
    return {0, true};
  }
  if (slash + 1 == n) return {0, false};
  Result<Cv> rows = cv::list_new();
  if (rows.status != 0) return {1, false};
  Result<Cv> areas = cv::list_new();
  if (areas.status != 0) return {1, false};
  // Line-name blocks after a string whose row has no size yet wait here (as
  // item indexes) until the row's size, or its "auto", is placed.
  std::vector<uint64_t> waiting;
  bool pending = false;
  auto flush = [&](bool with_auto) -> bool {
    if (with_auto) {
      Result<Cv> a = ident_word_cv("auto", 4);
      if (a.status != 0 || cv::kids_append(rows.value, a.value) != 0) return false;
    }
    for (uint64_t idx : waiting)
      if (cv::kids_append(rows.value, vals_nws_at(value, idx)) != 0) return false;
    waiting.clear();
    return true;
  };
  for (uint64_t i = 0; i < slash; ++i) {
    Cv* item = vals_nws_at(value, i);
    if (is_string(item)) {
      if (pending && !flush(true)) return {1, false};
      if (cv::kids_append(areas.value, item) != 0) return {1, false};
      pending = true;
    } else if (is_block(item)) {
      if (pending)
        waiting.push_back(i);
      else if (cv::kids_append(rows.value, item) != 0)
        return {1, false};
    } else {
      if (pending && !flush(false)) return {1, false};
      pending = false;
      if (cv::kids_append(rows.value, item) != 0) return {1, false};
    }
  }
  if (pending && !flush(true)) return {1, false};
  Result<Cv> columns = slash < n ? list_of(value, slash + 1, n) : word_list("none", 4);
  if (columns.status != 0) return {1, false};
  if (cv::cv_kids_count(rows.value) == 0) {
    rows = word_list("none", 4);
    if (rows.status != 0) return {1, false};
  }
  if (!any_string) {
    areas = word_list("none", 4);
    if (areas.status != 0) return {1, false};
  }
  const struct {
    uint32_t id;
    Cv* list;
  } decls[] = {{78, columns.value}, {79, rows.value}, {80, areas.value}};
  for (const auto& d : decls) {
    OkResult r = append_decl(d.id, d.list, important, out);
    if (r.status != 0) return {1, false};
  }
  return {0, true};
}

// ---------------------------------------------------------------------------
// Strict validation
// ---------------------------------------------------------------------------

namespace {

// grid_line_strict over the value's non-whitespace items from..to-1.
bool line_strict_range(const Cv* value, uint64_t from, uint64_t to) {
  uint64_t n = to - from;
  if (n < 1 || n > 3) return false;
  uint64_t spans = 0, autos = 0, ints = 0, names = 0;
  uint64_t span_at = 0, int_at = 0, name_at = 0;
  double int_value = 0;
  for (uint64_t i = from; i < to; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (is_word(k, "span")) {
      ++spans;
      span_at = i;
    } else if (is_word(k, "auto")) {
      ++autos;
    } else if (k->kind == tok::kNumber) {
      if (!is_integer_token(k)) return false;
      ++ints;
      int_at = i;
      int_value = chain_number(k->text);
    } else if (k->kind == tok::kIdent) {
      if (keyword_kind(k) != 0) return false;
      ++names;
      name_at = i;
    } else {
      return false;
    }
  }
  if (autos > 0) return n == 1;
  if (spans > 1 || ints > 1 || names > 1) return false;
  if (spans == 0) {
    if (ints == 0) return names == 1;
    return int_value != 0;
  }
  if (ints == 0 && names == 0) return false;
  if (ints == 1) {
    if (int_value < 1 || int_at < span_at) return false;
    if (names == 1 && name_at < span_at) return false;
  }
  return true;
}

bool track_ok(const Cv* item, uint32_t* status) {
  Result<Track> t = track_size_of(item, 16, 16);
  if (t.status != 0) *status = 1;
  return t.value != nullptr;
}

}  // namespace

OkResult grid_line_strict(const Cv* value) {
  return {0, line_strict_range(value, 0, vals_nws_count(value))};
}

OkResult value_valid_grid_lines(const Cv* value, uint64_t most_parts) {
  uint64_t n = vals_nws_count(value);
  if (n == 0) return {0, false};
  uint64_t start = 0, parts = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    if (i < n && !is_solidus(vals_nws_at(value, i))) continue;
    if (++parts > most_parts) return {0, false};
    if (i == start || !line_strict_range(value, start, i)) return {0, false};
    start = i + 1;
  }
  return {0, true};
}

OkResult value_valid_grid_lines2(const Cv* value, uint64_t from, uint64_t to) {
  uint32_t status = 0;
  uint64_t last_string = to;
  for (uint64_t i = from; i < to; ++i)
    if (is_string(vals_nws_at(value, i))) last_string = i;
  bool seen_string = false;
  uint64_t blocks = 0, sizes = 0;
  bool last_was_string = false;
  for (uint64_t i = from; i < to; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (is_string(k)) {
      seen_string = true;
      blocks = 0;
      sizes = 0;
      last_was_string = true;
      continue;
    }
    if (is_block(k)) {
      ++blocks;
      if (!seen_string) {
        if (blocks > 1) return {0, false};
      } else if (blocks >= 2 && !(last_string != to && last_string > i)) {
        return {0, false};  // no string follows
      }
      last_was_string = false;
      continue;
    }
    // A track size.
    if (!seen_string || !last_was_string || sizes > 0) return {0, false};
    if (!track_ok(k, &status)) return {status, false};
    ++sizes;
    last_was_string = false;
  }
  return {status, seen_string};
}

OkResult value_valid_grid_short(const Cv* value, bool grid) {
  uint64_t n = vals_nws_count(value);
  if (n == 0) return {0, false};
  if (n == 1 && is_ident_none(vals_nws_at(value, 0))) return {0, true};
  uint64_t slash = n;
  bool strings = false, flow = false, flow_before = false, flow_after = false;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (is_solidus(k)) {
      if (slash != n) return {0, false};
      slash = i;
      continue;
    }
    if (is_string(k)) strings = true;
    if (is_word(k, "auto-flow")) {
      flow = true;
      (slash == n ? flow_before : flow_after) = true;
    }
  }
  if (flow && !grid) return {0, false};
  if (slash == n) {
    if (!strings) return {0, false};
    return value_valid_grid_lines2(value, 0, n);
  }
  if (slash == 0 || slash == n - 1) return {0, false};
  if (!flow) {
    if (!strings) return {0, true};
    OkResult r = value_valid_grid_lines2(value, 0, slash);
    if (r.status != 0 || !r.ok) return r;
    for (uint64_t i = slash + 1; i < n; ++i) {
      const Cv* k = vals_nws_at(value, i);
      if (is_string(k) || is_ident_none(k)) return {0, false};
    }
    return {0, true};
  }
  if ((flow_before && flow_after) || strings) return {0, false};
  uint32_t status = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (i == slash || is_word(k, "auto-flow") || is_word(k, "dense") || is_block(k) ||
        is_ident_none(k))
      continue;
    OkResult s = tracksize_strict(k);
    if (!s.ok) return {s.status, false};
    if (!track_ok(k, &status)) return {status, false};
  }
  return {status, true};
}

OkResult tracksize_strict(const Cv* value) {
  if (value == nullptr) return {0, false};
  if (value->kind != cv::kFunction || is_calc_function(value)) return {0, true};
  int32_t k = 0;
  double v = 0, p = 0;
  if (chain_word(value->text, "minmax")) {
    if (fn_arg_count(value) != 2) return {0, false};
    if (!breadth_of_pct(fn_arg(value, 0), &k, &v, &p, 16, 16) || k == track::kFr) return {0, false};
    return {0, breadth_of_pct(fn_arg(value, 1), &k, &v, &p, 16, 16)};
  }
  if (chain_word(value->text, "fit-content")) {
    if (fn_arg_count(value) != 1) return {0, false};
    if (!breadth_of_pct(fn_arg(value, 0), &k, &v, &p, 16, 16)) return {0, false};
    if (k != track::kLength && k != track::kPercent && k != track::kLengthPercent)
      return {0, false};
    return {0, fn_parts(value, 0) == 1};
  }
  return {0, true};
}

OkResult tracelist_strict(const Cv* value) {
  uint64_t n = vals_nws_count(value);
  uint64_t repeats = 0, autos = 0;
  bool intrinsic = false, last_block = false;
  uint32_t status = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (is_block(k)) {
      if (last_block) return {0, false};
      last_block = true;
      uint64_t m = cv::cv_kids_count(k);
      for (uint64_t j = 0; j < m; ++j) {
        const Cv* e = cv::cv_kid(k, j);
        if (e == nullptr || e->kind == tok::kWhitespace) continue;
        if (e->kind != tok::kIdent || keyword_kind(e) != 0 || is_word(e, "auto") ||
            is_word(e, "span") || is_word(e, "default"))
          return {0, false};
      }
      continue;
    }
    last_block = false;
    if (is_repeat_function(k)) {
      ++repeats;
      const Cv* first = fn_arg(k, 0);
      if (is_word(first, "auto-fill") || is_word(first, "auto-fit")) ++autos;
      continue;
    }
    OkResult s = tracksize_strict(k);
    if (!s.ok) return {s.status, false};
    Result<Track> t = track_size_of(k, 16, 16);
    if (t.status != 0) status = 1;
    if ((t.value != nullptr && (track::ts_is_intrinsic(t.value->min_kind) ||
                                track::ts_is_intrinsic(t.value->max_kind))) ||
        is_fn(k, "fit-content"))
      intrinsic = true;
  }
  if (autos > 1) return {status, false};
  if (autos == 1 && (intrinsic || repeats > 1)) return {status, false};
  return {status, true};
}

uint64_t fn_parts(const Cv* fn, uint64_t k) {
  uint64_t n = cv::cv_kids_count(fn), arg = 0, count = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* e = cv::cv_kid(fn, i);
    if (e == nullptr || e->kind == tok::kWhitespace) continue;
    if (e->kind == tok::kComma) {
      ++arg;
      continue;
    }
    if (arg == k) ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Grid and table keywords
// ---------------------------------------------------------------------------

bool value_grid_flow(const Cv* value, uint32_t* out) {
  uint64_t n = vals_nws_count(value);
  if (n == 0) return false;
  uint32_t direction = 0;
  bool dense = false;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_nws_at(value, i);
    if (is_word(k, "row"))
      direction = 0;
    else if (is_word(k, "column"))
      direction = 1;
    else if (is_word(k, "dense"))
      dense = true;
    else
      return false;
  }
  *out = direction + (dense ? 2 : 0);
  return true;
}

namespace {
bool two_words(const Cv* item, const char* a, uint64_t na, const char* b, uint64_t nb,
               uint32_t* out) {
  if (is_ident_word(item, a, na))
    *out = 0;
  else if (is_ident_word(item, b, nb))
    *out = 1;
  else
    return false;
  return true;
}
}  // namespace

bool value_table_layout(const Cv* item, uint32_t* out) {
  return two_words(item, "auto", 4, "fixed", 5, out);
}
bool value_border_collapse(const Cv* item, uint32_t* out) {
  return two_words(item, "separate", 8, "collapse", 8, out);
}
bool value_caption_side(const Cv* item, uint32_t* out) {
  return two_words(item, "top", 3, "bottom", 6, out);
}
bool value_empty_cells(const Cv* item, uint32_t* out) {
  return two_words(item, "show", 4, "hide", 4, out);
}

bool value_justify_items(const Cv* item, uint32_t* out) {
  if (value_align_items(item, out)) return true;
  if (is_word(item, "legacy")) {
    *out = 7;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Style fields
// ---------------------------------------------------------------------------

track::TrackList* style_grid_columns(const Style* s) {
  auto* l = static_cast<TrackList*>(s->grid_columns.get());
  return (l != nullptr && l->subgrid == 1) ? nullptr : l;
}
bool style_grid_cols_subgrid(const Style* s) {
  auto* l = static_cast<TrackList*>(s->grid_columns.get());
  return l != nullptr && l->subgrid == 1;
}
track::TrackList* style_grid_rows(const Style* s) {
  return static_cast<TrackList*>(s->grid_rows.get());
}
track::AreaMap* style_grid_areas(const Style* s) {
  return static_cast<AreaMap*>(s->grid_areas.get());
}
track::TrackList* style_grid_auto_columns(const Style* s) {
  return static_cast<TrackList*>(s->grid_auto_columns.get());
}
track::TrackList* style_grid_auto_rows(const Style* s) {
  return static_cast<TrackList*>(s->grid_auto_rows.get());
}
track::GridPlace* style_grid_place(const Style* s) {
  return static_cast<track::GridPlace*>(s->grid_place.get());
}
uint32_t style_grid_flow(const Style* s) {
  return s->grid_flow;
}
uint32_t style_justify_items(const Style* s) {
  return s->justify_items;
}
uint32_t style_justify_self(const Style* s) {
  return s->justify_self;
}
uint32_t style_table_layout(const Style* s) {
  return s->table_layout;
}
uint32_t style_border_collapse(const Style* s) {
  return s->border_collapse;
}
uint32_t style_caption_side(const Style* s) {
  return s->caption_side;
}
uint32_t style_empty_cells(const Style* s) {
  return s->empty_cells;
}
bool style_is_grid(const Style* s) {
  return s->display == 7 || s->display == 18;
}
bool style_is_table_part(uint32_t display) {
  return display == 9 || display == 10 || (display >= 12 && display <= 17);
}
void style_set_grid_columns(Style* s, track::TrackList* list) {
  s->grid_columns = list;
}
void style_set_grid_rows(Style* s, track::TrackList* list) {
  s->grid_rows = list;
}

}  // namespace cascade
