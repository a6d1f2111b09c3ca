// Stand-ins for the window area setup's neighbours (see shell_standin.h).
#include "browser/area/standin/shell_standin.h"

#include <cstdlib>

#include "window/window.h"

namespace standin {
static uint64_t g_fail_at = 0;
static uint64_t g_count = 0;
void fail_allocation(uint64_t n) {
  g_fail_at = n;
  g_count = 0;
}
static void* alloc(uint64_t bytes) {
  if (g_fail_at && ++g_count == g_fail_at) return nullptr;
  return calloc(1, bytes ? bytes : 1);
}
}  // namespace standin

namespace uipaint {
bool painter_init(UiPainter* p, canvas::Canvas* c, uint64_t w, uint64_t h) {
  p->canvas = c;
  p->width = w;
  p->height = h;
  p->raster = static_cast<uint8_t*>(standin::alloc(w * h * 4));
  return p->raster != nullptr;
}
void painter_free(UiPainter* p) {
  free(p->raster);
  *p = UiPainter{};
}
}  // namespace uipaint

namespace path {
void path_free(Path* p) {
  free(p->verbs);
  free(p->points);
  *p = Path{};
}
}  // namespace path

namespace sym {
static uint64_t g_builds = 0;
void sym_init() {
  ++g_builds;
}
uint64_t sym_builds() {
  return g_builds;
}
}  // namespace sym

namespace tavrel_app {
static uint64_t g_relayouts = 0;
void neu_umbrechen_w6(void*, painter::Painter*, uint64_t, uint64_t) {
  ++g_relayouts;
}
uint64_t relayouts() {
  return g_relayouts;
}

}  // namespace tavrel_app
