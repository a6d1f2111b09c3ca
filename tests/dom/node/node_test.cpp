#include "dom/node/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dom_support.h"

using namespace node;

namespace {

using dom_support::chain_of;
using dom_support::shadow_attach;

std::u32string read_all(Chain* c) {
  std::u32string out;
  ChainReader r;
  run_start(&r, c);
  for (uint64_t i = 0; i < chain_len(c); ++i) out.push_back(run_char(&r));
  return out;
}

uint32_t blocks(const Chain* c) {
  uint32_t n = 0;
  for (const Strand* s = c->first; s != nullptr; s = s->next) ++n;
  return n;
}

Elem* elem(uint32_t name, uint32_t ns = kNsHtml) {
  return elem_new(name, ns).value;
}

// Child list as a string of element names, checking the links both ways.
std::string kids(Node* p) {
  std::string out;
  Node* prev = nullptr;
  uint32_t n = 0;
  for (Node* c = p->first_child; c != nullptr; c = c->next_sibling) {
    EXPECT_EQ(c->parent.get(), p);
    EXPECT_EQ(c->previous_sibling.get(), prev);
    out += std::to_string(elem_name(c)) + " ";
    prev = c;
    ++n;
  }
  EXPECT_EQ(p->last_child.get(), prev);
  EXPECT_EQ(p->child_count, n);
  return out;
}

}  // namespace

TEST(Chain, BlocksFillToTwentyEightBeforeTheNext) {
  Chain* c = chain_new().value;
  EXPECT_EQ(chain_len(c), 0u);
  EXPECT_TRUE(chain_empty(nullptr));
  EXPECT_EQ(chain_len(nullptr), 0u);
  struct {
    uint32_t pushes;
    uint32_t blocks;
  } steps[] = {{6, 0}, {7, 1}, {34, 1}, {35, 2}, {62, 2}, {63, 3}};
  uint32_t done = 0;
  for (const auto& s : steps) {
    for (; done < s.pushes; ++done) ASSERT_EQ(chain_push(c, 1000 + done), 0u);
    EXPECT_EQ(blocks(c), s.blocks) << s.pushes;
    EXPECT_EQ(chain_len(c), s.pushes);
  }
  for (uint32_t i = 0; i < 63; ++i) EXPECT_EQ(chain_at(c, i), 1000 + i);
  EXPECT_EQ(chain_at(c, 63), 0u);
}

TEST(Chain, BulkPushSplitsInlineAndBlocks) {
  std::u32string s;
  for (char32_t i = 0; i < 40; ++i) s.push_back(U'a' + i);
  Chain* c = chain_of(s);
  EXPECT_EQ(chain_len(c), 40u);
  ASSERT_EQ(blocks(c), 2u);
  EXPECT_EQ(c->first->used, 28u);
  EXPECT_EQ(c->last->used, 6u);
  EXPECT_EQ(chain_at(c, 6), uint32_t(U'a' + 6));
  EXPECT_EQ(read_all(c), s);
  // Appending in bulk to a partly filled last block tops it up first.
  chain_push_raw(c, reinterpret_cast<const uint32_t*>(s.data()), 30);
  EXPECT_EQ(blocks(c), 3u);
  EXPECT_EQ(read_all(c), s + s.substr(0, 30));
}

TEST(Chain, ReaderStopsAtTheEnd) {
  Chain* c = chain_of(U"abcdefgh");
  ChainReader r;
  run_start(&r, c);
  for (int i = 0; i < 8; ++i) run_char(&r);
  EXPECT_EQ(run_char(&r), 0u);
  EXPECT_EQ(run_char(&r), 0u);
  run_start(&r, nullptr);
  EXPECT_EQ(run_char(&r), 0u);
  EXPECT_EQ(chain_at(nullptr, 0), 0u);
}

TEST(Chain, Comparisons) {
  Chain* empty = chain_new().value;
  EXPECT_TRUE(chain_equal(nullptr, empty));
  EXPECT_TRUE(chain_equal(chain_of(U"long text over six"), chain_of(U"long text over six")));
  EXPECT_FALSE(chain_equal(chain_of(U"long text over six"), chain_of(U"long text over six!")));
  EXPECT_FALSE(chain_equal(chain_of(U"abc"), chain_of(U"abd")));

  Chain* caps = chain_of(U"HTML");
  EXPECT_FALSE(chain_equal_ascii(caps, "html", 4));
  EXPECT_TRUE(chain_equal_ascii(caps, "HTML", 4));
  EXPECT_TRUE(chain_equal_ascii_small(caps, "html", 4));
  EXPECT_TRUE(chain_equal_ascii_small(chain_of(U"html"), "HTML", 4));
  EXPECT_FALSE(chain_equal_ascii_small(chain_of(U"htmlx"), "html", 4));
  EXPECT_TRUE(chain_equal_ascii(nullptr, "", 0));
  // Only ASCII letters fold; U+0130 is not an I.
  EXPECT_FALSE(chain_equal_ascii_small(chain_of(U"\u0130d"), "id", 2));

  Chain* ct = chain_of(U"Content-TYPE: text/html; charset=utf-8");
  EXPECT_TRUE(chain_starts_ascii_small(ct, "content-type", 12));
  EXPECT_FALSE(chain_starts_ascii_small(chain_of(U"Content"), "content-type", 12));
}

TEST(Chain, AfterCpBuf) {
  mem::CpBuf b{};
  mem::cp_push(&b, 'x');
  chain_after_cpbuf(nullptr, &b);
  EXPECT_EQ(b.len, 1u);
  std::u32string s(70, U'q');
  s[69] = U'z';
  chain_after_cpbuf(chain_of(s), &b);
  ASSERT_EQ(b.len, 71u);
  EXPECT_EQ(b.data[0], uint32_t('x'));
  EXPECT_EQ(b.data[70], uint32_t('z'));
  Chain* back = chain_out_cpbuf(&b).value;
  EXPECT_EQ(chain_len(back), 71u);
  EXPECT_EQ(chain_at(back, 70), uint32_t('z'));
  mem::cp_free(&b);
}

TEST(Node, ConstructorsAdvanceOnlyDomGen) {
  uint64_t d = dom_gen(), t = tree_gen();
  Elem* e = elem(25);
  EXPECT_EQ(dom_gen(), d + 1);
  EXPECT_EQ(tree_gen(), t);
  EXPECT_EQ(e->kind, kElement);
  EXPECT_EQ(e->name, 25u);
  EXPECT_EQ(e->ns, kNsHtml);
  Text* tx = text_new(chain_of(U"hi")).value;
  Cdata* cd = cdata_new(nullptr).value;
  Comment* cm = comment_new(nullptr).value;
  Pi* pi = pi_new(nullptr, nullptr).value;
  Doctype* dt = doctype_new(chain_of(U"html"), nullptr, nullptr, true, false).value;
  Document* doc = document_new().value;
  Fragment* fr = fragment_new(16).value;
  EXPECT_EQ(dom_gen(), d + 8);
  struct {
    Node* n;
    int32_t kind;
    uint32_t type;
  } cases[] = {{tx, kText, gc::kTypeText},        {cd, kCdata, gc::kTypeCdata},
               {cm, kComment, gc::kTypeComment},  {pi, kPi, gc::kTypePi},
               {dt, kDoctype, gc::kTypeDoctype},  {doc, kDocument, gc::kTypeDocument},
               {fr, kFragment, gc::kTypeFragment}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.n->kind, c.kind);
    EXPECT_NE(rt::gc_as_raw(c.n, gc::kTypeNode), nullptr);
    EXPECT_NE(rt::gc_as_raw(c.n, c.type), nullptr);
    EXPECT_EQ(rt::gc_as_raw(c.n, gc::kTypeElem), nullptr);
  }
  EXPECT_NE(rt::gc_as_raw(cd, gc::kTypeText), nullptr);
  EXPECT_EQ(fr->kind_word, 16u);
  EXPECT_EQ(dt->public_present, 1);
  EXPECT_EQ(dt->system_present, 0);
  // Appending to a text node's chain changes neither counter.
  d = dom_gen();
  t = tree_gen();
  chain_push(tx->data, '!');
  EXPECT_EQ(dom_gen(), d);
  EXPECT_EQ(tree_gen(), t);
}

TEST(Node, AppendInsertRemove) {
  Elem* p = elem(1);
  Elem* a = elem(10);
  Elem* b = elem(20);
  Elem* c = elem(30);
  EXPECT_EQ(node_index(p), -1);
  append_child(p, a);
  append_child(p, b);
  append_child(p, c);
  EXPECT_EQ(kids(p), "10 20 30 ");
  EXPECT_EQ(node_index(a), 0);
  EXPECT_EQ(node_index(c), 2);
  EXPECT_EQ(child_at(p, 1), b);
  EXPECT_EQ(child_at(p, 3), nullptr);

  uint64_t t = tree_gen();
  append_child(p, a);  // already there: moves to the end
  EXPECT_GT(tree_gen(), t);
  EXPECT_EQ(kids(p), "20 30 10 ");

  kind_insert_before(p, a, b);
  EXPECT_EQ(kids(p), "10 20 30 ");
  kind_insert_before(p, b, b);  // own reference with a next sibling: stays
  EXPECT_EQ(kids(p), "10 20 30 ");
  kind_insert_before(p, c, c);  // own reference, no next sibling: to the end
  EXPECT_EQ(kids(p), "10 20 30 ");
  kind_insert_before(p, c, nullptr);
  EXPECT_EQ(kids(p), "10 20 30 ");
  kind_insert_before(p, c, a);
  EXPECT_EQ(kids(p), "30 10 20 ");

  // Moving between parents.
  Elem* q = elem(2);
  append_child(q, a);
  EXPECT_EQ(kids(p), "30 20 ");
  EXPECT_EQ(kids(q), "10 ");
  kind_remove(a);
  EXPECT_EQ(kids(q), "");
  EXPECT_EQ(q->first_child.get(), nullptr);
  EXPECT_EQ(a->parent.get(), nullptr);

  relink_children(p, q);
  EXPECT_EQ(kids(p), "");
  EXPECT_EQ(kids(q), "30 20 ");
  relink_children(q, q);
  EXPECT_EQ(kids(q), "30 20 ");

  // Null arguments are ignored.
  append_child(nullptr, a);
  append_child(q, nullptr);
  kind_insert_before(nullptr, a, nullptr);
  kind_remove(nullptr);
  relink_children(nullptr, q);
  EXPECT_EQ(kids(q), "30 20 ");
}

TEST(Node, DepthAncestorAndElementTests) {
  Document* d = document_new().value;
  Elem* h = elem(1);
  Elem* s = elem(106, kNsSvg);
  append_child(d, h);
  append_child(h, s);
  EXPECT_EQ(node_depth(s), 2u);
  EXPECT_EQ(node_depth(d), 0u);
  EXPECT_EQ(node_depth(nullptr), 0u);
  EXPECT_TRUE(node_ancestor_is(s, s));
  EXPECT_TRUE(node_ancestor_is(s, d));
  EXPECT_FALSE(node_ancestor_is(d, s));
  EXPECT_FALSE(node_ancestor_is(nullptr, nullptr));
  EXPECT_TRUE(elem_is(h, 1));
  EXPECT_FALSE(elem_is(s, 106));  // an SVG element is not an HTML one
  EXPECT_EQ(elem_name(d), 0u);
  EXPECT_EQ(elem_ns(s), uint32_t(kNsSvg));
  EXPECT_EQ(node_as_elem(d), nullptr);
  doc_mode_set(d, kQuirks);
  EXPECT_EQ(doc_mode(d), uint32_t(kQuirks));
}

TEST(Node, Attributes) {
  Elem* e = elem(25);
  Chain* v1 = chain_of(U"one");
  uint64_t d = dom_gen();
  OkResult r = attr_set(e, 117, kNsNone, v1);
  EXPECT_EQ(r.status, 0u);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(dom_gen(), d + 1);
  r = attr_set(e, 117, kNsNone, chain_of(U"two"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(attr_value(e, 117, kNsNone), v1);
  r = attr_set_full(e, 117, kNsXlink, 7, chain_of(U"three"));
  EXPECT_TRUE(r.ok);
  attr_set(e, 118, kNsNone, nullptr);
  EXPECT_EQ(attr_number(e), 3u);
  Attr* a = attr_first(e);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, 117u);
  EXPECT_EQ(a->next->ns, uint32_t(kNsXlink));
  EXPECT_EQ(a->next->prefix, 7u);
  EXPECT_EQ(e->last_attribute->name, 118u);
  EXPECT_EQ(attr_find(e, 118, kNsNone)->value.get(), nullptr);
  EXPECT_EQ(attr_find(e, 119, kNsNone), nullptr);
  EXPECT_EQ(attr_find(nullptr, 117, kNsNone), nullptr);
  EXPECT_EQ(attr_number(nullptr), 0u);
  EXPECT_EQ(attr_first(nullptr), nullptr);
}

TEST(Node, ContentFragment) {
  Elem* t = elem(16);
  EXPECT_EQ(elem_content_read(t), nullptr);
  Fragment* f = elem_content(t).value;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind_word, 16u);
  EXPECT_EQ(elem_content(t).value, f);
  EXPECT_EQ(elem_content_read(t), f);
  EXPECT_EQ(f->parent.get(), nullptr);

  Elem* host = elem(25);
  Fragment* sr = shadow_attach(host);
  EXPECT_EQ(elem_content_read(host), nullptr);
  EXPECT_EQ(elem_content(host).value, sr);
  kind_remove(sr);  // not a child of anything: the host link stays
  EXPECT_EQ(sr->previous_sibling.get(), host);
  EXPECT_EQ(elem_content_read(nullptr), nullptr);
}

TEST(Node, TreeSurvivesCollection) {
  Document* d = document_new().value;
  Elem* cur = elem(1);
  append_child(d, cur);
  for (int i = 0; i < 200; ++i) {
    Elem* e = elem(25);
    attr_set(e, 117, kNsNone,
             chain_of(U"an identifier longer than six " + std::u32string(1, U'a' + i % 26)));
    append_child(e, text_new(chain_of(std::u32string(40, U'x'))).value);
    append_child(cur, e);
    cur = e;
  }
  rt::gc_collect();
  Node* n = d->first_child;
  int depth = 0;
  while (node_is_elem(n->last_child)) {
    n = n->last_child;
    ++depth;
    Chain* v = attr_value(n, 117, kNsNone);
    ASSERT_EQ(chain_len(v), 31u);
    EXPECT_EQ(chain_at(v, 30), uint32_t(U'a' + (depth - 1) % 26));
    Text* tx = static_cast<Text*>(n->first_child.get());
    EXPECT_EQ(chain_len(tx->data), 40u);
    EXPECT_EQ(chain_at(tx->data, 39), uint32_t('x'));
  }
  EXPECT_EQ(depth, 200);
}

TEST(Marks, MarkAndTally) {
  Elem* e = elem(25);
  uint64_t t0 = anc_marks();
  node_mark(e, 0x43);
  node_mark(e, 0x43);
  EXPECT_EQ(anc_marks(), t0 + 2);
  node_mark(e, 0x03);
  node_mark(nullptr, 0x40);
  EXPECT_EQ(anc_marks(), t0 + 2);
  EXPECT_EQ(node_dirty(e), 0x43u);
  node_clean(e);
  EXPECT_EQ(node_dirty(e), 0u);
  EXPECT_EQ(node_dirty(nullptr), 0u);
  anc_marks_reset();
  EXPECT_EQ(anc_marks(), 0u);
}

TEST(Marks, MarkUpStopsEarlyButCrossesShadowRoots) {
  Document* d = document_new().value;
  Elem* body = elem(3);
  Elem* host = elem(25);
  append_child(d, body);
  append_child(body, host);
  Fragment* sr = shadow_attach(host);
  Elem* inner = elem(39);
  append_child(sr, inner);

  // A parent that already has the bits stops the climb.
  Elem* leaf = elem(57);
  append_child(host, leaf);
  node_mark(host, 0x18);
  node_mark_up(leaf, 0x18);
  EXPECT_EQ(node_dirty(leaf), 0x18u);
  EXPECT_EQ(node_dirty(body), 0u);

  // From inside the shadow tree the climb goes on at the host, even though
  // the shadow root already carries the bits.
  node_mark(sr, 0x08);
  node_clean(host);
  node_mark_up(inner, 0x08);
  EXPECT_EQ(node_dirty(sr), 0x08u);
  EXPECT_EQ(node_dirty(host), 0x08u);
  EXPECT_EQ(node_dirty(body), 0x08u);
  EXPECT_EQ(node_dirty(d), 0x08u);
}

TEST(Marks, DynSheetTable) {
  dynsheet_clear();
  Elem* keys[kDynSheetMax + 1];
  for (auto& k : keys) k = elem(11);
  for (uint32_t i = 0; i < kDynSheetMax; ++i) ASSERT_TRUE(dynsheet_put(keys[i], "a{}", 3));
  EXPECT_FALSE(dynsheet_put(keys[kDynSheetMax], "b{}", 3));
  EXPECT_TRUE(dynsheet_put(keys[5], "p{color:red}", 12));
  rt::gc_collect();
  const uint8_t* p = nullptr;
  uint64_t n = 0;
  ASSERT_TRUE(dynsheet_get(keys[5], &p, &n));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), n), "p{color:red}");
  EXPECT_FALSE(dynsheet_get(keys[kDynSheetMax], &p, &n));
  dynsheet_clear();
  for (auto& k : keys) EXPECT_FALSE(dynsheet_get(k, &p, &n));
}

TEST(Marks, StaticLinkTable) {
  static_link_clear();
  Elem* first = elem(11);
  static_link_mark(first);
  for (uint32_t i = 1; i < kStaticLinkMax; ++i) static_link_mark(elem(11));
  Elem* extra = elem(11);
  static_link_mark(extra);
  EXPECT_TRUE(static_link_has(first));
  EXPECT_FALSE(static_link_has(extra));
  static_link_clear();
  EXPECT_FALSE(static_link_has(first));
}

TEST(SideRecords, CachesTakeTheNodesCurrentChain) {
  Text* t = text_new(chain_of(U"hello world")).value;
  uint32_t key[7] = {1, 2, 3, 4, 5, 6, 7};
  rt::GcVec* toks = rt::gcvec_new().vec;
  WTok* w = wtok_new(1, 3, 4, 12.5).value;
  rt::gcvec_append_raw(toks, reinterpret_cast<uint64_t>(w));
  ASSERT_EQ(wcache_set(t, 11, 9, 2, key, 3, 16.0, 1.2, toks), 0u);
  ASSERT_EQ(twcache_set(t, 11, 9, 2, key, 1, 16.0, 1.2, 40.0, 80.0), 0u);
  rt::gc_collect();
  ASSERT_NE(t->word_cache.get(), nullptr);
  EXPECT_EQ(t->word_cache->text.get(), t->data.get());
  EXPECT_EQ(t->word_cache->font_key[6], 7u);
  EXPECT_EQ(rt::gcvec_read<WTok>(t->word_cache->tokens, 0)->width, 12.5);
  EXPECT_EQ(t->width_cache->max_width, 80.0);
  EXPECT_EQ(t->width_cache->text.get(), t->data.get());
}
