// ChaCha20 and ChaCha20-Poly1305 (RFC 8439, IETF form: 32-byte key, 12-byte
// nonce, 32-bit block counter) and the Poly1305 authenticator.
#pragma once

#include <cstdint>

namespace chacha {

// ---- ChaCha20 and the authenticated construction ----

// Writes n bytes of ciphertext and then the 16-byte tag to out. out may be
// the plaintext.
void aead_seal(const uint8_t* key, const uint8_t* nonce, const uint8_t* ad, uint64_t ad_len,
               const uint8_t* pt, uint64_t n, uint8_t* out);
// in holds m bytes: ciphertext, then tag. False, with out untouched, when
// m < 16 or the tag does not match; else out holds the m - 16 plaintext
// bytes. out may be in.
bool aead_open(const uint8_t* key, const uint8_t* nonce, const uint8_t* ad, uint64_t ad_len,
               const uint8_t* in, uint64_t m, uint8_t* out);
// out[i] = in[i] XOR key stream[i], starting at block `counter` (mod 2^32).
void chacha20(const uint8_t* key, const uint8_t* nonce, uint64_t counter, const uint8_t* in,
              uint64_t len, uint8_t* out);
// The 64-byte key-stream block for the counter (mod 2^32).
void chacha20_block(const uint8_t* key, const uint8_t* nonce, uint64_t counter, uint8_t* out);

// ---- Poly1305 ----

// Incremental state; callers clear every field before poly_init.
struct PolyState {
  uint64_t r[5];    // clamped r in 26-bit limbs
  uint64_t acc[5];  // accumulator h in 26-bit limbs
  uint64_t s[4];    // key bytes 16..31 as little-endian 32-bit words
  uint8_t buf[16];  // pending partial block
  uint64_t leftover;
};

void poly_init(PolyState* st, const uint8_t* key);
void poly_update(PolyState* st, const uint8_t* data, uint64_t len);
// Writes the 16-byte tag; the state is not to be used again.
void poly_final(PolyState* st, uint8_t* tag);
// Absorbs one 16-byte block; flag 1 adds 2^128 (every full block).
void poly_block(PolyState* st, const uint8_t* m, uint64_t flag);
void poly1305(const uint8_t* key, const uint8_t* msg, uint64_t len, uint8_t* tag);

// ---- Pieces of the construction ----

// The Poly1305 tag over ad, its padding, ct, its padding and the two
// lengths; the one-time key is the first 32 bytes of k.
void mac_it(const uint8_t* k, const uint8_t* ad, uint64_t ad_len, const uint8_t* ct,
            uint64_t ct_len, uint8_t* tag);
// Compares every one of the n bytes.
bool tag_equal(const uint8_t* a, const uint8_t* b, uint64_t n);
// Feeds zero bytes up to the next multiple of 16 after `len` bytes.
void pad16(PolyState* st, uint64_t len);
void put_le64(uint8_t* buf, uint64_t off, uint64_t v);
uint32_t le32(const uint8_t* buf, uint64_t off);
void put_le32(uint8_t* buf, uint64_t off, uint64_t v);
uint64_t rotl32(uint64_t x, uint64_t n);
// One quarter round on words a, b, c, d of a 16-word state.
void quarter(uint64_t* state, uint64_t a, uint64_t b, uint64_t c, uint64_t d);

}  // namespace chacha
