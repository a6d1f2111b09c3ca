#include "css/cascade/ua_sheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/ua_textarea.h"
#include "css/cascade/winner.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "support/cascade_support.h"

using namespace cascade;
using castest::by_id;
using node::Node;

namespace {

std::string bytes_of(void (*fill)(mem::MemBuf*), const std::string& before = "") {
  mem::MemBuf b;
  mem::buf_new(&b);
  mem::buf_push_bytes(&b, before.data(), before.size());
  fill(&b);
  std::string s(reinterpret_cast<const char*>(b.data), b.len);
  mem::buf_free(&b);
  return s;
}

TEST(UserAgentSheet, TextsAndJoins) {
  std::string base = bytes_of(ua_data::ua_bytes);
  std::string form = bytes_of(ua_textarea::ua_textarea_bytes);
  EXPECT_EQ(base.size(), 6375u);
  EXPECT_EQ(form.size(), 13133u);
  std::string all = castest::ua_sheet_text();
  EXPECT_EQ(all.size(), 19733u);
  for (char c : all) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
  EXPECT_EQ(all.substr(0, 5), "html ");
  EXPECT_NE(all.find("1.17em }input,select"), std::string::npos);
  EXPECT_NE(all.find("{display:none}input::placeholder"), std::string::npos);
  EXPECT_EQ(all.back(), '}');
  EXPECT_EQ(all.find('!'), std::string::npos);
  EXPECT_EQ(all.find('@'), std::string::npos);
  // Appending keeps what the buffer held.
  EXPECT_EQ(bytes_of(ua_data::ua_bytes, "abc"), "abc" + base);
  EXPECT_EQ(bytes_of(ua_textarea::ua_textarea_bytes, "xy"), "xy" + form);
  EXPECT_NE(
      base.find(
          "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 13 13'"
          "%3E%3Cpath d='M3 6.8 5.5 9.3 10 4' fill='none' stroke='white' stroke-width='1.8'/%3E"
          "%3C/svg%3E\") no-repeat center"),
      std::string::npos);
}

TEST(UserAgentSheet, GeneratedTextareaRules) {
  std::string form = bytes_of(ua_textarea::ua_textarea_bytes);
  const char* rows[] = {
      "textarea[cols=\"1\"]{width:calc(0.6em + 15px)}",
      "textarea[cols=\"5\"]{width:calc(3em + 15px)}",
      "textarea[cols=\"20\"]{width:calc(12em + 15px)}",
      "textarea[cols=\"196\"]{width:calc(117.6em + 15px)}",
      "textarea[cols=\"200\"]{width:calc(120em + 15px)}",
      "textarea[rows=\"1\"]{height:1.15em}",
      "textarea[rows=\"2\"]{height:2.3em}",
      "textarea[rows=\"20\"]{height:23em}",
      "textarea[rows=\"47\"]{height:54.05em}",
      "textarea[rows=\"87\"]{height:100.05em}",
      "textarea[rows=\"100\"]{height:115em}",
      "textarea[rows=\"3\"]{height:3.45em}",
  };
  for (const char* r : rows) EXPECT_NE(form.find(std::string(" ") + r), std::string::npos) << r;
  EXPECT_EQ(form.find("cols=\"201\""), std::string::npos);
  EXPECT_EQ(form.find("rows=\"101\""), std::string::npos);
  EXPECT_EQ(form.substr(0, 56), "input::placeholder,textarea::placeholder{color:#757575} ");
}

TEST(UserAgentSheet, ParsesIntoFourHundredSevenRules) {
  layer_reset();
  Rule* r = castest::collect(castest::ua_sheet_text(), 0);
  EXPECT_EQ(rules_count(r), 407u);
  for (Rule* x = r; x != nullptr; x = x->next) EXPECT_EQ(x->origin, 0);
}

// Styles elements of a page under the user-agent sheet and an optional
// page sheet.
struct UaPage {
  node::Document* doc;
  Rule* chain;
};

struct Styler {
  sel::MatchCtx ctx;
  std::unique_ptr<WinnerTable> t{new WinnerTable};
  Styler() {
    sel::ctx_new(&ctx, castest::names());
    sel::ctx_init(&ctx);
    winner_new(t.get());
  }
  ~Styler() { sel::ctx_free(&ctx); }
  // The element's style with its ancestors styled first.
  Style* style(Rule* chain, Node* e) {
    Node* p = e->parent;
    Style* parent = node::node_is_elem(p) ? style(chain, p) : style_root().value;
    Result<Style> s = cascade_elem(chain, e, parent, &ctx, t.get());
    EXPECT_EQ(s.status, 0u);
    return s.value;
  }
  // The winning declaration's value text of a property, read right after
  // the element's cascade (elements without pseudo-element rules).
  std::string winner(Rule* chain, Node* e, const char* prop) {
    style(chain, e);
    const Decl* d = t->win_decl[castest::prop(prop)];
    std::string v = d == nullptr ? "" : castest::show(d->value);
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
};

Rule* ua_chain(const std::string& page = "") {
  layer_reset();
  uint32_t next = 0;
  Rule* head = nullptr;
  Rule* tail = nullptr;
  append_chain(&head, &tail, castest::collect(castest::ua_sheet_text(), 0, nullptr, 0, &next));
  append_chain(&head, &tail, castest::collect(page, 2, nullptr, next, &next));
  return head;
}

constexpr uint32_t kInline = 0, kBlock = 1, kInlineBlock = 2, kNone = 3, kTableCell = 10;

TEST(UserAgentSheet, TextareaSizes) {
  node::Document* doc = castest::build(
      "<textarea id=d></textarea><textarea id=c200 cols=200></textarea><textarea id=r100 "
      "rows=100></textarea>"
      "<textarea id=r3 rows=3></textarea><textarea id=c07 cols=07 rows=0></textarea>"
      "<textarea id=sp cols=' 7' rows=101></textarea><textarea id=c0 cols=0></textarea>"
      "<textarea id=c201 cols=201></textarea><textarea id=abc cols=abc></textarea>");
  Rule* chain = ua_chain();
  Styler s;
  EXPECT_EQ(s.winner(chain, by_id(doc, "d"), "width"), "calc(12em + 15px)");
  EXPECT_EQ(s.winner(chain, by_id(doc, "d"), "height"), "2.3em");
  EXPECT_EQ(s.winner(chain, by_id(doc, "c200"), "width"), "calc(120em + 15px)");
  EXPECT_EQ(s.winner(chain, by_id(doc, "r100"), "height"), "115em");
  EXPECT_EQ(s.winner(chain, by_id(doc, "r3"), "height"), "3.45em");
  for (const char* id : {"c07", "sp", "c0", "c201", "abc"}) {
    EXPECT_EQ(s.winner(chain, by_id(doc, id), "width"), "calc(12em + 15px)") << id;
    EXPECT_EQ(s.winner(chain, by_id(doc, id), "height"), "2.3em") << id;
  }
  Style* d = s.style(chain, by_id(doc, "d"));
  EXPECT_EQ(d->white_space, 3u);  // pre-wrap: the form-control text comes after the joining text
  EXPECT_EQ(d->overflow_x, 1u);   // hidden
  EXPECT_NEAR(d->lengths[12], 12 * 13.3333 + 15, 1e-6);
  EXPECT_NEAR(d->lengths[13], 2.3 * 13.3333, 1e-6);
  EXPECT_EQ(s.winner(chain, by_id(doc, "d"), "font-family"), "monospace");
}

TEST(UserAgentSheet, DisplayDefaults) {
  node::Document* doc = castest::build(
      "<table><colgroup id=cg><col id=col></colgroup><tr><td id=td>a<th id=th>b</table>"
      "<dialog id=dlg>d</dialog><dialog id=dlgo open>d</dialog>"
      "<details id=det><summary id=sum>s</summary><p id=dp>x</p></details>"
      "<details open><summary id=sumo>s</summary><p id=dpo>x</p></details>"
      "<select><option id=o1>a</option><option id=o2 selected>b</option></select>"
      "<div id=pop popover>p</div><div id=popo popover __popover_open>p</div>"
      "<input id=hid type=hidden><input id=txt><span id=sp>s</span><div id=hidden hidden>h</div>");
  Rule* chain = ua_chain();
  Styler s;
  struct Case {
    const char* id;
    uint32_t display;
  };
  const Case cases[] = {{"cg", kNone},    {"col", kNone}, {"td", kTableCell},    {"dlg", kNone},
                        {"dlgo", kBlock}, {"dp", kNone},  {"sum", kBlock},       {"dpo", kBlock},
                        {"sumo", kBlock}, {"o1", kNone},  {"o2", kBlock},        {"pop", kNone},
                        {"popo", kBlock}, {"hid", kNone}, {"txt", kInlineBlock}, {"sp", kInline},
                        {"hidden", kNone}};
  for (const Case& c : cases)
    EXPECT_EQ(s.style(chain, by_id(doc, c.id))->display, c.display) << c.id;
  Style* th = s.style(chain, by_id(doc, "th"));
  EXPECT_EQ(th->text_align, 2u);
  EXPECT_EQ(th->weight, 700u);
  Style* o2 = s.style(chain, by_id(doc, "o2"));
  EXPECT_EQ(o2->white_space, 2u);
  Style* dlgo = s.style(chain, by_id(doc, "dlgo"));
  EXPECT_EQ(dlgo->colors[5], 0xFFFFFFFFu);
  EXPECT_EQ(dlgo->border_styles[0], 4u);
  EXPECT_EQ(s.winner(chain, by_id(doc, "dlgo"), "margin-top"), "auto");
  EXPECT_EQ(s.winner(chain, by_id(doc, "dlgo"), "padding-top"), "1em");
}

TEST(UserAgentSheet, FormControlsAndRoot) {
  node::Document* doc = castest::build(
      "<html id=h><body><input id=i><select id=s></select><button id=b>b</button>"
      "<textarea id=t></textarea></body></html>");
  Rule* chain = ua_chain();
  Styler s;
  Style* html = s.style(chain, by_id(doc, "h"));
  EXPECT_EQ(html->colors[0], 0xFF000000u);
  EXPECT_EQ(s.winner(chain, by_id(doc, "h"), "font-family"), "sans-serif");
  for (const char* id : {"i", "s"}) {
    Style* e = s.style(chain, by_id(doc, id));
    EXPECT_EQ(e->white_space, 2u) << id;
    EXPECT_EQ(e->overflow_x, 1u) << id;
  }
  for (const char* id : {"i", "s", "b", "t"}) {
    EXPECT_NEAR(s.style(chain, by_id(doc, id))->font_size, 13.3333, 1e-9) << id;
  }
  for (const char* id : {"i", "s", "b"}) {
    EXPECT_EQ(s.winner(chain, by_id(doc, id), "font-family"), "Arial, sans-serif") << id;
  }
  EXPECT_EQ(s.winner(chain, by_id(doc, "t"), "font-family"), "monospace");
}

// What documentation pages lean on: bold headings, monospace code, a
// sans-serif root, list types by nesting depth, and the 1em block margins
// that nested lists keep (the sheet has no rule that zeroes them).
TEST(UserAgentSheet, HeadingsCodeAndLists) {
  node::Document* doc = castest::build(
      "<html id=root><body><h1 id=h1>a</h1><h2 id=h2>a</h2><h3 id=h3>a</h3><h4 id=h4>a</h4>"
      "<h5 id=h5>a</h5><h6 id=h6>a</h6><p id=p><b id=b>b</b><code id=code>c</code>"
      "<kbd id=kbd>k</kbd><samp id=samp>s</samp><tt id=tt>t</tt></p><pre id=pre>p</pre>"
      "<ul id=u1><li id=l1>a<ul id=u2><li id=l2>b<ul id=u3><li id=l3>c</ul></ul></ul>"
      "<ol id=o1><li id=lo>x<ul id=ou><li id=lou>y</ul></ol></body></html>");
  Rule* chain = ua_chain();
  Styler s;
  constexpr uint32_t kSerif = 0, kSans = 1, kMono = 2;
  struct Case {
    const char* id;
    uint32_t weight, generic;
  };
  const Case fonts[] = {{"root", 400, kSans}, {"p", 400, kSans},   {"h1", 700, kSans},
                        {"h2", 700, kSans},   {"h3", 700, kSans},  {"h4", 700, kSans},
                        {"h5", 700, kSans},   {"h6", 700, kSans},  {"b", 700, kSans},
                        {"code", 400, kMono}, {"kbd", 400, kMono}, {"samp", 400, kMono},
                        {"tt", 400, kMono},   {"pre", 400, kMono}};
  for (const Case& c : fonts) {
    Style* st = s.style(chain, by_id(doc, c.id));
    EXPECT_EQ(st->weight, c.weight) << c.id;
    EXPECT_EQ(st->generic, c.generic) << c.id;
    EXPECT_NE(st->generic, kSerif) << c.id;
  }
  constexpr uint32_t kDisc = 1, kCircle = 2, kSquare = 3, kDecimal = 4;
  struct ListCase {
    const char* id;
    uint32_t list_style;
  };
  const ListCase lists[] = {
      {"l1", kDisc}, {"l2", kCircle}, {"l3", kSquare}, {"lo", kDecimal}, {"lou", kCircle}};
  for (const ListCase& c : lists)
    EXPECT_EQ(s.style(chain, by_id(doc, c.id))->list_style, c.list_style) << c.id;
  for (const char* id : {"u1", "u2", "u3", "ou"}) {
    Style* st = s.style(chain, by_id(doc, id));
    EXPECT_EQ(st->lengths[0], 16) << id;  // margin-top
    EXPECT_EQ(st->lengths[2], 16) << id;  // margin-bottom
    EXPECT_EQ(st->lengths[7], 40) << id;  // padding-left
  }
}

TEST(UserAgentSheet, PageSheetsWinOverTheUserAgent) {
  node::Document* doc = castest::build("<p id=p>t</p><textarea id=t rows=3></textarea>");
  Rule* chain = ua_chain("p { margin-top: 0 } textarea { height: 10px } * { display: revert }");
  Styler s;
  EXPECT_EQ(s.style(chain, by_id(doc, "p"))->lengths[0], 0);
  EXPECT_EQ(s.style(chain, by_id(doc, "t"))->lengths[13], 10);
  EXPECT_EQ(s.style(chain, by_id(doc, "p"))->display, kBlock);  // revert to the user agent
}

}  // namespace
