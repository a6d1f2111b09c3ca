// Stand-in for the PNG decoder that colour-bitmap glyphs need: it decodes
// nothing and reports failure, so such glyphs fall back to their outlines.
// The image-decoder subsystem replaces this file under the same name.
#pragma once

#include <cstdint>

#include "paint/image/decoded.h"

namespace png {

bool decode_png(const uint8_t* data, uint64_t length, image::DecodedImage* out);
// Releases what a successful decode_png gave the image.
void decoded_free(image::DecodedImage* img);

}  // namespace png
