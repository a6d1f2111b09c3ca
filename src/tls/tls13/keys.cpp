// The TLS 1.3 key schedule over HKDF and HMAC with SHA-256.
#include "tls/tls13/keys.h"

#include "lib/gc/rt.h"
#include "std/crypto/hkdf.h"
#include "std/crypto/hmac.h"
#include "std/crypto/sha256.h"

namespace keys {

namespace {

const uint8_t kZeros[32] = {};

// "derived" with the hash of the empty string, the salt of the next stage.
bool derived(const uint8_t* secret, uint8_t* out) {
  uint8_t empty_hash[32];
  sha256::sha256(nullptr, 0, empty_hash);
  return expand(secret, "derived", empty_hash, 32, out, 32);
}

}  // namespace

bool expand_label(const uint8_t* secret, const uint8_t* label, uint64_t label_len,
                  const uint8_t* context, uint64_t context_len, uint8_t* out, uint64_t out_len) {
  if (6 + label_len > 255 || context_len > 255 || out_len > 0xFFFF) return false;
  // HkdfLabel: length, "tls13 " || label, context; at most 2 + 256 + 256.
  uint8_t info[2 + 256 + 256];
  uint64_t n = 0;
  info[n++] = static_cast<uint8_t>(out_len >> 8);
  info[n++] = static_cast<uint8_t>(out_len);
  info[n++] = static_cast<uint8_t>(6 + label_len);
  rt::mem_copy(info + n, "tls13 ", 6);
  n += 6;
  rt::mem_copy(info + n, label, label_len);
  n += label_len;
  info[n++] = static_cast<uint8_t>(context_len);
  rt::mem_copy(info + n, context, context_len);
  n += context_len;
  return hkdf::hkdf_expand(secret, 32, info, n, out, out_len);
}

bool derive_secret(const uint8_t* secret, const uint8_t* label, uint64_t label_len,
                   const uint8_t* messages, uint64_t messages_len, uint8_t* out) {
  uint8_t hash[32];
  transcript(messages, messages_len, hash);
  return expand_label(secret, label, label_len, hash, 32, out, 32);
}

void transcript(const uint8_t* messages, uint64_t len, uint8_t* out) {
  sha256::sha256(messages, len, out);
}

void key_schedule_early(uint8_t* out) {
  hmac::hmac_sha256(kZeros, 32, kZeros, 32, out);
}

bool key_schedule_handshake(const uint8_t* early, const uint8_t* shared, uint64_t shared_len,
                            uint8_t* out) {
  uint8_t salt[32];
  if (!derived(early, salt)) return false;
  hmac::hmac_sha256(salt, 32, shared, shared_len, out);
  return true;
}

bool key_schedule_master(const uint8_t* hs_secret, uint8_t* out) {
  uint8_t salt[32];
  if (!derived(hs_secret, salt)) return false;
  hmac::hmac_sha256(salt, 32, kZeros, 32, out);
  return true;
}

bool traffic_keys(const uint8_t* secret, uint64_t key_len, uint8_t* key, uint8_t* iv) {
  return expand(secret, "key", nullptr, 0, key, key_len) &&
         expand(secret, "iv", nullptr, 0, iv, 12);
}

bool finished_key(const uint8_t* secret, uint8_t* out) {
  return expand(secret, "finished", nullptr, 0, out, 32);
}

void finished_mac(const uint8_t* finished_key, const uint8_t* messages, uint64_t len,
                  uint8_t* out) {
  uint8_t hash[32];
  transcript(messages, len, hash);
  hmac::hmac_sha256(finished_key, 32, hash, 32, out);
}

}  // namespace keys
