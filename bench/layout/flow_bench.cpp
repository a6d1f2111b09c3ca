// Layout throughput for the largest page of the HTML corpus (skipped when
// the corpus is absent), in boxes per second: the page is parsed, cascaded under
// the user-agent sheet and built into a box tree once, with DejaVu Sans as
// its UI face and the system faces of this machine; each iteration resets
// the geometry and lays the whole tree out at 800 px.
//   Relayout:       inline layout memo off, word and text-width caches on.
//   RelayoutMemo:   memo on: unchanged paragraphs are restored.
//   LayoutUncached: memo, word cache and text-width cache all off (every
//                   text measured anew).
// Peer: flow_peer.py times Chromium's relayout of the same page.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/page_support.h"

namespace {

void run_layout(benchmark::State& state, bool memo, bool caches) {
  std::string html = bench_support::largest_corpus_file("html", ".html");
  if (html.empty()) return state.SkipWithError("the HTML corpus of ../shared/data is absent");
  box::Box* root = layout_bench::build_page(html, "");
  if (root == nullptr) return state.SkipWithError("no box tree");
  flow::fl_ifc_set(memo ? 1 : 0, 0);
  flow::fl_wc_off(caches ? 0 : 1);
  flow::fl_tw_off(caches ? 0 : 1);
  uint64_t boxes = pagelayout::count_boxes(root);
  // Two layouts before timing: the memo notes, then stores.
  pagelayout::layout(root, 800, 600, true);
  pagelayout::layout(root, 800, 600, true);
  uint64_t restores = flow::fl_ifc_stat(0);
  uint64_t misses = 0;
  for (uint32_t i = 0; i < 8; ++i) misses += flow::fl_wc_miss(i);
  for (auto _ : state) {
    if (pagelayout::layout(root, 800, 600, true) != 0) return state.SkipWithError("layout failed");
  }
  state.counters["boxes"] = benchmark::Counter(static_cast<double>(boxes * state.iterations()),
                                               benchmark::Counter::kIsRate);
  state.counters["boxes_per_layout"] = static_cast<double>(boxes);
  state.counters["restores_per_layout"] = static_cast<double>(flow::fl_ifc_stat(0) - restores) /
                                          static_cast<double>(state.iterations());
  uint64_t misses_after = 0;
  for (uint32_t i = 0; i < 8; ++i) misses_after += flow::fl_wc_miss(i);
  state.counters["word_cache_misses_per_layout"] =
      static_cast<double>(misses_after - misses) / static_cast<double>(state.iterations());
  state.counters["height"] = root->h;
  flow::fl_ifc_set(1, 0);
  flow::fl_wc_off(0);
  flow::fl_tw_off(0);
}

void BM_Relayout(benchmark::State& state) {
  run_layout(state, false, true);
}
void BM_RelayoutMemo(benchmark::State& state) {
  run_layout(state, true, true);
}
void BM_LayoutUncached(benchmark::State& state) {
  run_layout(state, false, false);
}

BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutMemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutUncached)->Unit(benchmark::kMillisecond);

}  // namespace
