// AES-GCM: key set-up with Shoup's 4-bit tables, GHASH, counter mode, and
// the seal and open operations.
#include "std/crypto/gcm.h"

#include "std/crypto/accel.h"

namespace gcm {

namespace {

constexpr uint64_t kReduce = 0xE100000000000000ULL;

// V·x: a one-bit right shift across the pair with the reduction when a bit
// falls out of lo.
Gf128 times_x(Gf128 v) {
  uint64_t out_bit = v.lo & 1;
  Gf128 r;
  r.lo = (v.lo >> 1) | (v.hi << 63);
  r.hi = v.hi >> 1;
  if (out_bit) r.hi ^= kReduce;
  return r;
}

inline void encrypt_block(const GcmKey* k, const uint8_t* in, uint8_t* out) {
  if (k->aes.use_ni)
    accel::aes128_ni_encrypt_block(&k->aes, in, out);
  else
    aes::aes_encrypt_block_soft(&k->aes, in, out);
}

}  // namespace

uint64_t be64(const uint8_t* bytes, uint64_t off) {
  uint64_t v = 0;
  for (int i = 0; i < 8; i++) v = (v << 8) | bytes[off + i];
  return v;
}

void put_be64(uint8_t* bytes, uint64_t off, uint64_t v) {
  for (int i = 0; i < 8; i++) bytes[off + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

uint64_t gcm_rem4(uint64_t n) {
  uint64_t w = 0;
  for (int r = 0; r < 4; r++)
    if (n & (uint64_t{1} << r)) w ^= uint64_t{0xE1} << (53 + r);
  return w;
}

void gcm_table(GcmKey* k) {
  k->hh[0] = 0;
  k->hl[0] = 0;
  k->hh[8] = k->h_hi;
  k->hl[8] = k->h_lo;
  Gf128 v{k->h_hi, k->h_lo};
  for (int i = 4; i >= 1; i /= 2) {
    v = times_x(v);
    k->hh[i] = v.hi;
    k->hl[i] = v.lo;
  }
  for (uint64_t n = 0; n < 16; n++) k->rem[n] = gcm_rem4(n);
  for (int i = 2; i <= 8; i *= 2)
    for (int j = 1; j < i; j++) {
      k->hh[i + j] = k->hh[i] ^ k->hh[j];
      k->hl[i + j] = k->hl[i] ^ k->hl[j];
    }
}

GcmKey gcm_new(const uint8_t* key, uint64_t key_len) {
  GcmKey k{};
  if (key_len != 16) return k;
  k.aes = aes::aes128_new(key);
  uint8_t zero[16] = {}, h[16];
  encrypt_block(&k, zero, h);
  k.h_hi = be64(h, 0);
  k.h_lo = be64(h, 8);
  gcm_table(&k);
  k.ready = true;
  return k;
}

Gf128 gf_mul4(const GcmKey* k, Gf128 x) {
  Gf128 z{0, 0};
  bool first = true;
  for (int byte_index = 15; byte_index >= 0; byte_index--) {
    uint64_t byte = byte_index < 8 ? (x.hi >> (8 * (7 - byte_index))) & 0xFF
                                   : (x.lo >> (8 * (15 - byte_index))) & 0xFF;
    uint64_t nibbles[2] = {byte & 15, byte >> 4};
    for (uint64_t nib : nibbles) {
      if (first) {
        z.hi = k->hh[nib];
        z.lo = k->hl[nib];
        first = false;
        continue;
      }
      uint64_t r = z.lo & 15;
      z.lo = (z.hi << 60) | (z.lo >> 4);
      z.hi = (z.hi >> 4) ^ k->rem[r];
      z.hi ^= k->hh[nib];
      z.lo ^= k->hl[nib];
    }
  }
  return z;
}

Gf128 gf_mul(Gf128 x, Gf128 y) {
  Gf128 z{0, 0};
  Gf128 v = y;
  for (int i = 0; i < 128; i++) {
    uint64_t bit = i < 64 ? (x.hi >> (63 - i)) & 1 : (x.lo >> (127 - i)) & 1;
    if (bit) {
      z.hi ^= v.hi;
      z.lo ^= v.lo;
    }
    v = times_x(v);
  }
  return z;
}

void ghash(const GcmKey* k, const uint8_t* data, uint64_t len, Gf128* y) {
  for (uint64_t off = 0; off + 16 <= len; off += 16) {
    y->hi ^= be64(data, off);
    y->lo ^= be64(data, off + 8);
    *y = gf_mul4(k, *y);
  }
}

void ghash_pad(const GcmKey* k, const uint8_t* data, uint64_t len, Gf128* y) {
  uint64_t whole = len & ~uint64_t{15};
  ghash(k, data, whole, y);
  if (whole == len) return;
  uint8_t last[16] = {};
  for (uint64_t i = whole; i < len; i++) last[i - whole] = data[i];
  ghash(k, last, 16, y);
}

void gctr(const GcmKey* k, const uint8_t* icb, const uint8_t* in, uint64_t len, uint8_t* out) {
  uint8_t cb[16];
  for (int i = 0; i < 16; i++) cb[i] = icb[i];
  uint32_t ctr =
      (uint32_t{cb[12]} << 24) | (uint32_t{cb[13]} << 16) | (uint32_t{cb[14]} << 8) | cb[15];
  for (uint64_t off = 0; off < len; off += 16) {
    uint8_t ks[16];
    encrypt_block(k, cb, ks);
    uint64_t n = len - off < 16 ? len - off : 16;
    for (uint64_t i = 0; i < n; i++) out[off + i] = in[off + i] ^ ks[i];
    ctr++;
    cb[12] = static_cast<uint8_t>(ctr >> 24);
    cb[13] = static_cast<uint8_t>(ctr >> 16);
    cb[14] = static_cast<uint8_t>(ctr >> 8);
    cb[15] = static_cast<uint8_t>(ctr);
  }
}

void tag_of(const GcmKey* k, const uint8_t* j0, const uint8_t* ad, uint64_t ad_len,
            const uint8_t* ct, uint64_t ct_len, uint8_t* tag) {
  Gf128 y{0, 0};
  ghash_pad(k, ad, ad_len, &y);
  ghash_pad(k, ct, ct_len, &y);
  uint8_t lens[16];
  put_be64(lens, 0, ad_len * 8);
  put_be64(lens, 8, ct_len * 8);
  ghash(k, lens, 16, &y);
  uint8_t s[16];
  put_be64(s, 0, y.hi);
  put_be64(s, 8, y.lo);
  gctr(k, j0, s, 16, tag);
}

void make_j0(const uint8_t* nonce, uint8_t* out) {
  for (int i = 0; i < 12; i++) out[i] = nonce[i];
  out[12] = 0;
  out[13] = 0;
  out[14] = 0;
  out[15] = 1;
}

bool gcm_seal(const uint8_t* key, uint64_t key_len, const uint8_t* nonce, const uint8_t* ad,
              uint64_t ad_len, const uint8_t* pt, uint64_t n, uint8_t* out) {
  GcmKey k = gcm_new(key, key_len);
  if (!k.ready) return false;
  uint8_t j0[16], first[16];
  make_j0(nonce, j0);
  for (int i = 0; i < 16; i++) first[i] = j0[i];
  first[15] = 2;
  gctr(&k, first, pt, n, out);
  tag_of(&k, j0, ad, ad_len, out, n, out + n);
  return true;
}

bool gcm_open(const uint8_t* key, uint64_t key_len, const uint8_t* nonce, const uint8_t* ad,
              uint64_t ad_len, const uint8_t* in, uint64_t m, uint8_t* out) {
  if (m < 16) return false;
  GcmKey k = gcm_new(key, key_len);
  if (!k.ready) return false;
  uint64_t c = m - 16;
  uint8_t j0[16], tag[16];
  make_j0(nonce, j0);
  tag_of(&k, j0, ad, ad_len, in, c, tag);
  uint8_t diff = 0;
  for (int i = 0; i < 16; i++) diff |= static_cast<uint8_t>(tag[i] ^ in[c + i]);
  __asm__("" : "+r"(diff));
  if (diff != 0) return false;
  uint8_t first[16];
  for (int i = 0; i < 16; i++) first[i] = j0[i];
  first[15] = 2;
  gctr(&k, first, in, c, out);
  return true;
}

}  // namespace gcm
