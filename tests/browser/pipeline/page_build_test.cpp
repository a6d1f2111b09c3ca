// Whole pages through the page pipeline: build, relayout and paint, sliced
// and unsliced, with presentational hints, style attributes, linked sheets
// and hostile input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "css/cascade/ua_sheet.h"
#include "css/style/env.h"
#include "paint/painter/painter.h"
#include "support/font_set.h"

namespace {

using page::Box;
using page::Style;

testfont::Faces& faces() {
  static testfont::Faces* f = [] {
    auto* x = new testfont::Faces();
    x->add_file(testfont::ahem_path(), testfont::hash("ahem"));
    return x;
  }();
  return *f;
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

std::string ua_text() {
  mem::MemBuf b;
  mem::buf_new(&b);
  ua_data::ua_bytes(&b);
  std::string s(reinterpret_cast<const char*>(b.data), b.len);
  mem::buf_free(&b);
  return s;
}

struct Built {
  bool ok;
  Box* root;
  double scroll;
  uint64_t boxes;
};

Built build(const std::string& html, const std::string& linked, double w, double h,
            uint64_t budget) {
  static images::ImageStore store;
  static std::string ua = ua_text();
  page::page_slice_budget(budget);
  page::state.env_done = 1;  // the process environment is not read in tests
  cascade::set_viewport(w, h);
  const uint8_t* l = reinterpret_cast<const uint8_t*>(linked.data());
  uint64_t ll = linked.size();
  Built b{};
  rt::GcVec* pc = nullptr;
  uint32_t area = 0;
  b.ok = page::page_build(run(), reinterpret_cast<const uint8_t*>(html.data()), html.size(),
                          reinterpret_cast<const uint8_t*>(ua.data()), ua.size(), &l, &ll, 1, w, h,
                          faces().get(), &store, &b.scroll, &b.root, &pc, &area, &b.boxes);
  return b;
}

// A compact picture of the box tree: kind, geometry and key style fields.
void dump(const Box* b, std::string* out) {
  if (b == nullptr) return;
  char line[200];
  const Style* s = b->style;
  std::snprintf(line, sizeof line, "%d %g %g %g %g %08x %08x %u|", b->kind, b->x, b->y, b->w, b->h,
                s == nullptr ? 0u : s->colors[0], s == nullptr ? 0u : s->colors[5],
                s == nullptr ? 0u : s->text_align);
  *out += line;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) dump(box::box_kid(b, i), out);
}

std::string dump(const Box* b) {
  std::string s;
  dump(b, &s);
  return s;
}

Box* by_id(Box* b, const char* id) {
  if (b == nullptr) return nullptr;
  if (node::node_is_elem(b->node)) {
    uint32_t atom = names::names_find_bytes(driver::run_names(run()), "id", 2);
    node::Chain* v = node::attr_value(b->node, atom, 0);
    if (v != nullptr && node::chain_equal_ascii(v, id, std::strlen(id))) return b;
  }
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    Box* r = by_id(box::box_kid(b, i), id);
    if (r != nullptr) return r;
  }
  return nullptr;
}

// Paints the built page into a fresh canvas and returns its pixels.
std::string paint(Box* root, double w, double h, uint64_t budget) {
  painter::Painter p;
  painter::painter_new(&p);
  EXPECT_TRUE(painter::painter_init(&p, static_cast<uint64_t>(w), static_cast<uint64_t>(h)));
  page::page_slice_budget(budget);
  page::page_paint(root, faces().get(), &p, 0xFFFFFFFFu, w, h);
  std::string px(reinterpret_cast<const char*>(p.canvas.pixels), p.canvas.byte_size);
  painter::painter_free(&p);
  return px;
}

uint32_t pixel(const std::string& px, uint64_t w, uint64_t x, uint64_t y) {
  uint32_t v;
  std::memcpy(&v, px.data() + 4 * (y * w + x), 4);
  return v;
}

const char kPage[] =
    "<!doctype html><html><head><style>#a{background:#00ff00;height:40px}"
    ".w td{width:300px}</style></head>"
    "<body bgcolor=\"#0000ff\" text=red style=\"margin:0\">"
    "<div id=a style=\"width:50px\"></div>"
    "<div id=b align=center>x</div>"
    "<table class=w cellspacing=3 border=2><tr><td id=c width=100 bgcolor=#ff0>c</td></tr></table>"
    "<p id=d>Lorem ipsum dolor sit amet, consectetur adipiscing elit</p>"
    "<div id=e style=\"width:20%;height:30px;background:#ff0000\"></div>"
    "</body></html>";
const char kLinked[] = "#d{color:#123456} @media (max-width:500px){#e{height:60px}}";

TEST(PageBuild, StylesHintsLayoutAndPaint) {
  Built b = build(kPage, kLinked, 800, 600, 0);
  ASSERT_TRUE(b.ok);
  ASSERT_NE(b.root, nullptr);
  EXPECT_GT(b.boxes, 8u);
  EXPECT_EQ(page::page_number(2), 3u);  // user-agent, linked and one style element
  EXPECT_GT(page::page_number(0), 8u);
  Box* a = by_id(b.root, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->w, 50);  // style attribute
  EXPECT_EQ(a->h, 40);  // style element
  EXPECT_EQ(a->style->colors[5], 0xFF00FF00u);
  Box* bx = by_id(b.root, "b");
  ASSERT_NE(bx, nullptr);
  EXPECT_EQ(bx->style->text_align, 2u);          // align=center
  EXPECT_EQ(bx->style->colors[0], 0xFFFF0000u);  // body text=red inherited
  Box* c = by_id(b.root, "c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->style->colors[5], 0xFFFFFF00u);  // strong bgcolor hint
  EXPECT_EQ(c->style->lengths[12], 300);        // author rule beats the weak width hint
  Box* d = by_id(b.root, "d");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->style->colors[0], 0xFF123456u);  // linked sheet
  Box* e = by_id(b.root, "e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->w, 160);
  EXPECT_EQ(e->h, 30);
  EXPECT_GE(b.scroll, 600);
  std::string px = paint(b.root, 800, 600, 0);
  // Pixels are stored as premultiplied ABGR words.
  EXPECT_EQ(pixel(px, 800, 20, 30), 0xFF00FF00u);    // #a
  EXPECT_EQ(pixel(px, 800, 600, 100), 0xFFFF0000u);  // body bgcolor blue
  uint32_t e_px = pixel(px, 800, static_cast<uint64_t>(e->x + 5), static_cast<uint64_t>(e->y + 5));
  EXPECT_EQ(e_px & 0x00FFFFFFu, 0x0000FFu);  // red fill, stored as ABGR words
}

TEST(PageBuild, RelayoutMatchesFreshBuild) {
  Built first = build(kPage, kLinked, 800, 600, 0);
  ASSERT_TRUE(first.ok);
  double scroll = 0;
  Box* root = nullptr;
  rt::GcVec* pc = nullptr;
  uint32_t area = 0;
  uint64_t boxes = 0;
  static images::ImageStore store;
  cascade::set_viewport(640, 600);
  ASSERT_TRUE(page::page_relayout(run(), faces().get(), &store, &scroll, &root, &pc, &area, &boxes,
                                  640, 600));
  std::string relaid = dump(root);
  std::string relaid_px = paint(root, 640, 600, 0);
  Built fresh = build(kPage, kLinked, 640, 600, 0);
  ASSERT_TRUE(fresh.ok);
  EXPECT_EQ(relaid, dump(fresh.root));
  EXPECT_EQ(relaid_px, paint(fresh.root, 640, 600, 0));
  // Crossing the media query's breakpoint refuses the relayout.
  cascade::set_viewport(400, 600);
  EXPECT_FALSE(page::page_relayout(run(), faces().get(), &store, &scroll, &root, &pc, &area, &boxes,
                                   400, 600));
  EXPECT_EQ(page::page_relayout_reason(), 3u);
}

TEST(PageBuild, SlicedBuildAndPaintMatchUnsliced) {
  page::page_forget_build();
  Built whole = build(kPage, kLinked, 800, 600, 0);
  std::string tree = dump(whole.root);
  std::string px = paint(whole.root, 800, 600, 0);
  page::page_forget_build();
  uint64_t breaths = page::page_slice_n();
  Built sliced = build(kPage, kLinked, 800, 600, 1);
  EXPECT_GT(page::page_slice_n(), breaths);
  EXPECT_EQ(tree, dump(sliced.root));
  EXPECT_EQ(px, paint(sliced.root, 800, 600, 1));
  page::page_slice_budget(0);
}

TEST(PageBuild, RebuildReusesRulesIndexAndStyles) {
  page::page_forget_build();
  Built b1 = build(kPage, kLinked, 800, 600, 0);
  ASSERT_TRUE(b1.ok);
  uint64_t hits = page::page_rc_stat(0);
  page::page_source_equal(true);
  Built b2 = build(kPage, kLinked, 800, 600, 0);
  page::page_source_equal(false);
  ASSERT_TRUE(b2.ok);
  EXPECT_EQ(page::page_number(3), 0u);  // kept sheets re-attached, nothing decoded
  EXPECT_EQ(page::page_rc_stat(0) - hits, 3u);
  EXPECT_EQ(page::state.casc_why & 511, 511u);
  EXPECT_EQ(page::state.styles_reused, page::page_number(0));
  EXPECT_EQ(dump(b1.root), dump(b2.root));
}

TEST(PageBuild, HostileInputNeitherCrashesNorHangs) {
  std::string binary;
  for (uint32_t i = 0; i < 20000; ++i) binary += static_cast<char>((i * 2654435761u) >> 24);
  std::string open_sheet = "<style>body{color:red} @media screen { a { b: \"";
  std::string huge = "<p>" + std::string(1 << 20, 'x') + " y</p>";
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<div>";
  const std::string pages[] = {binary, open_sheet, huge, deep, ""};
  for (const std::string& p : pages) {
    page::page_forget_build();
    Built b = build(p, "a{color:red /* never closed", 800, 600, 0);
    EXPECT_TRUE(b.ok);
    paint(b.root, 200, 100, 0);
  }
}

TEST(PageBuild, EmptyUserAgentSheetStillCountsOneSheet) {
  static images::ImageStore store;
  double sh = 0;
  Box* root = nullptr;
  rt::GcVec* pc = nullptr;
  uint32_t area = 0;
  uint64_t n = 0;
  const uint8_t* linked[2] = {nullptr, reinterpret_cast<const uint8_t*>("x")};
  uint64_t lens[2] = {5, 0};
  page::page_forget_build();
  std::string html = "<p>hi</p>";
  EXPECT_TRUE(page::page_build(run(), reinterpret_cast<const uint8_t*>(html.data()), html.size(),
                               nullptr, 0, linked, lens, 2, 300, 200, faces().get(), &store, &sh,
                               &root, &pc, &area, &n));
  EXPECT_EQ(page::page_number(2), 1u);
  EXPECT_EQ(page::page_number(3), 0u);
  EXPECT_EQ(sh, 200);
  EXPECT_EQ(n, page::count_boxes(root));
}

}  // namespace
