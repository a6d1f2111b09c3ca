#include "dom/node/write.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dom_support.h"

using namespace node;

namespace {

using namespace dom_support;

std::string dump(const names::Names* t, Node* root) {
  mem::MemBuf out{};
  writer::tree_write(t, root, &out);
  return take(&out);
}

}  // namespace

TEST(Write, DocumentExample) {
  Table tb;
  Document* d = document_new().value;
  append_child(d, doctype_new(chain_of("html"), nullptr, nullptr, false, false).value);
  Elem* html = add(d, names::kAtomHtml);
  add(html, names::kAtomHead);
  Elem* body = add(html, names::kAtomBody);
  Elem* p = add(body, names::kAtomP);
  attr_set(p, names::kAtomId, kNsNone, chain_of("a"));
  attr_set(p, names::kAtomClass, kNsNone, chain_of("x"));
  add_text(p, "hi");
  Elem* svg = add(p, names::kAtomSvg, kNsSvg);
  add(svg, tb.atom("path"), kNsSvg);
  EXPECT_EQ(dump(&tb.t, d),
            "| <!DOCTYPE html>\n"
            "| <html>\n"
            "|   <head>\n"
            "|   <body>\n"
            "|     <p>\n"
            "|       class=\"x\"\n"
            "|       id=\"a\"\n"
            "|       \"hi\"\n"
            "|       <svg svg>\n"
            "|         <svg path>\n");
}

TEST(Write, NodeKindsAreWrittenUnescaped) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  add_text(f, "say \"x\"\nnext");
  append_child(f, comment_new(chain_of("c<>")).value);
  append_child(f, cdata_new(chain_of("a]b")).value);
  append_child(f, pi_new(chain_of("xml"), chain_of("v=1")).value);
  append_child(f, doctype_new(chain_of("html"), chain_of("-//P"), nullptr, true, false).value);
  append_child(f, doctype_new(chain_of("x"), nullptr, chain_of("s"), false, true).value);
  add(f, names::kAtomMath, kNsMathml);
  EXPECT_EQ(dump(&tb.t, f),
            "| \"say \"x\"\nnext\"\n"
            "| <!-- c<> -->\n"
            "| <![CDATA[a]b]]>\n"
            "| <?xml v=1?>\n"
            "| <!DOCTYPE html \"-//P\" \"\">\n"
            "| <!DOCTYPE x \"\" \"s\">\n"
            "| <math math>\n");
}

TEST(Write, AttributesSortByLocalNameStably) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Elem* e = add(f, names::kAtomDiv);
  uint32_t xlink = tb.atom("xlink");
  uint32_t hrefx = tb.atom("hrefx");
  attr_set(e, hrefx, kNsNone, chain_of("3"));
  attr_set_full(e, names::kAtomHref, kNsXlink, xlink, chain_of("1"));
  attr_set(e, names::kAtomHref, kNsNone, chain_of("2"));
  attr_set(e, tb.atom("Z"), kNsNone, chain_of("0"));  // capital sorts before lower case
  EXPECT_EQ(dump(&tb.t, f),
            "| <div>\n"
            "|   Z=\"0\"\n"
            "|   xlink href=\"1\"\n"
            "|   href=\"2\"\n"
            "|   hrefx=\"3\"\n");
}

TEST(Write, AtMost128AttributesAreWritten) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Elem* e = add(f, names::kAtomDiv);
  for (int i = 0; i < 130; ++i) {
    char name[8];
    snprintf(name, sizeof name, "a%03d", 129 - i);  // list order is the reverse of sorted order
    attr_set(e, tb.atom(name), kNsNone, nullptr);
  }
  std::string s = dump(&tb.t, f);
  EXPECT_EQ(s.find("a000"), std::string::npos);
  EXPECT_EQ(s.find("a001"), std::string::npos);
  EXPECT_LT(s.find("a002"), s.find("a129"));
  size_t lines = 0;
  for (char c : s) lines += c == '\n';
  EXPECT_EQ(lines, 129u);
}

TEST(Write, TemplateContentsAreTwoLevelsDeeper) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Elem* tpl = add(f, names::kAtomTemplate);
  attr_set(tpl, names::kAtomId, kNsNone, chain_of("t"));
  Fragment* contents = elem_content(tpl).value;
  Elem* inner = add(contents, names::kAtomTemplate);
  add_text(elem_content(inner).value, "deep");
  add(inner, names::kAtomI);
  add(contents, names::kAtomB);
  add(tpl, names::kAtomU);  // a child of the template element itself
  add(f, names::kAtomP);
  EXPECT_EQ(dump(&tb.t, f),
            "| <template>\n"
            "|   id=\"t\"\n"
            "|   content\n"
            "|     <template>\n"
            "|       content\n"
            "|         \"deep\"\n"
            "|       <i>\n"
            "|     <b>\n"
            "|   <u>\n"
            "| <p>\n");
  // A shadow root is not written: the host's link is no template contents.
  Elem* host = add(f, names::kAtomDiv);
  Fragment* sr = shadow_attach(host);
  add(sr, names::kAtomB);
  EXPECT_EQ(dump(&tb.t, host), "");
  mem::MemBuf out{};
  writer::node_write(&tb.t, host, &out, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len), "|   <div>\n");
  mem::buf_free(&out);
}

TEST(Write, DeepTrees) {
  Table tb;
  Fragment* f = fragment_new(0).value;
  Node* cur = f;
  for (int i = 0; i < 3000; ++i) cur = add(cur, names::kAtomDiv);
  add_text(cur, "end");
  mem::MemBuf out{};
  writer::tree_write(&tb.t, f, &out);
  std::string s(reinterpret_cast<char*>(out.data), out.len);
  EXPECT_EQ(s.substr(s.size() - 12), std::string(6, ' ') + "\"end\"\n");
  EXPECT_EQ(s.rfind("| " + std::string(2 * 3000, ' ') + "\"end\"\n"), s.size() - 2 - 6000 - 6);
  mem::buf_free(&out);
  writer::subtree_write(&tb.t, nullptr, &out);
  EXPECT_EQ(out.len, 0u);
}

TEST(Write, CodePointsInUtf8) {
  mem::MemBuf out{};
  for (uint32_t c : {0x24u, 0xA2u, 0x20ACu, 0xD800u, 0x10348u}) writer::cp_after_buf(&out, c);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len),
            "$\xC2\xA2\xE2\x82\xAC\xED\xA0\x80\xF0\x90\x8D\x88");
  mem::buf_free(&out);
}
