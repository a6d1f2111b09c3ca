// ECDSA signature verification (SEC 1, FIPS 186-4) on the NIST curves P-256
// and P-384: the curve constants, a fast path on fixed-size Montgomery field
// arithmetic with Jacobian points and Shamir's trick, and a generic path on
// the big-number type that gives the same answers. The system only verifies;
// nothing here is constant time, since every input is public.
#pragma once

#include <cstdint>

#include "std/crypto/pubkey/big.h"

namespace ecdsa {

// ---- Curves y^2 = x^3 - 3x + b ----

// One curve's constants, each with a fixed limb count (8 for P-256, 12 for
// P-384); bytes is the length of a coordinate and of r and s.
struct Curve {
  big::Big p;
  big::Big n;
  big::Big nm2;  // n - 2
  big::Big b;
  big::Big gx;
  big::Big gy;
  uint64_t bytes;
};

Curve* curve_new(Curve* c);
void p256_p(big::Big* x);
void p256_n(big::Big* x);
void p256_nm2(big::Big* x);
void p256_b(big::Big* x);
void p256_gx(big::Big* x);
void p256_gy(big::Big* x);
void p384_p(big::Big* x);
void p384_n(big::Big* x);
void p384_nm2(big::Big* x);
void p384_b(big::Big* x);
void p384_gx(big::Big* x);
void p384_gy(big::Big* x);
void curve_p256(Curve* c);
void curve_p384(Curve* c);
Curve curve_new_p256();
uint64_t curve_bytes(const Curve* c);

// ---- Verification ----

// True when (r, s) is a valid signature of the digest under the public point
// (qx, qy). qx, qy, r and s are big-endian strings of exactly curve->bytes
// bytes; only the first min(digest_len, bytes) digest bytes are used.
bool ecdsa_verify_fast(const Curve* curve, const uint8_t* qx, const uint8_t* qy, const uint8_t* r,
                       const uint8_t* s, const uint8_t* digest, uint64_t digest_len);
bool ecdsa_verify_curve(const Curve* curve, const uint8_t* qx, const uint8_t* qy, const uint8_t* r,
                        const uint8_t* s, const uint8_t* digest, uint64_t digest_len);
// P-256 (32-byte values) and P-384 (48-byte values).
bool ecdsa_verify(const uint8_t* qx, const uint8_t* qy, const uint8_t* r, const uint8_t* s,
                  const uint8_t* digest, uint64_t digest_len);
bool ecdsa_verify_p384(const uint8_t* qx, const uint8_t* qy, const uint8_t* r, const uint8_t* s,
                       const uint8_t* digest, uint64_t digest_len);
// The same verification on the generic big-number path.
bool ecdsa_verify_curve_big(const Curve* curve, const uint8_t* qx, const uint8_t* qy,
                            const uint8_t* r, const uint8_t* s, const uint8_t* digest,
                            uint64_t digest_len);

// ---- Generic points over Big (Jacobian, Montgomery form) ----

// (x/z^2, y/z^3); z zero is the point at infinity.
struct BigPoint {
  big::Big x;
  big::Big y;
  big::Big z;
};

BigPoint* pt_new(BigPoint* P);
bool pt_is_inf(const BigPoint* P);
void pt_copy(BigPoint* dst, const BigPoint* src);
// x = 1, y = 1, z = 0 with `count` limbs (len 0 when count > 136).
void pt_set_inf(BigPoint* P, uint64_t count);
// ctx is prepared for the prime p; out may be an input.
void pt_double(const big::Mont* ctx, const big::Big* p, BigPoint* out, const BigPoint* P);
void pt_add(const big::Mont* ctx, const big::Big* p, BigPoint* out, const BigPoint* P,
            const BigPoint* Q);
// out = k·P for an ordinary (not Montgomery) k.
void pt_mul(const big::Mont* ctx, const big::Big* p, BigPoint* out, const big::Big* k,
            const BigPoint* P);
// True when the big-endian (qx, qy) is a point on the curve.
bool point_valid(const Curve* curve, const uint8_t* qx, const uint8_t* qy);

// ---- Fixed-size field arithmetic (at most 12 limbs) ----

struct FxElem {
  uint32_t limb[12];
};

// A Montgomery context for one odd modulus of 1..12 limbs; R = 2^(32·len).
struct FxCtx {
  FxElem modulus;
  FxElem one;  // R mod m
  FxElem rr;   // R^2 mod m
  uint64_t neg_inv;
  uint64_t len;
};

FxCtx* fx_new(FxCtx* ctx);
// False (nothing written) when m has 0 or more than 12 limbs or is even.
bool fx_init(FxCtx* ctx, const big::Big* m);
uint32_t fx_inv32(uint32_t x);
// Modular operations over ctx->len limbs on operands below the modulus; out
// may be a or b.
void fx_mul(const FxCtx* ctx, FxElem* out, const FxElem* a, const FxElem* b);
void fx_add(const FxCtx* ctx, FxElem* out, const FxElem* a, const FxElem* b);
void fx_sub(const FxCtx* ctx, FxElem* out, const FxElem* a, const FxElem* b);
void fx_pow(const FxCtx* ctx, FxElem* out, const FxElem* base, const FxElem* e);
void fx_to(const FxCtx* ctx, FxElem* out, const FxElem* a);
void fx_from(const FxCtx* ctx, FxElem* out, const FxElem* a);
// Plain limb operations over n <= 12 limbs.
int fx_cmp(const FxElem* a, const FxElem* b, uint64_t n);
uint32_t fx_add_raw(FxElem* a, const FxElem* b, uint64_t n);
uint32_t fx_sub_raw(FxElem* a, const FxElem* b, uint64_t n);
void fx_copy(FxElem* dst, const FxElem* src, uint64_t n);
bool fx_is_zero(const FxElem* a, uint64_t n);
void fx_set_small(FxElem* a, uint64_t n, uint64_t v);
inline uint32_t fl(const FxElem* a, uint64_t i) {
  return a->limb[i];
}
inline void fs(FxElem* a, uint64_t i, uint64_t v) {
  a->limb[i] = static_cast<uint32_t>(v);
}
uint32_t fx_bit(const FxElem* a, uint64_t i);
// Clears n limbs, then reads count <= 4n big-endian bytes.
void fx_from_be(FxElem* out, const uint8_t* bytes, uint64_t count, uint64_t n);
// The limbs of x below its len, zeros up to n.
void big_limbs_to(FxElem* out, const big::Big* x, uint64_t n);

// ---- Jacobian points on the fixed-size arithmetic ----

struct XPoint {
  FxElem x;
  FxElem y;
  FxElem z;
};

XPoint* xpt_new(XPoint* P);
bool xpt_is_inf(const XPoint* P, uint64_t n);
void xpt_copy(XPoint* dst, const XPoint* src, uint64_t n);
void xpt_set_inf(XPoint* P, uint64_t n);
// out may be P or Q.
void xpt_double(const FxCtx* ctx, XPoint* out, const XPoint* P);
void xpt_add(const FxCtx* ctx, XPoint* out, const XPoint* P, const XPoint* Q);
// out = u1·P + u2·Q for ordinary numbers u1, u2 of len limbs.
void xpt_mul2(const FxCtx* ctx, XPoint* out, const FxElem* u1, const XPoint* P, const FxElem* u2,
              const XPoint* Q);

}  // namespace ecdsa
