// RSA verification: the public operation in Montgomery form, the
// encode-and-compare check of PKCS #1 v1.5, MGF1 and the PSS check.
#include "std/crypto/pubkey/rsa.h"

#include "lib/gc/rt.h"
#include "std/crypto/pubkey/big.h"
#include "std/crypto/sha256.h"
#include "std/crypto/sha512.h"

namespace rsa {

namespace {

constexpr uint64_t kMaxBytes = 544;

// DER encodings of DigestInfo with NULL parameters (RFC 8017 section 9.2,
// note 1), without the digest itself.
constexpr uint8_t kInfoSha1[15] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e,
                                   0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};
constexpr uint8_t kInfoSha256[19] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
constexpr uint8_t kInfoSha384[19] = {0x30, 0x41, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04, 0x30};
constexpr uint8_t kInfoSha512[19] = {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};

// OR of the XORs of n byte pairs, with no early exit.
bool same_bytes(const uint8_t* a, const uint8_t* b, uint64_t n) {
  uint8_t diff = 0;
  for (uint64_t i = 0; i < n; i++) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  __asm__("" : "+r"(diff));
  return diff == 0;
}

}  // namespace

uint64_t hash_size(uint32_t id) {
  switch (id) {
    case kSha1:
      return 20;
    case kSha256:
      return 32;
    case kSha384:
      return 48;
    case kSha512:
      return 64;
    default:
      return 0;
  }
}

bool hash_of(uint32_t id, const uint8_t* data, uint64_t len, uint8_t* out) {
  switch (id) {
    case kSha256:
      sha256::sha256(data, len, out);
      return true;
    case kSha384:
      sha512::sha384(data, len, out);
      return true;
    case kSha512:
      sha512::sha512(data, len, out);
      return true;
    default:
      return false;
  }
}

bool digest_info(uint32_t id, uint8_t* out, uint64_t* out_len) {
  const uint8_t* p;
  uint64_t n;
  switch (id) {
    case kSha1:
      p = kInfoSha1;
      n = sizeof kInfoSha1;
      break;
    case kSha256:
      p = kInfoSha256;
      n = sizeof kInfoSha256;
      break;
    case kSha384:
      p = kInfoSha384;
      n = sizeof kInfoSha384;
      break;
    case kSha512:
      p = kInfoSha512;
      n = sizeof kInfoSha512;
      break;
    default:
      return false;
  }
  for (uint64_t i = 0; i < n; i++) out[i] = p[i];
  *out_len = n;
  return true;
}

bool rsa_public_op(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                   const uint8_t* s, uint64_t s_len, uint8_t* out) {
  if (s_len != n_len || n_len > kMaxBytes) return false;
  big::Big N, E, S;
  if (!big::big_from_be(&N, n, n_len) || !big::big_odd(&N)) return false;
  if (!big::big_from_be(&E, e, e_len)) return false;
  if (big::big_equal_u32(&E, 0) || big::big_equal_u32(&E, 1)) return false;
  if (!big::big_from_be(&S, s, s_len) || big::big_cmp(&S, &N) >= 0) return false;
  big::Mont ctx;
  big::mont_new(&ctx);
  if (!big::mont_init(&ctx, &N)) return false;
  big::Big X, Y;
  big::mont_to(&ctx, &X, &S);
  big::mont_pow(&ctx, &Y, &X, &E);
  big::mont_from(&ctx, &X, &Y);
  return big::big_to_be(&X, out, n_len);
}

bool rsa_verify_pkcs1(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                      const uint8_t* sig, uint64_t sig_len, const uint8_t* digest, uint32_t id) {
  uint64_t h_len = hash_size(id);
  if (h_len == 0 || n_len > kMaxBytes) return false;
  uint8_t em[kMaxBytes];
  if (!rsa_public_op(n, n_len, e, e_len, sig, sig_len, em)) return false;
  uint8_t prefix[19];
  uint64_t prefix_len = 0;
  if (!digest_info(id, prefix, &prefix_len)) return false;
  uint64_t t_len = prefix_len + h_len;
  if (n_len < t_len + 11) return false;
  // The one encoding that is accepted: 00 01 FF..FF 00 DigestInfo digest.
  uint8_t expected[kMaxBytes];
  uint64_t pos = 0;
  expected[pos++] = 0x00;
  expected[pos++] = 0x01;
  for (uint64_t i = 0; i < n_len - t_len - 3; i++) expected[pos++] = 0xFF;
  expected[pos++] = 0x00;
  for (uint64_t i = 0; i < prefix_len; i++) expected[pos++] = prefix[i];
  for (uint64_t i = 0; i < h_len; i++) expected[pos++] = digest[i];
  return same_bytes(em, expected, n_len);
}

bool rsa_verify_pkcs1_sha256(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                             const uint8_t* sig, uint64_t sig_len, const uint8_t* digest) {
  return rsa_verify_pkcs1(n, n_len, e, e_len, sig, sig_len, digest, kSha256);
}

bool mgf1(uint32_t id, const uint8_t* seed, uint64_t seed_len, uint8_t* out, uint64_t out_len) {
  uint64_t h_len = hash_size(id);
  if (h_len == 0) return false;
  if (out_len == 0) return true;
  if (seed_len > (uint64_t{1} << 46)) return false;  // no buffer can be that large
  rt::RtBuf work{};
  rt::buf_grow(&work, seed_len + 4);
  bool ok = work.cap >= seed_len + 4;
  uint8_t t[64];
  uint64_t written = 0;
  for (uint32_t counter = 0; ok && written < out_len; counter++) {
    work.len = 0;
    rt::buf_push_bytes(&work, seed, seed_len);
    for (int i = 0; i < 4; i++) rt::buf_push(&work, static_cast<uint8_t>(counter >> (24 - 8 * i)));
    if (!hash_of(id, work.data, work.len, t)) {
      ok = false;
      break;
    }
    uint64_t take = out_len - written < h_len ? out_len - written : h_len;
    for (uint64_t i = 0; i < take; i++) out[written + i] = t[i];
    written += take;
  }
  rt::buf_free(&work);
  return ok;
}

bool rsa_verify_pss(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                    const uint8_t* sig, uint64_t sig_len, const uint8_t* digest, uint32_t id) {
  uint64_t h_len = hash_size(id);
  if (h_len == 0 || n_len > kMaxBytes) return false;
  big::Big N;
  if (!big::big_from_be(&N, n, n_len) || big::big_is_zero(&N)) return false;
  uint64_t mod_bits = big::big_bitlen(&N);
  uint64_t em_bits = mod_bits - 1;
  uint64_t em_len = (em_bits + 7) / 8;
  if (em_len < 2 * h_len + 2) return false;

  uint8_t m[kMaxBytes];
  if (!rsa_public_op(n, n_len, e, e_len, sig, sig_len, m)) return false;
  for (uint64_t i = 0; i < n_len - em_len; i++)
    if (m[i] != 0) return false;
  const uint8_t* em = m + (n_len - em_len);
  if (em[em_len - 1] != 0xBC) return false;

  uint64_t db_len = em_len - h_len - 1;
  const uint8_t* masked_db = em;
  const uint8_t* h = em + db_len;
  uint8_t db[kMaxBytes];
  if (!mgf1(id, h, h_len, db, db_len)) return false;
  for (uint64_t i = 0; i < db_len; i++) db[i] ^= masked_db[i];
  uint64_t z = 8 * em_len - em_bits;
  if (z > 0) {
    auto top = static_cast<uint8_t>(0xFF << (8 - z));
    if ((masked_db[0] & top) != 0) return false;
    db[0] &= static_cast<uint8_t>(~top);
  }
  uint64_t ps_len = db_len - h_len - 1;
  for (uint64_t i = 0; i < ps_len; i++)
    if (db[i] != 0) return false;
  if (db[ps_len] != 0x01) return false;
  const uint8_t* salt = db + db_len - h_len;

  rt::RtBuf work{};
  rt::buf_grow(&work, 8 + 2 * h_len);
  if (work.cap < 8 + 2 * h_len) {
    rt::buf_free(&work);
    return false;
  }
  static const uint8_t kZero8[8] = {};
  rt::buf_push_bytes(&work, kZero8, 8);
  rt::buf_push_bytes(&work, digest, h_len);
  rt::buf_push_bytes(&work, salt, h_len);
  uint8_t h2[64];
  bool hashed = hash_of(id, work.data, work.len, h2);
  rt::buf_free(&work);
  if (!hashed) return false;
  return same_bytes(h2, h, h_len);
}

bool rsa_verify_pss_sha256(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                           const uint8_t* sig, uint64_t sig_len, const uint8_t* digest) {
  return rsa_verify_pss(n, n_len, e, e_len, sig, sig_len, digest, kSha256);
}

}  // namespace rsa
