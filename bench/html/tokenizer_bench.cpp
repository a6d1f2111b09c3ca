// Tokenizer throughput over a large real-looking document (the HTML corpus
// documents of ../shared/data concatenated, else a generated page), in MB/s
// of the UTF-8 source.
//   Tree: token records as the parse driver uses them, resuming after each
//         pausing start tag in the state the tree builder would ask for.
//   Count: the tokenizer alone, tokens only counted.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokens.h"

namespace {

constexpr size_t kMinBytes = 5u << 20;

std::string corpus_text() {
  std::string all;
  for (const std::string& f : bench_support::corpus_files("html", ".html"))
    all += bench_support::read_file(f);
  return all;
}

std::string generated_page() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Report &amp; "
      "notes</title>\n"
      "<style>body { font: 14px sans-serif } .x > p { margin: 0 }</style>\n"
      "<script>var data = [1, 2, 3]; if (a < b && c) { go(\"</p>\"); }</script></head><body>\n";
  std::string block =
      "<div class=\"entry\" id=\"e1\" data-kind='note'><h2>Caf\xc3\xa9 section &ndash; "
      "overview</h2>\n"
      "<p>Some <b>bold</b>, <i>italic</i> and <a href=\"/path?q=1&amp;r=2\">linked</a> text with "
      "&lt;escapes&gt; and &#x2014; numeric references.</p>\n"
      "<ul><li>One<li>Two<li>Three</ul><!-- a comment -->\n"
      "<table><tr><td>1</td><td>2</td></tr></table><img src=\"a.png\" alt=\"\" />\n</div>\n";
  while (page.size() < kMinBytes) page += block;
  return page + "</body></html>\n";
}

// UTF-8 to code points (malformed bytes become U+FFFD), line breaks
// normalised as the decoder does.
std::vector<uint32_t> decode(const std::string& s) {
  std::vector<uint32_t> cps;
  cps.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (n == 1) {
      cp = b < 0x80 ? b : 0xFFFD;
    } else if (i + n <= s.size()) {
      cp = b & (0x7F >> n);
      for (size_t k = 1; k < n; k++) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += n;
    if (cp == '\r') {
      if (i < s.size() && s[i] == '\n') i++;
      cp = '\n';
    }
    cps.push_back(cp);
  }
  return cps;
}

struct Doc {
  size_t bytes = 0;
  std::vector<uint32_t> cps;
};

const Doc& document() {
  static Doc doc = [] {
    Doc d;
    std::string text = corpus_text();
    if (text.size() < kMinBytes) text = generated_page();
    d.bytes = text.size();
    d.cps = decode(text);
    return d;
  }();
  return doc;
}

// The mode the tree builder asks for after a pausing start tag (scripting
// off, so noscript content is ordinary markup).
uint32_t mode_after(const mem::CpBuf* name) {
  if (tokens::name_is(name, "script", 6)) return tokenizer::kModeScriptData;
  if (tokens::name_is(name, "title", 5) || tokens::name_is(name, "textarea", 8))
    return tokenizer::kModeRcdata;
  if (tokens::name_is(name, "plaintext", 9)) return tokenizer::kModePlaintext;
  if (tokens::name_is(name, "noscript", 8)) return tokenizer::kModeData;
  return tokenizer::kModeRawtext;
}

void BM_TokenizeTree(benchmark::State& state) {
  const Doc& doc = document();
  tokens::Sink s;
  tokens::sink_new(&s);
  tokens::sink_init(&s);
  s.tree_mode = 1;
  uint64_t records_bytes = 0;
  for (auto _ : state) {
    uint64_t at = 0;
    uint32_t mode = 0;
    s.last_start_tag.len = 0;
    while (at < doc.cps.size()) {
      mem::CpBuf in = {const_cast<uint32_t*>(doc.cps.data()) + at, doc.cps.size() - at, 0};
      tokens::sink_out_clear(&s);
      tokens::sink_begin(&s);
      tokenizer::tokenize(&in, mode, &s);
      tokens::sink_end(&s);
      records_bytes += s.out.len;
      if (!s.paused) break;
      at += s.pause_pos;
      mode = mode_after(&s.last_start_tag);
    }
    benchmark::DoNotOptimize(records_bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.bytes));
  state.counters["doc_MB"] = static_cast<double>(doc.bytes) / (1 << 20);
  tokens::sink_free(&s);
}
BENCHMARK(BM_TokenizeTree)->Unit(benchmark::kMillisecond);

void BM_TokenizeCount(benchmark::State& state) {
  const Doc& doc = document();
  tokens::Sink s;
  tokens::sink_new(&s);
  tokens::sink_init(&s);
  s.count_mode = 1;
  mem::CpBuf in = {const_cast<uint32_t*>(doc.cps.data()), doc.cps.size(), 0};
  for (auto _ : state) {
    tokens::sink_begin(&s);
    tokenizer::tokenize(&in, 0, &s);
    tokens::sink_end(&s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.bytes));
  state.counters["tokens"] = static_cast<double>(s.token_count) / state.iterations();
  tokens::sink_free(&s);
}
BENCHMARK(BM_TokenizeCount)->Unit(benchmark::kMillisecond);

}  // namespace
