// The cryptography routines that run on the processor's instructions: AES-128
// block, CBC and CFB8 on AES-NI, and the SHA-256 compression function on the
// SHA extensions, with the two rules that say whether they may run.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace aes {
struct Aes128Key;
}

namespace accel {

// The processor offers the AES instructions and SSSE3.
bool accel_aes();
// The processor offers the SHA extensions, SSSE3 and SSE4.1 (the routine
// blends with PBLENDW).
bool accel_sha();

// Call these only when accel_aes() holds. Keys are read from the record's
// round_keys; all loads and stores are unaligned; out may be in.
void aes128_ni_encrypt_block(const aes::Aes128Key* key, const uint8_t* in, uint8_t* out);
// len must be a multiple of 16 (the callers check). The IV is updated.
void aes128_ni_cbc_encrypt(const aes::Aes128Key* key, uint8_t* iv, const uint8_t* in, uint64_t len,
                           uint8_t* out);
void aes128_ni_cbc_decrypt(const aes::Aes128Key* key, uint8_t* iv, const uint8_t* in, uint64_t len,
                           uint8_t* out);
// Any length; the 16-byte register is updated.
void aes128_ni_cfb8_encrypt(const aes::Aes128Key* key, uint8_t* reg, const uint8_t* in,
                            uint64_t len, uint8_t* out);
void aes128_ni_cfb8_decrypt(const aes::Aes128Key* key, uint8_t* reg, const uint8_t* in,
                            uint64_t len, uint8_t* out);
// The decryption schedule of the equivalent inverse cipher: dk[0] = round key
// 10, dk[i] = InvMixColumns(round key 10 - i) for i = 1..9, dk[10] = round
// key 0. 176 bytes each.
void inv_schedule(const uint8_t* round_keys, uint8_t* out);

// The register with byte 0 dropped, bytes 1..15 moved down and `byte` in
// position 15.
__m128i shift_reg(__m128i reg, uint8_t byte);
inline uint8_t ld8(const uint8_t* bytes, uint64_t i) {
  return bytes[i];
}
inline void st8(uint8_t* bytes, uint64_t i, uint8_t v) {
  bytes[i] = v;
}

// The 64 SHA-256 round constants of FIPS 180-4, aligned for vector loads.
extern const uint32_t kSha256Round[64];

// Runs the SHA-256 compression function over `blocks` 64-byte blocks;
// state holds H0..H7. Call only when accel_sha() holds.
void sha256_ni_blocks(uint32_t* state, const uint8_t* data, uint64_t blocks);

}  // namespace accel
