// Stand-in for the gradient painters: kind-1 commands (linear and radial
// background gradients, border-image gradient cells) painted pixel by pixel
// through a colour table, the colour-stop and table helpers the text
// gradient shares, the module-wide cache of colour tables and the gradient
// counters. The gradient subsystem replaces this file under the same names.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "paint/display/display.h"

namespace painter {

struct Painter;

void paint_gradient_dbg(Painter* p, const display::Cmd* c);
double stop_pos(double length, uint32_t count, uint32_t index, const cascade::Style* s,
                double scale);
uint32_t ramp_color(double t, uint32_t count, const double* positions, const uint32_t* colours);
uint64_t lut_len(double length, uint32_t count);
uint32_t lut_at(double t, uint64_t entries, const uint32_t* table);

// The colour-table cache: emptied when a painter whose table buffer owns it
// is sized or freed.
void grad_cache_forget(const void* lut);
const void* grad_cache_owner();
void grad_cache_own(const void* lut);

uint64_t painter_n_grad();
uint64_t painter_px_grad();
uint64_t painter_px_direkt();
uint64_t painter_n_grad_eckig();
uint64_t painter_n_grad_line();
void grad_stats_reset();

}  // namespace painter
