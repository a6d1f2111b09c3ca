// Band painting: the visible part of the page (a band as wide and high as
// the page viewport, starting at the vertical scroll offset) drawn into the
// painter's canvas from the laid-out box tree, in horizontal slices that
// adapt their height to the page's cost when a slice budget is set.
#pragma once

#include <cstdint>

namespace box {
struct Box;
}
namespace painter {
struct Painter;
}

namespace tavrel_app {

// Width, height and top in CSS pixels; background 0xAARRGGBB (made
// opaque). The number of display commands painted.
uint64_t paint_band(painter::Painter* p, box::Box* root, uint32_t background, double width,
                    double height, double top);
uint64_t paint_band_inner(painter::Painter* p, box::Box* root, uint32_t background, double width,
                          double height, double top);
uint64_t paint_band_w6(painter::Painter* p, box::Box* root, uint32_t background, double width,
                       double height, double top);
// The slice budget in microseconds (TAVREL_SCHEIBE_US, default 100000; 0:
// no slices), read once.
uint64_t paint_slice_us();

}  // namespace tavrel_app
