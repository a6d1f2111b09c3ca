// Turning the current document into pixels: building the DOM from a body
// with the parse driver, rendering a document from scratch (font set,
// web fonts, page build with the container-query settle, one paint), and
// laying a kept page out anew after a change of the window size, the zoom
// or the fonts (relayout and repaint, a PDF shown again, or a full render).
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"

namespace tavrel_app {

// The inputs and output slots of a render.
struct RenderArgs {
  driver::ParseRun* driver;
  node::Document* document;
  const uint8_t* ua;
  uint64_t ua_len;
  const uint8_t* sheets;
  uint64_t sheets_len;
  const uint8_t* font;
  uint64_t font_len;
  images::ImageStore* images;
  metrics::FontSet* fonts;
  painter::Painter* painter;
  double* page_height;
  box::Box** root;
  rt::GcVec** paint_context;
  uint32_t* area_atom;
  double width, height;  // viewport, CSS pixels
};

// The render inputs of a page context with a viewport in CSS pixels.
RenderArgs render_args(PageContext& pc, double width, double height);
// The page area of the window in CSS pixels.
double view_css_w(const PageContext& pc);
double view_css_h(const PageContext& pc);

// Builds the DOM of the bytes with the driver; the driver's document.
node::Document* dom_build(driver::ParseRun* driver, const uint8_t* bytes, uint64_t n);
// render_page_w6 with the sub-place 33 and the collector's retuning.
bool render_page(const RenderArgs& a);
// False only when no document was given.
bool render_page_w6(const RenderArgs& a);
bool cq_dbg_loop_off();

// neu_umbrechen_w6 with the sub-place 38 and the layout profiler phase.
bool neu_umbrechen(PageContext& pc);
bool neu_umbrechen_w6(PageContext& pc);

}  // namespace tavrel_app
