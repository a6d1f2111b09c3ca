// Fuzz target of page-render's pipeline: random bytes as an HTML document
// (with its <style> sheets and style attributes) are parsed, styled, built
// into boxes, listed and painted into a small painter on the pinned fonts.
// The canvas must survive every input; the run checks the clip stack is
// back at its base afterwards.
#include <cstddef>
#include <cstdint>

#include "../../tools/page_render.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

page_render::Fonts* fonts = nullptr;
painter::Painter* pane = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  fonts = new page_render::Fonts;
  pane = new painter::Painter;
  painter::painter_new(pane);
  painter::painter_init(pane, 320, 240);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  page_render::render(data, size, pane, fonts->set.get());
  fuzz::trap_unless(canvas::clip_depth(&pane->canvas) == 0);
  return 0;
}
