// AES-128 in Galois/Counter Mode (NIST SP 800-38D) as a one-shot
// authenticated cipher: 16-byte keys, 12-byte nonces, 16-byte tags that
// follow the ciphertext. GHASH runs on 4-bit multiplication tables.
#pragma once

#include <cstdint>

#include "std/crypto/aes.h"

namespace gcm {

// Encrypts n bytes into out and appends the 16-byte tag (n + 16 bytes).
// False, with nothing written, when key_len is not 16. out may be pt.
bool gcm_seal(const uint8_t* key, uint64_t key_len, const uint8_t* nonce, const uint8_t* ad,
              uint64_t ad_len, const uint8_t* pt, uint64_t n, uint8_t* out);
// Checks the tag behind the ciphertext (in holds m bytes: ciphertext, then
// tag) and writes the m - 16 plaintext bytes. False, with nothing written,
// when m < 16, key_len is not 16 or the tag does not match. out may be in.
bool gcm_open(const uint8_t* key, uint64_t key_len, const uint8_t* nonce, const uint8_t* ad,
              uint64_t ad_len, const uint8_t* in, uint64_t m, uint8_t* out);

// ---- Building blocks of the two operations above ----

// A 128-bit block or field element: hi = bytes 0-7, lo = bytes 8-15, each
// read big-endian. The top bit of hi is the coefficient of x^0.
struct Gf128 {
  uint64_t hi;
  uint64_t lo;
};

// Everything derived from one key. A plain value in the caller's frame.
struct GcmKey {
  aes::Aes128Key aes;
  uint64_t h_hi;  // hash subkey H = AES-K(0^128)
  uint64_t h_lo;
  bool ready;        // a 16-byte key was accepted and the tables are built
  uint64_t hh[16];   // multiples of H by the 4-bit polynomials (high words)
  uint64_t hl[16];   // (low words)
  uint64_t rem[16];  // reduction words for the 4 bits shifted out of lo
};

// Builds the key; ready is false (and the key bytes unread) unless
// key_len is 16.
GcmKey gcm_new(const uint8_t* key, uint64_t key_len);
void gcm_table(GcmKey* k);
uint64_t gcm_rem4(uint64_t n);
// X·H through the tables.
Gf128 gf_mul4(const GcmKey* k, Gf128 x);
// X·Y bit by bit (SP 800-38D Algorithm 1); a reference, unused by seal/open.
Gf128 gf_mul(Gf128 x, Gf128 y);
// Folds every complete 16-byte block into y; a trailing partial block is
// ignored.
void ghash(const GcmKey* k, const uint8_t* data, uint64_t len, Gf128* y);
// The same, then the trailing partial block zero-padded.
void ghash_pad(const GcmKey* k, const uint8_t* data, uint64_t len, Gf128* y);
// Counter mode from the initial counter block icb (not modified), with
// inc32 on its last four bytes.
void gctr(const GcmKey* k, const uint8_t* icb, const uint8_t* in, uint64_t len, uint8_t* out);
void tag_of(const GcmKey* k, const uint8_t* j0, const uint8_t* ad, uint64_t ad_len,
            const uint8_t* ct, uint64_t ct_len, uint8_t* tag);
// J0 = nonce || 00 00 00 01.
void make_j0(const uint8_t* nonce, uint8_t* out);
uint64_t be64(const uint8_t* bytes, uint64_t off);
void put_be64(uint8_t* bytes, uint64_t off, uint64_t v);

}  // namespace gcm
