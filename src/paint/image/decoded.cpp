// Reading single pixels of a decoded image.
#include "paint/image/decoded.h"

namespace image {

uint32_t image_pixel(const DecodedImage* img, uint64_t x, uint64_t y) {
  if (img == nullptr || img->ok == 0 || img->pixels == nullptr) return 0;
  if (x >= img->width || y >= img->height) return 0;
  // width and height are below 2^32 for any block that exists, but the
  // record may be damaged: check the offset against the block's size.
  if (img->width > (img->byte_size / 4) / (img->height == 0 ? 1 : img->height)) return 0;
  uint64_t off = (y * img->width + x) * 4;
  if (off + 4 > img->byte_size) return 0;
  const uint8_t* p = img->pixels + off;
  return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

}  // namespace image
