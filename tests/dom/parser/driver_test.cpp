#include "dom/parser/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/node/write.h"
#include "support/dom_support.h"

using namespace driver;

namespace {

ParseRun g_run;
bool g_ready = false;

ParseRun* run() {
  if (!g_ready) {
    run_new(&g_run);
    EXPECT_TRUE(run_init(&g_run));
    g_ready = true;
  }
  return &g_run;
}

std::vector<uint32_t> decoded(const std::string& bytes) {
  ParseRun* r = run();
  run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const mem::CpBuf* in = run_text(r);
  return std::vector<uint32_t>(in->data, in->data + in->len);
}

std::string dump_of(ParseRun* r) {
  mem::MemBuf out{nullptr, 0, 0};
  writer::tree_write(run_names(r), run_root(r), &out);
  return dom_support::take(&out);
}

uint32_t build(const std::string& html, const std::string& context = "") {
  ParseRun* r = run();
  run_context_out_bytes(r, reinterpret_cast<const uint8_t*>(context.data()), context.size());
  run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  return run_document_build(r);
}

int g_turns = 0;
void count_turn() {
  ++g_turns;
}

}  // namespace

TEST(Driver, DecodesUtf8WithoutValidation) {
  struct Case {
    std::string bytes;
    std::vector<uint32_t> cps;
  } cases[] = {
      {"a\r\nb\rc", {'a', 0x0A, 'b', 0x0A, 'c'}},
      {"\r\r\n", {0x0A, 0x0A}},
      {"\x80", {0x80}},
      {"\xC3", {0xC0}},  // the missing byte reads as 0
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC!", {0x20AC, '!'}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xED\xA0\x80", {0xD800}},  // surrogates pass as decoded
      {"\xC0\x80", {0}},           // so do overlong forms
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.bytes), c.cps) << c.bytes;
}

// The decoder takes plain ASCII in blocks; it must give exactly what the
// sequence-by-sequence rules give wherever a CR, a CR LF, a multi-byte
// sequence, a stray byte or a cut-off sequence falls relative to a block.
TEST(Driver, DecodesEveryBlockPositionAlike) {
  auto reference = [](const std::string& s) {
    std::vector<uint32_t> out;
    const auto* b = reinterpret_cast<const uint8_t*>(s.data());
    uint64_t n = s.size();
    for (uint64_t i = 0; i < n;) {
      uint32_t c;
      i += names::wtf8_read(b, n, i, &c);
      if (c == 0x0D) {
        c = 0x0A;
        if (i < n && b[i] == 0x0A) ++i;
      }
      out.push_back(c);
    }
    return out;
  };
  const std::string pieces[] = {
      "\r", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\x7F\x01\x00", "\xC3"};
  for (const std::string& piece : pieces) {
    for (size_t at = 0; at < 40; ++at) {
      std::string s(at, 'a');
      s += piece;
      s += std::string(37, 'b');
      EXPECT_EQ(decoded(s), reference(s)) << at;
      std::string cut = std::string(at, 'c') + piece;  // the piece at the very end
      EXPECT_EQ(decoded(cut), reference(cut)) << at;
    }
  }
}

TEST(Driver, SniffsTheEncoding) {
  ParseRun* r = run();
  const uint8_t bom[] = {0xEF, 0xBB, 0xBF, 'a'};
  EXPECT_EQ(run_bytes_sniffed(r, bom, sizeof(bom), nullptr, 0), 1u);
  EXPECT_EQ(run_text(r)->len, 1u);
  const std::string meta = "<meta charset=windows-1251>\xE0";
  const auto* m = reinterpret_cast<const uint8_t*>(meta.data());
  EXPECT_EQ(run_bytes_sniffed(r, m, meta.size(), nullptr, 0), 5u);
  EXPECT_EQ(run_text(r)->data[run_text(r)->len - 1], 0x0430u);
  const std::string label = "utf-8";
  EXPECT_EQ(run_bytes_sniffed(r, m, meta.size(), reinterpret_cast<const uint8_t*>(label.data()),
                              label.size()),
            1u);
  const uint8_t plain[] = {'x', 0xE9};
  EXPECT_EQ(run_bytes_sniffed(r, plain, sizeof(plain), nullptr, 0), 4u);
  EXPECT_EQ(run_text(r)->data[1], 0xE9u);
}

TEST(Driver, ContextForms) {
  ParseRun* r = run();
  struct Case {
    const char* bytes;
    uint32_t ns;
    const char* name;
  } cases[] = {
      {"td", node::kNsHtml, "td"},        {"svg path", node::kNsSvg, "path"},
      {"math mi", node::kNsMathml, "mi"}, {"foo bar", node::kNsHtml, "bar"},
      {"sss x", node::kNsSvg, "x"},  // only the length and first byte are looked at
  };
  for (const Case& c : cases) {
    std::string b = c.bytes;
    run_context_out_bytes(r, reinterpret_cast<const uint8_t*>(b.data()), b.size());
    EXPECT_EQ(r->context_ns, c.ns) << c.bytes;
    EXPECT_TRUE(
        names::names_equal_ascii(run_names(r), r->context_name, c.name, std::string(c.name).size()))
        << c.bytes;
  }
  run_context_out_bytes(r, nullptr, 0);
  EXPECT_EQ(r->context_name, 0u);
  EXPECT_EQ(r->context_ns, 0u);

  auto id = [&](const char* s) {
    return names::names_of_bytes(run_names(r), s, std::string(s).size());
  };
  EXPECT_EQ(context_state(id("textarea"), node::kNsHtml, false), 2u);
  EXPECT_EQ(context_state(id("noscript"), node::kNsHtml, true), 3u);
  EXPECT_EQ(context_state(id("noscript"), node::kNsHtml, false), 0u);
  EXPECT_EQ(context_state(id("title"), node::kNsSvg, false), 0u);
  EXPECT_EQ(context_state(id("script"), node::kNsHtml, false), 4u);
  EXPECT_EQ(context_state(id("plaintext"), node::kNsHtml, false), 1u);
  EXPECT_EQ(context_state(id("noframes"), node::kNsHtml, false), 3u);
  EXPECT_EQ(context_state(id("div"), node::kNsHtml, false), 0u);
}

TEST(Driver, BuildsDocumentsAndFragments) {
  EXPECT_EQ(build(""), kBuildOk);
  EXPECT_EQ(dump_of(run()), "| <html>\n|   <head>\n|   <body>\n");
  EXPECT_EQ(node::doc_mode(run_document(run())), node::kQuirks);

  // A fragment context stays in force until it is cleared.
  ParseRun* r = run();
  std::string ctx = "title";
  run_context_out_bytes(r, reinterpret_cast<const uint8_t*>(ctx.data()), ctx.size());
  for (const char* html : {"<b>x</b>", "a&amp;b"}) {
    std::string h = html;
    run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(h.data()), h.size());
    EXPECT_EQ(run_document_build(r), kBuildOk);
  }
  EXPECT_EQ(dump_of(r), "| \"a&b\"\n");
  EXPECT_EQ(node::elem_name(run_root(r)), names::kAtomHtml);
  run_context_out_bytes(r, nullptr, 0);

  // Restarts: raw text after a pause, plaintext to the end, text after
  // a script, and a document with many restarts.
  EXPECT_EQ(build("<script>a</b></script><plaintext></plaintext>&amp;"), kBuildOk);
  EXPECT_EQ(dump_of(run()),
            "| <html>\n|   <head>\n|     <script>\n|       \"a</b>\"\n|   <body>\n"
            "|     <plaintext>\n|       \"</plaintext>&amp;\"\n");
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "<title>t</title><textarea>x</textarea><style>s</style>";
  EXPECT_EQ(build(many), kBuildOk);
  std::string d = dump_of(run());
  EXPECT_EQ(d.find("<b>"), std::string::npos);
}

TEST(Driver, DeepNestingEndsWithResultTwo) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<span>";
  EXPECT_EQ(build(html), kBuildTreeFailed);
  EXPECT_EQ(tree::tree_broken(run_tree(run())), tree::kBrokenOpenFull);
  EXPECT_EQ(tree::tree_open_number(run_tree(run())), tree::kOpenMax);
}

TEST(Driver, TokenizerRunsAreBounded) {
  // In frameset, a script start tag is ignored: each one only pauses the
  // tokenizer, which then starts again after it. N of them make N + 1 runs.
  std::string html = "<frameset>";
  for (uint32_t i = 0; i < kMaxTokenizerRuns - 1; ++i) html += "<script>";
  EXPECT_EQ(build(html), kBuildOk);
  html += "<script>";
  EXPECT_EQ(build(html), kBuildTooManyRuns);
}

TEST(Driver, SliceBudgetGivesTurns) {
  std::string html;
  for (int i = 0; i < 4000; ++i) html += "<i>x</i>";
  g_turns = 0;
  drv_slice_budget(1);
  drv_between_fn(count_turn);
  EXPECT_EQ(build(html), kBuildOk);
  drv_slice_budget(0);
  drv_between_fn(nullptr);
  EXPECT_GT(g_turns, 0);
  int before = g_turns;
  EXPECT_EQ(build(html), kBuildOk);
  EXPECT_EQ(g_turns, before);
}

TEST(Driver, SharedNamesTableAgreesOnIds) {
  ParseRun other;
  run_new(&other);
  ASSERT_TRUE(run_init(&other));
  run_set_names(&other, run_names(run()));
  std::string html = "<custom-el>";
  run_text_out_bytes(&other, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  ASSERT_EQ(run_document_build(&other), kBuildOk);
  uint32_t id = names::names_find_bytes(run_names(run()), "custom-el", 9);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(names::names_find_bytes(&other.names, "custom-el", 9), 0u);
  run_free(&other);
}
