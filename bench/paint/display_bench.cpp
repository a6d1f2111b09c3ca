// Display-list building for a large page (see paint/page_tree.h), in
// commands per second. Each iteration builds the whole-page list, or the
// lists of the 64-px slices of one 600-px viewport from a kept operation
// list.
#include <benchmark/benchmark.h>

#include "paint/page_tree.h"

namespace {

using box::Box;
using page_tree::page_tree;

void BM_DisplayListWholePage(benchmark::State& state) {
  Box* root = page_tree();
  uint64_t cmds = 0;
  for (auto _ : state) {
    display::Result<display::DisplayList> l =
        display::build_display_list(root, 0xFFFFFFFF, 800, 600);
    cmds += display::dl_count(l.value);
    benchmark::DoNotOptimize(l.value);
  }
  state.counters["cmds"] =
      benchmark::Counter(static_cast<double>(cmds), benchmark::Counter::kIsRate);
  state.counters["cmds_per_list"] =
      static_cast<double>(cmds) / static_cast<double>(state.iterations());
  state.counters["page_height"] = root->h;
}

void BM_DisplayListViewportSlices(benchmark::State& state) {
  Box* root = page_tree();
  display::Result<rt::GcVec> ops = display::paint_ops_build(root);
  double scroll = root->h / 2;
  uint64_t cmds = 0;
  for (auto _ : state) {
    for (double top = 0; top < 600; top += 64) {
      display::Result<display::DisplayList> l = display::build_display_list_slice(
          root, ops.value, 0xFFFFFFFF, true, 800, 64, scroll + top, scroll + top + 64, scroll, 0);
      cmds += display::dl_count(l.value);
      benchmark::DoNotOptimize(l.value);
    }
  }
  state.counters["cmds"] =
      benchmark::Counter(static_cast<double>(cmds), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DisplayListWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayListViewportSlices)->Unit(benchmark::kMicrosecond);

}  // namespace
