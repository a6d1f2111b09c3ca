// Whole HTML parse throughput: UTF-8 bytes to a complete DOM, in MB/s of the
// source, beside the peer parser (gumbo, when present) on the same bytes.
//
// What each side measures, per iteration:
//   BM_Parse/*: run_text_out_bytes (UTF-8 to code points) and
//               run_document_build (tokenizing and tree building). The tree
//               of the previous iteration becomes garbage when the next
//               build starts, so the collector's work on it (marking and
//               sweeping, triggered by the allocations) falls inside the
//               loop as it does in the browser.
//   BM_Gumbo/*: gumbo_parse_with_options (decoding, tokenizing, tree
//               building) and gumbo_destroy_output (freeing the tree).
//
// Inputs:
//   Standard: html-standard.html of the corpus (4.2 MB).
//   Largest:  the largest document of the HTML corpus (over 5 MB), else a
//             generated page of 6 MB.
//   Corpus:   every corpus document concatenated into one input.
//
// PARSE_BENCH_ITERATIONS=N runs every benchmark exactly N iterations (for
// instruction counts under callgrind: bench/dom/parse_vs_gumbo.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "dom/parser/driver.h"

#ifdef TAVREL_PEER_GUMBO
#include <gumbo.h>
#endif

namespace {

using bench_support::corpus_files;
using bench_support::read_file;

constexpr size_t kMinBytes = 5u << 20;

std::string generated_page() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Notes</title>\n"
      "<style>body { font: 14px sans-serif }</style>\n<script>var a = 1 < 2;</script></head>"
      "<body>\n";
  std::string block =
      "<div class=\"entry\" id=\"e1\"><h2>Caf\xc3\xa9 &ndash; overview</h2>\n"
      "<p>Some <b>bold</b>, <i>italic <b>nested</i> text</b> and <a href=\"/p?q=1&amp;r=2\">a "
      "link</a>.<p>Another paragraph\n<ul><li>One<li>Two</ul><!-- comment -->\n"
      "<table><tr><td>1<td>2</table><svg viewBox=\"0 0 1 1\"><path d=\"M0 0\"/></svg>\n</div>\n";
  while (page.size() < kMinBytes + (1u << 20)) page += block;
  return page + "</body></html>\n";
}

const std::string& standard() {
  static const std::string text = [] {
    std::string s = read_file(std::string(TAVREL_SHARED_DATA) + "/corpus/html/html-standard.html");
    return s.empty() ? generated_page() : s;
  }();
  return text;
}

const std::string& largest() {
  static const std::string text = [] {
    std::string best;
    for (const std::string& f : corpus_files("html", ".html")) {
      std::string s = read_file(f);
      if (s.size() > best.size()) best.swap(s);
    }
    return best.size() >= kMinBytes ? best : generated_page();
  }();
  return text;
}

const std::string& all_corpus() {
  static const std::string text = [] {
    std::string all;
    for (const std::string& f : corpus_files("html", ".html")) all += read_file(f);
    return all.size() >= kMinBytes ? all : generated_page();
  }();
  return text;
}

driver::ParseRun g_run;

// One whole parse; kept out of line so that callgrind can collect exactly
// these calls.
__attribute__((noinline)) uint32_t ours_parse_once(driver::ParseRun* run, const std::string& text) {
  driver::run_text_out_bytes(run, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  uint32_t code = driver::run_document_build(run);
  benchmark::DoNotOptimize(driver::run_document(run));
  return code;
}

void finish(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void parse_ours(benchmark::State& state, const std::string& text) {
  driver::ParseRun* run = driver::run_new(&g_run);
  if (!driver::run_init(run)) {
    state.SkipWithError("run_init failed");
    return;
  }
  uint32_t code = 0;
  for (auto _ : state) code = ours_parse_once(run, text);
  if (code != 0) state.SkipWithError("build failed");
  finish(state, text);
  driver::run_free(run);
}

#ifdef TAVREL_PEER_GUMBO
__attribute__((noinline)) void gumbo_parse_once(const std::string& text) {
  GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
  benchmark::DoNotOptimize(out->document);
  gumbo_destroy_output(&kGumboDefaultOptions, out);
}

void parse_gumbo(benchmark::State& state, const std::string& text) {
  for (auto _ : state) gumbo_parse_once(text);
  finish(state, text);
}
#endif

using Input = const std::string& (*)();
using Body = void (*)(benchmark::State&, const std::string&);

void add(const char* name, Body body, Input input) {
  auto* b = benchmark::RegisterBenchmark(
      name, [body, input](benchmark::State& state) { body(state, input()); });
  b->Unit(benchmark::kMillisecond);
  if (const char* n = std::getenv("PARSE_BENCH_ITERATIONS")) b->Iterations(std::atoi(n));
}

const bool registered = [] {
  add("BM_Parse/Standard", parse_ours, standard);
  add("BM_Parse/Largest", parse_ours, largest);
  add("BM_Parse/Corpus", parse_ours, all_corpus);
#ifdef TAVREL_PEER_GUMBO
  add("BM_Gumbo/Standard", parse_gumbo, standard);
  add("BM_Gumbo/Largest", parse_gumbo, largest);
  add("BM_Gumbo/Corpus", parse_gumbo, all_corpus);
#endif
  return true;
}();

}  // namespace
