// X25519: the ladder of RFC 7748 section 5 in Montgomery form, with
// exchanges by mask and a Fermat inversion at the end.
#include "std/crypto/pubkey/x25519.h"

#include <initializer_list>

namespace x25519 {

using big::Big;

void field_p(Big* out) {
  big::big_zero(out);
  out->limb[0] = 0xFFFFFFED;
  for (int i = 1; i < 7; i++) out->limb[i] = 0xFFFFFFFF;
  out->limb[7] = 0x7FFFFFFF;
  out->len = 8;
}

void field_p_minus_2(Big* out) {
  field_p(out);
  out->limb[0] = 0xFFFFFFEB;
}

void from_le(Big* out, const uint8_t* bytes) {
  big::big_zero(out);
  for (int i = 0; i < 32; i++) out->limb[i / 4] |= uint32_t{bytes[i]} << (8 * (i % 4));
  out->len = 8;
}

void to_le(const Big* a, uint8_t* out) {
  for (uint64_t i = 0; i < 32; i++) {
    uint32_t limb = i / 4 < a->len ? a->limb[i / 4] : 0;
    out[i] = static_cast<uint8_t>(limb >> (8 * (i % 4)));
  }
}

void cswap(uint32_t swap, Big* a, Big* b) {
  uint32_t mask = 0 - swap;
  for (int i = 0; i < 8; i++) {
    uint32_t d = mask & (a->limb[i] ^ b->limb[i]);
    a->limb[i] ^= d;
    b->limb[i] ^= d;
  }
}

bool x25519(const uint8_t* scalar, const uint8_t* u, uint8_t* out) {
  uint8_t k[32], b[32];
  for (int i = 0; i < 32; i++) {
    k[i] = scalar[i];
    b[i] = u[i];
  }
  k[0] &= 0xF8;
  k[31] &= 0x7F;
  k[31] |= 0x40;
  b[31] &= 0x7F;

  Big p;
  field_p(&p);
  big::Mont ctx;
  big::mont_new(&ctx);
  if (!big::mont_init(&ctx, &p)) return false;

  // Every temporary starts cleared, so limbs above the eight in use stay 0.
  Big raw, U, x1, x2, z2, x3, z3, a24, tmp;
  Big A, AA, B, BB, E, C, D, DA, CB, S, T;
  for (Big* v : {&raw, &U, &x1, &x2, &z2, &x3, &z3, &a24, &tmp, &A,
                 &AA,  &B, &BB, &E,  &C,  &D,  &DA, &CB,  &S,   &T})
    big::big_new(v);
  from_le(&raw, b);
  big::big_mod(&U, &raw, &p);
  big::mont_mul(&ctx, &x1, &U, &ctx.rr);
  big::big_copy(&x2, &ctx.one);
  z2.len = 8;
  big::big_copy(&x3, &x1);
  big::big_copy(&z3, &ctx.one);
  big::big_set_u32(&tmp, 121665);
  big::mont_mul(&ctx, &a24, &tmp, &ctx.rr);

  uint32_t swap = 0;
  for (int t = 254; t >= 0; t--) {
    uint32_t kt = (k[t / 8] >> (t % 8)) & 1;
    swap ^= kt;
    cswap(swap, &x2, &x3);
    cswap(swap, &z2, &z3);
    swap = kt;
    big::big_add_mod(&A, &x2, &z2, &p);
    big::mont_mul(&ctx, &AA, &A, &A);
    big::big_sub_mod(&B, &x2, &z2, &p);
    big::mont_mul(&ctx, &BB, &B, &B);
    big::big_sub_mod(&E, &AA, &BB, &p);
    big::big_add_mod(&C, &x3, &z3, &p);
    big::big_sub_mod(&D, &x3, &z3, &p);
    big::mont_mul(&ctx, &DA, &D, &A);
    big::mont_mul(&ctx, &CB, &C, &B);
    big::big_add_mod(&S, &DA, &CB, &p);
    big::mont_mul(&ctx, &x3, &S, &S);
    big::big_sub_mod(&T, &DA, &CB, &p);
    big::mont_mul(&ctx, &T, &T, &T);
    big::mont_mul(&ctx, &z3, &x1, &T);
    big::mont_mul(&ctx, &x2, &AA, &BB);
    big::mont_mul(&ctx, &T, &a24, &E);
    big::big_add_mod(&T, &AA, &T, &p);
    big::mont_mul(&ctx, &z2, &E, &T);
  }
  cswap(swap, &x2, &x3);
  cswap(swap, &z2, &z3);

  Big e, zi, r, one;
  big::big_new(&zi);
  big::big_new(&r);
  field_p_minus_2(&e);
  big::mont_pow(&ctx, &zi, &z2, &e);
  big::mont_mul(&ctx, &r, &x2, &zi);
  big::big_set_u32(&one, 1);
  big::mont_mul(&ctx, &tmp, &r, &one);
  to_le(&tmp, out);
  for (uint64_t i = 0; i < tmp.len; i++)
    if (tmp.limb[i] != 0) return true;
  return false;
}

bool x25519_base(const uint8_t* scalar, uint8_t* out) {
  uint8_t base[32] = {9};
  return x25519(scalar, base, out);
}

bool x25519_keypair(const uint8_t* priv, uint8_t* pub) {
  return x25519_base(priv, pub);
}

}  // namespace x25519
