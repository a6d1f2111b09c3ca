// Stand-in for the display-list painter as the page pipeline calls it: the
// paint state with its canvas first and its font-set slot, the interpreter
// that runs a display list into the canvas (filled rectangles, clipped to
// each command's clip; other command kinds are counted but not drawn) and
// the painter's running time counters. The display-list painter replaces
// this file under the same names.
#pragma once

#include <cstdint>

#include "font/select/metrics.h"
#include "paint/canvas/canvas.h"
#include "paint/display/display.h"

namespace painter {

struct Painter {
  canvas::Canvas canvas;  // first: the painter's address is its canvas's address
  metrics::FontSet* fonts;
};

Painter* painter_new(Painter* p);
bool painter_init(Painter* p, uint64_t width, uint64_t height);
void painter_free(Painter* p);
canvas::Canvas* painter_canvas(Painter* p);
void painter_set_font(Painter* p, metrics::FontSet* fonts);
uint64_t painter_run(Painter* p, display::DisplayList* list);

// Running totals in microseconds: rectangles, text, borders, shadows,
// images, gradients, clips, layers.
extern uint64_t painter_t_rect, painter_t_text, painter_t_bord, painter_t_shad, painter_t_img,
    painter_t_grad, painter_t_clip, painter_t_layer;

}  // namespace painter
