// Document layout throughput in boxes per second (layout_document after the
// geometry is cleared: block layout, placement, sticky and absolute passes).
//   DocumentCorpus: the largest page of the HTML corpus (skipped when the
//                   corpus is absent), built once with DejaVu Sans and the
//                   system faces, laid out at 800 x 600.
//   FlexGridPage:   a generated page of 10,000 flex items (a wrapping row
//                   container, text items) and 2,000 grid items (a grid of
//                   auto-fill columns, spanning and placed items).
//   FlexItems/n, GridItems/n, TableRows/n: boxes without text in one flex
//                   container, one grid of 100 columns, one table of 10
//                   columns, to show how time grows with the number of boxes.
// Peer: layout_peer.py times Chromium's relayout of the same generated page.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/flow/document.h"
#include "layout/page_support.h"

namespace {

void run_document(benchmark::State& state, box::Box* root) {
  if (root == nullptr) return state.SkipWithError("no box tree");
  uint64_t boxes = pagelayout::count_boxes(root);
  if (flow::relayout_document(root, 800, 600) != 0) return state.SkipWithError("layout failed");
  for (auto _ : state) {
    if (flow::relayout_document(root, 800, 600) != 0) return state.SkipWithError("layout failed");
  }
  state.counters["boxes"] = benchmark::Counter(static_cast<double>(boxes * state.iterations()),
                                               benchmark::Counter::kIsRate);
  state.counters["boxes_per_layout"] = static_cast<double>(boxes);
  state.counters["height"] = root->h;
}

void BM_DocumentCorpus(benchmark::State& state) {
  std::string html = bench_support::largest_corpus_file("html", ".html");
  if (html.empty()) return state.SkipWithError("the HTML corpus of ../shared/data is absent");
  run_document(state, layout_bench::build_page(html, ""));
}

// The generated page; layout_peer.py writes the same one.
std::string flex_grid_html() {
  std::string h = "<div class=f>";
  for (int i = 0; i < 10000; ++i)
    h += i % 3 == 0 ? "<span>item " + std::to_string(i) + "</span>" : "<b></b>";
  h += "</div><div class=g>";
  for (int i = 0; i < 2000; ++i) {
    h += i % 7 == 0 ? "<i class=w>cell</i>" : (i % 11 == 0 ? "<i class=p>x</i>" : "<i>x</i>");
  }
  return h + "</div>";
}

const char* kFlexGridCss =
    "body{margin:0;font:12px sans-serif}.f{display:flex;flex-wrap:wrap;gap:2px}"
    ".f>b{flex:1 1 20px;height:10px;min-width:10px}.f>span{padding:1px}"
    ".g{display:grid;grid-template-columns:repeat(auto-fill,minmax(60px,1fr));gap:4px}"
    ".g>.w{grid-column:span 2}.g>.p{grid-row:span 2}";

void BM_FlexGridPage(benchmark::State& state) {
  run_document(state, layout_bench::build_page(flex_grid_html(), kFlexGridCss));
}

std::string repeat(const std::string& open, const std::string& item, int64_t n,
                   const std::string& close) {
  std::string h = open;
  for (int64_t i = 0; i < n; ++i) h += item;
  return h + close;
}

void BM_FlexItems(benchmark::State& state) {
  run_document(
      state, layout_bench::build_page(repeat("<div class=f>", "<b></b>", state.range(0), "</div>"),
                                      "body{margin:0}.f{display:flex;flex-wrap:wrap}"
                                      "b{flex:1 0 7px;height:3px}"));
}

void BM_GridItems(benchmark::State& state) {
  run_document(
      state, layout_bench::build_page(repeat("<div class=g>", "<i></i>", state.range(0), "</div>"),
                                      "body{margin:0}.g{display:grid;grid-template-columns:"
                                      "repeat(100,10px);grid-auto-rows:5px}"));
}

void BM_TableRows(benchmark::State& state) {
  std::string row = repeat("<tr>", "<td></td>", 10, "</tr>");
  run_document(state, layout_bench::build_page(repeat("<table>", row, state.range(0), "</table>"),
                                               "body{margin:0}td{height:4px;padding:0}"));
}

BENCHMARK(BM_DocumentCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexGridPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRows)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
