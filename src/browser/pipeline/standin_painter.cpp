// Stand-in display-list painter (see the header).
#include "browser/pipeline/standin_painter.h"

#include "breath/breath.h"

namespace painter {

uint64_t painter_t_rect = 0, painter_t_text = 0, painter_t_bord = 0, painter_t_shad = 0,
         painter_t_img = 0, painter_t_grad = 0, painter_t_clip = 0, painter_t_layer = 0;

Painter* painter_new(Painter* p) {
  canvas::canvas_new(&p->canvas);
  p->fonts = nullptr;
  return p;
}

bool painter_init(Painter* p, uint64_t width, uint64_t height) {
  return canvas::canvas_init(&p->canvas, width, height);
}

void painter_free(Painter* p) {
  canvas::canvas_free(&p->canvas);
}

canvas::Canvas* painter_canvas(Painter* p) {
  return &p->canvas;
}

void painter_set_font(Painter* p, metrics::FontSet* fonts) {
  p->fonts = fonts;
}

uint64_t painter_run(Painter* p, display::DisplayList* list) {
  if (p == nullptr || list == nullptr) return 0;
  uint64_t n = display::dl_count(list);
  uint64_t t0 = breath::br_clock();
  for (uint64_t i = 0; i < n; ++i) {
    const display::Cmd* c = display::dl_at(list, i);
    breath::breath_row_s(4);
    if (c == nullptr || c->kind != display::kCmdRect) continue;
    double x0 = c->x, y0 = c->y, x1 = c->x + c->w, y1 = c->y + c->h;
    if (x0 < c->clip_x0) x0 = c->clip_x0;
    if (y0 < c->clip_y0) y0 = c->clip_y0;
    if (x1 > c->clip_x1) x1 = c->clip_x1;
    if (y1 > c->clip_y1) y1 = c->clip_y1;
    if (x1 <= x0 || y1 <= y0) continue;
    uint32_t colour = c->color;
    double a =
        static_cast<double>(colour >> 24) * (c->opacity > 0 && c->opacity < 1 ? c->opacity : 1);
    colour = (static_cast<uint32_t>(a + 0.5) << 24) | (colour & 0xFFFFFFu);
    canvas::canvas_fill_rect(&p->canvas, x0, y0, x1, y1, colour);
  }
  painter_t_rect += breath::br_clock() - t0;
  return n;
}

}  // namespace painter
