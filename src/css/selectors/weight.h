// Packed selector specificity: the three counts (ids; classes, attributes and
// pseudo-classes; types and pseudo-elements) in one u32, each saturated at
// 1023, so that packed values order as unsigned integers.
#pragma once

#include <cstdint>

namespace specpack {

// a in bits 20-29, b in bits 10-19, c in bits 0-9; bits 30-31 are 0.
uint32_t spec_pack(uint32_t a, uint32_t b, uint32_t c);
inline uint32_t spec_a(uint32_t packed) {
  return (packed >> 20) & 1023;
}
inline uint32_t spec_b(uint32_t packed) {
  return (packed >> 10) & 1023;
}
inline uint32_t spec_c(uint32_t packed) {
  return packed & 1023;
}

}  // namespace specpack
