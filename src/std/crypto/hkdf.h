// HKDF (RFC 5869) with HMAC-SHA-256.
#pragma once

#include <cstdint>

namespace hkdf {

// PRK = HMAC-SHA-256(salt, ikm), 32 bytes. An empty salt acts as 32 zero
// bytes.
void hkdf_extract(const uint8_t* salt, uint64_t salt_len, const uint8_t* ikm, uint64_t ikm_len,
                  uint8_t* prk);
// Fills out_len bytes of output keying material. False, with nothing
// written, when out_len is above 8160 (255 blocks) or when no working memory
// can be had. out must not overlap prk or info.
bool hkdf_expand(const uint8_t* prk, uint64_t prk_len, const uint8_t* info, uint64_t info_len,
                 uint8_t* out, uint64_t out_len);
// Extract, then expand with the 32-byte PRK.
bool hkdf(const uint8_t* salt, uint64_t salt_len, const uint8_t* ikm, uint64_t ikm_len,
          const uint8_t* info, uint64_t info_len, uint8_t* out, uint64_t out_len);

}  // namespace hkdf
