#include "dom/node/clone.h"

#include <gtest/gtest.h>

#include <string>

#include "dom/api/api.h"
#include "support/dom_support.h"

using namespace node;

namespace {

using namespace dom_support;

std::string html(const names::Names* t, Node* n) {
  mem::MemBuf out{};
  api::dom_outer_html(n, t, &out);
  return take(&out);
}

}  // namespace

TEST(Clone, ChainCopySharesNothing) {
  std::u32string s(45, U'k');
  Chain* a = chain_of(s);
  Chain* b = cloning::chain_copy(a).value;
  EXPECT_NE(a, b);
  EXPECT_TRUE(chain_equal(a, b));
  chain_push(b, 'z');
  EXPECT_EQ(chain_len(a), 45u);
  EXPECT_EQ(chain_len(cloning::chain_copy(nullptr).value), 0u);
}

TEST(Clone, ShallowCopiesByKind) {
  Table tb;
  EXPECT_EQ(cloning::node_clone_shallow(document_new().value).value, nullptr);
  EXPECT_EQ(cloning::node_clone_shallow(nullptr).value, nullptr);

  Elem* e = elem_new(names::kAtomA, kNsSvg).value;
  attr_set(e, names::kAtomId, kNsNone, chain_of(U"i"));
  attr_set_full(e, names::kAtomHref, kNsXlink, tb.atom("xlink"), chain_of(U"#t"));
  add_text(e, U"child");
  node_mark(e, 0x03);
  Elem* c = node_as_elem(cloning::node_clone_shallow(e).value);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ns, uint32_t(kNsSvg));
  EXPECT_EQ(c->first_child.get(), nullptr);
  EXPECT_EQ(c->marks, 0u);
  ASSERT_EQ(attr_number(c), 2u);
  const Attr* a2 = attr_first(c)->next;
  EXPECT_EQ(a2->ns, uint32_t(kNsXlink));
  EXPECT_EQ(a2->prefix, tb.atom("xlink"));
  EXPECT_NE(a2->value.get(), e->first_attribute->next->value.get());
  chain_push(attr_first(c)->value, '2');  // the source's value is untouched
  EXPECT_TRUE(chain_equal_ascii(attr_first(e)->value, "i", 1));

  Doctype* d = doctype_new(chain_of(U"html"), chain_of(U"p"), nullptr, true, false).value;
  auto* dc = static_cast<Doctype*>(cloning::node_clone_shallow(d).value);
  EXPECT_EQ(dc->kind, kDoctype);
  EXPECT_TRUE(chain_equal_ascii(dc->public_id, "p", 1));
  EXPECT_EQ(dc->public_present, 1);
  EXPECT_EQ(dc->system_present, 0);

  struct {
    Node* n;
    int32_t kind;
  } cases[] = {{cdata_new(chain_of(U"c")).value, kCdata},
               {comment_new(chain_of(U"m")).value, kComment},
               {pi_new(chain_of(U"t"), chain_of(U"d")).value, kPi},
               {fragment_new(16).value, kFragment}};
  for (const auto& k : cases) {
    Node* c2 = cloning::node_clone_shallow(k.n).value;
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->kind, k.kind);
    EXPECT_EQ(c2->kind_word, k.n->kind_word);
  }
  Text* t = text_new(chain_of(U"words")).value;
  uint32_t key[7] = {};
  wcache_set(t, 5, 0, 0, key, 0, 16, 0, nullptr);
  auto* tc = static_cast<Text*>(cloning::node_clone_shallow(t).value);
  EXPECT_EQ(tc->word_cache.get(), nullptr);
  EXPECT_TRUE(chain_equal(tc->data, t->data));
  EXPECT_NE(tc->data.get(), t->data.get());
}

TEST(Clone, DeepCopyWithTemplatesButNoShadowRoots) {
  Table tb;
  Elem* div = elem_new(names::kAtomDiv, kNsHtml).value;
  attr_set(div, names::kAtomClass, kNsNone, chain_of(U"x"));
  Elem* tpl = add(div, names::kAtomTemplate);
  Fragment* contents = elem_content(tpl).value;
  add_text(contents, U"in");
  Elem* inner = add(contents, names::kAtomTemplate);
  add(elem_content(inner).value, names::kAtomB);
  add(contents, names::kAtomI);
  add(tpl, names::kAtomU);
  Elem* host = add(div, names::kAtomP);
  Fragment* sr = shadow_attach(host);
  add_text(sr, U"shadow");
  add_text(host, U"light");
  append_child(div, comment_new(chain_of(U"c")).value);
  append_child(div, document_new().value);  // copies to nothing: skipped
  add_text(div, U"end");

  Node* copy = cloning::node_clone_deep(div).value;
  rt::gc_collect();
  EXPECT_EQ(html(&tb.t, copy), html(&tb.t, div));
  EXPECT_EQ(html(&tb.t, copy),
            "<div class=\"x\"><template>in<template><b></b></template><i></i></template>"
            "<p>light</p><!--c-->end</div>");
  Elem* tcopy = node_as_elem(copy->first_child);
  Fragment* ccopy = elem_content_read(tcopy);
  ASSERT_NE(ccopy, nullptr);
  EXPECT_NE(ccopy, contents);
  EXPECT_EQ(ccopy->kind_word, uint32_t(names::kAtomTemplate));
  EXPECT_EQ(ccopy->child_count, 3u);
  EXPECT_EQ(tcopy->child_count, 1u);
  Node* pcopy = tcopy->next_sibling;
  EXPECT_EQ(node_as_elem(pcopy)->content.get(), nullptr);  // no shadow root copied
  EXPECT_EQ(copy->child_count, 4u);
  EXPECT_EQ(copy->parent.get(), nullptr);

  // A template as the root of the copy.
  Node* tpl_copy = cloning::node_clone_deep(inner).value;
  EXPECT_EQ(html(&tb.t, tpl_copy), "<template><b></b></template>");
  EXPECT_EQ(cloning::node_clone_deep(document_new().value).value, nullptr);
}

TEST(Clone, DeepTreesSlow) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Node* cur = f;
  for (int i = 0; i < 100000; ++i)
    cur = add(cur, i % 500 == 0 ? names::kAtomTemplate : names::kAtomDiv);
  Node* copy = cloning::node_clone_deep(f).value;
  ASSERT_NE(copy, nullptr);
  uint32_t depth = 0;
  for (Node* n = copy->first_child; n != nullptr; n = n->first_child) ++depth;
  EXPECT_EQ(depth, 100000u);
}

TEST(Clone, ChildrenCloneAndClear) {
  Elem* a = elem_new(25, kNsHtml).value;
  Elem* b = elem_new(26, kNsHtml).value;
  add_text(a, U"1");
  add(a, 39);
  EXPECT_FALSE(cloning::children_clone_into(nullptr, b).ok);
  EXPECT_FALSE(cloning::children_clone_into(a, nullptr).ok);
  EXPECT_TRUE(cloning::children_clone_into(a, b).ok);
  EXPECT_EQ(b->child_count, 2u);
  EXPECT_EQ(a->child_count, 2u);
  EXPECT_NE(b->first_child.get(), a->first_child.get());
  cloning::children_clear(b);
  EXPECT_EQ(b->child_count, 0u);
  EXPECT_EQ(b->first_child.get(), nullptr);
  cloning::children_clear(nullptr);
}

namespace {

// <select> with a <button><selectedcontent> and options holding <b>N</b>.
struct SelectFixture {
  Table tb;
  uint32_t sc = tb.atom("selectedcontent");
  uint32_t selected = tb.atom("selected");
  Document* doc = document_new().value;
  Elem* select = add(add(doc, names::kAtomBody), names::kAtomSelect);
  Elem* content = add(add(select, names::kAtomButton), sc);

  Elem* option(const std::u32string& label, bool is_selected, Node* parent = nullptr) {
    Elem* o = add(parent != nullptr ? parent : select, names::kAtomOption);
    if (is_selected) attr_set(o, selected, kNsNone, nullptr);
    add_text(add(o, names::kAtomB), label);
    return o;
  }
  std::string filled(Elem* e = nullptr) {
    mem::MemBuf out{};
    api::dom_inner_html(e != nullptr ? e : content, &tb.t, &out);
    return take(&out);
  }
};

}  // namespace

TEST(SelectedContent, LastSelectedOptionWins) {
  SelectFixture f;
  f.option(U"one", false);
  f.option(U"two", true);
  Elem* group = add(f.select, names::kAtomOptgroup);
  f.option(U"three", true, group);
  add_text(f.content, U"stale");
  EXPECT_TRUE(cloning::selectedcontent_refresh(&f.tb.t, f.doc).ok);
  EXPECT_EQ(f.filled(), "<b>three</b>");
}

TEST(SelectedContent, FirstOptionWithoutSelectedEvenWhenDisabled) {
  SelectFixture f;
  Elem* first = f.option(U"one", false);
  attr_set(first, f.tb.atom("disabled"), kNsNone, nullptr);
  f.option(U"two", false);
  Elem* second = add(f.select, f.sc);  // every selectedcontent is filled
  add(second, f.sc);                   // its own subtree is not searched
  EXPECT_TRUE(cloning::selectedcontent_refresh(&f.tb.t, f.doc).ok);
  EXPECT_EQ(f.filled(), "<b>one</b>");
  EXPECT_EQ(f.filled(second), "<b>one</b>");
}

TEST(SelectedContent, NoOptionEmptiesIt) {
  SelectFixture f;
  add_text(f.content, U"stale");
  EXPECT_TRUE(cloning::selectedcontent_refresh(&f.tb.t, f.doc).ok);
  EXPECT_EQ(f.filled(), "");
  // An option inside the selectedcontent itself does not count.
  f.option(U"inside", true, f.content);
  EXPECT_EQ(cloning::selected_option(f.select, f.sc, f.selected), nullptr);
  EXPECT_FALSE(cloning::selectedcontent_refresh(&f.tb.t, nullptr).ok);
}

TEST(SelectedContent, DocumentWithoutTheNameIsLeftAlone) {
  Table tb;
  Document* d = document_new().value;
  Elem* s = add(d, names::kAtomSelect);
  Elem* o = add(s, names::kAtomOption);
  add_text(o, U"x");
  uint64_t g = tree_gen();
  node::OkResult r = cloning::selectedcontent_refresh(&tb.t, d);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(tree_gen(), g);
}

TEST(SelectedContent, WalksStopAtTheirDepth) {
  SelectFixture f;
  // An option more than 64 levels below the select is never seen.
  Node* cur = f.select;
  for (int i = 0; i < 80; ++i) cur = add(cur, names::kAtomDiv);
  f.option(U"deep", true, cur);
  EXPECT_EQ(cloning::selected_option(f.select, f.sc, f.selected), nullptr);
  Elem* near = f.option(U"near", false);
  EXPECT_EQ(cloning::selected_option(f.select, f.sc, f.selected), near);
}
