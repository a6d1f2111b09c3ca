// Tests of inline items: white-space collapsing and preserving, forced
// breaks, break opportunities after hyphens, kerning between words and
// spaces, the width change of U+FE0F, atomic inlines and out-of-flow
// placeholders, and the word cache of text nodes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/flow_fixture.h"

namespace {

using flowtest::Page;

std::string num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// The items of an element's inline content, compactly: W<count>@<first>:w
// for a word, S:w a space, A:w an atomic inline, F / P a float or absolute
// placeholder, <:w and >:w inline box edges, B a forced break (Bb with a
// box), O a break opportunity.
std::string items_of(box::Box* container) {
  rt::GcVec* v = rt::gcvec_new().vec;
  bool space = false, content = false;
  uint32_t st = flow::build_items(container, v, &space, &content, true, 800, 0);
  if (st != 0) return "status " + num(st);
  std::string out;
  for (uint64_t i = 0; i < rt::gcvec_length(v); ++i) {
    const box::Item* it = flow::item_at(v, i);
    if (!out.empty()) out += " ";
    switch (it->kind) {
      case flow::kItemWord:
        out += "W" + num(flow::item_count(it)) + "@" + num(flow::item_first(it)) + ":" + num(it->w);
        break;
      case flow::kItemSpace:
        out += "S:" + num(it->w);
        break;
      case flow::kItemBox:
        if (flow::item_count(it) == 0) {
          out += "A:" + num(it->w);
        } else {
          out += flow::item_first(it) == 1 ? "F" : "P";
        }
        break;
      case flow::kItemStart:
        out += "<:" + num(it->w);
        break;
      case flow::kItemEnd:
        out += ">:" + num(it->w);
        break;
      case flow::kItemBreak:
        out += it->box.get() != nullptr ? "Bb" : "B";
        break;
      case flow::kItemOpportunity:
        out += "O";
        break;
      default:
        out += "?";
        break;
    }
  }
  return out;
}

std::string items(const std::string& html, const std::string& css = "") {
  Page p = flowtest::layout_page(html, "body{margin:0;font:20px/1 Ahem} p{margin:0}" + css);
  box::Box* b = flowtest::box_of(p, "p");
  return b == nullptr ? "no box" : items_of(b);
}

TEST(InlineItems, WhiteSpaceModes) {
  NEED_AHEM();
  struct Case {
    const char* html;
    const char* css;
    const char* items;
  } cases[] = {
      {"<p id=p>a  b</p>", "", "W1@0:20 S:20 W1@3:20"},
      {"<p id=p>a  b</p>", "p{white-space:pre}", "W1@0:20 S:20 S:20 W1@3:20"},
      {"<p id=p>  a </p>", "", "W1@2:20 S:20"},
      {"<p id=p>a <span>b</span></p>", "", "W1@0:20 S:20 <:0 W1@0:20 >:0"},
      {"<p id=p>a <span> b</span></p>", "", "W1@0:20 S:20 <:0 W1@1:20 >:0"},
      // Bold asked of a regular face is synthesised: 0.024 px per px of size.
      {"<p id=p><b>b</b></p>", "", "<:0 W1@0:20.48 >:0"},
      {"<p id=p>x\ny</p>", "p{white-space:pre-line}", "W1@0:20 B W1@2:20"},
      {"<p id=p>x\ny</p>", "", "W1@0:20 S:20 W1@2:20"},
      {"<p id=p>x\n\ny</p>", "p{white-space:pre}", "W1@0:20 B B W1@3:20"},
      {"<p id=p>a<br> b</p>", "", "W1@0:20 Bb S:20 W1@1:20"},
      {"<p id=p>well-known -known 1-2 a-b-c</p>", "",
       "W5@0:100 O W5@5:100 S:20 W6@11:120 S:20 W3@18:60 S:20 W2@22:40 O W2@24:40 O W1@26:20"},
      {"<p id=p>a<span style='float:left'>f</span><span style='position:absolute'>p</span> "
       "<span style='display:inline-block;width:100px;height:5px;margin:0 5px'></span></p>",
       "", "W1@0:20 F P S:20 A:110"},
      {"<p id=p>a<span style='padding:0 3px;border-left:2px solid;margin-right:4px'>b</span></p>",
       "", "W1@0:20 <:5 W1@0:20 >:7"},
  };
  for (const auto& c : cases) EXPECT_EQ(items(c.html, c.css), c.items) << c.html << " " << c.css;
}

TEST(InlineItems, TabsKeepTheirAdvance) {
  NEED_AHEM();
  Page p = flowtest::layout_page("<p id=p>a\tb</p>", "p{white-space:pre;font:20px Ahem}");
  metrics::FontReq req = box::font_req(flowtest::box_of(p, "p")->style);
  double tab = metrics::fm_advance(flowtest::fonts().faces.get(), &req, 9, 20);
  EXPECT_EQ(items_of(flowtest::box_of(p, "p")), "W1@0:20 S:" + num(tab) + " W1@2:20");
}

// A face that kerns (a, space), (space, b) and (a, b), and a colour face
// wider for U+2764.
struct KernFonts : testfont::Faces {
  KernFonts() {
    testfont::Spec s = testfont::latin(500);
    s.cmap[0x2764] = s.glyphs++;
    uint16_t a = s.cmap['a'], b = s.cmap['b'], sp = s.cmap[' '];
    s.kern = {{{a, sp}, -100}, {{sp, b}, -50}, {{a, b}, -200}};
    EXPECT_TRUE(add(s, testfont::hash("kerny"), metrics::kGenSansSerif));
    testfont::Spec c = testfont::latin(500);
    c.cmap[0x2764] = c.glyphs++;
    c.advance[c.cmap[0x2764]] = 1250;
    c.colour = true;
    EXPECT_TRUE(add(c));
  }
};

TEST(InlineItems, KerningAndVariationSelector) {
  NEED_AHEM();
  static KernFonts* fonts = new KernFonts();
  Page p = flowtest::layout_page("<p id=p>xa b ab \xE2\x9D\xA4\xEF\xB8\x8F</p>",
                                 "p{margin:0;font:20px/1 kerny}");
  box::Box* b = flowtest::box_of(p, "p");
  box::box_stamp_font(b, fonts->handle());
  // The word "xa" gains the (a, space) pair; the space after it gains the
  // (space, b) pair; "ab" is kerned inside; U+2764 U+FE0F takes the colour
  // face's wider advance.
  EXPECT_EQ(items_of(b), "W2@0:18 S:9 W1@3:10 S:10 W2@5:16 S:10 W2@8:25");
}

TEST(InlineItems, WordCache) {
  NEED_AHEM();
  Page p = flowtest::layout_page("<p id=p>one two  three</p>", "p{margin:0;font:20px/1 Ahem}");
  box::Box* b = flowtest::box_of(p, "p");
  std::string first = items_of(b);
  uint64_t misses[8];
  for (uint32_t i = 0; i < 8; ++i) misses[i] = flow::fl_wc_miss(i);
  EXPECT_EQ(items_of(b), first);  // replayed from the tokens
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(flow::fl_wc_miss(i), misses[i]) << i;
  // Another letter-spacing: a miss of reason 5, then a fresh record.
  box::Box* text = box::box_kid(b, 0);
  text->style->letter_spacing = 2;
  std::string spaced = items_of(b);
  EXPECT_EQ(flow::fl_wc_miss(5), misses[5] + 1);
  EXPECT_EQ(spaced, "W3@0:66 S:22 W3@4:66 S:22 W5@9:110");
  EXPECT_EQ(items_of(b), spaced);
  EXPECT_EQ(flow::fl_wc_miss(5), misses[5] + 1);
  // With the cache off, nothing is read or counted.
  flow::fl_wc_off(1);
  text->style->letter_spacing = 0;
  EXPECT_EQ(items_of(b), first);
  EXPECT_EQ(flow::fl_wc_miss(5), misses[5] + 1);
  flow::fl_wc_off(0);
}

TEST(InlineItems, LineHeightSplitAndBaselines) {
  NEED_AHEM();
  Page p =
      flowtest::layout_page("<p id=p>x</p><p id=q>x</p><p id=r>x</p>",
                            "p{margin:0;font:20px Ahem} #q{line-height:25px} #r{line-height:13px}");
  metrics::FontSet* set = flowtest::fonts().faces.get();
  double a = 0, d = 0;
  flow::item_style_metrics(flowtest::box_of(p, "p")->style, set, &a, &d);
  EXPECT_EQ(a, 16);
  EXPECT_EQ(d, 4);
  flow::item_style_metrics(flowtest::box_of(p, "q")->style, set, &a, &d);
  EXPECT_EQ(a, 18);  // half-leading 2.5 floored: the odd pixel goes below
  EXPECT_EQ(d, 7);
  flow::item_style_metrics(flowtest::box_of(p, "r")->style, set, &a, &d);
  EXPECT_EQ(a, 12);  // negative leading -3.5 floors to -4
  EXPECT_EQ(d, 1);
  EXPECT_EQ(flowtest::box_of(p, "q")->baseline, 18);
}

TEST(InlineItems, WhiteSpaceHelpers) {
  NEED_AHEM();
  Page p = flowtest::layout_page(
      "<div id=d><span style='float:left'>a</span> <span style='float:left'>b</span> x </div>"
      "<div id=e style='white-space:pre'> </div>"
      "<div id=f><span>x</span> <span style='float:left'>b</span></div>",
      "body{font:20px/1 Ahem}");
  box::Box* d = flowtest::box_of(p, "d");
  ASSERT_GE(box::box_kids(d), 4u);
  box::Box* between = box::box_kid(d, 1);
  EXPECT_TRUE(flow::only_whitespace(between));
  EXPECT_TRUE(flow::whitespace_am_float(1, d));
  EXPECT_TRUE(flow::whitespace_am_float(3, d));  // the last child: nothing after it
  EXPECT_FALSE(flow::whitespace_am_float(1, flowtest::box_of(p, "f")));
  box::Box* tail = box::box_kid(d, 3);
  EXPECT_FALSE(flow::only_whitespace(tail));
  EXPECT_EQ(flow::text_edge_space(tail, true), 20);
  EXPECT_EQ(flow::text_edge_space(tail, false), 20);
  EXPECT_EQ(flow::text_edge_space(d, true), 0);
  box::Box* pre = box::box_kid(flowtest::box_of(p, "e"), 0);
  EXPECT_FALSE(flow::only_whitespace(pre));
  EXPECT_EQ(flow::text_edge_space(pre, true), 0);
}

}  // namespace
