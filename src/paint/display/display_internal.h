// Helpers shared by the files of the display-list module: the snapped
// rectangle that the later stages of box emission work on, those stages
// (form text, select arrow, border image or border, outline), clip
// narrowing, saturating conversions and the natural size of an image.
#pragma once

#include <cstdint>

#include "paint/display/display.h"
#include "paint/image/decoded.h"

namespace display {

// What every stage of emit_box_rect shares for one rectangle.
struct BoxRect {
  double x, y;          // the unsnapped origin of the call
  double x0, y0, w, h;  // snapped rectangle
  double radii[8];      // outer radii
};

uint32_t emit_form_text(DisplayList* list, Box* b, const BoxRect& r);
uint32_t emit_select_arrow(DisplayList* list, Box* b, const BoxRect& r);
uint32_t emit_border(DisplayList* list, Box* b, const BoxRect& r);
uint32_t emit_outline(DisplayList* list, Box* b, const BoxRect& r);

// Narrows a command's clip to the rectangle (x, y, w, h).
void narrow_clip(Cmd* c, double x, double y, double w, double h);

// A double truncated toward zero into an i64, saturating at the ends (NaN
// gives 0), so that hostile coordinates never make an undefined conversion.
int64_t trunc_i64(double v);

// A DecodedImage's natural size in CSS pixels (density applied).
double image_natural_w(const image::DecodedImage* img);
double image_natural_h(const image::DecodedImage* img);

// The style's visibility is visible (null: not visible).
inline bool style_shown(const Style* s) {
  return s != nullptr && s->visibility == 0;
}

}  // namespace display
