#include "css/values/grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "css/style/style.h"
#include "support/alloc_fail.h"
#include "support/values_support.h"
#include "css/style/decl.h"

using namespace cascade;

namespace {

std::string tracks(const track::TrackList* l) {
  std::string s;
  for (uint64_t i = 0; i < track::tracklist_count(l); ++i) {
    const track::Track* t = track::tracklist_at(l, i);
    char buf[96];
    snprintf(buf, sizeof buf, "%s%d:%g/%d:%g", i ? " " : "", t->min_kind, t->min_value, t->max_kind, t->max_value);
    s += buf;
    if (t->fit_content) s += "fit" + std::to_string(t->fit_kind) + ":" + std::to_string(static_cast<int>(t->fit_value));
    if (t->min_percent != 0 || t->max_percent != 0) s += "%" + std::to_string(static_cast<int>(t->max_percent));
  }
  return s;
}

std::string names(const track::TrackList* l) {
  std::string s;
  for (uint64_t i = 0; i < track::tracklist_name_count(l); ++i) {
    const track::LineName* n = track::tracklist_name_at(l, i);
    for (uint64_t j = 0; j < node::chain_len(n->name); ++j) s += static_cast<char>(node::chain_at(n->name, j));
    s += "@" + std::to_string(n->line) + " ";
  }
  return s;
}

TEST(GridTracks, TrackLists) {
  const struct {
    const char* text;
    const char* tracks;  // null: no list
  } cases[] = {
      {"none", nullptr},
      {"none 10px", nullptr},
      {"", nullptr},
      {"[a] [b]", nullptr},
      {"10px subgrid", nullptr},
      {"-10px", nullptr},
      {"-5%", nullptr},
      {"-1fr", nullptr},
      {"10q", nullptr},
      {"fit-content", nullptr},
      {"minmax(10px)", nullptr},
      {"minmax(10px, 20px, 30px)", nullptr},
      {"fit-content(auto)", nullptr},
      {"fit-content(1fr)", nullptr},
      {"repeat(0, 10px)", nullptr},
      {"repeat(-2, 10px)", nullptr},
      {"repeat(0.5, 10px)", nullptr},
      {"repeat(2)", nullptr},
      {"repeat(2,)", nullptr},
      {"repeat(2, 10px, 20px)", nullptr},
      {"repeat(2, repeat(2, 10px))", nullptr},
      {"calc(-10px)", "0:-10/0:-10"},
      {"0fr", "2:0/5:0"},
      {"AUTO 1FR", "2:0/2:0 2:0/5:1"},
      {"MinMax(1fr, 100px)", "2:0/0:100"},
      {"minmax(10px 20px, 1fr)", "0:10/5:1"},
      {"fit-content(50%)", "2:0/4:0fit1:50"},
      {"fit-content(10px 20px)", "2:0/4:0fit0:10"},
      {"calc(10px + 0%)", "0:10/0:10"},
      {"calc(10px + 5%)", "6:10/6:10%5"},
      {"2em 50%", "0:32/0:32 1:50/1:50"},
      {"repeat(1, 10px)", "0:10/0:10"},
      {"repeat(2, calc(10px + 5%))", "6:10/6:10%5 6:10/6:10%5"},
  };
  for (const auto& c : cases) {
    Result<track::TrackList> r = parse_track_list(vt::parse(c.text), 16, 16);
    ASSERT_EQ(r.status, 0u);
    if (c.tracks == nullptr) {
      EXPECT_EQ(r.value, nullptr) << c.text;
    } else {
      ASSERT_NE(r.value, nullptr) << c.text;
      EXPECT_EQ(tracks(r.value), c.tracks) << c.text;
    }
  }
}

TEST(GridTracks, RepeatsNamesAndSubgrid) {
  Result<track::TrackList> r = parse_track_list(vt::parse("[a] 10px [b c] 1fr [d]"), 16, 16);
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(names(r.value), "a@1 b@2 c@2 d@3 ");
  EXPECT_EQ(tracks(r.value), "0:10/0:10 2:0/5:1");

  r = parse_track_list(vt::parse("repeat(3, [x] 10px 20px)"), 16, 16);
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(track::tracklist_count(r.value), 6u);
  EXPECT_EQ(names(r.value), "x@1 ");
  EXPECT_EQ(r.value->repeat_count, 3u);
  EXPECT_EQ(r.value->repeat_start, 0u);
  EXPECT_EQ(r.value->repeat_length, 2u);
  EXPECT_DOUBLE_EQ(track::tracklist_at(r.value, 5)->min_value, 20);
  EXPECT_NE(track::tracklist_at(r.value, 0), track::tracklist_at(r.value, 2));  // copies are new records

  r = parse_track_list(vt::parse("repeat(3, 10px [a] 20px) [end]"), 16, 16);
  EXPECT_EQ(names(r.value), "a@2 end@7 ");

  r = parse_track_list(vt::parse("10px repeat(auto-fill, 50px 60px) 20px"), 16, 16);
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(track::tracklist_count(r.value), 4u);
  EXPECT_EQ(r.value->auto_repeat, 1);
  EXPECT_EQ(r.value->auto_fit, 0);
  EXPECT_EQ(r.value->auto_start, 1u);
  EXPECT_EQ(r.value->auto_count, 2u);
  r = parse_track_list(vt::parse("repeat(auto-fit, 5px)"), 16, 16);
  EXPECT_EQ(r.value->auto_fit, 1);

  r = parse_track_list(vt::parse("subgrid [a] [b]"), 16, 16);
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(r.value->subgrid, 1);
  EXPECT_EQ(track::tracklist_count(r.value), 0u);
  EXPECT_EQ(track::tracklist_name_count(r.value), 0u);

  Result<Style> s = style_new();
  style_set_grid_columns(s.value, r.value);
  EXPECT_EQ(style_grid_columns(s.value), nullptr);
  EXPECT_TRUE(style_grid_cols_subgrid(s.value));
  style_set_grid_rows(s.value, r.value);
  EXPECT_EQ(style_grid_rows(s.value), r.value);
  EXPECT_EQ(trunc_to_integer(2e9), 1e9);
  EXPECT_EQ(trunc_to_integer(-2.7), -2);
  EXPECT_EQ(scale_em(vt::one("2em"), 7, 10, 16), 20);
  EXPECT_EQ(scale_em(vt::one("2zz"), 7, 10, 16), 7);
}

// Large lists (kept out of the collector-stress run, where they take minutes).
TEST(GridTracks, LimitsSlow) {
  Result<track::TrackList> r = {0, nullptr};
  r = parse_track_list(vt::parse("repeat(20000, 1px)"), 16, 16);
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(track::tracklist_count(r.value), 10000u);
  // More tracks than a list may hold make the value unusable.
  r = parse_track_list(vt::parse("repeat(10000, 1px 1px 1px 1px 1px 1px 1px 1px 1px 1px 1px)"), 16, 16);
  EXPECT_EQ(r.value, nullptr);

  std::string many;
  for (uint64_t i = 0; i < kMaxTracks; ++i) many += "1px ";
  r = parse_track_list(vt::parse(many), 16, 16);
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(track::tracklist_count(r.value), kMaxTracks);
  r = parse_track_list(vt::parse(many + "[a] 2px"), 16, 16);
  EXPECT_EQ(r.value, nullptr);

}

TEST(GridTracks, ExhaustedHeapIsReported) {
  cv::Cv* list = vt::parse("[a] repeat(50, [b] 1px minmax(2px, 1fr))");
  cv::Cv* areas = vt::parse("'a b c d e f g h' 'a b c d e f g h' 'i j k l m n o p'");
  // Each reader fails at its first, a middle and its last allocation.
  uint64_t n = allocfail::count([&] { ASSERT_EQ(parse_track_list(list, 16, 16).status, 0u); });
  allocfail::each_point(n, [&](uint64_t k) {
    Result<track::TrackList> l = parse_track_list(list, 16, 16);
    EXPECT_NE(l.status, 0u) << "allocation " << k << " of " << n;
    EXPECT_EQ(l.value, nullptr) << "allocation " << k << " of " << n;
  });
  n = allocfail::count([&] { ASSERT_EQ(parse_grid_areas(areas).status, 0u); });
  allocfail::each_point(n, [&](uint64_t k) {
    Result<track::AreaMap> m = parse_grid_areas(areas);
    EXPECT_NE(m.status, 0u) << "allocation " << k << " of " << n;
    EXPECT_EQ(m.value, nullptr) << "allocation " << k << " of " << n;
  });
  EXPECT_NE(parse_track_list(list, 16, 16).value, nullptr);
}

TEST(GridLines, Placement) {
  const struct {
    const char* text;
    bool ok;
    uint32_t kind;
    double number;
    const char* name;
  } cases[] = {
      {"auto", true, 0, 0, nullptr},   {"auto 1", false, 0, 0, nullptr}, {"3", true, 1, 3, nullptr},
      {"-1", true, 1, -1, nullptr},    {"0", false, 0, 0, nullptr},      {"2.7", true, 1, 2, nullptr},
      {"span", true, 2, 1, nullptr},   {"span 0", true, 2, 1, nullptr},  {"span -3", true, 2, 1, nullptr},
      {"2 span", true, 2, 2, nullptr}, {"span 2.5", true, 2, 2, nullptr}, {"a", true, 3, 1, "a"},
      {"a -2", true, 3, -2, "a"},      {"a 0", true, 3, 0, "a"},         {"span a 3", true, 4, 3, "a"},
      {"span a -3", true, 4, -3, "a"}, {"'a'", false, 0, 0, nullptr},    {"50%", false, 0, 0, nullptr},
      {"a b", true, 3, 1, "b"},        {"", false, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    uint32_t kind = 9;
    double number = 9;
    node::Chain* name = nullptr;
    EXPECT_EQ(parse_grid_line(vt::parse(c.text), &kind, &number, &name), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    if (c.name == nullptr) {
      EXPECT_EQ(name, nullptr) << c.text;
    } else {
      EXPECT_TRUE(node::chain_equal_ascii(name, c.name, 1)) << c.text;
    }
  }
}

std::string areas(const track::AreaMap* m) {
  std::string s = std::to_string(m->columns) + "x" + std::to_string(m->rows) + ":";
  for (uint64_t i = 0; i < rt::gcvec_length(m->areas); ++i) {
    const track::Area* a = rt::gcvec_read<track::Area>(m->areas, i);
    s += " ";
    for (uint64_t j = 0; j < node::chain_len(a->name); ++j) s += static_cast<char>(node::chain_at(a->name, j));
    s += "(" + std::to_string(a->row_start) + "," + std::to_string(a->column_start) + "," +
         std::to_string(a->row_end) + "," + std::to_string(a->column_end) + ")";
  }
  return s;
}

TEST(GridAreas, Maps) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"'a a b' 'a a b' '. . b'", "3x3: a(0,0,2,2) b(0,2,3,3)"},
      {"'a a b' 'a a c'", "3x2: a(0,0,2,2) b(0,2,1,3) c(1,2,2,3)"},
      {"'a.b ... c'", "3x1: a.b(0,0,1,1) c(0,2,1,3)"},
      {"'A a'", "2x1: A(0,0,1,1) a(0,1,1,2)"},
      {"'a b a'", nullptr},
      {"'a a' 'a b'", nullptr},
      {"'a b' 'c d e'", nullptr},
      {"''", nullptr},
      {"a", nullptr},
      {"none", nullptr},
      {"", nullptr},
      {"'a b' 'b a'", nullptr},
  };
  for (const auto& c : cases) {
    Result<track::AreaMap> r = parse_grid_areas(vt::parse(c.text));
    ASSERT_EQ(r.status, 0u);
    if (c.want == nullptr) {
      EXPECT_EQ(r.value, nullptr) << c.text;
    } else {
      ASSERT_NE(r.value, nullptr) << c.text;
      EXPECT_EQ(areas(r.value), c.want) << c.text;
    }
  }
}

TEST(GridAreas, Helpers) {
  Result<rt::GcVec> cells = split_area_row(vt::one("'  a\\9 b.c\\A ...  '")->text);
  ASSERT_EQ(rt::gcvec_length(cells.value), 3u);
  EXPECT_TRUE(node::chain_equal_ascii(rt::gcvec_read<node::Chain>(cells.value, 1), "b.c", 3));
  EXPECT_TRUE(area_is_null(rt::gcvec_read<node::Chain>(cells.value, 2)));
  EXPECT_FALSE(area_is_null(rt::gcvec_read<node::Chain>(cells.value, 0)));
  EXPECT_TRUE(area_is_null(nullptr));
  Result<track::AreaMap> m = parse_grid_areas(vt::parse("'a b'"));
  EXPECT_TRUE(area_already(vt::one("b")->text, m.value));
  EXPECT_FALSE(area_already(vt::one("B")->text, m.value));
  EXPECT_FALSE(area_already(vt::one("b")->text, nullptr));
  Result<cv::Cv> w = ident_word_cv("auto", 4);
  EXPECT_TRUE(is_ident_word_auto(w.value));
  const struct {
    const char* source;
    const char* copy;
  } parts[] = {{"a", "a"}, {"auto", "auto"}, {"inherit", "auto"}, {"2", "auto"}, {"span 2", "auto"}, {"span", "span"}};
  for (const auto& p : parts) {
    Result<cv::Cv> r = missing_part(vt::parse(p.source));
    ASSERT_EQ(non_ws_count(r.value), 1u);
    const Cv* k = non_ws_at(r.value, 0);
    EXPECT_TRUE(node::chain_equal_ascii(k->text, p.copy, std::strlen(p.copy))) << p.source;
  }
  EXPECT_TRUE(is_ident_word_auto(non_ws_at(missing_part(nullptr).value, 0)));
}

// The declarations a shorthand appends, as "id=items;".
std::string expand(const char* text, int which) {
  rt::VecResult out = rt::gcvec_new();
  OkResult r = which == 0   ? grid_template_shorthand(vt::parse(text), false, out.vec)
               : which == 1 ? grid_place_shorthand(vt::parse(text), true, true, false, out.vec)
               : which == 2 ? grid_place_shorthand(vt::parse(text), false, false, true, out.vec)
                            : grid_place_shorthand(vt::parse(text), false, false, false, out.vec);
  if (!r.ok) return rt::gcvec_length(out.vec) == 0 ? "invalid" : "invalid but appended";
  std::string s;
  for (uint64_t i = 0; i < rt::gcvec_length(out.vec); ++i) {
    const Decl* d = rt::gcvec_read<Decl>(out.vec, i);
    s += std::to_string(decl_property(d)) + "=";
    const Cv* v = decl_value(d);
    for (uint64_t j = 0; j < non_ws_count(v); ++j) {
      const Cv* k = non_ws_at(v, j);
      if (j) s += " ";
      if (k->kind == cv::kSquareBlock) s += "[]";
      else if (k->kind == tok::kString) s += "'s'";
      else for (uint64_t q = 0; q < node::chain_len(k->text); ++q) s += static_cast<char>(node::chain_at(k->text, q));
      if (k->kind == tok::kDimension) for (uint64_t q = 0; q < node::chain_len(k->unit); ++q) s += static_cast<char>(node::chain_at(k->unit, q));
    }
    s += ";";
  }
  return s;
}

TEST(GridShorthands, Expansion) {
  EXPECT_EQ(expand("none", 0), "79=none;78=none;80=none;");
  EXPECT_EQ(expand("[a] 'x' 10px [b] 'y' [c] / 1fr 2fr", 0), "78=1fr 2fr;79=[] 10px [] auto [];80='s' 's';");
  EXPECT_EQ(expand("'x' [b] 'y'", 0), "78=none;79=auto [] auto;80='s' 's';");
  EXPECT_EQ(expand("'x'", 0), "78=none;79=auto;80='s';");
  EXPECT_EQ(expand("10px /", 0), "invalid");
  EXPECT_EQ(expand("/ 10px", 0), "78=10px;79=none;80=none;");
  EXPECT_EQ(expand("10px", 0), "79=10px;78=10px;80=10px;");
  EXPECT_EQ(expand("", 0), "invalid");
  EXPECT_EQ(expand("1 / 3", 2), "86=1;87=3;");
  EXPECT_EQ(expand("a", 2), "86=a;87=a;");
  EXPECT_EQ(expand("2", 2), "86=2;87=auto;");
  EXPECT_EQ(expand("1 / 2 / 3", 2), "invalid");
  EXPECT_EQ(expand("1 /", 2), "86=1;87=auto;");
  EXPECT_EQ(expand("span a", 2), "86=span a;87=auto;");
  EXPECT_EQ(expand("span", 1), "84=span;85=span;");
  EXPECT_EQ(expand("inherit", 1), "84=inherit;85=auto;");
  EXPECT_EQ(expand("a", 3), "86=a;84=a;87=a;85=a;");
  EXPECT_EQ(expand("a / b", 3), "86=a;84=b;87=a;85=b;");
  EXPECT_EQ(expand("1 / a", 3), "86=1;84=a;87=auto;85=a;");
  EXPECT_EQ(expand("a / b / c / d / e", 3), "invalid");
  EXPECT_TRUE(has_auto_flow(vt::parse("Auto-Flow 100px / 1fr")));
  EXPECT_FALSE(has_auto_flow(vt::parse("100px / 1fr")));
}

TEST(GridValidation, Strict) {
  const struct {
    const char* text;
    bool ok;
  } lines[] = {{"span 2", true}, {"span a", true}, {"2 span", false}, {"a span", true},  {"span", false},
               {"span 0", false}, {"0", false},    {"1.5", false},    {"auto 2", false}, {"inherit 2", false},
               {"a 2 b", false},  {"-1", true},    {"span 2 a", true}, {"span a 2", true}, {"a 2", true}};
  for (const auto& l : lines) EXPECT_EQ(grid_line_strict(vt::parse(l.text)).ok, l.ok) << l.text;
  EXPECT_TRUE(value_valid_grid_lines(vt::parse("1 / 3"), 2).ok);
  EXPECT_FALSE(value_valid_grid_lines(vt::parse("1 / 2 / 3"), 2).ok);
  EXPECT_FALSE(value_valid_grid_lines(vt::parse("1 /"), 2).ok);
  EXPECT_FALSE(value_valid_grid_lines(vt::parse("/ 3"), 2).ok);
  EXPECT_TRUE(value_valid_grid_lines(vt::parse("a / b / c / d"), 4).ok);
  EXPECT_FALSE(value_valid_grid_lines(vt::parse("a / b / c / d / e"), 4).ok);
  const struct {
    const char* text;
    bool grid;
    bool ok;
  } shorts[] = {{"none", false, true},
                {"10px / 20px", false, true},
                {"foo / bar", false, true},
                {"10px", false, false},
                {"/ 10px", false, false},
                {"10px /", false, false},
                {"a / b / c", false, false},
                {"[a] 'x' 10px [b] 'y'", false, true},
                {"'x' [b] 10px", false, false},
                {"'x' 10px 20px", false, false},
                {"[a] [b] 'x'", false, false},
                {"'x' / none", false, false},
                {"'x' [a] [b]", false, false},
                {"'x' [a] [b] 'y'", false, true},
                {"auto-flow 100px / 1fr 2fr", true, true},
                {"auto-flow / auto-flow", true, false},
                {"auto-flow 'x' / 1fr", true, false},
                {"auto-flow 100px / 1fr", false, false},
                {"auto-flow dense 10px / minmax(1fr, 10px)", true, false}};
  for (const auto& s : shorts) EXPECT_EQ(value_valid_grid_short(vt::parse(s.text), s.grid).ok, s.ok) << s.text;
  const struct {
    const char* text;
    bool ok;
  } lists[] = {{"[a] [b] 10px", false},
               {"[auto] 10px", false},
               {"[span] 10px", false},
               {"[default] 10px", false},
               {"[inherit] 10px", false},
               {"[a 1] 10px", false},
               {"repeat(auto-fill, 10px) auto", false},
               {"repeat(auto-fill, 10px) repeat(2, 20px)", false},
               {"repeat(auto-fill, 10px) repeat(auto-fit, 20px)", false},
               {"repeat(2, 10px) repeat(3, 20px)", true},
               {"[a] 10px [b] repeat(auto-fill, 10px)", true},
               {"repeat(auto-fill, 10px) fit-content(10px)", false}};
  for (const auto& l : lists) EXPECT_EQ(tracelist_strict(vt::parse(l.text)).ok, l.ok) << l.text;
  EXPECT_FALSE(tracksize_strict(vt::one("minmax(1fr, 10px)")).ok);
  EXPECT_FALSE(tracksize_strict(vt::one("fit-content(10px 20px)")).ok);
  EXPECT_TRUE(tracksize_strict(vt::one("fit-content(50%)")).ok);
  EXPECT_EQ(fn_parts(vt::one("f(a b, c)"), 0), 2u);
  EXPECT_EQ(fn_parts(vt::one("f(a b, c)"), 1), 1u);
}

TEST(GridKeywords, FlowAndTable) {
  const struct {
    const char* text;
    bool ok;
    uint32_t code;
  } flows[] = {{"dense", true, 2}, {"dense column", true, 3}, {"column row dense", true, 2},
               {"row row", true, 0}, {"column 1", false, 0}, {"", false, 0}};
  for (const auto& f : flows) {
    uint32_t code = 77;
    EXPECT_EQ(value_grid_flow(vt::parse(f.text), &code), f.ok) << f.text;
    EXPECT_EQ(code, f.ok ? f.code : 77u) << f.text;
  }
  uint32_t c = 9;
  EXPECT_TRUE(value_table_layout(vt::one("FIXED"), &c));
  EXPECT_EQ(c, 1u);
  EXPECT_FALSE(value_table_layout(vt::one("collapse"), &c));
  EXPECT_TRUE(value_border_collapse(vt::one("collapse"), &c));
  EXPECT_EQ(c, 1u);
  EXPECT_TRUE(value_caption_side(vt::one("top"), &c));
  EXPECT_EQ(c, 0u);
  EXPECT_FALSE(value_empty_cells(vt::one("hidden"), &c));
  EXPECT_TRUE(value_empty_cells(vt::one("hide"), &c));
  EXPECT_EQ(c, 1u);
  EXPECT_TRUE(value_justify_items(vt::one("legacy"), &c));
  EXPECT_EQ(c, 7u);
  EXPECT_TRUE(value_justify_items(vt::one("center"), &c));
  EXPECT_EQ(c, 3u);
  EXPECT_FALSE(style_is_table_part(8));
  EXPECT_FALSE(style_is_table_part(11));
  EXPECT_TRUE(style_is_table_part(17));
  EXPECT_TRUE(style_is_table_part(9));
  Result<Style> s = style_new();
  s.value->display = 18;
  EXPECT_TRUE(style_is_grid(s.value));
}

}  // namespace
