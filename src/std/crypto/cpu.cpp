// Processor feature query over CPUID.
#include "std/crypto/cpu.h"

#include <cpuid.h>

namespace cpu {

uint32_t features() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  unsigned top = a;
  if (top < 1) return 0;
  __cpuid(1, a, b, c, d);
  uint32_t f = 0;
  if (d & (1u << 26)) f |= kSse2;
  if (c & (1u << 19)) f |= kSse41;
  if (c & (1u << 20)) f |= kSse42;
  if (c & (1u << 25)) f |= kAes;
  if (c & (1u << 1)) f |= kPclmul;
  if (c & (1u << 9)) f |= kSsse3;
  if (top >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    if (b & (1u << 29)) f |= kSha;
    if (b & (1u << 5)) f |= kAvx2;
    if (b & (1u << 8)) f |= kBmi2;
  }
  return f;
}

}  // namespace cpu
