// SHA-256 (FIPS 180-4) over a streaming state the caller owns. Each state
// decides when it is made whether its blocks run on the processor's SHA
// instructions or on the portable compression function; both give the same
// digests.
#pragma once

#include <cstdint>

namespace sha256 {

// A plain value: no heap, no release, copyable as bytes. The hash words keep
// 32-bit values in 64-bit slots.
struct Sha256 {
  uint64_t h[8];
  uint64_t k[64];  // this state's copy of the round constants
  uint8_t block[64];
  uint64_t fill;   // bytes waiting in block, 0..63 between calls
  uint64_t total;  // message bytes fed in so far
  bool accel;      // blocks go to the processor's SHA instructions
};

// Fresh state; accel when the processor has the SHA extensions. Returns s.
Sha256* sha256_new(Sha256* s);
// Fresh state that always uses the portable path. Returns s.
Sha256* sha256_new_soft(Sha256* s);
void sha256_update(Sha256* s, const uint8_t* data, uint64_t len);
// Pads and writes the 32-byte digest. The state is then finished: a new
// message needs sha256_new again.
void sha256_final(Sha256* s, uint8_t* out);

void sha256(const uint8_t* data, uint64_t len, uint8_t* out);
void sha256_soft(const uint8_t* data, uint64_t len, uint8_t* out);

// Compresses `count` 64-byte blocks into h on the state's path; block, fill
// and total are not touched.
void sha256_blocks(Sha256* s, const uint8_t* data, uint64_t count);
// The portable compression of one block.
void sha256_block(Sha256* s, const uint8_t* block);
// The low 32 bits of x rotated right by n (0..32).
uint64_t rotr32(uint64_t x, uint64_t n);

}  // namespace sha256
