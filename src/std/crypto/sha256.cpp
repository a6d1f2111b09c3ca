// SHA-256: streaming update and padding, the portable compression function,
// and the hand-over of whole block runs to the SHA instructions.
#include "std/crypto/sha256.h"

#include "std/crypto/accel.h"
#include "std/crypto/md_internal.h"

namespace sha256 {

namespace {

constexpr uint64_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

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
  for (int i = 0; i < 64; i++) s->k[i] = accel::kSha256Round[i];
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
  md::absorb<64>(s->block, &s->fill, &s->total, data, len,
                 [s](const uint8_t* p, uint64_t n) { sha256_blocks(s, p, n); });
}

void sha256_final(Sha256* s, uint8_t* out) {
  // The padding takes the same compression path as the message.
  uint8_t pad[72];
  uint64_t total = s->total;
  sha256_update(s, pad, md::padding<64, 8>(s->fill, total, pad));
  s->total = total;
  md::put_words32(s->h, 8, out);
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
