// RSA signature verification (RFC 8017): RSASSA-PKCS1-v1_5 and RSASSA-PSS
// with MGF1, over digests the caller has computed, and the hash selection by
// id that the certificate and TLS code use for every signature.
#pragma once

#include <cstdint>

namespace rsa {

// Hash ids: 1 SHA-1, 2 SHA-256, 3 SHA-384, 4 SHA-512.
inline constexpr uint32_t kSha1 = 1;
inline constexpr uint32_t kSha256 = 2;
inline constexpr uint32_t kSha384 = 3;
inline constexpr uint32_t kSha512 = 4;

// Digest length of the id: 20, 32, 48, 64; 0 for any other id.
uint64_t hash_size(uint32_t id);
// The digest for ids 2, 3 and 4; false (out untouched) for any other id,
// SHA-1 included.
bool hash_of(uint32_t id, const uint8_t* data, uint64_t len, uint8_t* out);
// The DER DigestInfo prefix of the id (out holds at least 19 bytes) and its
// length; false for an id outside the table.
bool digest_info(uint32_t id, uint8_t* out, uint64_t* out_len);

// s^e mod n as exactly n_len big-endian bytes. False for a signature length
// other than n_len, a modulus longer than 544 bytes (or 536 after the
// Montgomery set-up's limit), an even or empty modulus, an exponent of 0 or
// 1, or a signature value not below n.
bool rsa_public_op(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                   const uint8_t* s, uint64_t s_len, uint8_t* out);

// True when sig is a valid RSASSA-PKCS1-v1_5 signature of the digest (the
// hash_size(id) bytes at digest). The modulus length given is the k of
// RFC 8017, so pass the modulus without a leading zero byte.
bool rsa_verify_pkcs1(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                      const uint8_t* sig, uint64_t sig_len, const uint8_t* digest, uint32_t id);
bool rsa_verify_pkcs1_sha256(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                             const uint8_t* sig, uint64_t sig_len, const uint8_t* digest);

// MGF1 with the hash of the id; false when the hash cannot be computed (any
// id but 2, 3, 4) or no working memory can be had.
bool mgf1(uint32_t id, const uint8_t* seed, uint64_t seed_len, uint8_t* out, uint64_t out_len);

// True when sig is a valid RSASSA-PSS signature of the digest with MGF1 over
// the same hash and a salt as long as the digest.
bool rsa_verify_pss(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                    const uint8_t* sig, uint64_t sig_len, const uint8_t* digest, uint32_t id);
bool rsa_verify_pss_sha256(const uint8_t* n, uint64_t n_len, const uint8_t* e, uint64_t e_len,
                           const uint8_t* sig, uint64_t sig_len, const uint8_t* digest);

}  // namespace rsa
