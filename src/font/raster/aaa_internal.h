// Helpers shared by the parts of the analytic scan converter.
#pragma once

#include "font/raster/aaa.h"

namespace aaa {

// The edge in slot `slot` of the edge store.
inline AaEdge& E(int64_t slot) {
  return edge_store[slot];
}

}  // namespace aaa
