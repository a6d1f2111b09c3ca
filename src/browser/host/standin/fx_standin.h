// STAND-IN for the gradient, shadow-and-layer and basic-shape services that
// the page host's band, scroll and damage painting call: the gradient
// dither row offset, the gradient, layer and clip-shape statistics (all
// zero: the painter's own stand-ins keep none), the inset-shadow cache
// statistics, and the clip-shape viewport. The gradient, shadow and
// basic-shape subsystems replace this file under the same names.
#pragma once

#include <cstdint>

namespace painter {

void painter_set_dither_y(int64_t row);
int64_t painter_dither_y();
uint64_t painter_rad_why(uint64_t i);     // 8 entries
uint64_t painter_grad_why(uint64_t i);    // 6
uint64_t painter_grad_why_t(uint64_t i);  // 7
uint64_t painter_grad_why_n(uint64_t i);  // 7
uint64_t painter_gx_t(uint64_t i);        // 3
uint64_t painter_gx_n(uint64_t i);        // 3
uint64_t painter_grc_hit();
uint64_t painter_grc_miss();
uint64_t painter_grc_miss_px();
uint64_t painter_grb_stat(uint64_t i);  // 3
uint64_t painter_clp(uint64_t i);       // 6
double ins_c_stat(uint64_t i);

}  // namespace painter

namespace clip {
void clip_viewport_set(double width, double height);
double clip_viewport_w();
double clip_viewport_h();
}  // namespace clip
