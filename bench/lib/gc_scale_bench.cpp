// The collector as the heap grows: the whole HTML parse (bytes to a complete
// DOM) of the largest corpus page repeated 1, 4, 16 and 32 times in one input.
// When collection work stays proportional to allocation, the time per byte
// stays about the same at every size. Counters per parse: time spent in
// collector pauses, the longest pause, the collections and the heap held at
// the end.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "dom/parser/driver.h"
#include "lib/gc/heap.h"

namespace {

using bench_support::corpus_files;
using bench_support::read_file;

// The largest page of the HTML corpus, else a generated page of 6 MB.
const std::string& page() {
  static const std::string text = [] {
    std::string best;
    for (const std::string& f : corpus_files("html", ".html")) {
      std::string s = read_file(f);
      if (s.size() > best.size()) best.swap(s);
    }
    if (!best.empty()) return best;
    std::string gen = "<!DOCTYPE html><html><head><title>t</title></head><body>\n";
    while (gen.size() < (6u << 20))
      gen +=
          "<div class=e><h2>Title</h2><p>Some <b>bold</b> and <a href=/x>a link</a>.<ul><li>One"
          "<li>Two</ul></div>\n";
    return gen;
  }();
  return text;
}

driver::ParseRun g_run;

void BM_ParseRepeatedLargestPage(benchmark::State& state) {
  std::string text;
  for (int64_t k = 0; k < state.range(0); ++k) text += page();
  driver::ParseRun* run = driver::run_new(&g_run);
  if (!driver::run_init(run)) {
    state.SkipWithError("run_init failed");
    return;
  }
  // Start from a collected heap, with the trigger it gives, whatever ran
  // before.
  rt::gc_collect();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  uint32_t code = 0;
  uint64_t pause_ns = 0, pause_max = 0, collections = 0;
  for (auto _ : state) {
    uint64_t p0 = rt::gc_pause_ns_total(), c0 = rt::gc_collections();
    rt::gc_pause_reset();
    driver::run_text_out_bytes(run, bytes, text.size());
    code = driver::run_document_build(run);
    benchmark::DoNotOptimize(driver::run_document(run));
    pause_ns += rt::gc_pause_ns_total() - p0;
    collections += rt::gc_collections() - c0;
    if (rt::gc_pause_ns_max() > pause_max) pause_max = rt::gc_pause_ns_max();
  }
  if (code != 0) state.SkipWithError("build failed");
  double n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["pause_s"] = static_cast<double>(pause_ns) / 1e9 / n;
  state.counters["pause_max_ms"] = static_cast<double>(pause_max) / 1e6;
  state.counters["collections"] = static_cast<double>(collections) / n;
  state.counters["heap_MiB"] = static_cast<double>(rt::gc_heap_bytes()) / (1 << 20);
  driver::run_free(run);
}
BENCHMARK(BM_ParseRepeatedLargestPage)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);

}  // namespace
