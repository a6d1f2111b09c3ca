// SHA-1: streaming update, padding and the 80-round compression function.
#include "std/crypto/sha1.h"

#include "std/crypto/md_internal.h"

namespace sha1 {

namespace {

inline uint32_t rol(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

}  // namespace

uint64_t rotl32(uint64_t x, uint64_t n) {
  x &= 0xFFFFFFFF;
  if (n == 0 || n >= 32) return x;
  return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF;
}

Sha1* sha1_new(Sha1* s) {
  s->h[0] = 0x67452301;
  s->h[1] = 0xEFCDAB89;
  s->h[2] = 0x98BADCFE;
  s->h[3] = 0x10325476;
  s->h[4] = 0xC3D2E1F0;
  for (int i = 0; i < 64; i++) s->block[i] = 0;
  s->fill = 0;
  s->total = 0;
  return s;
}

void sha1_block(Sha1* s, const uint8_t* p) {
  uint32_t w[80];
  for (int t = 0; t < 16; t++)
    w[t] = (uint32_t{p[4 * t]} << 24) | (uint32_t{p[4 * t + 1]} << 16) |
           (uint32_t{p[4 * t + 2]} << 8) | p[4 * t + 3];
  for (int t = 16; t < 80; t++) w[t] = rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  auto a = static_cast<uint32_t>(s->h[0]), b = static_cast<uint32_t>(s->h[1]);
  auto c = static_cast<uint32_t>(s->h[2]), d = static_cast<uint32_t>(s->h[3]);
  auto e = static_cast<uint32_t>(s->h[4]);
  for (int t = 0; t < 80; t++) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t tmp = rol(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = rol(b, 30);
    b = a;
    a = tmp;
  }
  s->h[0] = (s->h[0] + a) & 0xFFFFFFFF;
  s->h[1] = (s->h[1] + b) & 0xFFFFFFFF;
  s->h[2] = (s->h[2] + c) & 0xFFFFFFFF;
  s->h[3] = (s->h[3] + d) & 0xFFFFFFFF;
  s->h[4] = (s->h[4] + e) & 0xFFFFFFFF;
}

void sha1_update(Sha1* s, const uint8_t* data, uint64_t len) {
  md::absorb<64>(s->block, &s->fill, &s->total, data, len, [s](const uint8_t* p, uint64_t n) {
    for (uint64_t i = 0; i < n; i++) sha1_block(s, p + 64 * i);
  });
}

void sha1_final(Sha1* s, uint8_t* out) {
  uint8_t pad[72];
  uint64_t total = s->total;
  sha1_update(s, pad, md::padding<64, 8>(s->fill, total, pad));
  s->total = total;
  md::put_words32(s->h, 5, out);
}

void sha1(const uint8_t* data, uint64_t len, uint8_t* out) {
  Sha1 s;
  sha1_new(&s);
  sha1_update(&s, data, len);
  sha1_final(&s, out);
}

}  // namespace sha1
