// SHA-1 (FIPS 180-4) over a streaming state the caller owns. It serves old
// certificate signatures, the WebSocket accept key and HMAC-SHA-1.
#pragma once

#include <cstdint>

namespace sha1 {

// A plain value: no heap, no release, copyable as bytes.
struct Sha1 {
  uint64_t h[5];  // 32-bit hash words
  uint8_t block[64];
  uint64_t fill;
  uint64_t total;
};

Sha1* sha1_new(Sha1* s);
void sha1_update(Sha1* s, const uint8_t* data, uint64_t len);
// Pads and writes the 20-byte digest.
void sha1_final(Sha1* s, uint8_t* out);
void sha1(const uint8_t* data, uint64_t len, uint8_t* out);
void sha1_block(Sha1* s, const uint8_t* block);
// The low 32 bits of x rotated left by n (0..32).
uint64_t rotl32(uint64_t x, uint64_t n);

}  // namespace sha1
