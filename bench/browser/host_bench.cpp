// Loads of each corpus page (and of the small styled test page) from a
// loopback server through navigation, up to the first painted band: the
// milliseconds of the whole load to the first show and of its phases
// (fetch, tokenize and tree, styles, boxes and layout, paint); and the
// relayout of the largest corpus page after a width change. Peer:
// host_peer.py loads the same pages from the same server in headless
// Chromium.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "browser/host/render/render.h"
#include "browser/host/site_env.h"
#include "browser/pipeline/page.h"
#include "browser/vorrang/vorrang.h"

namespace {

// The server with every corpus page under /corpus/<name>.
httptest::Child* server() {
  static httptest::Child child;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::vector<std::string> extra;
    for (const std::string& f : bench_support::corpus_files("html", ".html"))
      extra.push_back("/corpus/" + f.substr(f.rfind('/') + 1) + "=" + f);
    hosttest::start_site(&child, extra);
  }
  return child.port > 0 ? &child : nullptr;
}

std::string url(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(server()->port) + path;
}

void BM_LoadToFirstBand(benchmark::State& st, std::string path) {
  if (server() == nullptr || access(hosttest::dejavu(), R_OK) != 0) {
    st.SkipWithError("needs python3 and DejaVu Sans");
    return;
  }
  tavrel_app::app.js_on = 0;
  hosttest::Host h(800, 640);
  double t[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  uint64_t bytes = 0;
  for (auto _ : st) {
    h.load(url(path));
    using tavrel_app::load_times;
    t[0] += static_cast<double>(load_times.slot[tavrel_app::kLtFirstShow]);
    t[1] += static_cast<double>(load_times.slot[tavrel_app::kLtFetch]);
    t[2] += static_cast<double>(load_times.slot[tavrel_app::kLtDomBuild]);
    t[3] += static_cast<double>(page::page_time(1) + page::page_time(2) + page::page_time(8));
    t[4] += static_cast<double>(page::page_time(3) + page::page_time(4) + page::page_time(5) +
                                page::page_time(6));
    t[5] += static_cast<double>(tavrel_app::app.paint_us);
    t[6] += static_cast<double>(load_times.slot[tavrel_app::kLtSheets]);
    t[7] += static_cast<double>(tavrel_app::app.webfont_us + tavrel_app::app.font_prep_us);
    bytes = h.pc->body.len;
  }
  double n = static_cast<double>(st.iterations()) * 1000.0;
  st.counters["first_band_ms"] = t[0] / n;
  st.counters["fetch_ms"] = t[1] / n;
  st.counters["tree_ms"] = t[2] / n;
  st.counters["styles_ms"] = t[3] / n;
  st.counters["layout_ms"] = t[4] / n;
  st.counters["paint_ms"] = t[5] / n;
  st.counters["sheets_ms"] = t[6] / n;
  st.counters["fonts_ms"] = t[7] / n;
  st.counters["kb"] = static_cast<double>(bytes) / 1024.0;
}

void BM_RelayoutWidthChange(benchmark::State& st) {
  if (server() == nullptr || access(hosttest::dejavu(), R_OK) != 0) {
    st.SkipWithError("needs python3 and DejaVu Sans");
    return;
  }
  tavrel_app::app.js_on = 0;
  hosttest::Host h(800, 640);
  h.load(url("/corpus/nodejs-18-api-all.html"));
  uint64_t w = 800;
  double paint = 0;
  for (auto _ : st) {
    w = w == 800 ? 1000 : 800;
    h.resize(w, 640);
    tavrel_app::neu_umbrechen(*h.pc);
    paint += static_cast<double>(tavrel_app::load_times.slot[tavrel_app::kLtPaint]);
  }
  st.counters["paint_ms"] = paint / static_cast<double>(st.iterations()) / 1000.0;
  st.counters["relayouts"] = static_cast<double>(tavrel_app::app.relayout_count);
}

int reg = [] {
  benchmark::RegisterBenchmark("BM_LoadToFirstBand/page.html", BM_LoadToFirstBand,
                               std::string("/page.html"))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  for (const std::string& f : bench_support::corpus_files("html", ".html")) {
    std::string name = f.substr(f.rfind('/') + 1);
    benchmark::RegisterBenchmark(("BM_LoadToFirstBand/" + name).c_str(), BM_LoadToFirstBand,
                                 "/corpus/" + name)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RegisterBenchmark("BM_RelayoutWidthChange/nodejs-18-api-all.html",
                               BM_RelayoutWidthChange)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(4);
  return 0;
}();

}  // namespace
