// Hostile pages: very long words, a hundred thousand inline items, nesting
// deeper than the box builder follows, sizes of 1e30 px and calc() values
// that are not finite. Layout must finish with finite geometry. The test of
// many items is named Slow so that the collector stress pass, which leaves
// out *Slow* tests, skips it: it takes no heap path the other tests miss.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/flow_fixture.h"

namespace {

using flowtest::Page;
using node::Node;

bool finite_frags(const rt::GcVec* v) {
  for (uint64_t i = 0; i < rt::gcvec_length(v); ++i) {
    const box::Frag* f = rt::gcvec_read<box::Frag>(v, i);
    if (!std::isfinite(f->x) || !std::isfinite(f->y) || !std::isfinite(f->w) ||
        !std::isfinite(f->h)) {
      return false;
    }
  }
  return true;
}

// Every position, size, edge, line, fragment and text run of the subtree is
// finite; counts the boxes.
bool all_finite(const box::Box* b, uint64_t* boxes) {
  ++*boxes;
  const double values[] = {b->x,
                           b->y,
                           b->w,
                           b->h,
                           b->margin_top,
                           b->margin_right,
                           b->margin_bottom,
                           b->margin_left,
                           b->padding_top,
                           b->padding_left,
                           b->border_top,
                           b->baseline,
                           b->static_x,
                           b->static_y,
                           b->rel_dx,
                           b->rel_dy};
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  if (!finite_frags(b->lines) || !finite_frags(b->frags)) return false;
  for (uint64_t i = 0; i < rt::gcvec_length(b->runs); ++i) {
    const box::TextRun* r = rt::gcvec_read<box::TextRun>(b->runs, i);
    if (!std::isfinite(r->x) || !std::isfinite(r->y) || !std::isfinite(r->w)) return false;
  }
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    if (!all_finite(box::box_kid(b, i), boxes)) return false;
  }
  return true;
}

void expect_finite(const Page& p, const char* what) {
  ASSERT_EQ(p.status, 0u) << what;
  ASSERT_NE(p.root, nullptr) << what;
  uint64_t boxes = 0;
  EXPECT_TRUE(all_finite(p.root, &boxes)) << what;
}

const char kBase[] = "body{margin:0;font:20px/1 Ahem}";

TEST(HostileLayoutSlow, LongWordsAndManyItems) {
  NEED_AHEM();
  std::string word(100000, 'x');
  Page p = flowtest::layout_page("<div id=d>" + word + " y</div>",
                                 std::string(kBase) + "#d{width:200px}");
  expect_finite(p, "long word");
  EXPECT_EQ(flowtest::lines(p, "d").size(), 2u);
  EXPECT_EQ(flowtest::runs(p, "d")[0].w, 2000000);

  std::string many;
  for (int i = 0; i < 50000; ++i) many += "x ";
  Page m = flowtest::layout_page("<div id=d>" + many + "</div>", kBase);
  expect_finite(m, "many words");
  EXPECT_EQ(flowtest::lines(m, "d").size(), 2500u);  // twenty "x " per 800 px line
  EXPECT_EQ(flowtest::box_of(m, "d")->h, 50000);

  // Spans without spaces between them: one unbreakable word of 100,000
  // items; with spaces, 136,000 items over 1,700 lines.
  std::string glued, spaced;
  for (int i = 0; i < 34000; ++i) glued += "<span>x</span>";
  for (int i = 0; i < 34000; ++i) spaced += "<span>x</span> ";
  Page g = flowtest::layout_page("<div id=d>" + glued + "</div>", kBase);
  expect_finite(g, "glued spans");
  EXPECT_EQ(flowtest::box_of(g, "d")->h, 20);
  Page s = flowtest::layout_page("<div id=d>" + spaced + "</div>", kBase);
  expect_finite(s, "spaced spans");
  EXPECT_EQ(flowtest::box_of(s, "d")->h, 34000);
}

// Appends `depth` nested elements of that tag under the element with the
// id, the innermost holding a text; deeper than the HTML parser nests.
void nest(node::Document* doc, const std::string& id, const char* tag, int depth) {
  Node* at = castest::by_id(doc, id);
  ASSERT_NE(at, nullptr);
  uint32_t name = castest::atom(tag);
  for (int i = 0; i < depth; ++i) {
    node::Elem* e = node::elem_new(name, node::kNsHtml).value;
    node::append_child(at, e);
    at = e;
  }
  node::append_child(at, node::text_new(castest::chain("x y")).value);
}

TEST(HostileLayout, DeepNesting) {
  NEED_AHEM();
  const std::string css = std::string(kBase) +
                          "div div{margin-left:1px;padding:1px} span{padding:0 1px} "
                          "#f div{float:left;width:max-content}";
  node::Document* doc = castest::build("<div id=b></div><p id=s></p><div id=f></div>");
  nest(doc, "b", "div", 3000);
  nest(doc, "s", "span", 3000);
  nest(doc, "f", "div", 1500);
  Page p = flowtest::layout_doc(doc, css);
  expect_finite(p, "nested blocks, inline boxes and floats");
  // The builder stops at its depth guard; what it built is laid out.
  uint64_t depth = 0;
  for (box::Box* b = flowtest::box_of(p, "b"); box::box_kids(b) > 0; b = box::box_kid(b, 0))
    ++depth;
  EXPECT_GT(depth, 500u);
  EXPECT_LE(depth, 1100u);
}

TEST(HostileLayout, HugeSizesAndNonFiniteCalc) {
  NEED_AHEM();
  const char* pages[] = {
      "<div style='width:1e30px;height:1e30px;margin:1e30px;padding:1e30px;border:1e30px solid'>x "
      "y</div><p>after</p>",
      "<p style='font-size:1e30px;line-height:1e30px;letter-spacing:1e30px'>big text "
      "<span style='padding:1e30px'>in</span> span</p>",
      "<div style='width:calc(0px / 0)'>a</div><div style='width:calc(1e308px * 1e308)'>b</div>"
      "<div style='margin-left:calc(infinity * 1px);height:calc(NaN * 1px)'>c</div>",
      "<div style='float:left;width:1e30px;height:1e30px'></div><div "
      "style='overflow:hidden;min-width:1e30px'>d</div><div "
      "style='clear:both;margin-top:-1e30px'>e</div>",
      "<div style='max-width:calc(100% * 1e300);min-height:1e30%'>f <span "
      "style='display:inline-block;width:1e30px;vertical-align:middle'>g</span></div>",
      "<div style='display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:1e30;"
      "text-wrap:balance'>h i j</div>",
  };
  for (const char* html : pages) {
    Page p = flowtest::layout_page(html, kBase);
    expect_finite(p, html);
  }
  // Values that are not finite, put into the computed styles directly (the
  // value parsers refuse most of them): every length, the font size, the
  // letter-spacing.
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    Page p = flowtest::layout_page(
        "<div id=a>a b <span id=s>c</span> <span id=i style='display:inline-block'>i</span></div>"
        "<div id=f style='float:left'>f</div><p id=p>p</p>",
        kBase);
    for (const char* id : {"a", "s", "i", "f", "p"}) {
      cascade::Style* st = flowtest::box_of(p, id)->style;
      for (uint32_t slot = 0; slot < 26; ++slot) st->lengths[slot] = bad;
      st->font_size = bad;
      st->letter_spacing = bad;
      st->aspect_ratio = bad;
    }
    ASSERT_EQ(flowtest::relayout(&p, 800), 0u);
    expect_finite(p, "non-finite style values");
  }
}

}  // namespace
