// The TLS 1.2 pseudo-random function (RFC 5246 section 5): P_SHA256, or
// P_SHA384 for suites that name SHA-384, with its HMAC and hash choice.
// Selector 0 is SHA-256 (32-byte output), 1 is SHA-384 (48).
#pragma once

#include <cstdint>

namespace prf12 {

// 48 for selector 1, else 32.
uint64_t prf_hash_len(uint32_t selector);
// HMAC-SHA-384 for a non-zero selector, else HMAC-SHA-256.
void hmac_of(uint32_t selector, const uint8_t* key, uint64_t key_len, const uint8_t* msg,
             uint64_t msg_len, uint8_t* out);
// HMAC (RFC 2104) over SHA-384 with its 128-byte block; writes 48 bytes.
void hmac_sha384(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
                 uint8_t* out);
// SHA-384 for a non-zero selector, else SHA-256.
void hash_msgs(uint32_t selector, const uint8_t* bytes, uint64_t len, uint8_t* out);
// P_hash(secret, label || seed) into out_len bytes; false beyond 64 blocks
// or when no working memory can be had.
bool prf(uint32_t selector, const uint8_t* secret, uint64_t secret_len, const uint8_t* label,
         uint64_t label_len, const uint8_t* seed, uint64_t seed_len, uint8_t* out,
         uint64_t out_len);

}  // namespace prf12
