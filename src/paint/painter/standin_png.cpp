// Stand-in for the PNG decoder (see standin_png.h).
#include "paint/painter/standin_png.h"

namespace png {

bool decode_png(const uint8_t*, uint64_t, image::DecodedImage* out) {
  *out = image::DecodedImage{};
  return false;
}

void decoded_free(image::DecodedImage* img) {
  *img = image::DecodedImage{};
}

}  // namespace png
