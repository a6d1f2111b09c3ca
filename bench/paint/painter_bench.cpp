// Painting the display list of the largest corpus page, parsed, styled and
// laid out at 1920 px by page-render's pipeline, into a 1920 x 1080 painter,
// in milliseconds per frame: the band of the first viewport and one from the
// middle of the page, with the glyph cache warm (the first frame fills it
// before timing), on the page font set; the page as it is (its own sheets
// are linked files that are not there) and with a page sheet of
// backgrounds, borders, radii and shadows put in front (Styled). Also the whole static render of
// every corpus page at 1920 x 1080 (parse, cascade, box tree, layout,
// display list, painter), each page its own benchmark.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../tools/page_render.h"
#include "bench_support.h"
#include "lib/gc/heap.h"
#include "paint/page_tree.h"
#include "paint/painter/painter.h"

namespace {

constexpr uint64_t kWidth = 1920;
constexpr uint64_t kHeight = 1080;

page_render::Fonts& fonts() {
  static page_render::Fonts f;
  return f;
}

// The largest corpus page laid out once for every frame benchmark; the roots
// stay reachable through registered root cells.
box::Box* laid_page(bool styled) {
  static gc::Global<box::Box> roots[2];
  static bool built[2] = {false, false};
  if (!built[styled]) {
    built[styled] = true;
    std::string html = page_tree::largest_page();
    if (styled) html = std::string("<style>") + page_tree::kPageCss + "</style>" + html;
    auto* pg = new page_render::Page;  // kept for the life of the process
    roots[styled] = page_render::build_page(pg, reinterpret_cast<const uint8_t*>(html.data()),
                                            html.size(), fonts().set.get(), kWidth, kHeight);
  }
  return roots[styled];
}

void paint_band(benchmark::State& state, bool middle, bool styled) {
  box::Box* root = laid_page(styled);
  if (root == nullptr) {
    state.SkipWithError("the page could not be built");
    return;
  }
  double top = middle ? static_cast<double>(static_cast<int64_t>(root->h / 2)) : 0;
  display::Result<display::DisplayList> l = display::build_display_list_band(
      root, page_render::kPageWhite, kWidth, kHeight, top, top + kHeight);
  display::DisplayList* list = l.value;
  std::unique_ptr<painter::Painter> p(new painter::Painter);
  painter::painter_new(p.get());
  if (l.status != 0 || !painter::painter_init(p.get(), kWidth, kHeight)) {
    state.SkipWithError("no list or no painter");
    return;
  }
  painter::painter_set_font(p.get(), fonts().set.get());
  painter::painter_run(p.get(), list);  // warms the glyph cache
  uint64_t ink = painter::painter_glyph_ink(p.get());
  for (auto _ : state) {
    canvas::canvas_clear(&p->canvas, page_render::kPageWhite);
    painter::painter_run(p.get(), list);
    benchmark::ClobberMemory();
  }
  state.counters["cmds"] = static_cast<double>(display::dl_count(list));
  state.counters["ink_px"] = static_cast<double>(ink);
  state.counters["page_h"] = root->h;
  // A 48-bit hash of the last frame: optimisations must leave it unchanged.
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint64_t i = 0; i < kWidth * kHeight; ++i) h = (h ^ p->canvas.pixels[i]) * 0x100000001B3ull;
  state.counters["frame"] = static_cast<double>(h >> 16);
  painter::painter_free(p.get());
}

void BM_PaintViewportTop(benchmark::State& state) {
  paint_band(state, false, false);
}
void BM_PaintViewportMiddle(benchmark::State& state) {
  paint_band(state, true, false);
}
void BM_PaintViewportTopStyled(benchmark::State& state) {
  paint_band(state, false, true);
}
void BM_PaintViewportMiddleStyled(benchmark::State& state) {
  paint_band(state, true, true);
}

BENCHMARK(BM_PaintViewportTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewportMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewportTopStyled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewportMiddleStyled)->Unit(benchmark::kMillisecond);

void page_render_static(benchmark::State& state, const std::string& path) {
  std::string html = bench_support::read_file(path);
  std::unique_ptr<painter::Painter> p(new painter::Painter);
  painter::painter_new(p.get());
  if (html.empty() || !painter::painter_init(p.get(), kWidth, kHeight)) {
    state.SkipWithError("no page or no painter");
    return;
  }
  for (auto _ : state) {
    bool ok = page_render::render(reinterpret_cast<const uint8_t*>(html.data()), html.size(),
                                  p.get(), fonts().set.get());
    benchmark::DoNotOptimize(ok);
  }
  state.counters["bytes"] = static_cast<double>(html.size());
  painter::painter_free(p.get());
}

// One static-render benchmark per corpus page.
const bool kRegistered = [] {
  for (const std::string& f : bench_support::corpus_files("html", ".html")) {
    std::string name = "BM_PageRenderStatic/" + std::filesystem::path(f).stem().string();
    benchmark::RegisterBenchmark(name.c_str(), page_render_static, f)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  return true;
}();

}  // namespace
