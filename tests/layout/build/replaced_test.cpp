#include <gtest/gtest.h>

#include <string>

#include "layout/build/build.h"
#include "support/layout_fixture.h"

using box::Box;
using cascade::Style;

namespace {

struct Page {
  node::Document* doc;
  rt::GcMap* map;
};

Page page(const std::string& html) {
  node::Document* doc = fixture::parse(html);
  return {doc, fixture::styles_for(doc)};
}

Box* build_page(const Page& p) {
  return build::build_document(p.doc, p.map, cascade::style_initial().value, fixture::names_of())
      .value;
}

// The box of the first element with the tag in the snippet.
Box* box_for(const std::string& html, const std::string& tag) {
  return fixture::box_of(build_page(page(html)), tag);
}

std::string form_text(const Box* b) {
  if (b->form_text == nullptr) return "(none)";
  return fixture::text_of(b->form_text->data);
}

TEST(BuildReplaced, NaturalSizes) {
  struct Case {
    const char* html;
    const char* tag;
    uint32_t flags;  // replaced-related bits expected
    double w, h, ratio;
  } cases[] = {
      {"<img width=100>", "img", 0, 0, 0, 0},
      {"<img width=100 height=50>", "img", 0x8, 100, 50, 2},
      {"<img width=0 height=50>", "img", 0, 0, 0, 0},
      {"<canvas width=0></canvas>", "canvas", 0x8, 300, 150, 2},
      {"<canvas width=10.5 height=5></canvas>", "canvas", 0x8, 10.5, 5, 2.1},
      {"<video width=10 height=10></video>", "video", 0x8, 0, 0, 0},
      {"<iframe></iframe>", "iframe", 0x8, 0, 0, 0},
      {"<svg viewBox=\"0 0 200 100\"></svg>", "svg", 0x80002008, 0, 0, 2},
      {"<svg viewBox=\"0,0,200,100\"></svg>", "svg", 0x80002008, 0, 0, 2},
      {"<svg width=0 viewBox=\"0 0 200 100\"></svg>", "svg", 0x80000008, 0, 0, 2},
      {"<svg width=40 height=20></svg>", "svg", 0x80000008, 40, 20, 0},
      {"<svg viewBox=\"0 0 200\"></svg>", "svg", 0x80000008, 0, 0, 0},
      {"<svg viewBox=\"0 0 -5 10\"></svg>", "svg", 0x80000008, 0, 0, 0},
      {"<svg viewBox=\" -1 +2 3.5 .5 junk\"></svg>", "svg", 0x80002008, 0, 0, 7},
      {"<audio controls></audio>", "audio", 0x8, 300, 54, 300.0 / 54},
      {"<audio></audio>", "audio", 0, 0, 0, 0},
      {"<input type=CheckBox>", "input", 0x40008, 13, 13, 1},
      {"<input type=radio>", "input", 0x40008, 13, 13, 1},
      {"<input>", "input", 0xA060008, 20, 16 * 1.15, 0},
      {"<input size=0>", "input", 0xA060008, 20, 16 * 1.15, 0},
      {"<input size=x>", "input", 0xA060008, 20, 16 * 1.15, 0},
      {"<input size=3.5 type=email>", "input", 0xA060008, 3.5, 16 * 1.15, 0},
      {"<input type=\"checkbox \">", "input", 0x2060008, 20, 16 * 1.15, 0},
      {"<input type=number size=4>", "input", 0x2060008, 4, 16 * 1.15, 0},
      {"<input type=submit value=ok>", "input", 0x2060008, 2, 16 * 1.15, 0},
      {"<input type=reset>", "input", 0x2060008, 6, 16 * 1.15, 0},
      {"<button>b</button>", "button", 0x4040000, 0, 0, 0},
      {"<select></select>", "select", 0x20040000, 0, 0, 0},
  };
  const uint32_t kMask = 0xBE062008u;
  for (const Case& c : cases) {
    Box* b = box_for(std::string("<body>") + c.html, c.tag);
    ASSERT_NE(b, nullptr) << c.html;
    EXPECT_EQ(b->flags & kMask, c.flags) << c.html;
    EXPECT_DOUBLE_EQ(b->natural_width, c.w) << c.html;
    EXPECT_DOUBLE_EQ(b->natural_height, c.h) << c.html;
    EXPECT_DOUBLE_EQ(b->natural_ratio, c.ratio) << c.html;
  }
  // Audio without controls builds its children; with controls it does not.
  EXPECT_EQ(box::box_kids(box_for("<body><audio>x</audio>", "audio")), 1u);
  EXPECT_EQ(box::box_kids(box_for("<body><audio controls>x</audio>", "audio")), 0u);
}

TEST(BuildReplaced, ViewBoxReader) {
  struct Case {
    const char* text;
    bool ok;
    double ratio;
  } cases[] = {{"0 0 200 100", true, 2},       {"0,0,200,100", true, 2},
               {"0 0 200", false, 0},          {"0 0 0 100", false, 0},
               {"0 0 1e2 100", false, 0},      {"-5 -5 30 -10", false, 0},
               {"\t0 ,, 0\n50 25 7", true, 2}, {"a 0 1 1", false, 0}};
  for (const Case& c : cases) {
    double r = -1;
    EXPECT_EQ(build::viewbox_ratio(fixture::chain_of(c.text), &r), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(r, c.ratio) << c.text;
    }
  }
  double r = 0;
  EXPECT_FALSE(build::viewbox_ratio(nullptr, &r));
}

TEST(BuildReplaced, FormTexts) {
  struct Case {
    const char* html;
    const char* text;
    int32_t placeholder;
  } cases[] = {
      {"<input value=hello>", "hello", 0},
      {"<input type=password value=abc>", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2", 0},
      {"<input type=PASSWORD value=\"\" placeholder=pw>", "pw", 1},
      {"<input type=submit value=ok>", "ok", 0},
      {"<input type=submit>", "(none)", 0},
      {"<input type=submit placeholder=p>", "p", 1},
      {"<input type=checkbox value=on>", "(none)", 0},
      {"<textarea cols=300 rows=0 placeholder=ph></textarea>", "ph", 1},
      {"<textarea placeholder=ph>text</textarea>", "(none)", 0},
  };
  for (const Case& c : cases) {
    std::string html = std::string("<body>") + c.html;
    std::string tag = std::string(c.html).substr(1, std::string(c.html).find_first_of(" >") - 1);
    Box* b = box_for(html, tag);
    ASSERT_NE(b, nullptr) << c.html;
    EXPECT_EQ(form_text(b), c.text) << c.html;
    EXPECT_EQ(b->placeholder_mark, c.placeholder) << c.html;
  }
  Box* ta = box_for("<body><textarea cols=300 rows=0></textarea>", "textarea");
  EXPECT_EQ(ta->span, 20u * 65536 + 2);
  EXPECT_EQ(ta->flags & 0x10000000u, 0x10000000u);
  Box* ta2 = box_for("<body><textarea cols=7.9 rows=100></textarea>", "textarea");
  EXPECT_EQ(ta2->span, 7u * 65536 + 100);
}

TEST(BuildReplaced, PlaceholderStyle) {
  struct Case {
    const char* decls;
    uint32_t color;
    bool shown;
  } cases[] = {{"", 0xFF336699, true},
               {"opacity:0", 0xFF336699, false},
               {"opacity:0.001", 0xFF336699, false},
               {"display:none", 0xFF336699, false},
               {"", 0x00336699, false}};
  for (const Case& c : cases) {
    Page p = page("<body><input placeholder=ph>");
    Style* s = fixture::style_in(p.map, fixture::find(p.doc, "input"));
    Style* ps = cascade::style_initial().value;
    ps->colors[0] = c.color;
    fixture::apply_decls(ps, c.decls);
    s->placeholder_style = ps;
    Box* b = fixture::box_of(build_page(p), "input");
    EXPECT_EQ(form_text(b), c.shown ? "ph" : "(none)") << c.decls;
    EXPECT_EQ(b->placeholder_colour, c.shown ? c.color : 0u) << c.decls;
  }
  // Hidden visibility hides it too.
  Page p = page("<body><input placeholder=ph>");
  Style* ps = cascade::style_initial().value;
  ps->visibility = 1;
  fixture::style_in(p.map, fixture::find(p.doc, "input"))->placeholder_style = ps;
  EXPECT_EQ(form_text(fixture::box_of(build_page(p), "input")), "(none)");
}

TEST(BuildReplaced, Retext) {
  Page p = page("<body><input value=one><input type=submit value=go>");
  Box* root = build_page(p);
  node::Node* input = fixture::find(p.doc, "input");
  Box* b = fixture::box_of(root, "input");
  EXPECT_EQ(form_text(b), "one");
  uint32_t value = names::names_find_bytes(fixture::names_of(), "value", 5);
  node::attr_find(input, value, 0)->value = fixture::chain_of("two");
  EXPECT_TRUE(build::input_retext(b, input, fixture::names_of()));
  EXPECT_EQ(form_text(b), "two");
  node::attr_find(input, value, 0)->value = nullptr;
  EXPECT_TRUE(build::input_retext(b, input, fixture::names_of()));
  EXPECT_EQ(form_text(b), "(none)");

  node::Node* submit = input->next_sibling;
  Box* sb = box::box_kid(fixture::box_of(root, "body"), 1);
  EXPECT_FALSE(build::input_retext(sb, submit, fixture::names_of()));
  Box* plain = box::box_new(box::kBlock, cascade::style_initial().value, nullptr).value;
  EXPECT_FALSE(build::input_retext(plain, input, fixture::names_of()));
  EXPECT_FALSE(build::replaced_attach(plain, nullptr, fixture::names_of()));
}

}  // namespace
