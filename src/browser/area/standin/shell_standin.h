// Stand-ins for what the window area setup uses of the UI toolkit (the chrome's UI painter), the
// SVG subsystem (the path record), the shell aids (the icon set), the page host (relayout of the
// shell's page). The page area and
// the UI scale come from the page host (browser/host). Each holds only what its callers touch; the
// real subsystems replace this file without changing callers.
#pragma once

#include <cstdint>

#include "browser/host/base/area.h"
#include "browser/host/standin/chrome_standin.h"
#include "paint/canvas/canvas.h"
#include "paint/painter/painter.h"

namespace window {
struct Surface;
}

namespace uipaint {
struct UiPainter {
  canvas::Canvas* canvas;
  uint64_t width;
  uint64_t height;
  uint8_t* raster;
};
bool painter_init(UiPainter* p, canvas::Canvas* c, uint64_t w, uint64_t h);
void painter_free(UiPainter* p);
}  // namespace uipaint

namespace path {
struct Path {
  uint8_t* verbs;
  uint64_t verb_n;
  double* points;
  uint64_t point_n;
};
void path_free(Path* p);
}  // namespace path

namespace chrome {
// The chrome's UI drawing record.
struct UiDraw {
  uipaint::UiPainter painter;
  path::Path path;
  uint64_t width;
  uint64_t height;
  uint8_t ready;
};
}  // namespace chrome

namespace sym {
void sym_init();
uint64_t sym_builds();  // how often the icon set was built
}  // namespace sym

namespace tavrel_app {
// Relayout and repaint of the current page (page is the page host's state).
void neu_umbrechen_w6(void* page, painter::Painter* p, uint64_t w, uint64_t h);
uint64_t relayouts();  // how often the stand-in relayout ran
}  // namespace tavrel_app

namespace standin {
// Tests: the n-th allocation from now on fails (0: none fails).
void fail_allocation(uint64_t n);
}  // namespace standin
