// AES with 128-bit keys (FIPS 197) and the CBC and CFB8 modes of
// NIST SP 800-38A. Each key decides once, when it is expanded, whether its
// operations run on the processor's AES instructions or on the byte-table
// software cipher; both give the same bytes.
#pragma once

#include <cstdint>

namespace aes {

// One expanded key: the 44 words of the FIPS 197 key expansion (round key r
// is bytes 16r..16r+15), the byte tables of the software cipher and the
// path choice. A plain value; it owns no memory and may be copied.
struct Aes128Key {
  uint8_t round_keys[176];
  uint8_t sbox[256];
  uint8_t inv_sbox[256];
  uint8_t mul2[256];
  uint8_t mul3[256];
  uint8_t mul9[256];
  uint8_t mul11[256];
  uint8_t mul13[256];
  uint8_t mul14[256];
  bool use_ni;
};

// Expands the 16-byte key; use_ni is set when the processor offers the AES
// instructions together with SSSE3.
Aes128Key aes128_new(const uint8_t* key);
// The same with use_ni false: every operation on it runs in software.
Aes128Key aes128_new_soft(const uint8_t* key);

// Writes the 256 values of the FIPS 197 S-box.
void sbox_table(uint8_t* out);
// Product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
uint8_t gmul(uint8_t a, uint8_t b);
// XORs round key r (0..10) into the 16-byte state.
void add_round_key(uint8_t* state, const uint8_t* round_keys, uint64_t r);

// One block; in and out may be the same 16 bytes.
void aes_encrypt_block(const Aes128Key* key, const uint8_t* in, uint8_t* out);
void aes_encrypt_block_soft(const Aes128Key* key, const uint8_t* in, uint8_t* out);
// Software only: there is no single-block decryption on the instructions.
void aes_decrypt_block(const Aes128Key* key, const uint8_t* in, uint8_t* out);

// CBC over whole blocks. False, with nothing written and the IV unchanged,
// when len is not a multiple of 16. The IV (16 bytes) is left holding the
// last ciphertext block, so a following call continues the chain. out may
// be in.
bool aes_cbc_encrypt(const Aes128Key* key, uint8_t* iv, const uint8_t* in, uint64_t len,
                     uint8_t* out);
bool aes_cbc_decrypt(const Aes128Key* key, uint8_t* iv, const uint8_t* in, uint64_t len,
                     uint8_t* out);
bool aes_cbc_encrypt_soft(const Aes128Key* key, uint8_t* iv, const uint8_t* in, uint64_t len,
                          uint8_t* out);
bool aes_cbc_decrypt_soft(const Aes128Key* key, uint8_t* iv, const uint8_t* in, uint64_t len,
                          uint8_t* out);

// CFB with 8-bit segments over any length. The 16-byte shift register is
// left holding the last 16 ciphertext bytes of the chain. out may be in.
void aes_cfb8_encrypt(const Aes128Key* key, uint8_t* reg, const uint8_t* in, uint64_t len,
                      uint8_t* out);
void aes_cfb8_decrypt(const Aes128Key* key, uint8_t* reg, const uint8_t* in, uint64_t len,
                      uint8_t* out);
void aes_cfb8_encrypt_soft(const Aes128Key* key, uint8_t* reg, const uint8_t* in, uint64_t len,
                           uint8_t* out);
void aes_cfb8_decrypt_soft(const Aes128Key* key, uint8_t* reg, const uint8_t* in, uint64_t len,
                           uint8_t* out);

}  // namespace aes
