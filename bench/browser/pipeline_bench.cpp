// Build to first paint of each corpus page through the page pipeline, split
// by phase (tokenize and tree, styles, boxes and layout, paint of the first
// 800 x 600 band), and relayout of the largest page after a width change.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "css/cascade/ua_sheet.h"
#include "css/style/env.h"
#include "paint/painter/painter.h"
#include "support/font_set.h"
#include "support/shared_data.h"

namespace {

std::string read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Env {
  driver::ParseRun run;
  testfont::Faces faces;
  std::string ua;
  images::ImageStore store{};
  painter::Painter painter;
  Env() {
    driver::run_new(&run);
    driver::run_init(&run);
    faces.add_file(testfont::dejavu_sans_path(), testfont::hash("dejavu sans"));
    mem::MemBuf b;
    mem::buf_new(&b);
    ua_data::ua_bytes(&b);
    ua.assign(reinterpret_cast<const char*>(b.data), b.len);
    mem::buf_free(&b);
    painter::painter_new(&painter);
    painter::painter_init(&painter, 800, 600);
    page::state.env_done = 1;
    page::page_slice_budget(0);
  }
};

Env& env() {
  static Env* e = new Env();
  return *e;
}

bool build(const std::string& html, double w, page::Box** root) {
  Env& e = env();
  cascade::set_viewport(w, 600);
  double sh = 0;
  rt::GcVec* pc = nullptr;
  uint32_t area = 0;
  uint64_t n = 0;
  return page::page_build(&e.run, reinterpret_cast<const uint8_t*>(html.data()), html.size(),
                          reinterpret_cast<const uint8_t*>(e.ua.data()), e.ua.size(), nullptr,
                          nullptr, 0, w, 600, e.faces.get(), &e.store, &sh, root, &pc, &area, &n);
}

void BM_BuildToFirstPaint(benchmark::State& st, std::string file) {
  std::string html = read(testdata::path("corpus/html/" + file));
  if (html.empty()) {
    st.SkipWithError("corpus page missing");
    return;
  }
  double t[4] = {0, 0, 0, 0};
  for (auto _ : st) {
    page::page_forget_build();
    page::Box* root = nullptr;
    build(html, 800, &root);
    page::page_paint(root, env().faces.get(), &env().painter, 0xFFFFFFFFu, 800, 600);
    t[0] += static_cast<double>(page::page_time(0));
    t[1] += static_cast<double>(page::page_time(1) + page::page_time(2));
    t[2] += static_cast<double>(page::page_time(3) + page::page_time(4) + page::page_time(5) +
                                page::page_time(6));
    t[3] += static_cast<double>(page::page_phase_us(5));
  }
  double n = static_cast<double>(st.iterations()) * 1000.0;
  st.counters["tree_ms"] = t[0] / n;
  st.counters["styles_ms"] = t[1] / n;
  st.counters["layout_ms"] = t[2] / n;
  st.counters["paint_ms"] = t[3] / n;
  st.counters["kb"] = static_cast<double>(html.size()) / 1024.0;
}

void BM_RelayoutWidthChange(benchmark::State& st) {
  std::string html = read(testdata::path("corpus/html/nodejs-18-api-all.html"));
  if (html.empty()) {
    st.SkipWithError("corpus page missing");
    return;
  }
  page::page_forget_build();
  page::Box* root = nullptr;
  build(html, 800, &root);
  double w = 800;
  for (auto _ : st) {
    w = w == 800 ? 1000 : 800;
    cascade::set_viewport(w, 600);
    double sh = 0;
    rt::GcVec* pc = nullptr;
    uint32_t area = 0;
    uint64_t n = 0;
    page::page_relayout(&env().run, env().faces.get(), &env().store, &sh, &root, &pc, &area, &n, w,
                        600);
  }
}

const char* const kPages[] = {"postgresql-15-bookindex.html", "python-3.11-stdtypes.html",
                              "bash-reference-manual.html", "html-standard.html",
                              "nodejs-18-api-all.html"};

int reg = [] {
  for (const char* p : kPages) {
    benchmark::RegisterBenchmark((std::string("BM_BuildToFirstPaint/") + p).c_str(),
                                 BM_BuildToFirstPaint, std::string(p))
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
