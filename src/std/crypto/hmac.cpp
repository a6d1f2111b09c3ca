// HMAC over SHA-256 and SHA-1: the padded key, the inner and the outer hash.
#include "std/crypto/hmac.h"

#include "std/crypto/sha1.h"
#include "std/crypto/sha256.h"

namespace hmac {

namespace {

// K0: the key itself when it fits the 64-byte block, else its digest;
// zero-filled behind.
template <typename Digest>
void padded_key(const uint8_t* key, uint64_t key_len, uint8_t* k0, Digest digest) {
  for (int i = 0; i < 64; i++) k0[i] = 0;
  if (key_len > 64) {
    digest(key, key_len, k0);
  } else {
    for (uint64_t i = 0; i < key_len; i++) k0[i] = key[i];
  }
}

void pads(const uint8_t* k0, uint8_t* ipad, uint8_t* opad) {
  for (int i = 0; i < 64; i++) {
    ipad[i] = k0[i] ^ 0x36;
    opad[i] = k0[i] ^ 0x5c;
  }
}

// HMAC over one hash with its state type, its three calls and digest length.
template <typename State, State* (*New)(State*), void (*Update)(State*, const uint8_t*, uint64_t),
          void (*Final)(State*, uint8_t*), void (*Digest)(const uint8_t*, uint64_t, uint8_t*),
          uint64_t L>
void hmac_with(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
               uint8_t* out) {
  uint8_t k0[64], ipad[64], opad[64], inner[L];
  padded_key(key, key_len, k0, Digest);
  pads(k0, ipad, opad);
  State s;
  New(&s);
  Update(&s, ipad, 64);
  Update(&s, msg, msg_len);
  Final(&s, inner);
  New(&s);
  Update(&s, opad, 64);
  Update(&s, inner, L);
  Final(&s, out);
}

}  // namespace

void hmac_sha256(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
                 uint8_t* out) {
  hmac_with<sha256::Sha256, sha256::sha256_new, sha256::sha256_update, sha256::sha256_final,
            sha256::sha256, 32>(key, key_len, msg, msg_len, out);
}

void hmac_sha1(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
               uint8_t* out) {
  hmac_with<sha1::Sha1, sha1::sha1_new, sha1::sha1_update, sha1::sha1_final, sha1::sha1, 20>(
      key, key_len, msg, msg_len, out);
}

bool hmac_sha256_trunc(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
                       uint8_t* out, uint64_t out_len) {
  if (out_len < 10 || out_len > 32) return false;
  uint8_t tag[32];
  hmac_sha256(key, key_len, msg, msg_len, tag);
  for (uint64_t i = 0; i < out_len; i++) out[i] = tag[i];
  return true;
}

bool hmac_equal(const uint8_t* a, const uint8_t* b, uint64_t len) {
  uint8_t acc = 0;
  for (uint64_t i = 0; i < len; i++) acc |= static_cast<uint8_t>(a[i] ^ b[i]);
  // Keep the compiler from turning the loop into an early-exit comparison.
  __asm__("" : "+r"(acc));
  return acc == 0;
}

}  // namespace hmac
