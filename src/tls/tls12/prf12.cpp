// The TLS 1.2 PRF over HMAC-SHA-256 or HMAC-SHA-384.
#include "tls/tls12/prf12.h"

#include "lib/gc/rt.h"
#include "std/crypto/hmac.h"
#include "std/crypto/sha256.h"
#include "std/crypto/sha512.h"

namespace prf12 {

uint64_t prf_hash_len(uint32_t selector) {
  return selector == 1 ? 48 : 32;
}

void hmac_sha384(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
                 uint8_t* out) {
  uint8_t k[128] = {};
  if (key_len > 128) {
    sha512::sha384(key, key_len, k);
  } else {
    rt::mem_copy(k, key, key_len);
  }
  uint8_t pad[128];
  sha512::Sha512 s;
  for (int i = 0; i < 128; i++) pad[i] = k[i] ^ 0x36;
  sha512::sha384_new(&s);
  sha512::sha512_update(&s, pad, 128);
  sha512::sha512_update(&s, msg, msg_len);
  uint8_t inner[48];
  sha512::sha512_final(&s, inner);
  for (int i = 0; i < 128; i++) pad[i] = k[i] ^ 0x5c;
  sha512::sha384_new(&s);
  sha512::sha512_update(&s, pad, 128);
  sha512::sha512_update(&s, inner, 48);
  sha512::sha512_final(&s, out);
}

void hmac_of(uint32_t selector, const uint8_t* key, uint64_t key_len, const uint8_t* msg,
             uint64_t msg_len, uint8_t* out) {
  if (selector != 0) {
    hmac_sha384(key, key_len, msg, msg_len, out);
  } else {
    hmac::hmac_sha256(key, key_len, msg, msg_len, out);
  }
}

void hash_msgs(uint32_t selector, const uint8_t* bytes, uint64_t len, uint8_t* out) {
  if (selector != 0) {
    sha512::sha384(bytes, len, out);
  } else {
    sha256::sha256(bytes, len, out);
  }
}

bool prf(uint32_t selector, const uint8_t* secret, uint64_t secret_len, const uint8_t* label,
         uint64_t label_len, const uint8_t* seed, uint64_t seed_len, uint8_t* out,
         uint64_t out_len) {
  uint64_t h = prf_hash_len(selector);
  if (h > 48) return false;
  // One buffer holds A(i) || label || seed; the label and seed part alone
  // is S.
  rt::RtBuf buf{};
  uint64_t s_len = label_len + seed_len;
  rt::buf_grow(&buf, h + s_len);
  if (buf.cap < h + s_len) return false;
  buf.len = h;
  rt::buf_push_bytes(&buf, label, label_len);
  rt::buf_push_bytes(&buf, seed, seed_len);
  uint8_t* a = buf.data;
  hmac_of(selector, secret, secret_len, buf.data + h, s_len, a);  // A(1)
  uint64_t done = 0;
  uint8_t block[48];
  for (int i = 0; i < 64 && done < out_len; i++) {
    hmac_of(selector, secret, secret_len, buf.data, h + s_len, block);
    uint64_t take = out_len - done < h ? out_len - done : h;
    rt::mem_copy(out + done, block, take);
    done += take;
    hmac_of(selector, secret, secret_len, a, h, a);
  }
  rt::buf_free(&buf);
  return done == out_len;
}

}  // namespace prf12
