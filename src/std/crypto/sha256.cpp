// SHA-256: streaming update and padding, the portable compression function,
// and the hand-over of whole block runs to the SHA instructions.
#include "std/crypto/sha256.h"

#include "lib/gc/rt.h"
#include "std/crypto/accel.h"

namespace sha256 {

namespace {

constexpr uint64_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr uint64_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

inline uint32_t ror(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

inline uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

uint64_t rotr32(uint64_t x, uint64_t n) {
  x &= 0xFFFFFFFF;
  if (n == 0 || n >= 32) return x;
  return ((x >> n) | (x << (32 - n))) & 0xFFFFFFFF;
}

Sha256* sha256_new(Sha256* s) {
  for (int i = 0; i < 8; i++) s->h[i] = kInit[i];
  for (int i = 0; i < 64; i++) s->k[i] = kRound[i];
  for (int i = 0; i < 64; i++) s->block[i] = 0;
  s->fill = 0;
  s->total = 0;
  s->accel = accel::accel_sha();
  return s;
}

Sha256* sha256_new_soft(Sha256* s) {
  sha256_new(s);
  s->accel = false;
  return s;
}

// The words are 32-bit values; arithmetic on uint32_t is arithmetic modulo
// 2^32, exactly what masking 64-bit sums would give.
void sha256_block(Sha256* s, const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; t++) w[t] = be32(block + 4 * t);
  for (int t = 16; t < 64; t++) {
    uint32_t x = w[t - 15], y = w[t - 2];
    uint32_t s0 = ror(x, 7) ^ ror(x, 18) ^ (x >> 3);
    uint32_t s1 = ror(y, 17) ^ ror(y, 19) ^ (y >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  auto a = static_cast<uint32_t>(s->h[0]), b = static_cast<uint32_t>(s->h[1]);
  auto c = static_cast<uint32_t>(s->h[2]), d = static_cast<uint32_t>(s->h[3]);
  auto e = static_cast<uint32_t>(s->h[4]), f = static_cast<uint32_t>(s->h[5]);
  auto g = static_cast<uint32_t>(s->h[6]), h = static_cast<uint32_t>(s->h[7]);
  for (int t = 0; t < 64; t++) {
    uint32_t t1 = h + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) +
                  static_cast<uint32_t>(s->k[t]) + w[t];
    uint32_t t2 = (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  s->h[0] = (s->h[0] + a) & 0xFFFFFFFF;
  s->h[1] = (s->h[1] + b) & 0xFFFFFFFF;
  s->h[2] = (s->h[2] + c) & 0xFFFFFFFF;
  s->h[3] = (s->h[3] + d) & 0xFFFFFFFF;
  s->h[4] = (s->h[4] + e) & 0xFFFFFFFF;
  s->h[5] = (s->h[5] + f) & 0xFFFFFFFF;
  s->h[6] = (s->h[6] + g) & 0xFFFFFFFF;
  s->h[7] = (s->h[7] + h) & 0xFFFFFFFF;
}

void sha256_blocks(Sha256* s, const uint8_t* data, uint64_t count) {
  if (!s->accel) {
    for (uint64_t i = 0; i < count; i++) sha256_block(s, data + 64 * i);
    return;
  }
  uint32_t words[8];
  for (int i = 0; i < 8; i++) words[i] = static_cast<uint32_t>(s->h[i]);
  accel::sha256_ni_blocks(words, data, count);
  for (int i = 0; i < 8; i++) s->h[i] = words[i];
}

void sha256_update(Sha256* s, const uint8_t* data, uint64_t len) {
  // The bit length must fit in 64 bits: a message stays below 2^61 bytes.
  if (len > (uint64_t{1} << 61) || s->total > (uint64_t{1} << 61) - len)
    rt::panic("SHA-256 message length overflow");
  s->total += len;
  uint64_t i = 0;
  if (s->fill > 0) {
    while (s->fill < 64 && i < len) s->block[s->fill++] = data[i++];
    if (s->fill < 64) return;
    sha256_blocks(s, s->block, 1);
    s->fill = 0;
  }
  uint64_t whole = (len - i) / 64;
  if (whole > 0) {
    sha256_blocks(s, data + i, whole);
    i += 64 * whole;
  }
  while (i < len) s->block[s->fill++] = data[i++];
}

void sha256_final(Sha256* s, uint8_t* out) {
  uint64_t bits = s->total * 8;
  uint8_t pad[72] = {};
  pad[0] = 0x80;
  uint64_t n = 1;
  while ((s->fill + n) % 64 != 56) n++;
  for (int i = 0; i < 8; i++) pad[n + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  // The padding takes the same compression path as the message; its bytes
  // do not count towards the length, which is already fixed above.
  uint64_t total = s->total;
  sha256_update(s, pad, n + 8);
  s->total = total;
  for (int i = 0; i < 8; i++) {
    auto w = static_cast<uint32_t>(s->h[i]);
    out[4 * i] = static_cast<uint8_t>(w >> 24);
    out[4 * i + 1] = static_cast<uint8_t>(w >> 16);
    out[4 * i + 2] = static_cast<uint8_t>(w >> 8);
    out[4 * i + 3] = static_cast<uint8_t>(w);
  }
}

void sha256(const uint8_t* data, uint64_t len, uint8_t* out) {
  Sha256 s;
  sha256_new(&s);
  sha256_update(&s, data, len);
  sha256_final(&s, out);
}

void sha256_soft(const uint8_t* data, uint64_t len, uint8_t* out) {
  Sha256 s;
  sha256_new_soft(&s);
  sha256_update(&s, data, len);
  sha256_final(&s, out);
}

}  // namespace sha256
