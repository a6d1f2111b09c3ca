// Processor feature query: which instruction-set extensions this processor
// offers, read with CPUID. The cryptography code chooses its processor paths
// with it.
#pragma once

#include <cstdint>

namespace cpu {

// Feature bits of features().
inline constexpr uint32_t kSse2 = 1u << 0;
inline constexpr uint32_t kSse41 = 1u << 1;
inline constexpr uint32_t kSse42 = 1u << 2;
inline constexpr uint32_t kAes = 1u << 3;
inline constexpr uint32_t kPclmul = 1u << 4;
inline constexpr uint32_t kSha = 1u << 5;
inline constexpr uint32_t kAvx2 = 1u << 6;
inline constexpr uint32_t kBmi2 = 1u << 7;
inline constexpr uint32_t kSsse3 = 1u << 8;

// The feature mask, built from CPUID at every call (nothing is cached):
// SSE2, SSE4.1, SSE4.2, AES, PCLMULQDQ and SSSE3 from leaf 1; SHA, AVX2 and
// BMI2 from leaf 7 only when the highest standard leaf is at least 7; 0 when
// the highest standard leaf is below 1.
uint32_t features();

inline bool has_aes() {
  return (features() & kAes) != 0;
}
inline bool has_ssse3() {
  return (features() & kSsse3) != 0;
}
inline bool has_sha() {
  return (features() & kSha) != 0;
}

}  // namespace cpu
