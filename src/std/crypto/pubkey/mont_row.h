// One row of a Montgomery product by coarsely integrated operand scanning on
// 32-bit limbs held in 64-bit words, shared by the general big-integer
// arithmetic and the curve field arithmetic. Only limb counts steer the
// loops: no branch and no table index depends on a limb's value.
#pragma once

#include <cstdint>

namespace big {

// t (n + 2 words) += x * y, then one reduction step by the modulus m with
// neg_inv = -m^-1 mod 2^32, shifting t down by one limb. Y is any unsigned
// limb type.
template <typename Y>
inline void cios_row(uint64_t x, const Y* y, const uint32_t* m, uint64_t neg_inv, uint64_t n,
                     uint64_t* t) {
  constexpr uint64_t kLow32 = 0xFFFFFFFF;
  uint64_t c = 0;
  for (uint64_t j = 0; j < n; j++) {
    uint64_t s = t[j] + x * y[j] + c;
    t[j] = s & kLow32;
    c = s >> 32;
  }
  uint64_t s = t[n] + c;
  t[n] = s & kLow32;
  t[n + 1] += s >> 32;
  uint64_t q = (t[0] * neg_inv) & kLow32;
  s = t[0] + q * m[0];
  c = s >> 32;
  for (uint64_t j = 1; j < n; j++) {
    s = t[j] + q * m[j] + c;
    t[j - 1] = s & kLow32;
    c = s >> 32;
  }
  s = t[n] + c;
  t[n - 1] = s & kLow32;
  t[n] = t[n + 1] + (s >> 32);
  t[n + 1] = 0;
}

}  // namespace big
