// Stand-in for the image decoders' PNG decoding, as the clipboard images
// use it: non-interlaced PNG files of 8-bit grey, grey with alpha, RGB,
// RGBA and palette images become straight RGBA pixels. Everything else is
// refused. The real decoder replaces this file without changing callers.
#pragma once

#include <cstdint>

namespace png {

struct DecodedImage {
  uint8_t* pixels;  // width x height x 4 bytes R, G, B, A, top row first (page heap)
  uint64_t width;
  uint64_t height;
  uint64_t bytes;  // byte size of the pixel block
  uint8_t ok;
  uint8_t* lazy;  // a lazy source block (first word: its byte size), or null
};

bool decode_png(const uint8_t* data, uint64_t n, DecodedImage* image);

}  // namespace png
