// X25519 (RFC 7748): the Montgomery ladder on Curve25519 over the general
// big-number type, constant time in the scalar.
#pragma once

#include <cstdint>

#include "std/crypto/pubkey/big.h"

namespace x25519 {

// out = X25519(scalar, u), all 32-byte little-endian strings. The scalar is
// clamped, the top bit of u ignored and a non-canonical u reduced. False
// when the result is zero (out then holds 32 zero bytes). scalar and u are
// not modified; out may be either of them.
bool x25519(const uint8_t* scalar, const uint8_t* u, uint8_t* out);
// x25519(scalar, 9, out).
bool x25519_base(const uint8_t* scalar, uint8_t* out);
// The public value of a given private scalar; draws no random bytes.
bool x25519_keypair(const uint8_t* priv, uint8_t* pub);

// p = 2^255 - 19 with len 8.
void field_p(big::Big* out);
void field_p_minus_2(big::Big* out);
// The 256-bit little-endian number, len 8, no masking or reduction.
void from_le(big::Big* out, const uint8_t* bytes);
// The low 256 bits of a, little-endian.
void to_le(const big::Big* a, uint8_t* out);
// Exchanges limbs 0..7 of a and b when swap is 1, by mask.
void cswap(uint32_t swap, big::Big* a, big::Big* b);

}  // namespace x25519
