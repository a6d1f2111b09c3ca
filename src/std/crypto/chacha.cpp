// ChaCha20 block function and stream, Poly1305 on 26-bit limbs, and the
// ChaCha20-Poly1305 construction of RFC 8439 section 2.8.
#include "std/crypto/chacha.h"

namespace chacha {

namespace {

inline uint32_t rol(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

#define QR(a, b, c, d) \
  a += b;              \
  d = rol(d ^ a, 16);  \
  c += d;              \
  b = rol(b ^ c, 12);  \
  a += b;              \
  d = rol(d ^ a, 8);   \
  c += d;              \
  b = rol(b ^ c, 7);

constexpr uint64_t kMask26 = 0x3FFFFFF;

}  // namespace

uint32_t le32(const uint8_t* buf, uint64_t off) {
  return uint32_t{buf[off]} | (uint32_t{buf[off + 1]} << 8) | (uint32_t{buf[off + 2]} << 16) |
         (uint32_t{buf[off + 3]} << 24);
}

void put_le32(uint8_t* buf, uint64_t off, uint64_t v) {
  for (int i = 0; i < 4; i++) buf[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put_le64(uint8_t* buf, uint64_t off, uint64_t v) {
  for (int i = 0; i < 8; i++) buf[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t rotl32(uint64_t x, uint64_t n) {
  if (n == 0 || n >= 32) return x & 0xFFFFFFFF;
  return ((x << n) | ((x & 0xFFFFFFFF) >> (32 - n))) & 0xFFFFFFFF;
}

void quarter(uint64_t* s, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  s[a] = (s[a] + s[b]) & 0xFFFFFFFF;
  s[d] = rotl32(s[d] ^ s[a], 16);
  s[c] = (s[c] + s[d]) & 0xFFFFFFFF;
  s[b] = rotl32(s[b] ^ s[c], 12);
  s[a] = (s[a] + s[b]) & 0xFFFFFFFF;
  s[d] = rotl32(s[d] ^ s[a], 8);
  s[c] = (s[c] + s[d]) & 0xFFFFFFFF;
  s[b] = rotl32(s[b] ^ s[c], 7);
}

void chacha20_block(const uint8_t* key, const uint8_t* nonce, uint64_t counter, uint8_t* out) {
  uint32_t in[16] = {0x61707865, 0x3320646E, 0x79622D32, 0x6B206574};
  for (int i = 0; i < 8; i++) in[4 + i] = le32(key, 4 * i);
  in[12] = static_cast<uint32_t>(counter);
  for (int i = 0; i < 3; i++) in[13 + i] = le32(nonce, 4 * i);
  uint32_t x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3], x4 = in[4], x5 = in[5], x6 = in[6],
           x7 = in[7], x8 = in[8], x9 = in[9], x10 = in[10], x11 = in[11], x12 = in[12],
           x13 = in[13], x14 = in[14], x15 = in[15];
  for (int i = 0; i < 10; i++) {
    QR(x0, x4, x8, x12)
    QR(x1, x5, x9, x13)
    QR(x2, x6, x10, x14)
    QR(x3, x7, x11, x15)
    QR(x0, x5, x10, x15)
    QR(x1, x6, x11, x12)
    QR(x2, x7, x8, x13)
    QR(x3, x4, x9, x14)
  }
  uint32_t x[16] = {x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, x15};
  for (int i = 0; i < 16; i++) put_le32(out, 4 * static_cast<uint64_t>(i), x[i] + in[i]);
}

void chacha20(const uint8_t* key, const uint8_t* nonce, uint64_t counter, const uint8_t* in,
              uint64_t len, uint8_t* out) {
  auto ctr = static_cast<uint32_t>(counter);
  for (uint64_t off = 0; off < len; off += 64) {
    uint8_t block[64];
    chacha20_block(key, nonce, ctr, block);
    uint64_t n = len - off < 64 ? len - off : 64;
    for (uint64_t j = 0; j < n; j++) out[off + j] = in[off + j] ^ block[j];
    ctr++;
  }
}

// ---- Poly1305 ----

void poly_init(PolyState* st, const uint8_t* key) {
  uint64_t t0 = le32(key, 0), t1 = le32(key, 4), t2 = le32(key, 8), t3 = le32(key, 12);
  st->r[0] = t0 & 0x3FFFFFF;
  st->r[1] = ((t0 >> 26) | (t1 << 6)) & 0x3FFFF03;
  st->r[2] = ((t1 >> 20) | (t2 << 12)) & 0x3FFC0FF;
  st->r[3] = ((t2 >> 14) | (t3 << 18)) & 0x3F03FFF;
  st->r[4] = (t3 >> 8) & 0x00FFFFF;
  for (int i = 0; i < 5; i++) st->acc[i] = 0;
  for (int i = 0; i < 4; i++) st->s[i] = le32(key, 16 + 4 * static_cast<uint64_t>(i));
  st->leftover = 0;
}

void poly_block(PolyState* st, const uint8_t* m, uint64_t flag) {
  uint64_t t0 = le32(m, 0), t1 = le32(m, 4), t2 = le32(m, 8), t3 = le32(m, 12);
  uint64_t h0 = st->acc[0] + (t0 & kMask26);
  uint64_t h1 = st->acc[1] + (((t0 >> 26) | (t1 << 6)) & kMask26);
  uint64_t h2 = st->acc[2] + (((t1 >> 20) | (t2 << 12)) & kMask26);
  uint64_t h3 = st->acc[3] + (((t2 >> 14) | (t3 << 18)) & kMask26);
  uint64_t h4 = st->acc[4] + ((t3 >> 8) | (flag << 24));
  uint64_t r0 = st->r[0], r1 = st->r[1], r2 = st->r[2], r3 = st->r[3], r4 = st->r[4];
  uint64_t s1 = r1 * 5, s2 = r2 * 5, s3 = r3 * 5, s4 = r4 * 5;
  uint64_t d0 = h0 * r0 + h1 * s4 + h2 * s3 + h3 * s2 + h4 * s1;
  uint64_t d1 = h0 * r1 + h1 * r0 + h2 * s4 + h3 * s3 + h4 * s2;
  uint64_t d2 = h0 * r2 + h1 * r1 + h2 * r0 + h3 * s4 + h4 * s3;
  uint64_t d3 = h0 * r3 + h1 * r2 + h2 * r1 + h3 * r0 + h4 * s4;
  uint64_t d4 = h0 * r4 + h1 * r3 + h2 * r2 + h3 * r1 + h4 * r0;
  uint64_t c = d0 >> 26;
  st->acc[0] = d0 & kMask26;
  d1 += c;
  c = d1 >> 26;
  st->acc[1] = d1 & kMask26;
  d2 += c;
  c = d2 >> 26;
  st->acc[2] = d2 & kMask26;
  d3 += c;
  c = d3 >> 26;
  st->acc[3] = d3 & kMask26;
  d4 += c;
  c = d4 >> 26;
  st->acc[4] = d4 & kMask26;
  h0 = st->acc[0] + 5 * c;
  c = h0 >> 26;
  st->acc[0] = h0 & kMask26;
  st->acc[1] += c;
}

void poly_update(PolyState* st, const uint8_t* data, uint64_t len) {
  uint64_t i = 0;
  while (i < len) {
    if (st->leftover > 0 || len - i < 16) {
      st->buf[st->leftover++] = data[i++];
      if (st->leftover == 16) {
        poly_block(st, st->buf, 1);
        st->leftover = 0;
      }
    } else {
      poly_block(st, data + i, 1);
      i += 16;
    }
  }
}

void poly_final(PolyState* st, uint8_t* tag) {
  if (st->leftover > 0) {
    st->buf[st->leftover] = 1;
    for (uint64_t i = st->leftover + 1; i < 16; i++) st->buf[i] = 0;
    poly_block(st, st->buf, 0);
  }
  uint64_t h0 = st->acc[0], h1 = st->acc[1], h2 = st->acc[2], h3 = st->acc[3], h4 = st->acc[4];
  uint64_t c = h1 >> 26;
  h1 &= kMask26;
  h2 += c;
  c = h2 >> 26;
  h2 &= kMask26;
  h3 += c;
  c = h3 >> 26;
  h3 &= kMask26;
  h4 += c;
  c = h4 >> 26;
  h4 &= kMask26;
  h0 += 5 * c;
  c = h0 >> 26;
  h0 &= kMask26;
  h1 += c;

  uint64_t g0 = h0 + 5;
  c = g0 >> 26;
  g0 &= kMask26;
  uint64_t g1 = h1 + c;
  c = g1 >> 26;
  g1 &= kMask26;
  uint64_t g2 = h2 + c;
  c = g2 >> 26;
  g2 &= kMask26;
  uint64_t g3 = h3 + c;
  c = g3 >> 26;
  g3 &= kMask26;
  uint64_t g4 = h4 + c;
  if (g4 >= (uint64_t{1} << 26)) {
    h0 = g0;
    h1 = g1;
    h2 = g2;
    h3 = g3;
    h4 = g4 - (uint64_t{1} << 26);
  }
  uint64_t w0 = (h0 | (h1 << 26)) & 0xFFFFFFFF;
  uint64_t w1 = ((h1 >> 6) | (h2 << 20)) & 0xFFFFFFFF;
  uint64_t w2 = ((h2 >> 12) | (h3 << 14)) & 0xFFFFFFFF;
  uint64_t w3 = ((h3 >> 18) | (h4 << 8)) & 0xFFFFFFFF;
  uint64_t f = w0 + st->s[0];
  put_le32(tag, 0, f);
  f = (f >> 32) + w1 + st->s[1];
  put_le32(tag, 4, f);
  f = (f >> 32) + w2 + st->s[2];
  put_le32(tag, 8, f);
  f = (f >> 32) + w3 + st->s[3];
  put_le32(tag, 12, f);
}

void poly1305(const uint8_t* key, const uint8_t* msg, uint64_t len, uint8_t* tag) {
  PolyState st{};
  poly_init(&st, key);
  poly_update(&st, msg, len);
  poly_final(&st, tag);
}

// ---- The construction ----

void pad16(PolyState* st, uint64_t len) {
  static const uint8_t kZero[16] = {};
  if (len % 16 != 0) poly_update(st, kZero, 16 - len % 16);
}

void mac_it(const uint8_t* k, const uint8_t* ad, uint64_t ad_len, const uint8_t* ct,
            uint64_t ct_len, uint8_t* tag) {
  PolyState st{};
  poly_init(&st, k);
  poly_update(&st, ad, ad_len);
  pad16(&st, ad_len);
  poly_update(&st, ct, ct_len);
  pad16(&st, ct_len);
  uint8_t lens[16];
  put_le64(lens, 0, ad_len);
  put_le64(lens, 8, ct_len);
  poly_update(&st, lens, 16);
  poly_final(&st, tag);
}

bool tag_equal(const uint8_t* a, const uint8_t* b, uint64_t n) {
  uint8_t diff = 0;
  for (uint64_t i = 0; i < n; i++) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  __asm__("" : "+r"(diff));
  return diff == 0;
}

void aead_seal(const uint8_t* key, const uint8_t* nonce, const uint8_t* ad, uint64_t ad_len,
               const uint8_t* pt, uint64_t n, uint8_t* out) {
  uint8_t k0[64];
  chacha20_block(key, nonce, 0, k0);
  chacha20(key, nonce, 1, pt, n, out);
  mac_it(k0, ad, ad_len, out, n, out + n);
}

bool aead_open(const uint8_t* key, const uint8_t* nonce, const uint8_t* ad, uint64_t ad_len,
               const uint8_t* in, uint64_t m, uint8_t* out) {
  if (m < 16) return false;
  uint64_t c = m - 16;
  uint8_t k0[64], t[16];
  chacha20_block(key, nonce, 0, k0);
  mac_it(k0, ad, ad_len, in, c, t);
  if (!tag_equal(t, in + c, 16)) return false;
  chacha20(key, nonce, 1, in, c, out);
  return true;
}

}  // namespace chacha
