// Stand-in for the cryptography library's SHA-1 (FIPS 180-4), with the
// record and calls that library offers, until it is in the tree. The
// WebSocket handshake's accept value is its only user here.
#pragma once

#include <cstdint>

namespace sha1 {

struct Sha1State {
  uint64_t h[5];  // chaining words, low 32 bits used
  uint8_t block[64];
  uint64_t block_len;  // bytes waiting in `block`
  uint64_t total;      // bytes fed so far
};

Sha1State* sha1_new(Sha1State* s);
void sha1_update(Sha1State* s, const uint8_t* data, uint64_t n);
// Pads, hashes the last block(s) and writes the 20-byte digest.
void sha1_final(Sha1State* s, uint8_t out[20]);

}  // namespace sha1
