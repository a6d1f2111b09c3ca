// Stand-in for the pixel surface record as far as the canvas registry reads
// it: the premultiplied pixel words and the size. The pixel-surface module
// declares the full record under the same name with these fields first;
// this file goes when that module is in the tree.
#pragma once

#include <cstdint>

namespace canvas {

struct Canvas {
  uint32_t* pixels;  // width * height words, bytes R, G, B, A, premultiplied; null until sized
  uint64_t width;
  uint64_t height;
};

}  // namespace canvas
