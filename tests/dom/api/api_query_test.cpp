// Selector queries over parsed pages: selector text goes through the CSS
// tokenizer, the component-value parser and the selector parser, and the
// list is matched by dom_query / dom_query_all. Also the class-match cache
// across attribute changes and the walks' breath checkpoint.
#include <gtest/gtest.h>

#include <string>

#include "breath/breath.h"
#include "css/selectors/sel_support.h"
#include "dom/api/api.h"
#include "support/dom_support.h"

using node::Node;

namespace {

const char kPage[] =
    "<!DOCTYPE html><html><body>"
    "<div id=main class=box>"
    "<p id=p1 class='a b' data-x=1>one <span id=s1 class=hit>x</span></p>"
    "<section id=sec>"
    "<p id=p2 lang=en-GB title='a middle b'>two</p>"
    "<div id=inner><p id=p3 class=a>three</p><a id=l1 href='http://x/'>l</a></div>"
    "</section>"
    "<aside id=as><input id=in type=TEXT></aside>"
    "<template id=tpl><p id=tp class=a>t</p></template>"
    "<div id=host></div>"
    "</div>"
    "<p id=p4 class=a>after</p>"
    "<div id=shadowsrc><p id=sp class=a>in shadow</p></div>"
    "</body></html>";

// The page, with the children of #shadowsrc moved into a shadow root of
// #host.
node::Document* page() {
  node::Document* d = seltest::build(kPage);
  seltest::attach_shadow(seltest::by_id(d, "host"), seltest::by_id(d, "shadowsrc"));
  return d;
}

std::string id_or_name(const Node* e) {
  std::string id = seltest::id_of(e);
  return id.empty() ? seltest::atom_text(node::elem_name(e)) : id;
}

std::string ids_in(rt::GcVec* v) {
  std::string out;
  for (uint64_t i = 0; i < rt::gcvec_length(v); ++i) {
    if (!out.empty()) out += ' ';
    out += id_or_name(rt::gcvec_read<Node>(v, i));
  }
  return out;
}

Node* root_of(Node* doc, const char* id) {
  return id[0] == 0 ? doc : seltest::by_id(doc, id);
}

}  // namespace

TEST(Query, BySelector) {
  node::Document* doc = page();
  sel::MatchCtx ctx;
  seltest::ctx_make(&ctx);
  struct Case {
    const char* root;  // id; "" for the document
    const char* selector;
    const char* all;  // dom_query_all, ids (tag names where there is none)
  } cases[] = {
      // Combinators.
      {"", "div p", "p1 p2 p3"},
      {"", "#main > p", "p1"},
      {"", "section > p, #inner > p", "p2 p3"},
      {"", "#sec + aside", "as"},
      {"", "#p1 ~ *", "sec as tpl host"},
      // Attribute selectors.
      {"", "[data-x]", "p1"},
      {"", "[data-x=\"1\"]", "p1"},
      {"", "[lang|=en]", "p2"},
      {"", "[class~=b]", "p1"},
      {"", "[href^='http:']", "l1"},
      {"", "[title*=middle]", "p2"},
      {"", "[type=text]", "in"},  // HTML's type values compare without case
      {"", "[type=text s]", ""},
      {"", "[id$=\"1\"]", "p1 s1 l1"},
      // :has.
      {"", "p:has(> span.hit)", "p1"},
      {"", "section:has(+ aside)", "sec"},
      {"", "div:has(p.a)", "main inner"},
      {"", ":has(#p3)", "html body main sec inner"},
      // Template contents and shadow trees are not searched.
      {"", ".a", "p1 p3 p4"},
      // Entries matching the same element more than once give it once, and
      // the order is the document's, not the list's.
      {"", "p, .a, #p1", "p1 p2 p3 p4"},
      {"", "#p4, #p1", "p1 p4"},
      // With the document as root, :scope is the root element.
      {"", ":scope", "html"},
      // Only candidates are limited to the root's subtree; the root itself
      // never is one, and combinators look at it and beyond.
      {"sec", "p", "p2 p3"},
      {"sec", "section", ""},
      {"sec", "section p", "p2 p3"},
      {"inner", "#main p", "p3"},
      {"inner", "body > div *", "p3 l1"},
      {"sec", ":scope > p", "p2"},
      {"sec", ":scope *", "p2 inner p3 l1"},
      {"main", ":scope > :not(:scope)", "p1 sec as tpl host"},
      {"p2", "*", ""},
      {"tpl", "*", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " / " + c.selector);
    Node* root = root_of(doc, c.root);
    ASSERT_NE(root, nullptr);
    sel::Sel* list = seltest::parse(c.selector);
    ASSERT_NE(list, nullptr);
    api::VecResult r = api::dom_query_all(root, list, &ctx);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(ids_in(r.vec), c.all);
    EXPECT_EQ(ctx.scope, nullptr);
    Node* first = api::dom_query(root, list, &ctx);
    EXPECT_EQ(first, rt::gcvec_length(r.vec) == 0 ? nullptr : rt::gcvec_read<Node>(r.vec, 0));
    EXPECT_EQ(ctx.scope, nullptr);
  }
  // A query rooted at a shadow root covers that tree; its combinators climb
  // on to the host.
  Node* sr = static_cast<node::Elem*>(seltest::by_id(doc, "host"))->content;
  ASSERT_NE(sr, nullptr);
  EXPECT_EQ(ids_in(api::dom_query_all(sr, seltest::parse(".a"), &ctx).vec), "sp");
  EXPECT_EQ(api::dom_query(sr, seltest::parse("#main p"), &ctx), seltest::by_id(doc, "sp"));
  sel::ctx_free(&ctx);
}

// Selector text the parser rejects gives no list, and a query with no list
// finds nothing and leaves the context alone.
TEST(Query, InvalidSelectorsFindNothing) {
  node::Document* doc = page();
  sel::MatchCtx ctx;
  seltest::ctx_make(&ctx);
  Node* marker = seltest::by_id(doc, "sec");
  for (const char* text : {"", "   ", "p[", "a >", "> a", "p,", "::", "p:nope", "#", "ns|div",
                           ":has()", "[a=b c]", "p..a", "<p>"}) {
    SCOPED_TRACE(text);
    sel::Sel* list = seltest::parse(text);
    EXPECT_EQ(list, nullptr);
    ctx.scope = marker;
    EXPECT_EQ(api::dom_query(doc, list, &ctx), nullptr);
    api::VecResult r = api::dom_query_all(doc, list, &ctx);
    EXPECT_EQ(r.status, 0u);
    ASSERT_NE(r.vec, nullptr);
    EXPECT_EQ(rt::gcvec_length(r.vec), 0u);
    EXPECT_EQ(ctx.scope, marker);
  }
  // A null root has nothing under it.
  sel::Sel* list = seltest::parse("*");
  EXPECT_EQ(api::dom_query(nullptr, list, &ctx), nullptr);
  api::VecResult r = api::dom_query_all(nullptr, list, &ctx);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(rt::gcvec_length(r.vec), 0u);
  sel::ctx_free(&ctx);
}

// Class matches are cached by the selector engine; setting and removing
// attributes through the DOM must invalidate that cache.
TEST(Query, AttributeChangesReachLaterQueries) {
  node::Document* doc = page();
  sel::MatchCtx ctx;
  seltest::ctx_make(&ctx);
  uint32_t cls = seltest::atom("class");
  Node* p1 = seltest::by_id(doc, "p1");
  Node* p2 = seltest::by_id(doc, "p2");
  sel::Sel* fresh = seltest::parse(".fresh");
  sel::Sel* a = seltest::parse(".a");
  // Fill the cache for every element first.
  EXPECT_EQ(ids_in(api::dom_query_all(doc, fresh, &ctx).vec), "");
  EXPECT_EQ(ids_in(api::dom_query_all(doc, a, &ctx).vec), "p1 p3 p4");
  node::OkResult set =
      api::dom_attr_set_text(p2, cls, node::kNsNone, 0, dom_support::Cps(U"x fresh").p());
  EXPECT_EQ(set.status, 0u);
  EXPECT_EQ(ids_in(api::dom_query_all(doc, fresh, &ctx).vec), "p2");
  api::dom_attr_set_text(p1, cls, node::kNsNone, 0, dom_support::Cps(U"b").p());
  EXPECT_EQ(ids_in(api::dom_query_all(doc, a, &ctx).vec), "p3 p4");
  EXPECT_TRUE(api::dom_attr_remove(p2, cls, node::kNsNone));
  EXPECT_EQ(api::dom_query(doc, fresh, &ctx), nullptr);
  // A removal that finds nothing still invalidates the cache.
  uint32_t gen = sel::cls_gen;
  EXPECT_FALSE(api::dom_attr_remove(p2, cls, node::kNsNone));
  EXPECT_NE(sel::cls_gen, gen);
  sel::ctx_free(&ctx);
}

namespace {

// Restores the breath module's state at the end of a test.
struct BreathRestore {
  breath::BreathState saved = breath::state;
  ~BreathRestore() { breath::state = saved; }
};

uint32_t breaths = 0;
void count_breath() {
  ++breaths;
}

}  // namespace

// The element walks tick the breath checkpoint once before the first element
// (unless the root is that element) and once before every further step.
TEST(Walk, BreathCheckpointTicks) {
  BreathRestore restore;
  Node* doc = page();
  Node* sec = seltest::by_id(doc, "sec");  // p2 inner p3 l1 under it
  sel::MatchCtx ctx;
  seltest::ctx_make(&ctx);
  sel::Sel* all = seltest::parse("*");
  sel::Sel* p3 = seltest::parse("#p3");
  uint32_t id = seltest::atom("id");
  // A budget without a callback: ticks count, nothing is called.
  breath::breath_set(nullptr, 1000000);
  struct {
    const char* what;
    uint32_t ticks;
    void (*run)(Node*, sel::Sel*, sel::Sel*, sel::MatchCtx*, uint32_t);
  } cases[] = {
      {"query_all", 5,
       [](Node* r, sel::Sel* l, sel::Sel*, sel::MatchCtx* c, uint32_t) {
         api::dom_query_all(r, l, c);
       }},
      {"query stops", 3,
       [](Node* r, sel::Sel*, sel::Sel* l, sel::MatchCtx* c, uint32_t) {
         api::dom_query(r, l, c);
       }},
      {"elem_count", 5,
       [](Node* r, sel::Sel*, sel::Sel*, sel::MatchCtx*, uint32_t) { api::dom_elem_count(r); }},
      {"by_id root", 0,
       [](Node* r, sel::Sel*, sel::Sel*, sel::MatchCtx*, uint32_t a) {
         api::dom_by_id(r, a, dom_support::Cps(U"sec").p());
       }},
      {"by_tag", 5,
       [](Node* r, sel::Sel*, sel::Sel*, sel::MatchCtx*, uint32_t) { api::dom_by_tag(r, 0); }},
      {"child_elem_count", 0,
       [](Node* r, sel::Sel*, sel::Sel*, sel::MatchCtx*, uint32_t) {
         api::dom_child_elem_count(r);
       }},
      {"text_content", 0,
       [](Node* r, sel::Sel*, sel::Sel*, sel::MatchCtx*, uint32_t) { api::dom_text_content(r); }},
  };
  for (const auto& c : cases) {
    uint32_t before = breath::state.tick_counter;
    c.run(sec, all, p3, &ctx, id);
    EXPECT_EQ(breath::state.tick_counter - before, c.ticks) << c.what;
  }
  EXPECT_EQ(breath::breath_calls(), restore.saved.calls);
  // Armed with a callback, a long query breathes and records the walks'
  // site. The clock is read on every tick and the budget is 1 microsecond,
  // so a walk of a few thousand elements breathes.
  std::string big = "<!DOCTYPE html><body>";
  for (int i = 0; i < 3000; ++i) big += "<i></i>";
  Node* bigdoc = seltest::build(big);
  breaths = 0;
  breath::breath_set(count_breath, 1);
  breath::state.stride_mask = 0;
  breath::breath_site_take();
  api::VecResult r = api::dom_query_all(bigdoc, seltest::parse("i"), &ctx);
  breath::breath_set(nullptr, 0);
  EXPECT_EQ(rt::gcvec_length(r.vec), 3000u);
  EXPECT_GT(breaths, 0u);
  EXPECT_EQ(breath::breath_site_take(), 8u);
  sel::ctx_free(&ctx);
}
