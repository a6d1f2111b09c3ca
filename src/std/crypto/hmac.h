// HMAC (RFC 2104) with SHA-256 or SHA-1, a truncated SHA-256 tag and a
// constant-time comparison of tags.
#pragma once

#include <cstdint>

namespace hmac {

// Writes the 32-byte tag. out may overlap the key or the message: it is
// written only after both have been read.
void hmac_sha256(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
                 uint8_t* out);
// Writes the 20-byte tag; the same overlap rule.
void hmac_sha1(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
               uint8_t* out);
// The first out_len (10..32) bytes of the HMAC-SHA-256 tag; false, with
// nothing written, for any other out_len.
bool hmac_sha256_trunc(const uint8_t* key, uint64_t key_len, const uint8_t* msg, uint64_t msg_len,
                       uint8_t* out, uint64_t out_len);
// True when the two buffers hold the same len bytes; the time taken depends
// only on len.
bool hmac_equal(const uint8_t* a, const uint8_t* b, uint64_t len);

}  // namespace hmac
