// Stand-in for the lazy image sources (see standin_svg.h).
#include "paint/painter/standin_svg.h"

namespace svg {

void svg_force_target(image::DecodedImage* img, uint64_t, uint64_t) {
  if (img == nullptr || img->lazy == nullptr || img->pixels != nullptr) return;
  img->width = 0;
  img->height = 0;
  img->ok = 0;
}

}  // namespace svg
