// STAND-IN painter switches (see standin_paint.h).
#include "browser/setup/standin_paint.h"

namespace painter {
namespace {
uint32_t g_dither = 1;
uint32_t g_shcache = 1;
}  // namespace
void painter_set_dither_on(uint32_t on) {
  g_dither = on;
}
void painter_set_shcache(uint32_t on) {
  g_shcache = on;
}
uint32_t dither_on_value() {
  return g_dither;
}
uint32_t shcache_value() {
  return g_shcache;
}
}  // namespace painter
