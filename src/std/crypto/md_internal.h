// The streaming input and the padding shared by the SHA-1 and SHA-2 hashes
// (FIPS 180-4 section 5.1): partial blocks wait in the state's buffer, whole
// blocks go straight from the caller's data to the compression function.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace md {

// Absorbs len bytes into a state with a B-byte block buffer; compress(data,
// count) compresses count whole blocks. The message stays below 2^61 bytes
// so that its bit length fits in 64 bits.
template <uint64_t B, typename Compress>
void absorb(uint8_t* block, uint64_t* fill, uint64_t* total, const uint8_t* data, uint64_t len,
            Compress compress) {
  if (len > (uint64_t{1} << 61) || *total > (uint64_t{1} << 61) - len)
    rt::panic("hash message length overflow");
  *total += len;
  uint64_t i = 0;
  if (*fill > 0) {
    while (*fill < B && i < len) block[(*fill)++] = data[i++];
    if (*fill < B) return;
    compress(block, 1);
    *fill = 0;
  }
  uint64_t whole = (len - i) / B;
  if (whole > 0) {
    compress(data + i, whole);
    i += B * whole;
  }
  while (i < len) block[(*fill)++] = data[i++];
}

// Writes the padding for a message of `total` bytes with `fill` bytes
// pending: 0x80, zeros up to B - L (mod B), then an L-byte length field whose
// last 8 bytes are the bit length big-endian. Returns its length.
template <uint64_t B, uint64_t L>
uint64_t padding(uint64_t fill, uint64_t total, uint8_t* pad) {
  uint64_t n = 1;
  while ((fill + n) % B != B - L) n++;
  for (uint64_t i = 0; i < n + L; i++) pad[i] = 0;
  pad[0] = 0x80;
  uint64_t bits = total * 8;
  for (int i = 0; i < 8; i++) pad[n + L - 8 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  return n + L;
}

// count hash words of 32 bits, big-endian.
inline void put_words32(const uint64_t* h, int count, uint8_t* out) {
  for (int i = 0; i < count; i++)
    for (int j = 0; j < 4; j++) out[4 * i + j] = static_cast<uint8_t>(h[i] >> (24 - 8 * j));
}

}  // namespace md
