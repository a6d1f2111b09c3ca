// Stand-in for the lazy image sources of SVG and JPEG images: an image that
// has a lazy source but no pixels gets neither (its size and ok flag are
// cleared, as after a failed rasterisation); images without a lazy source
// are left unchanged. The SVG and image-decoder subsystems replace this
// file under the same name.
#pragma once

#include <cstdint>

#include "paint/image/decoded.h"

namespace svg {

void svg_force_target(image::DecodedImage* img, uint64_t width, uint64_t height);

}  // namespace svg
