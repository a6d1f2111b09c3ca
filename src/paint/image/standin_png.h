// Stand-in for the image decoders' PNG decoding, as the clipboard images,
// site icons and colour-bitmap glyphs use it: non-interlaced PNG files of 8-bit grey, grey with
// alpha, RGB, RGBA and palette images become straight RGBA pixels. Everything else is refused. The
// real decoder replaces this file without changing callers.
#pragma once

#include <cstdint>

#include "paint/image/decoded.h"

namespace png {

using image::DecodedImage;

bool decode_png(const uint8_t* data, uint64_t n, DecodedImage* image);
// Releases what decode_png gave the image and clears the record.
void decoded_free(DecodedImage* image);

}  // namespace png
