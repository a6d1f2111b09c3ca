// The document layout driver, tree placement, the sticky and absolute
// passes and the shifting of laid-out content, on fixture pages and small
// hand-made trees.
#include "layout/flow/document.h"

#include <gtest/gtest.h>

#include "layout/flow/place.h"
#include "support/doc_fixture.h"

namespace {

using box::Box;
using flowtest::Rect;

const char* kBase = "html,body{margin:0}body{font:20px/1 Ahem}";

std::string css(const std::string& extra) {
  return kBase + extra;
}

TEST(DocumentDriver, StableGutterNarrowsOnlyTheRoot) {
  NEED_AHEM();
  struct Row {
    const char* gutter;
    double width;
  };
  for (Row r : {Row{"auto", 1000}, Row{"stable", 985}, Row{"stable both-edges", 970}}) {
    flowtest::Page p = doctest::doc_page(
        "<div id=d></div><div id=f></div>",
        css(std::string("html{scrollbar-gutter:") + r.gutter +
            "}#d{height:10px}#f{position:fixed;right:0;top:0;width:10px;height:10px}"),
        1000, 600);
    ASSERT_EQ(p.status, 0u);
    EXPECT_EQ(doctest::page_rect(p, "d").w, r.width) << r.gutter;
    // The absolute pass still sees the whole viewport.
    EXPECT_EQ(doctest::page_rect(p, "f").x, 990) << r.gutter;
  }
}

TEST(DocumentDriver, RelativeRootContainsAbsoluteDescendants) {
  NEED_AHEM();
  flowtest::Page p = doctest::doc_page(
      "<div id=a></div>",
      "html{position:relative;margin:10px;border:5px solid;padding:3px}body{margin:0}"
      "#a{position:absolute;left:0;top:0;width:10px;height:10px}");
  ASSERT_EQ(p.status, 0u);
  EXPECT_EQ(doctest::page_rect(p, "a").x, 15);
  EXPECT_EQ(doctest::page_rect(p, "a").y, 15);
  flowtest::Page q = doctest::doc_page("<div id=a></div>",
                                       "html{margin:10px;border:5px solid}body{margin:0}"
                                       "#a{position:absolute;left:0;top:0;width:10px;height:10px}");
  EXPECT_EQ(doctest::page_rect(q, "a").x, 0);
}

TEST(DocumentDriver, RelayoutGivesTheSameGeometry) {
  NEED_AHEM();
  flowtest::Page p = doctest::doc_page(
      "<div id=w><span id=s>xx</span><div id=a>y</div><div id=k></div></div>",
      css("html{margin:7px}#w{position:relative;left:3px}#s{position:relative;top:2px}"
          "#a{position:absolute;right:5px}#k{position:sticky;top:0;height:5px}"));
  ASSERT_EQ(p.status, 0u);
  std::vector<double> first = doctest::geometry(p.root);
  Rect a = doctest::page_rect(p, "a");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(flow::relayout_document(p.root, 800, 600), 0u);
    EXPECT_EQ(doctest::geometry(p.root), first);
    EXPECT_EQ(doctest::page_rect(p, "a"), a);
  }
  // Without clearing first, the root and everything below still land on
  // the same positions.
  ASSERT_EQ(flow::layout_document(p.root, 800, 600), 0u);
  EXPECT_EQ(doctest::page_rect(p, "w").x, 10);
}

TEST(AbsolutePositioning, ReplacedBoxIsCentredBetweenItsOffsets) {
  NEED_AHEM();
  flowtest::Page p =
      doctest::doc_page("<div id=cb><img id=i width=40 height=20></div>",
                        css("#cb{position:relative;width:300px;height:100px}"
                            "#i{position:absolute;left:0;right:0;margin:0 auto;bottom:10px}"));
  ASSERT_EQ(p.status, 0u);
  EXPECT_EQ(doctest::page_rect(p, "i"), (Rect{130, 70, 40, 20}));
}

TEST(AbsolutePositioning, SizingKeywordWidthBetweenOffsetsFillsTheSpace) {
  NEED_AHEM();
  flowtest::Page p =
      doctest::doc_page("<div id=cb><div id=a>xx xx</div><div id=b>xx xx</div></div>",
                        css("#cb{position:relative;width:300px;height:100px}"
                            "#a{position:absolute;left:10px;right:10px;width:min-content}"
                            "#b{position:absolute;left:10px;width:min-content;top:30px}"));
  ASSERT_EQ(p.status, 0u);
  EXPECT_EQ(doctest::page_rect(p, "a").w, 280);
  EXPECT_EQ(doctest::page_rect(p, "b").w, 40);
}

TEST(StickyPositioning, OffsetsSnapDownToTheLayoutGrid) {
  box::Result<cascade::Style> ps = cascade::style_initial();
  box::Result<cascade::Style> ks = cascade::style_initial();
  box::Result<Box> parent = box::box_new(box::kBlock, ps.value, nullptr);
  box::Result<Box> k = box::box_new(box::kBlock, ks.value, nullptr);
  ASSERT_EQ(box::box_add(parent.value, k.value), 0u);
  cascade::Style* s = ks.value;
  s->position = 4;
  struct Row {
    double top, y, want_y;
  };
  // top 10.3 over a box at 0 moves it 10.3 floored to 1/64; a box 0.01 px
  // below the viewport bottom edge moves up by a whole 1/64.
  for (Row r : {Row{10.3, 0, 659.0 / 64}, Row{0, -30, 0}}) {
    s->units[18] = cascade::kUnitPx;
    s->lengths[18] = r.top;
    k.value->x = 0;
    k.value->y = r.y;
    k.value->w = 100;
    k.value->h = 20;
    flow::apply_sticky(k.value, 0, -1000, 800, 5000, 800, 600);
    EXPECT_EQ(k.value->y, r.want_y);
  }
  s->units[18] = cascade::kUnitAuto;
  s->units[20] = cascade::kUnitPx;
  s->lengths[20] = 0;
  k.value->y = 580.01;
  flow::apply_sticky(k.value, 0, 0, 800, 5000, 800, 600);
  EXPECT_EQ(k.value->y, 580.01 - 0.015625);
  // Offsets all auto: nothing moves.
  s->units[20] = cascade::kUnitAuto;
  k.value->y = -50;
  flow::apply_sticky(k.value, 0, -100, 800, 5000, 800, 600);
  EXPECT_EQ(k.value->y, -50);
}

TEST(StickyPositioning, TopWinsOverBottomAndLeftOverRight) {
  NEED_AHEM();
  flowtest::Page p = doctest::doc_page(
      "<div id=p><div id=s>xx</div></div>",
      css("#p{margin-top:-40px;height:200px;width:300px}"
          "#s{position:sticky;top:0;bottom:0;left:10px;right:10px;height:20px;width:50px}"));
  ASSERT_EQ(p.status, 0u);
  EXPECT_EQ(doctest::page_rect(p, "s"), (Rect{10, 0, 50, 20}));
  // The text runs moved with the block.
  Box* s = doctest::find_id(p.root, "s");
  ASSERT_GT(rt::gcvec_length(s->runs), 0u);
  EXPECT_EQ(rt::gcvec_read<box::TextRun>(s->runs, 0)->x, 10);
}

TEST(StickyPositioning, InlineAndAbsoluteSubtreesAreNotVisited) {
  NEED_AHEM();
  flowtest::Page p = doctest::doc_page(
      "<div id=w><span id=sp style='position:sticky;top:50px'>x</span>"
      "<div id=a><div id=in></div></div></div>",
      css("#w{margin-top:-10px;height:100px}#a{position:absolute;top:0;width:10px;height:10px}"
          "#in{position:sticky;top:100px;height:5px}"));
  ASSERT_EQ(p.status, 0u);
  EXPECT_EQ(doctest::page_rect(p, "sp").y, -10);
  EXPECT_EQ(doctest::page_rect(p, "in").y, 0);
}

// ---------------------------------------------------------------------------
// Placement and shifting
// ---------------------------------------------------------------------------

struct Tree {
  Box* block;
  Box* span;
  Box* text;
  Box* abs;
};

Tree tree() {
  Tree t = {};
  t.block = box::box_new(box::kBlock, cascade::style_initial().value, nullptr).value;
  t.span = box::box_new(box::kInline, cascade::style_initial().value, nullptr).value;
  t.text = box::box_new(box::kTextBox, cascade::style_initial().value, nullptr).value;
  t.abs = box::box_new(box::kBlock, cascade::style_initial().value, nullptr).value;
  t.abs->flags |= box::kFlagAbs;
  box::box_add(t.block, t.span);
  box::box_add(t.span, t.text);
  box::box_add(t.span, t.abs);
  return t;
}

TEST(TreePlacement, EmptyInlineBoxTakesItsOriginAndOffset) {
  Tree t = tree();
  t.block->x = 5;
  t.block->border_left = 2;
  t.span->rel_dx = 3;
  t.span->rel_dy = 4;
  t.abs->static_x = 1;
  flow::place_tree(t.block, 10, 20);
  EXPECT_EQ(t.block->x, 15);
  EXPECT_EQ(t.span->x, 20);  // content x 17 + 3
  EXPECT_EQ(t.span->y, 24);
  EXPECT_EQ(t.span->w, 0);
  EXPECT_EQ(t.span->h, 0);
  EXPECT_NE(t.block->flags & box::kFlagPlaced, 0u);
  EXPECT_EQ(t.span->flags & box::kFlagPlaced, 0u);
  // The absolutely positioned box inside the span got its static position
  // made absolute once, however often it is reached.
  EXPECT_EQ(t.abs->static_x, 21);
  flow::static_to_viewport(t.abs, 100, 100);
  EXPECT_EQ(t.abs->static_x, 21);
}

TEST(TreePlacement, RelativeSpansMoveTheirWords) {
  NEED_AHEM();
  flowtest::Page p = doctest::doc_page(
      "<div id=w>xx <span id=s>yy <span id=t>zz</span></span></div>",
      css("#s{position:relative;left:10px}#t{position:relative;left:5px;top:2px}"));
  ASSERT_EQ(p.status, 0u);
  Box* w = doctest::find_id(p.root, "w");
  ASSERT_EQ(rt::gcvec_length(w->runs), 3u);
  std::vector<double> xs, ys;
  for (uint64_t i = 0; i < 3; ++i) {
    xs.push_back(rt::gcvec_read<box::TextRun>(w->runs, i)->x);
    ys.push_back(rt::gcvec_read<box::TextRun>(w->runs, i)->y);
  }
  EXPECT_EQ(xs, (std::vector<double>{0, 70, 135}));
  EXPECT_EQ(ys[2] - ys[0], 2);
  EXPECT_EQ(doctest::page_rect(p, "s").x, 70);
  EXPECT_EQ(doctest::page_rect(p, "t").x, 135);
}

TEST(ContentShift, MovesChildrenFragmentsAndRunsButNotTheBox) {
  NEED_AHEM();
  flowtest::Page p =
      flowtest::layout_page("<div id=c>xx <span id=s>yy</span><div id=k>zz</div></div>", css(""));
  ASSERT_EQ(p.status, 0u);
  Box* c = doctest::find_id(p.root, "c");
  Box* s = doctest::find_id(p.root, "s");
  Box* k = doctest::find_id(p.root, "k");
  Box* a = box::box_kid(c, 0);  // anonymous block holding the line
  ASSERT_NE(a, nullptr);
  Box* line_box = rt::gcvec_length(c->runs) > 0 ? c : a;
  double run_y = rt::gcvec_read<box::TextRun>(line_box->runs, 0)->y;
  double frag_y = rt::gcvec_read<box::Frag>(s->frags, 0)->y;
  double c_y = c->y, k_y = k->y, k_run = rt::gcvec_read<box::TextRun>(k->runs, 0)->y;
  flow::shift_kids(line_box, 30);
  EXPECT_EQ(rt::gcvec_read<box::TextRun>(line_box->runs, 0)->y, run_y + 30);
  EXPECT_EQ(rt::gcvec_read<box::Frag>(s->frags, 0)->y, frag_y + 30);
  EXPECT_EQ(c->y, c_y);
  // A block child moves by its own y only.
  if (line_box == c) {
    EXPECT_EQ(k->y, k_y + 30);
    EXPECT_EQ(rt::gcvec_read<box::TextRun>(k->runs, 0)->y, k_run);
  }
  flow::shift_kids(line_box, 0);
  EXPECT_EQ(rt::gcvec_read<box::TextRun>(line_box->runs, 0)->y, run_y + 30);
  flow::shift_kids(line_box, -30);
  EXPECT_EQ(rt::gcvec_read<box::TextRun>(line_box->runs, 0)->y, run_y);
}

}  // namespace
