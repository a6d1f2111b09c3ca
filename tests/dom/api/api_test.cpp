#include "dom/api/api.h"
#include "dom/api/api_internal.h"

#include <gtest/gtest.h>

#include "support/dom_support.h"

#include <string>

using namespace node;

namespace {

using namespace dom_support;

std::string outer(const names::Names* t, Node* n) {
  mem::MemBuf out{};
  api::dom_outer_html(n, t, &out);
  return take(&out);
}

std::string inner(const names::Names* t, Node* n) {
  mem::MemBuf out{};
  api::dom_inner_html(n, t, &out);
  return take(&out);
}

// Names of the elements in a vector, space separated.
std::string names_in(const names::Names* t, rt::GcVec* v) {
  std::string s;
  for (uint64_t i = 0; i < rt::gcvec_length(v); ++i) {
    Node* e = rt::gcvec_read<Node>(v, i);
    uint32_t a = elem_name(e);
    s += std::string(reinterpret_cast<const char*>(names::names_ptr(t, a)), names::names_length(t, a));
    s += ' ';
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Serialisation
// ---------------------------------------------------------------------------

TEST(Serialize, EscapingInTextAndAttributes) {
  Table tb;
  Elem* p = elem_new(names::kAtomP, kNsHtml).value;
  attr_set(p, names::kAtomTitle, kNsNone, chain_of(U"a\"b<c>&d\u00A0"));
  add_text(p, U"x<y & z>\"q\"\u00A0\u00E9\U0001F600");
  EXPECT_EQ(outer(&tb.t, p),
            "<p title=\"a&quot;b<c>&amp;d&nbsp;\">x&lt;y &amp; z&gt;\"q\"&nbsp;\xC3\xA9\xF0\x9F\x98\x80</p>");
  mem::MemBuf out{};
  api::cp_out(&out, 0xD800);  // a lone surrogate keeps its three-byte form
  api::escaped_cp(&out, '<', true);
  api::escaped_cp(&out, '"', false);
  EXPECT_EQ(take(&out), "\xED\xA0\x80<\"");
}

TEST(Serialize, VoidAndRawTextElements) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Elem* br = add(f, names::kAtomBr);
  add_text(br, U"script child");  // never written
  Elem* frame = add(f, names::kAtomFrame);
  add_text(frame, U"<kept>");
  add_text(add(f, names::kAtomScript), U"if (a < b && c) {}");
  add_text(add(f, names::kAtomStyle), U"a > b {}");
  add_text(add(f, names::kAtomTextarea), U"<x>");
  add_text(add(f, names::kAtomNoscript), U"<x>");
  add_text(add(f, tb.atom("span")), U"<x>");
  Elem* svg_style = add(f, names::kAtomStyle, kNsSvg);
  add_text(svg_style, U"<x>");
  add(f, tb.atom("path"), kNsSvg);
  add(f, names::kAtomImg, kNsSvg);  // void only in the HTML namespace
  EXPECT_EQ(inner(&tb.t, f),
            "<br><frame>&lt;kept&gt;</frame><script>if (a < b && c) {}</script>"
            "<style>a > b {}</style><textarea>&lt;x&gt;</textarea><noscript>&lt;x&gt;</noscript>"
            "<span>&lt;x&gt;</span><style>&lt;x&gt;</style><path></path><img></img>");
}

TEST(Serialize, OtherNodeKinds) {
  Table tb;
  Document* d = document_new().value;
  append_child(d, doctype_new(chain_of(U"html"), chain_of(U"-//W3C//DTD"), chain_of(U"x.dtd"), true, true).value);
  append_child(d, comment_new(chain_of(U"a--b>c")).value);
  append_child(d, pi_new(chain_of(U"xml-stylesheet"), chain_of(U"href=\"a&b\"")).value);
  Elem* html = add(d, names::kAtomHtml);
  Elem* sc = add(html, names::kAtomScript);
  append_child(sc, cdata_new(chain_of(U"<raw>")).value);
  append_child(html, cdata_new(chain_of(U"<esc>")).value);
  EXPECT_EQ(outer(&tb.t, d),
            "<!DOCTYPE html><!--a--b>c--><?xml-stylesheet href=\"a&b\">"
            "<html><script><raw></script>&lt;esc&gt;</html>");
  EXPECT_EQ(outer(&tb.t, nullptr), "");
  EXPECT_EQ(inner(&tb.t, nullptr), "");
}

TEST(Serialize, PrefixedAttributeNames) {
  Table tb;
  Elem* a = elem_new(names::kAtomA, kNsSvg).value;
  attr_set_full(a, names::kAtomHref, kNsXlink, tb.atom("xlink"), chain_of(U"#x"));
  attr_set_full(a, tb.atom("lang"), kNsXml, tb.atom("xml"), chain_of(U"en"));
  attr_set(a, names::kAtomId, kNsNone, nullptr);
  EXPECT_EQ(outer(&tb.t, a), "<a xlink:href=\"#x\" xml:lang=\"en\" id=\"\"></a>");
}

TEST(Serialize, TemplatesWriteTheirContents) {
  Table tb;
  Elem* style = elem_new(names::kAtomStyle, kNsHtml).value;
  Elem* tpl = add(style, names::kAtomTemplate);
  Fragment* contents = elem_content(tpl).value;
  add_text(contents, U"<in contents>");
  Elem* nested = add(contents, names::kAtomTemplate);
  add_text(add(elem_content(nested).value, names::kAtomB), U"deep");
  add(contents, names::kAtomI);
  EXPECT_EQ(inner(&tb.t, tpl), "&lt;in contents&gt;<template><b>deep</b></template><i></i>");
  EXPECT_EQ(outer(&tb.t, tpl), "<template>&lt;in contents&gt;<template><b>deep</b></template><i></i></template>");
  EXPECT_EQ(outer(&tb.t, style),
            "<style><template>&lt;in contents&gt;<template><b>deep</b></template><i></i></template></style>");
  // An SVG element named template writes its children, not contents.
  Elem* svg_tpl = elem_new(names::kAtomTemplate, kNsSvg).value;
  add_text(elem_content(svg_tpl).value, U"hidden");
  add_text(svg_tpl, U"shown");
  EXPECT_EQ(outer(&tb.t, svg_tpl), "<template>shown</template>");
  // A shadow root is never written.
  Elem* host = elem_new(names::kAtomDiv, kNsHtml).value;
  Fragment* sr = shadow_attach(host);
  add_text(sr, U"shadow");
  add_text(host, U"light");
  EXPECT_EQ(outer(&tb.t, host), "<div>light</div>");
}

TEST(Serialize, DeepTreesNeedNoRecursionSlow) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Node* cur = f;
  const int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) {
    cur = add(cur, names::kAtomDiv);
    if (i % 1000 == 0) cur = add(elem_content(add(cur, names::kAtomTemplate)).value, names::kAtomB);
  }
  mem::MemBuf out{};
  api::dom_inner_html(f, &tb.t, &out);
  std::string s = take(&out);
  EXPECT_EQ(s.size(), size_t(kDepth) * 11 + 200 * (21 + 7));
  EXPECT_EQ(s.substr(0, 10), "<div><temp");
  EXPECT_EQ(s.substr(s.size() - 21), "</b></template></div>");
}

// ---------------------------------------------------------------------------
// Walks and queries
// ---------------------------------------------------------------------------

TEST(Walk, NextStaysInsideRoot) {
  Fragment* f = fragment_new(0).value;
  Elem* a = add(f, 25);
  Elem* a1 = add(a, 26);
  Elem* b = add(f, 27);
  EXPECT_EQ(api::dom_next(a, a), a1);
  EXPECT_EQ(api::dom_next(a1, a), nullptr);  // never on to a's sibling
  EXPECT_EQ(api::dom_next(a1, f), b);
  EXPECT_EQ(api::dom_next(b, b), nullptr);
  EXPECT_EQ(api::dom_next(nullptr, f), nullptr);
  // After a1 was removed from under the root, the live walk starts over.
  kind_remove(a1);
  EXPECT_EQ(api::dom_next_live(a1, f), a);
  EXPECT_EQ(api::dom_next_live(a, f), b);
}

TEST(Walk, ElementSequences) {
  Fragment* f = fragment_new(0).value;
  EXPECT_EQ(api::dom_elem_count(f), 0u);
  add_text(f, U"t");
  Elem* a = add(f, 25);
  add_text(a, U"u");
  Elem* a1 = add(a, 26);
  append_child(a, comment_new(nullptr).value);
  Elem* a2 = add(a, 27);
  Elem* b = add(f, 28);
  // Template contents are not walked.
  add(elem_content(add(b, names::kAtomTemplate)).value, 29);
  EXPECT_EQ(api::dom_elem_count(f), 5u);
  EXPECT_EQ(api::dom_elem_count(a), 3u);  // the element itself counts
  EXPECT_EQ(api::dom_elem_count(nullptr), 0u);
  EXPECT_EQ(api::dom_first_elem(a), a);
  EXPECT_EQ(api::dom_first_elem(f), a);
  EXPECT_EQ(api::dom_first_descendant(a), a1);
  EXPECT_EQ(api::dom_elem_at(a, 2), a2);
  EXPECT_EQ(api::dom_elem_at(a, 3), nullptr);
  EXPECT_EQ(api::dom_next_elem(a1, f), a2);
  EXPECT_EQ(api::dom_child_elem_count(a), 2u);
  EXPECT_EQ(api::dom_child_elem_at(a, 1), a2);
  EXPECT_EQ(api::dom_child_elem_at(a, 2), nullptr);
  EXPECT_EQ(api::dom_child_elem_count(nullptr), 0u);
}

TEST(Query, ById) {
  Fragment* f = fragment_new(0).value;
  Elem* a = add(f, 25);
  Elem* b = add(a, 26);
  Elem* c = add(a, 27);
  attr_set(a, names::kAtomId, kNsNone, chain_of(U"top"));
  attr_set(b, names::kAtomId, kNsNone, chain_of(U""));
  attr_set(c, names::kAtomId, kNsNone, chain_of(U"x"));
  attr_set(add(c, 28), names::kAtomId, kNsXlink, chain_of(U"ns"));
  EXPECT_EQ(api::dom_by_id(a, names::kAtomId, Cps(U"top").p()), a);  // root itself counts
  EXPECT_EQ(api::dom_by_id(f, names::kAtomId, Cps(U"x").p()), c);
  EXPECT_EQ(api::dom_by_id(f, names::kAtomId, Cps(U"").p()), b);  // present and empty
  EXPECT_EQ(api::dom_by_id(f, names::kAtomId, Cps(U"ns").p()), nullptr);
  EXPECT_EQ(api::dom_by_id(f, names::kAtomId, Cps(U"X").p()), nullptr);
  EXPECT_EQ(api::dom_by_id(nullptr, names::kAtomId, Cps(U"x").p()), nullptr);
}

TEST(Query, ByTag) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Elem* div = add(f, names::kAtomDiv);
  add(div, names::kAtomSvg);          // an HTML element named svg
  Elem* s = add(div, names::kAtomSvg, kNsSvg);
  add(s, tb.atom("path"), kNsSvg);
  add(elem_content(add(div, names::kAtomTemplate)).value, names::kAtomSvg);
  api::VecResult r = api::dom_by_tag(f, names::kAtomSvg);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(names_in(&tb.t, r.vec), "svg svg ");
  EXPECT_EQ(names_in(&tb.t, api::dom_by_tag(f, 0).vec), "div svg svg path template ");
  EXPECT_EQ(names_in(&tb.t, api::dom_by_tag(div, names::kAtomDiv).vec), "");  // root excluded
  r = api::dom_by_tag(nullptr, 0);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(rt::gcvec_length(r.vec), 0u);
}

TEST(Query, ClassTokens) {
  struct {
    std::u32string value;
    std::u32string name;
    bool has;
  } cases[] = {
      {U"a\tb\nc", U"a", true}, {U"a\tb\nc", U"b", true}, {U"a\tb\nc", U"c", true},
      {U"a b", U"ab", false},   {U"ab", U"a", false},     {U"a", U"ab", false},
      {U"a", U"", false},       {U"", U"", false},        {U"a", U"A", false},
      {U"  x\f\ry  ", U"y", true}, {U"a b", U"a b", false}, {U"abc abd", U"abd", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(api::dom_class_has(chain_of(c.value), Cps(c.name).p()), c.has)
        << std::string(c.value.begin(), c.value.end()) << " / " << std::string(c.name.begin(), c.name.end());
  EXPECT_FALSE(api::dom_class_has(nullptr, Cps(U"a").p()));
}

TEST(Query, ByClass) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Elem* a = add(f, names::kAtomDiv);
  attr_set(a, names::kAtomClass, kNsNone, chain_of(U"x y"));
  Elem* b = add(a, names::kAtomP);
  attr_set(b, names::kAtomClass, kNsNone, chain_of(U"y"));
  Elem* c = add(a, names::kAtomI);
  attr_set(c, names::kAtomClass, kNsSvg, chain_of(U"y"));
  EXPECT_EQ(names_in(&tb.t, api::dom_by_class(f, names::kAtomClass, Cps(U"y").p()).vec), "div p ");
  EXPECT_EQ(names_in(&tb.t, api::dom_by_class(a, names::kAtomClass, Cps(U"y").p()).vec), "p ");
}

TEST(Query, TextContent) {
  Fragment* f = fragment_new(0).value;
  Elem* a = add(f, 25);
  add_text(a, U"one ");
  append_child(a, comment_new(chain_of(U"skip")).value);
  Elem* b = add(a, 26);
  add_text(b, std::u32string(50, U'x'));
  append_child(b, cdata_new(chain_of(U"[c]")).value);
  append_child(a, pi_new(chain_of(U"t"), chain_of(U"d")).value);
  add_text(elem_content(add(a, names::kAtomTemplate)).value, U"hidden");
  add_text(a, U" two");
  EXPECT_EQ(text_of(api::dom_text_content(a).value), U"one " + std::u32string(50, U'x') + U"[c] two");
  EXPECT_EQ(text_of(api::dom_text_content(a->first_child->next_sibling).value), U"skip");
  EXPECT_EQ(text_of(api::dom_text_content(a->first_child).value), U"one ");
  EXPECT_EQ(text_of(api::dom_text_content(doctype_new(chain_of(U"html"), nullptr, nullptr, false, false).value).value), U"");
  node::Result<Chain> r = api::dom_text_content(nullptr);
  EXPECT_EQ(r.status, 0u);
  EXPECT_TRUE(chain_empty(r.value));
  // A chain appended to itself doubles.
  Chain* c = chain_of(U"abcdefghij");
  EXPECT_EQ(api::chain_after(c, c), 0u);
  EXPECT_EQ(text_of(c), U"abcdefghijabcdefghij");
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

TEST(Attributes, SetKeepsPlaceAndPrefix) {
  Table tb;
  Elem* e = elem_new(names::kAtomDiv, kNsHtml).value;
  uint32_t xl = tb.atom("xlink");
  attr_set_full(e, names::kAtomHref, kNsXlink, xl, chain_of(U"old"));
  attr_set(e, names::kAtomId, kNsNone, chain_of(U"i"));
  uint64_t g = dom_gen();
  node::OkResult r = api::dom_attr_set_text(e, names::kAtomHref, kNsXlink, 0, Cps(U"new").p());
  EXPECT_EQ(r.status, 0u);
  EXPECT_TRUE(r.ok);
  EXPECT_GT(dom_gen(), g);
  EXPECT_EQ(attr_first(e)->prefix, xl);
  EXPECT_EQ(text_of(attr_first(e)->value), U"new");
  r = api::dom_attr_set_text(e, names::kAtomClass, kNsNone, 0, Cps(U"c").p());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(e->last_attribute->name, uint32_t(names::kAtomClass));
  EXPECT_EQ(attr_number(e), 3u);
  EXPECT_TRUE(api::dom_attr_has(e, names::kAtomClass, kNsNone));
  EXPECT_FALSE(api::dom_attr_has(e, names::kAtomClass, kNsSvg));
  EXPECT_EQ(text_of(api::dom_attr_get(e, names::kAtomId, kNsNone)), U"i");
  // The value is a copy: changing the buffer afterwards changes nothing.
  Cps v(U"abc");
  api::dom_attr_set_text(e, names::kAtomId, kNsNone, 0, &v.b);
  v.b.data[0] = 'z';
  EXPECT_EQ(text_of(api::dom_attr_get(e, names::kAtomId, kNsNone)), U"abc");
}

TEST(Attributes, Remove) {
  Elem* e = elem_new(names::kAtomDiv, kNsHtml).value;
  uint64_t g = dom_gen();
  EXPECT_FALSE(api::dom_attr_remove(e, names::kAtomId, kNsNone));
  EXPECT_GT(dom_gen(), g);
  EXPECT_FALSE(api::dom_attr_remove(nullptr, names::kAtomId, kNsNone));
  attr_set(e, 1, kNsNone, nullptr);
  attr_set(e, 2, kNsNone, nullptr);
  attr_set(e, 3, kNsNone, nullptr);
  EXPECT_TRUE(api::dom_attr_remove(e, 3, kNsNone));  // the last
  EXPECT_EQ(e->last_attribute->name, 2u);
  EXPECT_TRUE(api::dom_attr_remove(e, 1, kNsNone));  // the first
  EXPECT_EQ(attr_first(e)->name, 2u);
  EXPECT_EQ(attr_number(e), 1u);
  EXPECT_TRUE(api::dom_attr_remove(e, 2, kNsNone));  // the only one
  EXPECT_EQ(attr_first(e), nullptr);
  EXPECT_EQ(e->last_attribute.get(), nullptr);
  EXPECT_EQ(attr_number(e), 0u);
  // The list still works after being emptied.
  attr_set(e, 4, kNsNone, nullptr);
  EXPECT_EQ(attr_first(e), e->last_attribute.get());
}
