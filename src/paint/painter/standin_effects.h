// Stand-in for the shadow and layer painters: box shadows (outer and inset,
// rounded, blurred by three box passes over the coverage raster), the group
// of a fixed box's outer shadows, layer push and pop that keep the open-layer
// count without offscreen buffers (no layer cache ever serves a layer), the
// layer timing words, the raster growth of edge repaints and the coverage
// blurs the text painter asks for. The shadow and layer subsystem replaces
// this file under the same names; the interpreter does not change.
#pragma once

#include <cstdint>

#include "paint/display/display.h"

namespace painter {

struct Painter;

void paint_shadow(Painter* p, const display::Cmd* c);
void paint_shadow_group(Painter* p, const display::Cmd* c);

uint64_t layer_cache_apply(Painter* p, display::DisplayList* list, uint64_t index, uint64_t n);
uint64_t pass_cache_apply(Painter* p, display::DisplayList* list, uint64_t index, uint64_t n);
uint64_t edge_layer_apply(Painter* p, display::DisplayList* list, uint64_t index, uint64_t n);
void layer_window(Painter* p, display::DisplayList* list, uint64_t index);
void painter_layer_push(Painter* p, const display::Cmd* c);
void painter_layer_pop(Painter* p, const display::Cmd* c);
uint64_t painter_open_layers();

uint64_t painter_lyt(uint64_t i);
void painter_lyt_add(uint64_t i, uint64_t us);
uint64_t painter_t_layer();
void painter_t_layer_add(uint64_t us);

bool edge_ras_grow(Painter* p, uint64_t cells_bytes, uint64_t line_bytes);
void edge_ras_restore(Painter* p);

int64_t skg_plan(double sigma);
void blur_skia(Painter* p, uint64_t width, uint64_t height, double sigma);
void sk_a8_compose(Painter* p, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                   uint32_t colour);
int64_t box_size(double blur);
void blur_pass(Painter* p, uint64_t width, uint64_t height, int64_t n);

}  // namespace painter
