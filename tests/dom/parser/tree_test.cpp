#include "dom/parser/tree.h"

#include <gtest/gtest.h>

#include <string>

#include "dom/node/write.h"
#include "dom/parser/driver.h"
#include "dom/parser/tree_internal.h"
#include "lib/gc/heap.h"
#include "support/dom_support.h"

using namespace tree;
using names::Names;

namespace {

// One parse run for the whole file (it holds its node references in a
// registered root range, never in a fixture).
driver::ParseRun g_run;
bool g_ready = false;

driver::ParseRun* run() {
  if (!g_ready) {
    driver::run_new(&g_run);
    EXPECT_TRUE(driver::run_init(&g_run));
    g_ready = true;
  }
  return &g_run;
}

struct Parsed {
  uint32_t code;
  std::string dump;
  uint32_t broken;
  uint64_t errors;
  uint32_t mode;
};

Parsed parse(const std::string& html, const std::string& fragment = "", bool scripting = false) {
  driver::ParseRun* r = run();
  driver::run_scripting_set(r, scripting);
  driver::run_context_out_bytes(r, reinterpret_cast<const uint8_t*>(fragment.data()),
                                fragment.size());
  driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  Parsed p;
  p.code = driver::run_document_build(r);
  mem::MemBuf out{nullptr, 0, 0};
  writer::tree_write(driver::run_names(r), driver::run_root(r), &out);
  p.dump = dom_support::take(&out);
  p.broken = tree_broken(&r->tree);
  p.errors = tree_error(&r->tree);
  p.mode = tree_mode(&r->tree);
  driver::run_context_out_bytes(r, nullptr, 0);
  return p;
}

// Builds the expected dump from lines without the "| " prefix.
std::string dump(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string("| ") + l + "\n";
  return s;
}

const std::string kSkeleton = "<html>\n|   <head>\n|   <body>\n";

// The body of a document: "| <html>", head, body, then these lines (given
// relative to the body's children, i.e. starting at depth 2).
std::string body(std::initializer_list<const char*> lines) {
  std::string s = "| <html>\n|   <head>\n|   <body>\n";
  for (const char* l : lines) s += std::string("|     ") + l + "\n";
  return s;
}

size_t count_of(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// A tree builder set up directly, for the state operations.
struct Direct {
  TreeBuilder tb;
  token_stream::TokenStream reader;
  Direct() {
    tree_new(&tb);
    tree_buffer_init(&tb);
    token_stream::stream_new(&reader);
    EXPECT_TRUE(tree_init(&tb, driver::run_names(run()), &reader));
  }
  ~Direct() { tree_free(&tb); }
  Elem* push(uint32_t name, uint32_t ns = node::kNsHtml) {
    Elem* e = node::elem_new(name, ns).value;
    stack_push(&tb, e);
    return e;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// State: stack, scopes, the appropriate place
// ---------------------------------------------------------------------------

TEST(Tree, ScopesStopAtTheirBoundaries) {
  Direct d;
  d.push(names::kAtomHtml);
  d.push(names::kAtomBody);
  d.push(names::kAtomP);
  d.push(names::kAtomSelect);
  EXPECT_FALSE(in_scope(&d.tb, names::kAtomP, kScopeDefault));  // select ends the scope
  d.push(names::kAtomTable);
  Elem* td = d.push(names::kAtomTd);
  d.push(names::kAtomDiv);
  EXPECT_TRUE(in_scope(&d.tb, names::kAtomTd, kScopeTable));
  EXPECT_TRUE(cell_in_table_scope(&d.tb));
  EXPECT_FALSE(in_scope(&d.tb, names::kAtomTable, kScopeDefault));  // td ends default scope
  EXPECT_TRUE(node_in_scope(&d.tb, td, kScopeDefault));
  stack_pop(&d.tb);
  stack_pop(&d.tb);
  // A boundary that is itself the node asked for is in scope.
  EXPECT_TRUE(node_in_scope(&d.tb, current(&d.tb), kScopeTable));
  // A foreign table is no table-scope boundary and no table at all.
  d.push(names::kAtomTable, node::kNsSvg);
  EXPECT_TRUE(in_scope(&d.tb, names::kAtomTable, kScopeTable));
  stack_to_table_context(&d.tb);
  EXPECT_TRUE(node::elem_is(current(&d.tb), names::kAtomTable));
  EXPECT_EQ(template_mode_top(&d.tb), kInBody);
}

TEST(Tree, StackOperationsKeepOrder) {
  Direct d;
  Elem* a = d.push(names::kAtomHtml);
  Elem* b = d.push(names::kAtomBody);
  Elem* c = d.push(names::kAtomDiv);
  Elem* x = node::elem_new(names::kAtomP, node::kNsHtml).value;
  stack_insert_under(&d.tb, b, x);  // a x b c
  EXPECT_EQ(stack_at(&d.tb, 1), x);
  EXPECT_EQ(stack_index(&d.tb, c), 3u);
  stack_remove(&d.tb, x);
  EXPECT_EQ(stack_at(&d.tb, 1), b);
  stack_insert_over(&d.tb, a, x);  // a x b c
  EXPECT_EQ(stack_at(&d.tb, 1), x);
  stack_replace(&d.tb, x, c);
  EXPECT_EQ(stack_index(&d.tb, c), 3u);       // topmost entry
  stack_pop_to_name(&d.tb, names::kAtomSvg);  // not on the stack: nothing
  EXPECT_EQ(tree_open_number(&d.tb), 4u);
  stack_pop_to(&d.tb, b);
  EXPECT_EQ(tree_open_number(&d.tb), 2u);
  stack_pop_to(&d.tb, b);  // absent: empties the stack
  EXPECT_EQ(tree_open_number(&d.tb), 0u);
  EXPECT_EQ(stack_pop(&d.tb), nullptr);
  EXPECT_EQ(current(&d.tb), nullptr);
}

TEST(Tree, FosterParentingGoesIntoAnOpenTemplateAboveTheTable) {
  Direct d;
  Elem* html = d.push(names::kAtomHtml);
  Elem* table = d.push(names::kAtomTable);
  Elem* tmpl = d.push(names::kAtomTemplate);
  ASSERT_EQ(node::elem_content(tmpl).status, 0u);
  d.push(names::kAtomTr);
  d.tb.foster = 1;
  Site s = matching_site(&d.tb, nullptr);
  EXPECT_EQ(s.parent, node::elem_content_read(tmpl));
  EXPECT_EQ(s.before, nullptr);
  // A table in the tree fosters before itself; one without a parent into the
  // element below it on the stack.
  stack_pop(&d.tb);
  stack_pop(&d.tb);
  s = matching_site(&d.tb, nullptr);
  EXPECT_EQ(s.parent, html);
  node::append_child(html, table);
  s = matching_site(&d.tb, nullptr);
  EXPECT_EQ(s.parent, html);
  EXPECT_EQ(s.before, table);
  d.tb.foster = 0;
  s = matching_site(&d.tb, nullptr);
  EXPECT_EQ(s.parent, table);
}

TEST(Tree, StackOfOpenElementsStopsAt512) {
  std::string html;
  for (int i = 0; i < 600; ++i) html += "<div>";
  html += "x";
  Parsed p = parse(html);
  EXPECT_EQ(p.code, driver::kBuildTreeFailed);
  EXPECT_EQ(p.broken, kBrokenOpenFull);
  EXPECT_EQ(count_of(p.dump, "<div>"), 600u);
  // html, body and 510 divs fit; the rest are siblings in the deepest div,
  // which also holds the text.
  std::string last_level(2 * 512 + 2, ' ');
  EXPECT_NE(p.dump.find("|" + last_level.substr(1) + "<div>\n"), std::string::npos);
  EXPECT_NE(p.dump.find("|" + last_level.substr(1) + "\"x\"\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Dispatch, insertion, foreign content
// ---------------------------------------------------------------------------

TEST(Tree, DocumentsBuildTheExpectedTrees) {
  struct Case {
    const char* html;
    std::string expected;
  } cases[] = {
      // A newline right after pre is dropped, a second one stays; a comment
      // in between keeps it.
      {"<pre>\n\nfoo</pre>", body({"<pre>", "  \"\nfoo\""})},
      {"<pre><!--c-->\nfoo</pre>", body({"<pre>", "  <!-- c -->", "  \"\nfoo\""})},
      {"<textarea>\n\nx</textarea>", body({"<textarea>", "  \"\nx\""})},
      // Characters and comments in body.
      {"a<!--x-->b", body({"\"a\"", "<!-- x -->", "\"b\""})},
      // The first of two equal attributes wins.
      {"<p id=a id=b>", body({"<p>", "  id=\"a\""})},
      // SVG attribute case and foreign attributes; HTML keeps names as written.
      {"<svg viewbox=1 xlink:href=u></svg><p viewbox=1 xlink:href=u>",
       body({"<svg svg>", "  xlink href=\"u\"", "  viewBox=\"1\"", "<p>", "  viewbox=\"1\"",
             "  xlink:href=\"u\""})},
      // Processing instructions become Pi nodes.
      {"<?t v=1?>", dump({"<?t v=1?>", "<html>", "  <head>", "  <body>"})},
      // Self-closing flags change nothing in HTML content.
      {"<br/><div/>x", body({"<br>", "<div>", "  \"x\""})},
      // Whitespace-only table text stays in the table; other text is fostered.
      {"<table>  <tr>", body({"<table>", "  \"  \"", "  <tbody>", "    <tr>"})},
      {"<table> x <tr>", body({"\" x \"", "<table>", "  <tbody>", "    <tr>"})},
      // Text in a template inside a table is no pending table text.
      {"<table><template>x</template></table>",
       body({"<table>", "  <template>", "    content", "      \"x\""})},
      // Foreign content: CDATA inside svg, a comment in HTML content.
      {"<svg><![CDATA[a<b]]></svg>", body({"<svg svg>", "  \"a<b\""})},
      {"<svg><![CDATA[x>y]]></svg>", body({"<svg svg>", "  \"x>y\""})},
      {"<div><![CDATA[a]]></div>", body({"<div>", "  <!-- [CDATA[a]] -->"})},
      {"<svg><font color=red>", body({"<svg svg>", "<font>", "  color=\"red\""})},
      {"<svg><font>", body({"<svg svg>", "  <svg font>"})},
      {"<math></p>", body({"<math math>", "<p>"})},
      {"<math><mi></p>", body({"<math math>", "  <math mi>", "    <p>"})},
      {"<svg><clipPath></clippath>x", body({"<svg svg>", "  <svg clipPath>", "  \"x\""})},
      {"<div><svg></div>x", body({"<div>", "  <svg svg>", "\"x\""})},
      {"<svg><circle/>x<div/>y",
       body({"<svg svg>", "  <svg circle>", "  \"x\"", "<div>", "  \"y\""})},
      {"<svg><foreignObject>x<b>",
       body({"<svg svg>", "  <svg foreignObject>", "    \"x\"", "    <b>"})},
      {"<svg><g>x<b>", body({"<svg svg>", "  <svg g>", "    \"x\"", "<b>"})},
      {"<math><annotation-xml encoding=TEXT/HTML><div>",
       body({"<math math>", "  <math annotation-xml>", "    encoding=\"TEXT/HTML\"", "    <div>"})},
      // A title holds raw text up to its end tag.
      {"<title>a<b>c</title>d",
       dump({"<html>", "  <head>", "    <title>", "      \"a<b>c\"", "  <body>", "    \"d\""})},
      // A style inside svg is an SVG element whose markup is parsed.
      {"<svg><style>x<b></b></style></svg>",
       body({"<svg svg>", "  <svg style>", "    \"x\"", "<b>"})},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.html);
    EXPECT_EQ(p.code, 0u) << c.html;
    EXPECT_EQ(p.dump, c.expected) << c.html;
  }
}

TEST(Tree, EndOfInputFinishesEveryMode) {
  Parsed p = parse("<!DOCTYPE html>");
  EXPECT_EQ(p.dump, dump({"<!DOCTYPE html>", "<html>", "  <head>", "  <body>"}));
  EXPECT_EQ(p.mode, kInBody);
  EXPECT_EQ(p.errors, 0u);
  // An unclosed title: one parse error, the title is popped and the rest of
  // the document is made.
  p = parse("<!DOCTYPE html><title>x");
  EXPECT_EQ(p.code, 0u);
  EXPECT_EQ(p.errors, 1u);
  EXPECT_EQ(p.dump, dump({"<!DOCTYPE html>", "<html>", "  <head>", "    <title>", "      \"x\"",
                          "  <body>"}));
  // Column group at the end of a fragment whose current node is html.
  p = parse("", "colgroup");
  EXPECT_EQ(p.code, 0u);
  EXPECT_EQ(p.mode, kInColumnGroup);
  EXPECT_EQ(p.dump, "");
}

TEST(Tree, ProcessingInstructionSplitsAtTheFirstNul) {
  // The tokenizer writes a processing instruction as its target, U+0000 and
  // its data; a text without U+0000 is all target.
  Parsed p = parse("<?go a=\"1\" b?>x");
  EXPECT_EQ(p.dump.substr(0, p.dump.find('\n') + 1), "| <?go a=\"1\" b?>\n");
  p = parse("<?go?>x");
  EXPECT_EQ(p.dump.substr(0, p.dump.find('\n') + 1), "| <?go ?>\n");
}

TEST(Tree, FragmentsStartFromTheirContext) {
  struct Case {
    const char* context;
    const char* html;
    std::string expected;
    uint32_t mode;
  } cases[] = {
      // No table on the stack: fostered text goes to the end of the html root.
      {"table", "<tbody>x", dump({"<tbody>", "\"x\""}), kInTableBody},
      {"template", "<tr>", dump({"<tr>"}), kInTemplate},
      {"td", "x</td>y", dump({"\"xy\""}), kInBody},
      {"tr", "<td>", dump({"<td>"}), kInCell},
      {"svg path", "<b>x", dump({"<b>", "  \"x\""}), kInBody},
      {"svg path", "<g/>", dump({"<svg g>"}), kInBody},
      {"math mi", "<mglyph>", dump({"<math mglyph>"}), kInBody},
      {"textarea", "<b>x", dump({"\"<b>x\""}), kInBody},
      {"select", "<select><input>x", dump({"\"x\""}), kInBody},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.html, c.context);
    EXPECT_EQ(p.code, 0u) << c.context << " " << c.html;
    EXPECT_EQ(p.dump, c.expected) << c.context << " " << c.html;
    EXPECT_EQ(p.mode, c.mode) << c.context << " " << c.html;
  }
}

TEST(Tree, EndOfParseFillsSelectedcontentWithTheChosenOption) {
  // The last option carrying `selected` is chosen; the selectedcontent in
  // the select's button receives copies of its children, in a document and
  // in a fragment alike.
  const char* html =
      "<select><button><selectedcontent></selectedcontent></button>"
      "<option>One<option selected><b>Two</b></select>";
  const std::initializer_list<const char*> tree = {
      "<select>",          "  <button>", "    <selectedcontent>", "      <b>",
      "        \"Two\"",   "  <option>", "    \"One\"",           "  <option>",
      "    selected=\"\"", "    <b>",    "      \"Two\""};
  Parsed p = parse(html);
  EXPECT_EQ(p.code, 0u);
  EXPECT_EQ(p.dump, body(tree));
  p = parse(html, "div");
  EXPECT_EQ(p.code, 0u);
  EXPECT_EQ(p.dump, dump(tree));
}

TEST(Tree, FragmentWithTemplateContextStartsInTemplate) {
  Direct d;
  ASSERT_TRUE(
      tree_fragment_init(&d.tb, d.tb.names, &d.reader, names::kAtomTemplate, node::kNsHtml));
  EXPECT_EQ(d.tb.template_count, 1u);
  EXPECT_EQ(template_mode_top(&d.tb), kInTemplate);
  EXPECT_EQ(tree_mode(&d.tb), kInTemplate);
  EXPECT_EQ(node::elem_name(tree_root(&d.tb)), names::kAtomHtml);
}

// ---------------------------------------------------------------------------
// Active formatting elements and the adoption agency
// ---------------------------------------------------------------------------

TEST(Tree, NoahsArkKeepsThreeEqualEntries) {
  // The div end tag pops the b elements but leaves them in the list; the
  // text after it reconstructs what the list holds.
  Parsed p = parse("<div><b x=1 y=2><b y=2 x=1><b x=1 y=2><b x=1 y=2></div>t");
  EXPECT_EQ(count_of(p.dump, "<b>"), 4u + 3u);
  // Different values are not equal: all four come back.
  p = parse("<div><b x=1><b x=2><b x=3><b x=4></div>t");
  EXPECT_EQ(count_of(p.dump, "<b>"), 4u + 4u);
  // Only the entries after the last marker count.
  Direct d;
  Elem* b[6];
  for (Elem*& e : b) e = node::elem_new(names::kAtomB, node::kNsHtml).value;
  active_push(&d.tb, b[0]);
  active_push(&d.tb, b[1]);
  active_push_mark(&d.tb);
  active_push(&d.tb, b[2]);
  active_push(&d.tb, b[3]);
  active_push(&d.tb, b[4]);
  EXPECT_EQ(d.tb.active_count, 6u);
  active_push(&d.tb, b[5]);
  EXPECT_EQ(d.tb.active_count, 6u);
  EXPECT_EQ(active_at(&d.tb, 2), nullptr);
  EXPECT_EQ(active_at(&d.tb, 3), b[3]);
  EXPECT_EQ(active_index(&d.tb, b[2]), -1);
  active_to_mark_clear(&d.tb);
  EXPECT_EQ(d.tb.active_count, 2u);
}

TEST(Tree, AdoptionAgencyRepairsMisnesting) {
  Parsed p = parse("<a><b>1<div>2</a>");
  EXPECT_EQ(p.dump,
            body({"<a>", "  <b>", "    \"1\"", "<b>", "  <div>", "    <a>", "      \"2\""}));
  // One parse error for the misnested end tag, one for the missing doctype.
  EXPECT_EQ(p.errors, 2u);
  p = parse("<a>x<a>y");
  EXPECT_EQ(p.dump, body({"<a>", "  \"x\"", "<a>", "  \"y\""}));
  p = parse("<marquee><b></marquee>x");
  EXPECT_EQ(p.dump, body({"<marquee>", "  <b>", "\"x\""}));
}

TEST(Tree, ActiveListStopsAt128) {
  // Distinct attribute values defeat the Noah's Ark clause.
  std::string html = "<p>";
  for (int i = 0; i < 130; ++i) html += "<b id=" + std::to_string(i) + ">";
  Parsed p = parse(html);
  EXPECT_EQ(p.broken, kBrokenActiveFull);
  EXPECT_EQ(p.code, driver::kBuildTreeFailed);
}

TEST(Tree, EndlessMisnestedFormattingEnds) {
  std::string html;
  for (int i = 0; i < 2000; ++i) html += "<a><b><i><p>x</a></b></i></p><table><td><u>y</i>";
  Parsed p = parse(html);
  EXPECT_NE(p.dump.find("\"x\""), std::string::npos);
  EXPECT_TRUE(p.code == 0 || p.code == driver::kBuildTreeFailed);
}

// Once the stack of open elements is full, reconstructing the active
// formatting elements cannot push their copies. It used to insert a fresh
// copy of every listed element before each character (a few hundred bytes of
// tree per byte of input); now it stops, and the build keeps its result code.
TEST(Tree, ReconstructionStopsAtAFullStack) {
  // html, body and 510 divs fill the stack; the b is inserted, not pushed.
  std::string full;
  for (int i = 0; i < 510; ++i) full += "<div>";
  full += "<b>";
  driver::ParseRun* r = run();
  auto build = [&](uint64_t chars, uint64_t* allocated) {
    std::string html = full + std::string(chars, 'x');
    driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
    uint64_t before = rt::gc_total_bytes();
    uint32_t code = driver::run_document_build(r);
    *allocated = rt::gc_total_bytes() - before;
    return code;
  };
  uint64_t small = 0, large = 0;
  EXPECT_EQ(build(1000, &small), driver::kBuildTreeFailed);
  EXPECT_EQ(tree_broken(&r->tree), kBrokenOpenFull);
  EXPECT_EQ(build(9000, &large), driver::kBuildTreeFailed);
  EXPECT_EQ(tree_broken(&r->tree), kBrokenOpenFull);
  // 8,000 more characters cost their text, not a b element each.
  EXPECT_LT(large - small, 8000u * 16);
  mem::MemBuf out{nullptr, 0, 0};
  writer::tree_write(driver::run_names(r), driver::run_root(r), &out);
  std::string dump = dom_support::take(&out);
  EXPECT_EQ(count_of(dump, "<b>"), 1u);
  EXPECT_EQ(count_of(dump, "\""), 2u);  // one text node
}

// ---------------------------------------------------------------------------
// Implicit closes, reset, raw text, lists
// ---------------------------------------------------------------------------

TEST(Tree, ImpliedEndTagsAndModeReset) {
  Direct d;
  d.push(names::kAtomHtml);
  d.push(names::kAtomBody);
  d.push(names::kAtomUl);
  d.push(names::kAtomLi);
  d.push(names::kAtomP);
  implicit_close(&d.tb, names::kAtomLi);
  EXPECT_TRUE(node::elem_is(current(&d.tb), names::kAtomLi));
  d.push(names::kAtomP);
  implicit_close(&d.tb, 0);
  EXPECT_TRUE(node::elem_is(current(&d.tb), names::kAtomUl));

  d.push(names::kAtomTable);
  d.push(names::kAtomTr);
  d.push(names::kAtomTd);
  insert_mode_reset(&d.tb);
  EXPECT_EQ(tree_mode(&d.tb), kInCell);
  d.push(names::kAtomSelect);
  insert_mode_reset(&d.tb);
  EXPECT_EQ(tree_mode(&d.tb), kInCell);  // select is passed over
  stack_pop_to_name(&d.tb, names::kAtomBody);
  d.tb.head = node::elem_new(names::kAtomHead, node::kNsHtml).value;
  insert_mode_reset(&d.tb);
  EXPECT_EQ(tree_mode(&d.tb), kAfterHead);
}

TEST(Tree, CellCloseAndCaptionErrors) {
  // A b left open in a cell: closing the cell counts one error and clears the
  // b from the list (it is not reconstructed in the next cell).
  Parsed p = parse("<!DOCTYPE html><table><tr><td><b>x<td>y</table>");
  EXPECT_EQ(p.dump, dump({"<!DOCTYPE html>", "<html>", "  <head>", "  <body>", "    <table>",
                          "      <tbody>", "        <tr>", "          <td>", "            <b>",
                          "              \"x\"", "          <td>", "            \"y\""}));
  EXPECT_EQ(p.errors, 1u);  // closing the cell with the b still open
  // A caption closed by a td start tag: one error in caption, one in table body.
  p = parse("<!DOCTYPE html><table><caption>a<td>");
  EXPECT_EQ(p.errors, 2u);
}

TEST(Tree, TableFormAndInput) {
  Parsed p = parse("<!DOCTYPE html><table><form><form><input type=HIDDEN><input type=text>");
  EXPECT_EQ(p.dump, dump({"<!DOCTYPE html>", "<html>", "  <head>", "  <body>", "    <input>",
                          "      type=\"text\"", "    <table>", "      <form>", "      <input>",
                          "        type=\"HIDDEN\""}));
  EXPECT_EQ(p.errors, 4u);
  // The form element pointer ignores templates: a form left open inside a
  // template stays the pointer and a later form start tag is ignored.
  p = parse("<template><form></template><form>");
  EXPECT_EQ(count_of(p.dump, "<form>"), 1u);
  p = parse("<template><form></form></template><form>");
  EXPECT_EQ(count_of(p.dump, "<form>"), 2u);
}

TEST(Tree, RawTextElementRequestsTheSwitch) {
  Direct d;
  // A start tag record for "title" with no attributes at input position 7.
  uint32_t words[] = {1, 0, 7, 0, 5, 't', 'i', 't', 'l', 'e'};
  token_stream::stream_set(&d.reader, reinterpret_cast<const uint8_t*>(words), sizeof(words));
  ASSERT_TRUE(token_stream::stream_next(&d.reader));
  d.tb.mode = kInHead;
  d.push(names::kAtomHtml);
  d.push(names::kAtomHead);
  ASSERT_TRUE(tname_read(&d.tb));
  OkResult r = raw_text_elem(&d.tb, kStateRcdata);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(tree_mode(&d.tb), kText);
  EXPECT_EQ(d.tb.original_mode, kInHead);
  EXPECT_EQ(tree_switching(&d.tb), kStateRcdata);
  EXPECT_EQ(tree_sw_pos(&d.tb), 7u);
  const mem::CpBuf* tag = tree_sw_tag(&d.tb);
  ASSERT_EQ(tag->len, 5u);
  EXPECT_EQ(tag->data[0], 't');
  EXPECT_EQ(tag->data[4], 'e');
}

TEST(Tree, QuirksListsAndDoctypeModes) {
  auto chain = [](const char* s) {
    Chain* c = node::chain_new().value;
    for (; *s; ++s) node::chain_push(c, static_cast<uint8_t>(*s));
    return c;
  };
  const char list[] = "-//w3c//dtd html 4.01 frameset//||x";
  EXPECT_TRUE(list_hit(list, sizeof(list) - 1, chain("-//W3C//DTD HTML 4.01 Frameset//EN"), false));
  EXPECT_FALSE(list_hit(list, sizeof(list) - 1, chain("-//W3C//DTD HTML 4.01 Frameset//EN"), true));
  EXPECT_TRUE(list_hit(list, sizeof(list) - 1, chain("X"), true));
  EXPECT_FALSE(list_hit(list, sizeof(list) - 1, nullptr, false));

  Chain* html = chain("html");
  Chain* none = chain("");
  struct Case {
    const char* pub;
    bool pp;
    const char* sys;
    bool sp;
    bool force;
    uint32_t mode;
  } cases[] = {
      {"", false, "", false, false, node::kNoQuirks},
      {"", false, "about:legacy-compat", true, false, node::kNoQuirks},
      {"-//W3C//DTD HTML 4.01 Transitional//EN", true, "", false, false, node::kQuirks},
      {"-//w3c//dtd html 4.01 transitional//en", true, "x", true, false, node::kLimitedQuirks},
      {"-//W3C//DTD XHTML 1.0 Strict//EN", true, "", false, false, node::kNoQuirks},
      {"-//W3C//DTD XHTML 1.0 Transitional//EN", true, "", false, false, node::kLimitedQuirks},
      {"HtMl", true, "", false, false, node::kQuirks},
      {"", false, "http://www.IBM.com/data/dtd/v11/ibmxhtml1-transitional.dtd", true, false,
       node::kQuirks},
      {"", false, "", false, true, node::kQuirks},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doctype_mode(html, chain(c.pub), chain(c.sys), c.force, c.pp, c.sp), c.mode)
        << c.pub << " " << c.sys;
  }
  EXPECT_EQ(doctype_mode(chain("HTML"), none, none, false, false, false), node::kQuirks);
  // In a quirks document a table goes inside an open p.
  Parsed p = parse("<p><table>");
  EXPECT_EQ(p.dump, body({"<p>", "  <table>"}));
  p = parse("<!DOCTYPE html><p><table>");
  EXPECT_EQ(p.dump.find("|       <table>"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Modes before the body, in body, templates, frames
// ---------------------------------------------------------------------------

TEST(Tree, HeadAndBodyRules) {
  struct Case {
    const char* html;
    bool scripting;
    std::string expected;
  } cases[] = {
      {"<!--a--><html><!--b-->", false,
       dump({"<!-- a -->", "<html>", "  <!-- b -->", "  <head>", "  <body>"})},
      {"<noscript><link></noscript>", false,
       dump({"<html>", "  <head>", "    <noscript>", "      <link>", "  <body>"})},
      {"<noscript><p>", false,
       dump({"<html>", "  <head>", "    <noscript>", "  <body>", "    <p>"})},
      {"<noscript><p></noscript>", true,
       dump({"<html>", "  <head>", "    <noscript>", "      \"<p>\"", "  <body>"})},
      {"<head></head><script></script>", false,
       dump({"<html>", "  <head>", "    <script>", "  <body>"})},
      {"<div><frameset>", false, dump({"<html>", "  <head>", "  <frameset>"})},
      {"x<frameset>", false, body({"\"x\""})},
      // Long runs of whitespace (a CR from a reference among them) keep the
      // frameset-ok flag; one letter late in a run clears it.
      {"<div>\n   &#13;        <frameset>", false, dump({"<html>", "  <head>", "  <frameset>"})},
      {"<div>            x<frameset>", false, body({"<div>", "  \"            x\""})},
      {"<html><body><html lang=en id=x>", false,
       dump({"<html>", "  id=\"x\"", "  lang=\"en\"", "  <head>", "  <body>"})},
      {"<image src=a>", false, body({"<img>", "  src=\"a\""})},
      {"<select><option>a<option>b</select>", false,
       body({"<select>", "  <option>", "    \"a\"", "  <option>", "    \"b\""})},
      {"<select><select>", false, body({"<select>"})},
      {"<select><input>", false, body({"<select>", "<input>"})},
      {"<select><option><hr>", false, body({"<select>", "  <option>", "  <hr>"})},
      {"<table><select>", false, body({"<select>", "<table>"})},
      {"<table><td><select>", false,
       body({"<table>", "  <tbody>", "    <tr>", "      <td>", "        <select>"})},
      {"<p>x<rt>", false, body({"<p>", "  \"x\"", "  <rt>"})},
      {"<ruby><rb>a<rt>", false, body({"<ruby>", "  <rb>", "    \"a\"", "  <rt>"})},
      {"</br></p>", false, body({"<br>", "<p>"})},
      {"<h1>x</h2>y", false, body({"<h1>", "  \"x\"", "\"y\""})},
      {"<li>a<div><li>", false, body({"<li>", "  \"a\"", "  <div>", "<li>"})},
      {"<dd><dt>", false, body({"<dd>", "<dt>"})},
      {"<svg/>x", false, body({"<svg svg>", "\"x\""})},
      {"<template><tr>", false,
       dump({"<html>", "  <head>", "    <template>", "      content", "        <tr>", "  <body>"})},
      {"<frameset><frame></frameset><div>", false,
       dump({"<html>", "  <head>", "  <frameset>", "    <frame>"})},
      {"</body><!--x-->", false, dump({"<html>", "  <head>", "  <body>", "  <!-- x -->"})},
      {"</body></html><!--x-->", false, dump({"<html>", "  <head>", "  <body>", "<!-- x -->"})},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.html, "", c.scripting);
    EXPECT_EQ(p.code, 0u) << c.html;
    EXPECT_EQ(p.dump, c.expected) << c.html;
  }
}

TEST(Tree, TemplateDepthLimit) {
  std::string html;
  for (int i = 0; i < 70; ++i) html += "<template>";
  std::string closed = html;
  for (int i = 0; i < 70; ++i) closed += "</template>";
  Parsed p = parse(closed);
  EXPECT_EQ(p.code, driver::kBuildTreeFailed);
  EXPECT_EQ(p.broken, kBrokenTemplateFull);
  EXPECT_EQ(count_of(p.dump, "content"), 70u);
  // Left open, the end of input needs more than 64 passes to leave them all:
  // the build stops with the tree made so far.
  p = parse(html);
  EXPECT_EQ(p.code, driver::kBuildTreeFailed);
  EXPECT_EQ(p.broken, kBrokenReprocess);
  EXPECT_EQ(count_of(p.dump, "content"), 70u);
}

TEST(Tree, FramesetEndTagLeavesInFragmentsToo) {
  Parsed p = parse("<frameset></frameset><frame>", "html");
  EXPECT_EQ(p.mode, kAfterFrameset);
  EXPECT_EQ(p.dump, dump({"<head>", "<frameset>"}));
}

// ---------------------------------------------------------------------------
// Hostile input
// ---------------------------------------------------------------------------

TEST(Tree, HostileInputsEndWithATreeOrAResultCode) {
  std::string deep_svg = "<svg>";
  for (int i = 0; i < 5000; ++i) deep_svg += "<g>";
  std::string attrs = "<div";
  for (int i = 0; i < 5000; ++i) attrs += " a" + std::to_string(i) + "=v";
  attrs += ">";
  std::string tables;
  for (int i = 0; i < 3000; ++i) tables += "<table><tr><td><caption>";
  std::string nobr;
  for (int i = 0; i < 3000; ++i) nobr += "<nobr><b>";
  std::string cdata = "<svg>";
  for (int i = 0; i < 3000; ++i) cdata += "<![CDATA[x]]><style>";
  for (const std::string& html : {deep_svg, attrs, tables, nobr, cdata}) {
    Parsed p = parse(html);
    EXPECT_TRUE(p.code == 0 || p.code == driver::kBuildTreeFailed) << html.substr(0, 40);
    EXPECT_NE(p.dump.find("<html>"), std::string::npos);
  }
  // The attribute pool of a token holds 256 slots: the element gets those.
  Parsed p = parse(attrs);
  EXPECT_EQ(p.code, 0u);
  node::Node* html = node::child_at(driver::run_document(run()), 0);
  node::Node* div = node::child_at(node::child_at(html, 1), 0);
  EXPECT_EQ(node::elem_name(div), names::kAtomDiv);
  EXPECT_EQ(node::attr_number(div), 256u);
}
