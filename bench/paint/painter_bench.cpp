// Painting the display list of a large page (see paint/page_tree.h) into a
// 1920 x 1080 painter, in milliseconds per frame: the band of the first
// viewport and one in the middle of the page, with the glyph cache warm
// (the first frame fills it before timing), on the pinned fonts (DejaVu).
// Also the whole static render of a corpus page through page-render's
// pipeline (parse, cascade, box tree, display list, painter).
#include <benchmark/benchmark.h>

#include <memory>

#include "../../tools/page_render.h"
#include "paint/page_tree.h"
#include "paint/painter/painter.h"

namespace {

page_render::Fonts& fonts() {
  static page_render::Fonts f;
  return f;
}

void paint_band(benchmark::State& state, double from_middle) {
  box::Box* root = page_tree::page_tree();
  double top = from_middle != 0 ? root->h / 2 : 0;
  display::Result<display::DisplayList> l =
      display::build_display_list_band(root, 0xFFFFFFFF, 1920, 1080, top, top + 1080);
  display::DisplayList* list = l.value;
  std::unique_ptr<painter::Painter> p(new painter::Painter);
  painter::painter_new(p.get());
  if (l.status != 0 || !painter::painter_init(p.get(), 1920, 1080)) {
    state.SkipWithError("no list or no painter");
    return;
  }
  p->fonts = fonts().set.get();
  painter::painter_run(p.get(), list);  // warms the glyph cache
  for (auto _ : state) {
    canvas::canvas_clear(&p->canvas, 0xFFFFFFFF);
    painter::painter_run(p.get(), list);
    benchmark::ClobberMemory();
  }
  state.counters["cmds"] = static_cast<double>(display::dl_count(list));
  state.counters["glyph_hits"] = static_cast<double>(painter::painter_gc_hits(p.get()));
  painter::painter_free(p.get());
}

void BM_PaintViewportTop(benchmark::State& state) {
  paint_band(state, 0);
}

void BM_PaintViewportMiddle(benchmark::State& state) {
  paint_band(state, 1);
}

void BM_PageRenderStatic(benchmark::State& state) {
  std::string html = page_tree::largest_page();
  std::unique_ptr<painter::Painter> p(new painter::Painter);
  painter::painter_new(p.get());
  if (!painter::painter_init(p.get(), 800, 600)) {
    state.SkipWithError("no painter");
    return;
  }
  for (auto _ : state) {
    bool ok = page_render::render(reinterpret_cast<const uint8_t*>(html.data()), html.size(),
                                  p.get(), fonts().set.get());
    benchmark::DoNotOptimize(ok);
  }
  painter::painter_free(p.get());
}

BENCHMARK(BM_PaintViewportTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewportMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRenderStatic)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
