// SHA-512 and SHA-384 (FIPS 180-4) over one streaming state layout; the
// digest length is fixed when the state is made.
#pragma once

#include <cstdint>

namespace sha512 {

// A plain value: no heap, no release, copyable as bytes.
struct Sha512 {
  uint64_t h[8];
  uint64_t k[80];  // this state's copy of the round constants
  uint8_t block[128];
  uint64_t fill;
  uint64_t total;    // message bytes, one 64-bit count
  uint64_t out_len;  // 64 for SHA-512, 48 for SHA-384
};

Sha512* sha512_new(Sha512* s);
Sha512* sha384_new(Sha512* s);
void sha512_update(Sha512* s, const uint8_t* data, uint64_t len);
// Pads and writes out_len bytes of digest.
void sha512_final(Sha512* s, uint8_t* out);
void sha512(const uint8_t* data, uint64_t len, uint8_t* out);
void sha384(const uint8_t* data, uint64_t len, uint8_t* out);
void sha512_block(Sha512* s, const uint8_t* block);
// x rotated right by n (0..64); n = 0 returns x.
uint64_t rotr64(uint64_t x, uint64_t n);

}  // namespace sha512
