// Whole HTML parse throughput: UTF-8 bytes to a complete DOM (decoding,
// tokenizing, tree building), in MB/s of the source.
//   Largest: the largest document of the HTML corpus in ../shared/data
//            (over 5 MB), else a generated page of 6 MB.
//   Corpus:  every corpus document concatenated into one input.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "dom/parser/driver.h"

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

std::string largest() {
  std::string best;
  for (const std::string& f : corpus_files("html", ".html")) {
    std::string s = read_file(f);
    if (s.size() > best.size()) best.swap(s);
  }
  return best.size() >= kMinBytes ? best : generated_page();
}

std::string all_corpus() {
  std::string all;
  for (const std::string& f : corpus_files("html", ".html")) all += read_file(f);
  return all.size() >= kMinBytes ? all : generated_page();
}

driver::ParseRun g_run;

void parse(benchmark::State& state, const std::string& text) {
  driver::ParseRun* run = driver::run_new(&g_run);
  if (!driver::run_init(run)) {
    state.SkipWithError("run_init failed");
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  uint32_t code = 0;
  for (auto _ : state) {
    driver::run_text_out_bytes(run, bytes, text.size());
    code = driver::run_document_build(run);
    benchmark::DoNotOptimize(driver::run_document(run));
  }
  if (code != 0) state.SkipWithError("build failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
  driver::run_free(run);
}

void BM_ParseLargest(benchmark::State& state) {
  static const std::string text = largest();
  parse(state, text);
}
BENCHMARK(BM_ParseLargest)->Unit(benchmark::kMillisecond);

void BM_ParseCorpus(benchmark::State& state) {
  static const std::string text = all_corpus();
  parse(state, text);
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
