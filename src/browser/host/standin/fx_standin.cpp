// STAND-IN gradient, layer and clip-shape services (see fx_standin.h).
#include "browser/host/standin/fx_standin.h"

namespace painter {

namespace {
int64_t g_dither = 0;
}

void painter_set_dither_y(int64_t row) {
  g_dither = row;
}
int64_t painter_dither_y() {
  return g_dither;
}
uint64_t painter_rad_why(uint64_t) {
  return 0;
}
uint64_t painter_grad_why(uint64_t) {
  return 0;
}
uint64_t painter_grad_why_t(uint64_t) {
  return 0;
}
uint64_t painter_grad_why_n(uint64_t) {
  return 0;
}
uint64_t painter_gx_t(uint64_t) {
  return 0;
}
uint64_t painter_gx_n(uint64_t) {
  return 0;
}
uint64_t painter_grc_hit() {
  return 0;
}
uint64_t painter_grc_miss() {
  return 0;
}
uint64_t painter_grc_miss_px() {
  return 0;
}
uint64_t painter_grb_stat(uint64_t) {
  return 0;
}
uint64_t painter_clp(uint64_t) {
  return 0;
}
double ins_c_stat(uint64_t) {
  return 0;
}

}  // namespace painter

namespace clip {
namespace {
double g_w = 0, g_h = 0;
}
void clip_viewport_set(double width, double height) {
  g_w = width;
  g_h = height;
}
double clip_viewport_w() {
  return g_w;
}
double clip_viewport_h() {
  return g_h;
}
}  // namespace clip
