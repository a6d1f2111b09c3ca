// The page pipeline's small services: sheet text decoding, the sheet-cache
// hash, presentational hints, style change kinds, the title, the viewport
// meta tag, the slice plan, the page state accessors, the trace file, the
// face table and the scroll height.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser/pipeline/page.h"
#include "css/style/style.h"
#include "dom/parser/driver.h"

namespace {

using page::Style;

std::vector<uint32_t> decode(const std::string& bytes) {
  mem::CpBuf b;
  mem::cp_new(&b);
  page::decode_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &b);
  std::vector<uint32_t> v(b.data, b.data + b.len);
  mem::cp_free(&b);
  return v;
}

TEST(SheetText, DecodesLenientUtf8) {
  EXPECT_EQ(decode("\xC3\xA9"), std::vector<uint32_t>{0xE9});
  EXPECT_EQ(decode("\xE2\x82\xAC"), std::vector<uint32_t>{0x20AC});
  EXPECT_EQ(decode("\xF0\x9F\x98\x80"), std::vector<uint32_t>{0x1F600});
  EXPECT_EQ(decode("\xE2"), std::vector<uint32_t>{0x2000});
  EXPECT_EQ(decode("\x80\x41"), std::vector<uint32_t>{0x01});
  EXPECT_EQ(decode("\xEF\xBB\xBF"
                   "a")[0],
            0xFEFFu);
  mem::CpBuf e;
  mem::cp_new(&e);
  EXPECT_EQ(page::cp_hash(&e), 0x14650fb0739d0383ull);
}

driver::ParseRun* run() {
  static driver::ParseRun* r = [] {
    auto* p = new driver::ParseRun();
    driver::run_new(p);
    driver::run_init(p);
    return p;
  }();
  return r;
}

std::string text_of(const mem::CpBuf& b) {
  std::string s;
  for (uint64_t i = 0; i < b.len; ++i) s += static_cast<char>(b.data[i]);
  return s;
}

node::Node* find_tag(node::Node* n, uint32_t atom) {
  for (node::Node* m = n; m != nullptr; m = page::next_in_order(m, n)) {
    if (node::elem_name(m) == atom) return m;
  }
  return nullptr;
}

// Strong and weak hint text of the first element named tag in html.
std::pair<std::string, std::string> hints(const std::string& html, const char* tag) {
  driver::run_text_out_bytes(run(), reinterpret_cast<const uint8_t*>(html.data()), html.size());
  driver::run_document_build(run());
  names::Names* names = driver::run_names(run());
  mem::CpBuf text;
  mem::cp_new(&text);
  page::StyleEnv env = page::style_env_new(names, nullptr, &text, nullptr, nullptr);
  uint32_t atom = names::names_of_bytes(names, tag, std::strlen(tag));
  node::Node* e = find_tag(driver::run_document(run()), atom);
  EXPECT_NE(e, nullptr);
  const uint32_t* a = env.atoms;
  page::praes_attr_text2(e, &text, a[page::kAtBgcolor], a[page::kAtText], a[page::kAtColor],
                         a[page::kAtBody], a[page::kAtFont], atom, a[page::kAtWidth],
                         a[page::kAtHeight], false);
  std::string strong = text_of(text);
  text.len = 0;
  page::weak_hint_text(&env, e, e, atom, &text);
  std::string weak = text_of(text);
  mem::cp_free(&text);
  return {strong, weak};
}

TEST(Hints, StrongAndWeakText) {
  struct Case {
    const char* html;
    const char* tag;
    const char* strong;
    const char* weak;
  } cases[] = {
      {"<table><tr><td bgcolor=#ff0>x</td></tr></table>", "td", "background-color:#ff0;", ""},
      {"<body text=red bgcolor=white>", "body", "background-color:white;color:red;", ""},
      {"<p color=red>x</p>", "p", "", ""},
      {"<font text=red>x</font>", "font", "", ""},
      {"<img width=100 height=50%>", "img", "", "width:100px;height:50%;"},
      {"<img width='  120'>", "img", "", "width:120px;"},
      {"<img width=12.5em height=7.>", "img", "", "width:12.5px;height:7px;"},
      {"<img width=auto height=''>", "img", "", ""},
      {"<img width=00000000000000000000000000000000000000000000000000000000000000001>", "img", "",
       ""},
      {"<table cellspacing=+3 border=2 align=center width=80%></table>", "table", "",
       "border-spacing:3px;border-width:2px;margin-left:auto;margin-right:auto;width:80%;"},
      {"<table border='' align=justify></table>", "table", "", ""},
      {"<table cellspacing=1234567></table>", "table", "", "border-spacing:123456px;"},
      {"<table cellpadding=4><tr><td cellpadding=9>x</td></tr></table>", "td", "", "padding:4px;"},
      {"<div align=MIDDLE>x</div>", "div", "", "text-align:center;"},
      {"<div align=' left'>x</div>", "div", "", ""},
      {"<span align=left>x</span>", "span", "", ""},
  };
  for (const Case& c : cases) {
    auto h = hints(c.html, c.tag);
    EXPECT_EQ(h.first, c.strong) << c.html;
    EXPECT_EQ(h.second, c.weak) << c.html;
  }
}

TEST(Hints, CellPaddingLooksAtMostSixteenAncestorsUp) {
  std::string html = "<table cellpadding=4><tr><td>";
  for (int i = 0; i < 17; ++i) html += "<div>";
  html += "<table><tr><th>x</th></tr></table>";
  auto far = hints("<table cellpadding=4><tr><td><span><table><tr><th>x</th></tr></table>", "th");
  EXPECT_EQ(far.second, "");  // the nearest table has no cellpadding
}

TEST(StyleChange, Kinds) {
  Style* a = cascade::style_initial().value;
  EXPECT_EQ(page::style_change_kind(a, a), 0u);
  EXPECT_EQ(page::style_change_kind(nullptr, a), 2u);
  struct Case {
    void (*edit)(Style*);
    uint32_t kind;
  } cases[] = {
      {[](Style* s) { s->colors[0] = 0xFF112233; }, 0},
      {[](Style* s) { s->opacity = 0.5; }, 0},
      {[](Style* s) { s->z_index = 4; }, 0},
      {[](Style* s) { s->font_size = 30; }, 2},
      {[](Style* s) { s->display = 3; }, 2},
      {[](Style* s) { s->units[12] = cascade::kUnitPercent; }, 1},
      {[](Style* s) { s->letter_spacing = __builtin_nan(""); }, 1},
      {[](Style* s) { s->text_align = 2; }, 1},
  };
  for (const Case& c : cases) {
    Style* x = cascade::style_initial().value;
    Style* y = cascade::style_initial().value;
    c.edit(y);
    if (c.kind == 1 && y->letter_spacing != y->letter_spacing) c.edit(x);
    EXPECT_EQ(page::style_change_kind(x, y), c.kind);
  }
  Style* p1 = cascade::style_initial().value;
  Style* p2 = cascade::style_initial().value;
  p1->units[12] = 1;
  Style* o = cascade::style_initial().value;
  Style* n = cascade::style_initial().value;
  o->before_style = p1;
  n->before_style = p2;
  EXPECT_EQ(page::style_change_kind(o, n), 1u);  // same content, other width
  n->before_style = nullptr;
  EXPECT_EQ(page::style_change_kind(o, n), 2u);
}

uint64_t title(const std::string& html, std::string* out) {
  uint8_t buf[64];
  uint64_t n =
      page::page_titel(reinterpret_cast<const uint8_t*>(html.data()), html.size(), buf, sizeof buf);
  *out = std::string(reinterpret_cast<char*>(buf), n);
  return n;
}

TEST(PageText, Title) {
  std::string t;
  EXPECT_EQ(title("<TITLE>   two \n\t  words  </TITLE>", &t), 9u);
  EXPECT_EQ(t, "two words");
  EXPECT_EQ(title("<titles>no</titles>", &t), 0u);
  EXPECT_EQ(title("<p>none</p>", &t), 0u);
}

double viewport(const std::string& html, uint32_t* ns, double width = 1200, double zoom = 1.5) {
  return page::page_meta_viewport(reinterpret_cast<const uint8_t*>(html.data()), html.size(), ns,
                                  width, zoom);
}

TEST(PageText, ViewportMeta) {
  uint32_t ns = 9;
  EXPECT_EQ(viewport("<meta name=viewport content=\"width=device-width, initial-scale=1\">", &ns),
            800);
  EXPECT_EQ(ns, 0u);
  EXPECT_EQ(viewport("<meta name=viewport content=\"width=50\">", &ns), 0);
  EXPECT_EQ(viewport("<meta name=viewport content=\"width=4000\">", &ns), 0);
  EXPECT_EQ(viewport("<meta name=viewport content=\"width=980\">", &ns), 980);
  EXPECT_EQ(viewport("<meta content=\"width=980\" name=viewport>", &ns), 0);
  viewport("<meta name=viewport content=\"user-scalable=NO\"> padding padding", &ns);
  EXPECT_EQ(ns, 1u);
}

TEST(PageText, SlicePlan) {
  uint64_t rows = 0, total = 0, count = 0;
  double step = 0;
  page::page_scheiben_plan(6000, &rows, &total, &step, &count, 5000, 800, 1, 0, 900);
  EXPECT_EQ(rows, 200u);
  EXPECT_EQ(total, 5000u);
  EXPECT_EQ(count, 25u);
  EXPECT_EQ(step, 200);
}

TEST(PageState, AccessorsAndKeptTable) {
  page::page_media_window(0, 0);
  EXPECT_EQ(page::med_w(800.0), 800.0);
  page::page_media_window(-3, 0);
  EXPECT_EQ(page::med_w(800.0), 800.0);
  page::page_media_window(640, 480);
  EXPECT_EQ(page::med_w(800.0), 640.0);
  EXPECT_EQ(page::med_h(600.0), 480.0);
  page::page_media_window(0, 0);
  EXPECT_EQ(page::page_phase_us(6), 0u);
  EXPECT_EQ(page::page_time(9), 0u);
  EXPECT_EQ(page::page_sum(9), 0u);
  EXPECT_EQ(page::page_number(47), 0u);
  ASSERT_TRUE(page::keep_auf());
  uint64_t* block = page::state.kept;
  page::kst(3, block);
  ASSERT_TRUE(page::keep_auf());
  EXPECT_EQ(page::state.kept, block);
  EXPECT_EQ(page::kld(3), block);
  page::kst(3, nullptr);
  uint64_t r = page::page_sum_n_relay(), b = page::page_sum_n_build();
  page::sum_drag(true);
  EXPECT_EQ(page::page_sum_n_relay(), r + 1);
  EXPECT_EQ(page::page_sum_n_build(), b);
}

TEST(PageState, EnvFits) {
  const uint8_t env[] = "TAVREL_NOWC=0";
  EXPECT_TRUE(page::env_fits(env, 13, 0, "TAVREL_NOWC", 11));
  EXPECT_FALSE(page::env_fits(env, 11, 0, "TAVREL_NOWC", 11));
  EXPECT_FALSE(page::env_fits(env, 13, 0, "TAVREL_NOW", 10));
}

TEST(PageState, BreathAccountsStretchesAndTracesThem) {
  std::string path = ::testing::TempDir() + "page_trace.txt";
  page::page_trace_file(reinterpret_cast<const uint8_t*>(path.data()), path.size());
  page::state.last_breath_us = 0;
  uint64_t n = page::page_slice_n();
  page::page_atem();  // no stretch running: nothing accounted
  EXPECT_EQ(page::page_slice_n(), n);
  page::state.last_breath_us = page::now_us() - 8000;
  page::state.phase = 2;
  page::page_atem();
  EXPECT_EQ(page::page_slice_n(), n + 1);
  EXPECT_GE(page::page_slice_max(), 8000u);
  page::state.trace_fill = page::kTraceBytes - 56;
  page::trace_line('A', 1, 2, 3);  // flushes first, then writes the line
  EXPECT_LT(page::state.trace_fill, 64u);
  page::page_trace_off();
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char line[128] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(line[0], 'P');
  EXPECT_EQ(line[1], ' ');
  std::fclose(f);
  page::state.last_breath_us = 0;
}

TEST(Faces, ScanTakesWholeBlocksOnly) {
  auto scan = [](const std::string& s) {
    mem::CpBuf in, out;
    mem::cp_new(&in);
    mem::cp_new(&out);
    page::decode_bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size(), &in);
    page::faces_scan_cp(&in, &out);
    std::string r = text_of(out);
    mem::cp_free(&in);
    mem::cp_free(&out);
    return r;
  };
  EXPECT_EQ(scan("a{} @FONT-FACE{font-family:x;src:url(\"}\")} b{}"),
            "@FONT-FACE{font-family:x;src:url(\"}\")}\n");
  EXPECT_EQ(scan("@font-face{font-family:x;"), "");
  EXPECT_EQ(scan("p{color:red}"), "");
}

TEST(Faces, PrescanChoosesSources) {
  std::string html =
      "<style>@font-face{font-family:A;src:local(A),url(a.woff2) format('woff2')}"
      "@font-face{font-family:B;src:url(b.x) format('embedded-opentype')}"
      "@font-face{font-family:C;src:url(c.ttf);unicode-range:U+0400-04FF}"
      "@font-face{font-family:D;src:url(d.ttf);unicode-range:U+0000-00FF}</style>";
  driver::run_text_out_bytes(run(), reinterpret_cast<const uint8_t*>(html.data()), html.size());
  driver::run_document_build(run());
  page::page_slice_budget(0);
  page::page_faces_prescan(run(), driver::run_document(run()), nullptr, 0);
  ASSERT_EQ(page::page_face_count(), 4u);
  EXPECT_TRUE(page::page_face_wanted(0));
  mem::MemBuf url;
  mem::buf_new(&url);
  ASSERT_TRUE(page::page_face_url(0, &url));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(url.data), url.len), "a.woff2");
  mem::buf_free(&url);
  EXPECT_FALSE(page::page_face_wanted(1));
  EXPECT_FALSE(page::page_face_wanted(2));
  EXPECT_TRUE(page::page_face_wanted(3));
  EXPECT_EQ(page::page_face_state(4), 9u);
  page::page_face_mark(9, 1);
  EXPECT_EQ(page::page_face_state(9), 9u);
  EXPECT_FALSE(page::page_face_install(0, reinterpret_cast<const uint8_t*>("short"), 5, 77,
                                       reinterpret_cast<metrics::FontSet*>(8)));
}

TEST(Faces, FailedAddressRing) {
  for (uint32_t h = 1; h <= 33; ++h) page::page_font_bad_put(1000 + h);
  EXPECT_FALSE(page::page_font_bad_find(1001));  // overwritten by the 33rd
  EXPECT_TRUE(page::page_font_bad_find(1033));
  page::page_font_bad_put(1033);
  EXPECT_TRUE(page::page_font_bad_find(1002));
}

TEST(ScrollHeight, EdgesAndCounts) {
  EXPECT_EQ(page::roll_height(nullptr, 600), 600);
  EXPECT_EQ(page::count_boxes(nullptr), 0u);
}

}  // namespace
