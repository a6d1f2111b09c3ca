// Box-tree construction throughput for a large page, in boxes per second.
// The page is parsed and every element given a style (display by tag) once;
// each iteration builds the whole tree again.
//   Largest:   the largest document of the HTML corpus in ../shared/data,
//              else the generated page.
//   Generated: a generated page of blocks, inline text, tables, lists and
//              form controls, about 4 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "layout/build/build.h"
#include "support/layout_fixture.h"

namespace {

std::string generated_page() {
  std::string page = "<!DOCTYPE html><html><head><title>Page</title></head><body>\n";
  std::string block =
      "<div class=entry><h2>Title of the entry</h2>\n"
      "<p>Some <b>bold</b>, <i>italic</i> text and <a href=\"/x\">a link</a>.</p>\n"
      "<p>Another paragraph with <span>a span <div>holding a block</div> inside</span>.</p>\n"
      "<ul><li>One<li>Two<li>Three</ul>\n"
      "<table><tr><td colspan=2>1<td>2</tr><tr><td>3<td>4</table>\n"
      "<form><input name=q placeholder=Search><button>Go</button>"
      "<textarea rows=3></textarea><img width=20 height=10></form>\n</div>\n";
  while (page.size() < (4u << 20)) page += block;
  return page + "</body></html>\n";
}

std::string largest_page() {
  std::string best;
  for (const std::string& f : bench_support::corpus_files("html", ".html")) {
    std::string s = bench_support::read_file(f);
    if (s.size() > best.size()) best = std::move(s);
  }
  return best.empty() ? generated_page() : best;
}

void build_page(benchmark::State& state, const std::string& html) {
  node::Document* doc = fixture::parse(html);
  rt::GcMap* map = fixture::styles_for(doc);
  cascade::Style* dflt = cascade::style_initial().value;
  uint64_t boxes = 0;
  for (auto _ : state) {
    uint64_t before = box::box_alloc_n();
    box::Result<box::Box> r = build::build_document(doc, map, dflt, fixture::names_of());
    benchmark::DoNotOptimize(r.value);
    boxes += box::box_alloc_n() - before;
  }
  state.counters["boxes"] =
      benchmark::Counter(static_cast<double>(boxes), benchmark::Counter::kIsRate);
  state.counters["boxes_per_build"] =
      static_cast<double>(boxes) / static_cast<double>(state.iterations());
}

void BM_BoxBuildLargest(benchmark::State& state) {
  build_page(state, largest_page());
}
void BM_BoxBuildGenerated(benchmark::State& state) {
  build_page(state, generated_page());
}

BENCHMARK(BM_BoxBuildLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBuildGenerated)->Unit(benchmark::kMillisecond);

}  // namespace
