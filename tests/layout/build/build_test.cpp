#include "layout/build/build.h"

#include <gtest/gtest.h>

#include <string>

#include "layout/box/length.h"
#include "support/layout_fixture.h"

using box::Box;
using cascade::Style;
using fixture::dump;
using node::Node;

namespace {

struct Built {
  uint32_t status;
  Box* root;
};

// Parses the snippet, styles it and builds the whole tree.
Built build_html(const std::string& html) {
  node::Document* doc = fixture::parse(html);
  rt::GcMap* map = fixture::styles_for(doc);
  Style* dflt = cascade::style_initial().value;
  box::Result<Box> r = build::build_document(doc, map, dflt, fixture::names_of());
  return {r.status, r.value};
}

// The compact form of the body's box.
std::string body(const std::string& html) {
  Built b = build_html(html);
  EXPECT_EQ(b.status, 0u);
  return dump(fixture::box_of(b.root, "body"));
}

Box* body_box(const std::string& html) {
  return fixture::box_of(build_html(html).root, "body");
}

Box* kid(Box* b, uint64_t i) {
  return box::box_kid(b, i);
}

struct ContentsFlagOn {
  ContentsFlagOn() { cascade::contents_seen_flag = 1; }
};

TEST(Build, BoxKindsAndAnonymousWrappers) {
  struct Case {
    const char* html;
    const char* tree;
  } cases[] = {
      // Inline runs between blocks go into anonymous blocks; white space
      // between blocks makes no box.
      {"<div>x<p>a</p> <p>b</p>w</div>", "B:body{B:div{A{T'x'} B:p{T'a'} B:p{T'b'} A{T'w'}}}"},
      // An inline box that receives a block turns into a block box; the
      // container that expected only inline children repairs its list.
      {"<div>x<span>a<div>b</div>c</span>y</div>",
       "B:body{B:div{A{T'x'} B:span{A{T'a'} B:div{T'b'} A{T'c'}} A{T'y'}}}"},
      // Out-of-flow children do not close the open wrapper.
      {"<div>a<p>b</p>c<i s=\"position:absolute\">d</i>e<b s=\"float:left\">f</b>g</div>",
       "B:body{B:div{A{T'a'} B:p{T'b'} A{T'c' T'e' T'g'} B:i{T'd'} B:b{T'f'}}}"},
      // display: none removes the whole subtree.
      {"<div>a<span s=\"display:none\">b<i>c</i></span>d</div>", "B:body{B:div{T'a' T'd'}}"},
      // Replaced elements and block-like controls are atomic inline boxes;
      // input, svg and audio stay inline unless their display says otherwise.
      {"<div><img><iframe></iframe><button>b</button><select></select><textarea></textarea>"
       "<input><svg></svg><audio></audio></div>",
       "B:body{B:div{X:img X:iframe X:button{T'b'} X:select X:textarea I:input I:svg I:audio}}"},
      // A line break is an inline box without children whatever its display.
      {"<div>a<br s=\"display:block\">b<br s=\"display:none\">c</div>",
       "B:body{B:div{A{T'a' I:br T'b' T'c'}}}"},
      {"<div><span s=\"display:inline-block\">a</span><span s=\"display:inline-flex\">b</span>"
       "<span s=\"display:inline-grid\">c</span><span s=\"display:inline-table\">d</span></div>",
       "B:body{B:div{X:span{T'a'} X:span{A{T'b'}} X:span{A{T'c'}} X:span{B{B{T'd'}}}}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(body(c.html), c.tree) << c.html;
}

TEST(Build, InlineTurnedBlockFlags) {
  Box* b = body_box("<div>x<span>a<div>b</div>c</span>y</div>");
  Box* span = fixture::box_of(b, "span");
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->kind, box::kBlock);
  EXPECT_EQ(span->flags & (box::kFlagBlockKids | box::kFlagTurnedBlock),
            box::kFlagBlockKids | box::kFlagTurnedBlock);
  Box* div = fixture::box_of(b, "div");
  EXPECT_NE(div->flags & box::kFlagBlockKids, 0u);
  EXPECT_EQ(div->flags & box::kFlagTurnedBlock, 0u);
}

TEST(Build, FlexAndGridItems) {
  Box* b = body_box(
      "<div s=\"display:flex\">x<span>a</span><br> <b s=\"position:absolute\">c</b>"
      "<i s=\"display:table\">t</i></div>");
  EXPECT_EQ(dump(kid(b, 0)), "F:div{A{T'x'} B:span{T'a'} A{I:br T' '} B:b{T'c'} B:i{B{B{T't'}}}}");
  Box* flex = kid(b, 0);
  EXPECT_EQ(flex->flags & (box::kFlagFlexBox | box::kFlagBfc | box::kFlagBlockKids),
            box::kFlagFlexBox | box::kFlagBfc | box::kFlagBlockKids);
  EXPECT_EQ(kid(flex, 0)->flags & box::kFlagItem, 0u);  // anonymous wrapper
  EXPECT_NE(kid(flex, 1)->flags & box::kFlagItem, 0u);  // span
  EXPECT_EQ(kid(flex, 3)->flags & box::kFlagItem, 0u);  // absolutely positioned
  EXPECT_NE(kid(flex, 4)->flags & box::kFlagTableBox,
            0u);  // a table item is a block with the table bit

  // White space before any wrapper is open is dropped.
  EXPECT_EQ(dump(kid(body_box("<div s=\"display:flex\"> <p>a</p></div>"), 0)), "F:div{B:p{T'a'}}");

  Box* g =
      kid(body_box("<div s=\"display:grid\">t<p>u</p><p s=\"position:absolute\">v</p></div>"), 0);
  EXPECT_EQ(dump(g), "G:div{A{T't'} B:p{T'u'} B:p{T'v'}}");
  EXPECT_EQ(kid(g, 0)->flags & box::kFlagGridItem, 0u);
  EXPECT_NE(kid(kid(g, 0), 0)->flags & box::kFlagGridItem, 0u);  // the text box carries it
  EXPECT_NE(kid(g, 1)->flags & box::kFlagGridItem, 0u);
  EXPECT_EQ(kid(g, 2)->flags & box::kFlagGridItem, 0u);
}

TEST(Build, RootAndBody) {
  // A first element with display none gives no tree at all.
  Built none = build_html("<html s=\"display:none\"><body>x</body></html>");
  EXPECT_EQ(none.status, 0u);
  EXPECT_EQ(none.root, nullptr);

  // A flex root still makes a plain block box with block children.
  Built flex = build_html("<html s=\"display:flex\"><body>x</body></html>");
  ASSERT_NE(flex.root, nullptr);
  EXPECT_EQ(flex.root->kind, box::kBlock);
  EXPECT_EQ(flex.root->flags, box::kFlagBfc | box::kFlagBlockKids);
  EXPECT_EQ(fixture::box_of(flex.root, "body")->flags & box::kFlagItem, 0u);

  // Body's scroll or auto overflow becomes visible; hidden stays.
  node::Document* doc = fixture::parse("<body s=\"overflow:auto\">x</body>");
  rt::GcMap* map = fixture::styles_for(doc);
  Style* s = fixture::style_in(map, fixture::find(doc, "body"));
  build::build_document(doc, map, cascade::style_initial().value, fixture::names_of());
  EXPECT_EQ(s->overflow, 0u);
  Box* hidden = body_box("<body s=\"overflow:hidden\">x</body>");
  EXPECT_EQ(hidden->style->overflow, 1u);
  EXPECT_NE(hidden->flags & box::kFlagBfc, 0u);
}

TEST(Build, DisplayContents) {
  ContentsFlagOn on;
  // Looked through: the children join the enclosing box, and a block child
  // makes the enclosing box blocky.
  EXPECT_EQ(body("<div>a<span s=\"display:contents\">b<div>c</div></span>d</div>"),
            "B:body{B:div{A{T'a' T'b'} B:div{T'c'} A{T'd'}}}");
  // Its own generated content makes no boxes; its style is the parent style
  // of its children.
  Box* b = body_box("<div><span s=\"display:contents;tt:upper\" bf=\"inline:q\">x</span></div>");
  EXPECT_EQ(dump(b), "B:body{B:div{T'X'}}");

  // Twelve levels are looked through, the thirteenth is a block box.
  std::string open;
  std::string close;
  for (int i = 0; i < 13; ++i) {
    open += "<span s=\"display:contents\">";
    close += "</span>";
  }
  std::string tree = body("<div>" + open + "x" + close + "</div>");
  EXPECT_EQ(tree, "B:body{B:div{B:span{T'x'}}}");
}

TEST(Build, TableCellSpans) {
  struct Case {
    const char* value;
    uint32_t span;
  } cases[] = {{"0", 1},         {"-2", 1}, {"abc", 1}, {"2.9", 2}, {"1e5", 1},
               {"99999", 65535}, {" 3", 3}, {".5", 1},  {"7.", 7}};
  for (const Case& c : cases) {
    std::string html = std::string("<div><x-c s=\"display:table-cell\" colspan=\"") + c.value +
                       "\" rowspan=\"" + c.value + "\">a</x-c></div>";
    Box* cell = fixture::box_of(body_box(html), "x-c");
    ASSERT_NE(cell, nullptr) << c.value;
    EXPECT_EQ(box::box_colspan(cell), c.span) << c.value;
    EXPECT_EQ(box::box_rowspan(cell), c.span) << c.value;
  }
}

TEST(Build, ChainNumber) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"5px", true, 5}, {".5", true, 0.5}, {"7.", true, 7}, {"  12.25x", true, 12.25},
               {"-3", false, 0}, {"", false, 0},    {".", false, 0}, {"+1", false, 0}};
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(build::chain_num(fixture::chain_of(c.text), &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  double v = 0;
  EXPECT_FALSE(build::chain_num(nullptr, &v));
}

TEST(Build, TextTransformMakesDetachedText) {
  node::Document* doc = fixture::parse("<div s=\"tt:upper\">straße</div>");
  rt::GcMap* map = fixture::styles_for(doc);
  Box* root =
      build::build_document(doc, map, cascade::style_initial().value, fixture::names_of()).value;
  Box* div = fixture::box_of(root, "div");
  Box* text = kid(div, 0);
  Node* dom_text = fixture::find(doc, "div")->first_child;
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->node.get(), dom_text);
  EXPECT_EQ(text->node->parent.get(), dom_text->parent.get());
  EXPECT_EQ(fixture::text_of(static_cast<node::Text*>(text->node.get())->data), "STRAßE");
  EXPECT_EQ(fixture::text_of(static_cast<node::Text*>(dom_text)->data), "straße");
}

TEST(Build, DependsOnHeight) {
  Box* b = body_box("<div><p s=\"height-pct:50\">a</p></div><div><p>b</p></div>");
  EXPECT_NE(kid(b, 0)->flags & box::kFlagHeightDep, 0u);
  EXPECT_EQ(kid(b, 1)->flags & box::kFlagHeightDep, 0u);
}

TEST(Build, GeneratedContent) {
  struct Case {
    const char* html;
    const char* tree;
  } cases[] = {
      {"<div bf=\"inline:a\" af=\"inline:z\">m</div>", "B:body{B:div{I^{T'a'} T'm' I${T'z'}}}"},
      // An empty string gives a generated box without children.
      {"<div bf=\"inline:\">m</div>", "B:body{B:div{I^ T'm'}}"},
      // A block ::before inside an inline element: the children are built as
      // block children but the element stays an inline box.
      {"<div><span bf=\"block:a\">b</span></div>", "B:body{B:div{I:span{B^{T'a'} A{T'b'}}}}"},
      // ::before, children and ::after share one wrapper.
      {"<div bf=\"inline:a\">b<p>c</p>d</div>",
       "B:body{B:div{A{I^{T'a'} T'b'} B:p{T'c'} A{T'd'}}}"},
      {"<div af=\"inline:z\">b<p>c</p>d</div>",
       "B:body{B:div{A{T'b'} B:p{T'c'} A{T'd' I${T'z'}}}}"},
      // Flex generated boxes wrap their text.
      {"<div bf=\"flex:a\">b</div>", "B:body{B:div{F^{A{T'a'}} A{T'b'}}}"},
      {"<div bf=\"inline-flex:a\">b</div>", "B:body{B:div{X^{A{T'a'}} T'b'}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(body(c.html), c.tree) << c.html;

  Box* b = body_box("<div bf=\"flex:a\">b</div>");
  Box* gen = kid(kid(b, 0), 0);
  EXPECT_EQ(gen->flags & (box::kFlagBfc | box::kFlagFlexBox | box::kFlagBlockKids),
            box::kFlagBfc | box::kFlagFlexBox | box::kFlagBlockKids);
  EXPECT_EQ(gen->node.get(), nullptr);
  Box* text = kid(kid(gen, 0), 0);
  EXPECT_EQ(text->node->parent.get(), kid(b, 0)->node.get());
}

TEST(Build, AnonymousTables) {
  struct Case {
    const char* html;
    const char* tree;
  } cases[] = {
      // Cells directly in a table get one anonymous row.
      {"<x-t s=\"display:table\"><x-c s=\"display:table-cell\">1</x-c><x-c "
       "s=\"display:table-cell\">2</x-c></x-t>",
       "B:body{K:x-t{B{B:x-c{T'1'} B:x-c{T'2'}}}}"},
      // Text in a row: wrapped in an anonymous block, then in an anonymous cell.
      {"<x-r s=\"display:table-row\">x<x-c s=\"display:table-cell\">c</x-c></x-r>",
       "B:body{K{B:x-r{B{A{T'x'}} B:x-c{T'c'}}}}"},
      // A lone cell in a block: anonymous row inside an anonymous table.
      {"<div><x-c s=\"display:table-cell\">c</x-c></div>", "B:body{B:div{K{B{B:x-c{T'c'}}}}}"},
      // Rows around white space share one anonymous table; no row group.
      {"<div><x-r s=\"display:table-row\">a</x-r> <x-r s=\"display:table-row\">b</x-r></div>",
       "B:body{B:div{K{B:x-r{B{T'a'}} B:x-r{B{T'b'}}}}}"},
      // An absolutely positioned cell is not wrapped and ends the run.
      {"<div><x-c s=\"display:table-cell\">a</x-c><x-c "
       "s=\"display:table-cell;position:absolute\">b</x-c>"
       "<x-c s=\"display:table-cell\">c</x-c></div>",
       "B:body{B:div{K{B{B:x-c{T'a'}}} B:x-c{T'b'} K{B{B:x-c{T'c'}}}}}"},
      // Captions and columns are misplaced outside tables too.
      {"<div><x-a s=\"display:table-caption\">a</x-a><x-o s=\"display:table-column\"></x-o></div>",
       "B:body{B:div{K{B:x-a{T'a'} B:x-o}}}"},
      // White space between cells makes no box.
      {"<x-r s=\"display:table-row\"><x-c s=\"display:table-cell\">1</x-c> <x-c "
       "s=\"display:table-cell\">2</x-c></x-r>",
       "B:body{K{B:x-r{B:x-c{T'1'} B:x-c{T'2'}}}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(body(c.html), c.tree) << c.html;

  Box* b = body_box("<div><x-c s=\"display:table-cell\">c</x-c></div>");
  Box* div = kid(b, 0);
  Box* table = kid(div, 0);
  EXPECT_NE(div->flags & box::kFlagBlockKids, 0u);
  EXPECT_EQ(table->flags & (box::kFlagTableBox | box::kFlagBfc),
            box::kFlagTableBox | box::kFlagBfc);
  EXPECT_EQ(build::table_role(table), 1u);
  EXPECT_EQ(build::table_role(kid(table, 0)), 3u);
  EXPECT_EQ(kid(table, 0)->style->display, 9u);

  Box* row = body_box("<x-r s=\"display:table-row\">x<x-c s=\"display:table-cell\">c</x-c></x-r>");
  Box* anon_cell = kid(kid(kid(row, 0), 0), 0);
  EXPECT_EQ(build::table_role(anon_cell), 4u);
  EXPECT_NE(anon_cell->flags & box::kFlagBfc, 0u);
  EXPECT_NE(anon_cell->flags & box::kFlagBlockKids, 0u);
}

TEST(Build, PartialRebuildEqualsFullBuild) {
  const char* pages[] = {
      "<div id=t>x<p>a</p>y<span>s<div>q</div></span></div>",
      "<div id=t s=\"display:flex\">x<p>a</p><b>c</b></div>",
      "<div id=t bf=\"inline:b\" af=\"block:z\"><x-c s=\"display:table-cell\">1</x-c>t</div>",
  };
  for (const char* page : pages) {
    node::Document* doc = fixture::parse(page);
    rt::GcMap* map = fixture::styles_for(doc);
    Style* dflt = cascade::style_initial().value;
    Box* root = build::build_document(doc, map, dflt, fixture::names_of()).value;
    Node* target = fixture::find(doc, "div");
    Box* tb = fixture::box_of(root, "div");
    // Change the DOM below the target: a new paragraph with its own style.
    uint32_t p_atom = names::names_of_bytes(fixture::names_of(), "p", 1);
    node::Elem* p = node::elem_new(p_atom, node::kNsHtml).value;
    node::Text* t = node::text_new(fixture::chain_of("new")).value;
    node::append_child(p, t);
    node::append_child(target, p);
    Style* ps = cascade::style_initial().value;
    ps->display = 1;
    rt::gcmap_set(map, reinterpret_cast<uint64_t>(p), reinterpret_cast<uint64_t>(ps));

    ASSERT_EQ(build::rebuild_children(tb, target, map, fixture::names_of()), 0u);
    Box* full = build::build_document(doc, map, dflt, fixture::names_of()).value;
    EXPECT_EQ(dump(root), dump(full)) << page;
    EXPECT_EQ(tb->flags, fixture::box_of(full, "div")->flags) << page;
  }

  // A box whose element lost its style entry keeps its style.
  node::Document* doc = fixture::parse("<div>a</div>");
  rt::GcMap* map = fixture::styles_for(doc);
  Box* root =
      build::build_document(doc, map, cascade::style_initial().value, fixture::names_of()).value;
  Box* div = fixture::box_of(root, "div");
  Style* old = div->style;
  rt::gcmap_remove(map, reinterpret_cast<uint64_t>(div->node.get()));
  ASSERT_EQ(build::rebuild_children(div, div->node, map, fixture::names_of()), 0u);
  EXPECT_EQ(div->style.get(), old);
  EXPECT_EQ(dump(div), "B:div{T'a'}");
}

TEST(Build, DeepNestingStaysWithinBounds) {
  std::string html;
  for (int i = 0; i < 3000; ++i) html += "<span>";
  html += "x";
  Built b = build_html(html);
  EXPECT_EQ(b.status, 0u);
  // Walk down: the tree ends at the depth bound instead of exhausting the stack.
  uint64_t depth = 0;
  for (Box* c = b.root; c != nullptr; c = kid(c, 0)) ++depth;
  EXPECT_LE(depth, build::kMaxBuildDepth + 4);
  EXPECT_GT(depth, 100u);
}

TEST(Build, KindTableAndFormattingContexts) {
  Style* s = cascade::style_initial().value;
  struct Case {
    uint32_t display;
    int32_t in_fg, blockified, neither;
  } cases[] = {{0, 0, 0, 1},  {1, 0, 0, 0},  {2, 0, 0, 3}, {4, 0, 0, 0},  {5, 5, 5, 5},
               {6, 5, 5, 3},  {7, 7, 7, 7},  {8, 0, 8, 8}, {11, 0, 8, 3}, {18, 7, 7, 3},
               {19, 0, 0, 0}, {10, 0, 0, 0}, {17, 0, 0, 0}};
  for (const Case& c : cases) {
    s->display = c.display;
    EXPECT_EQ(build::box_kind_in(s, false, true), c.in_fg) << c.display;
    EXPECT_EQ(build::box_kind_in(s, true, true), c.in_fg) << c.display;
    EXPECT_EQ(build::box_kind_in(s, true, false), c.blockified) << c.display;
    EXPECT_EQ(build::box_kind_for(s, false), c.neither) << c.display;
  }
  s->display = 0;
  EXPECT_FALSE(build::bfc_for(s, box::kInline, false, false, false));
  s->overflow = 1;
  EXPECT_TRUE(build::bfc_for(s, box::kInline, false, false, false));
  s->overflow = 0;
  s->contain = 8;
  EXPECT_FALSE(build::bfc_for(s, box::kBlock, false, false, false));  // display inline
  s->display = 1;
  EXPECT_TRUE(build::bfc_for(s, box::kBlock, false, false, false));
  s->contain = 0;
  EXPECT_FALSE(build::bfc_for(s, box::kBlock, false, false, false));
  EXPECT_TRUE(build::bfc_for(s, box::kBlock, false, true, false));
}

}  // namespace
