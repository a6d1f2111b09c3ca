// SHA-1 (FIPS 180-4) for the WebSocket handshake, standing in for the
// cryptography library's implementation.
#include "net/ws/sha1_standin.h"

namespace sha1 {

namespace {

uint32_t rol(uint32_t v, int n) {
  return (v << n) | (v >> (32 - n));
}

void compress(Sha1State* s, const uint8_t* p) {
  uint32_t w[80];
  for (int i = 0; i < 16; i++)
    w[i] = uint32_t{p[4 * i]} << 24 | uint32_t{p[4 * i + 1]} << 16 | uint32_t{p[4 * i + 2]} << 8 |
           p[4 * i + 3];
  for (int i = 16; i < 80; i++) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = static_cast<uint32_t>(s->h[0]), b = static_cast<uint32_t>(s->h[1]),
           c = static_cast<uint32_t>(s->h[2]), d = static_cast<uint32_t>(s->h[3]),
           e = static_cast<uint32_t>(s->h[4]);
  for (int i = 0; i < 80; i++) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    uint32_t t = rol(a, 5) + f + e + k + w[i];
    e = d, d = c, c = rol(b, 30), b = a, a = t;
  }
  s->h[0] = static_cast<uint32_t>(s->h[0] + a);
  s->h[1] = static_cast<uint32_t>(s->h[1] + b);
  s->h[2] = static_cast<uint32_t>(s->h[2] + c);
  s->h[3] = static_cast<uint32_t>(s->h[3] + d);
  s->h[4] = static_cast<uint32_t>(s->h[4] + e);
}

}  // namespace

Sha1State* sha1_new(Sha1State* s) {
  s->h[0] = 0x67452301;
  s->h[1] = 0xEFCDAB89;
  s->h[2] = 0x98BADCFE;
  s->h[3] = 0x10325476;
  s->h[4] = 0xC3D2E1F0;
  for (uint8_t& b : s->block) b = 0;
  s->block_len = 0;
  s->total = 0;
  return s;
}

void sha1_update(Sha1State* s, const uint8_t* data, uint64_t n) {
  s->total += n;
  for (uint64_t i = 0; i < n; i++) {
    s->block[s->block_len++] = data[i];
    if (s->block_len == 64) {
      compress(s, s->block);
      s->block_len = 0;
    }
  }
}

void sha1_final(Sha1State* s, uint8_t out[20]) {
  uint64_t bits = s->total * 8;
  s->block[s->block_len++] = 0x80;
  if (s->block_len > 56) {
    while (s->block_len < 64) s->block[s->block_len++] = 0;
    compress(s, s->block);
    s->block_len = 0;
  }
  while (s->block_len < 56) s->block[s->block_len++] = 0;
  for (int i = 7; i >= 0; i--) s->block[s->block_len++] = static_cast<uint8_t>(bits >> (8 * i));
  compress(s, s->block);
  s->block_len = 0;
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 4; j++) out[4 * i + j] = static_cast<uint8_t>(s->h[i] >> (24 - 8 * j));
}

}  // namespace sha1
