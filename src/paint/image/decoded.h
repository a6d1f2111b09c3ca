// The decoded-image record that display lists, the canvas and frame
// registries and the painters pass around: ten 64-bit words describing a
// block of straight-alpha RGBA pixels. Display commands and boxes hold the
// record's address as a number. The image decoders fill these records; this
// module holds the record and the pixel reader that needs no decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image {

struct DecodedImage {
  uint8_t* pixels;     // RGBA bytes in memory order, straight alpha, rows without gaps; may be null
  uint64_t width;      // pixels per row
  uint64_t height;     // rows
  uint64_t byte_size;  // size of the pixel block
  uint64_t ok;         // non-zero: usable
  uint64_t density;    // values below 2 mean 1
  uint64_t* lazy;      // page-heap block whose first word is its byte size, or null
  uint64_t natural_width;   // 0 = not given
  uint64_t natural_height;  // 0 = not given
  uint64_t ratio_only;      // 1: the image gives an aspect ratio but no size of its own
};
static_assert(sizeof(DecodedImage) == 80);
static_assert(offsetof(DecodedImage, lazy) == 48 && offsetof(DecodedImage, ratio_only) == 72);

// Colour 0xAARRGGBB (straight alpha) of pixel (x, y); 0 outside the image,
// for a null image, one that is not ok or one whose pixel block is too small.
uint32_t image_pixel(const DecodedImage* img, uint64_t x, uint64_t y);

// The record behind a number held in a command or a box (0 = none).
inline DecodedImage* image_at(uint64_t handle) {
  return reinterpret_cast<DecodedImage*>(handle);
}
inline uint64_t image_handle(const DecodedImage* img) {
  return reinterpret_cast<uint64_t>(img);
}

}  // namespace image
