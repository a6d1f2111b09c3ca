// ECDSA verification on P-256 and P-384: curve constants, the generic point
// arithmetic over Big, the fixed-size Montgomery field arithmetic, Jacobian
// points with the joint double-and-add, and both verification paths.
#include "std/crypto/pubkey/ecdsa.h"

#include "std/crypto/pubkey/mont_row.h"

namespace ecdsa {

using big::Big;

namespace {

// FIPS 186-4 appendix D.1.2.3 and D.1.2.4, least significant limb first.
constexpr uint32_t kP256_p[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000,
                                 0x00000000, 0x00000000, 0x00000001, 0xFFFFFFFF};
constexpr uint32_t kP256_n[8] = {0xFC632551, 0xF3B9CAC2, 0xA7179E84, 0xBCE6FAAD,
                                 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF};
constexpr uint32_t kP256_nm2[8] = {0xFC63254F, 0xF3B9CAC2, 0xA7179E84, 0xBCE6FAAD,
                                   0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF};
constexpr uint32_t kP256_b[8] = {0x27D2604B, 0x3BCE3C3E, 0xCC53B0F6, 0x651D06B0,
                                 0x769886BC, 0xB3EBBD55, 0xAA3A93E7, 0x5AC635D8};
constexpr uint32_t kP256_gx[8] = {0xD898C296, 0xF4A13945, 0x2DEB33A0, 0x77037D81,
                                  0x63A440F2, 0xF8BCE6E5, 0xE12C4247, 0x6B17D1F2};
constexpr uint32_t kP256_gy[8] = {0x37BF51F5, 0xCBB64068, 0x6B315ECE, 0x2BCE3357,
                                  0x7C0F9E16, 0x8EE7EB4A, 0xFE1A7F9B, 0x4FE342E2};
constexpr uint32_t kP384_p[12] = {0xFFFFFFFF, 0x00000000, 0x00000000, 0xFFFFFFFF,
                                  0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                  0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
constexpr uint32_t kP384_n[12] = {0xCCC52973, 0xECEC196A, 0x48B0A77A, 0x581A0DB2,
                                  0xF4372DDF, 0xC7634D81, 0xFFFFFFFF, 0xFFFFFFFF,
                                  0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
constexpr uint32_t kP384_nm2[12] = {0xCCC52971, 0xECEC196A, 0x48B0A77A, 0x581A0DB2,
                                    0xF4372DDF, 0xC7634D81, 0xFFFFFFFF, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
constexpr uint32_t kP384_b[12] = {0xD3EC2AEF, 0x2A85C8ED, 0x8A2ED19D, 0xC656398D,
                                  0x5013875A, 0x0314088F, 0xFE814112, 0x181D9C6E,
                                  0xE3F82D19, 0x988E056B, 0xE23EE7E4, 0xB3312FA7};
constexpr uint32_t kP384_gx[12] = {0x72760AB7, 0x3A545E38, 0xBF55296C, 0x5502F25D,
                                   0x82542A38, 0x59F741E0, 0x8BA79B98, 0x6E1D3B62,
                                   0xF320AD74, 0x8EB1C71E, 0xBE8B0537, 0xAA87CA22};
constexpr uint32_t kP384_gy[12] = {0x90EA0E5F, 0x7A431D7C, 0x1D7E819D, 0x0A60B1CE,
                                   0xB5F0B8C0, 0xE9DA3113, 0x289A147C, 0xF8F41DBD,
                                   0x9292DC29, 0x5D9E98BF, 0x96262C6F, 0x3617DE4A};

void set_limbs(Big* x, const uint32_t* limbs, uint64_t count) {
  big::big_zero(x);
  for (uint64_t i = 0; i < count; i++) x->limb[i] = limbs[i];
  x->len = count;
}

constexpr uint64_t kLow32 = 0xFFFFFFFF;

}  // namespace

// ---- Curves ----

Curve* curve_new(Curve* c) {
  big::big_zero(&c->p);
  big::big_zero(&c->n);
  big::big_zero(&c->nm2);
  big::big_zero(&c->b);
  big::big_zero(&c->gx);
  big::big_zero(&c->gy);
  c->bytes = 0;
  return c;
}

void p256_p(Big* x) {
  set_limbs(x, kP256_p, 8);
}
void p256_n(Big* x) {
  set_limbs(x, kP256_n, 8);
}
void p256_nm2(Big* x) {
  set_limbs(x, kP256_nm2, 8);
}
void p256_b(Big* x) {
  set_limbs(x, kP256_b, 8);
}
void p256_gx(Big* x) {
  set_limbs(x, kP256_gx, 8);
}
void p256_gy(Big* x) {
  set_limbs(x, kP256_gy, 8);
}
void p384_p(Big* x) {
  set_limbs(x, kP384_p, 12);
}
void p384_n(Big* x) {
  set_limbs(x, kP384_n, 12);
}
void p384_nm2(Big* x) {
  set_limbs(x, kP384_nm2, 12);
}
void p384_b(Big* x) {
  set_limbs(x, kP384_b, 12);
}
void p384_gx(Big* x) {
  set_limbs(x, kP384_gx, 12);
}
void p384_gy(Big* x) {
  set_limbs(x, kP384_gy, 12);
}

void curve_p256(Curve* c) {
  curve_new(c);
  p256_p(&c->p);
  p256_n(&c->n);
  p256_nm2(&c->nm2);
  p256_b(&c->b);
  p256_gx(&c->gx);
  p256_gy(&c->gy);
  c->bytes = 32;
}

void curve_p384(Curve* c) {
  curve_new(c);
  p384_p(&c->p);
  p384_n(&c->n);
  p384_nm2(&c->nm2);
  p384_b(&c->b);
  p384_gx(&c->gx);
  p384_gy(&c->gy);
  c->bytes = 48;
}

Curve curve_new_p256() {
  Curve c;
  curve_p256(&c);
  return c;
}

uint64_t curve_bytes(const Curve* c) {
  return c->bytes;
}

// ---- Fixed-size field arithmetic ----

FxCtx* fx_new(FxCtx* ctx) {
  *ctx = FxCtx{};
  return ctx;
}

uint32_t fx_inv32(uint32_t x) {
  return big::inv32(x);
}

int fx_cmp(const FxElem* a, const FxElem* b, uint64_t n) {
  for (uint64_t i = n; i-- > 0;)
    if (a->limb[i] != b->limb[i]) return a->limb[i] > b->limb[i] ? 1 : -1;
  return 0;
}

uint32_t fx_add_raw(FxElem* a, const FxElem* b, uint64_t n) {
  uint64_t c = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t s = uint64_t{a->limb[i]} + b->limb[i] + c;
    a->limb[i] = static_cast<uint32_t>(s);
    c = s >> 32;
  }
  return static_cast<uint32_t>(c);
}

uint32_t fx_sub_raw(FxElem* a, const FxElem* b, uint64_t n) {
  uint64_t w = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = uint64_t{a->limb[i]} + (uint64_t{1} << 32) - b->limb[i] - w;
    a->limb[i] = static_cast<uint32_t>(t);
    w = 1 - (t >> 32);
  }
  return static_cast<uint32_t>(w);
}

void fx_copy(FxElem* dst, const FxElem* src, uint64_t n) {
  for (uint64_t i = 0; i < n; i++) dst->limb[i] = src->limb[i];
}

bool fx_is_zero(const FxElem* a, uint64_t n) {
  for (uint64_t i = 0; i < n; i++)
    if (a->limb[i] != 0) return false;
  return true;
}

void fx_set_small(FxElem* a, uint64_t n, uint64_t v) {
  for (uint64_t i = 0; i < n; i++) a->limb[i] = 0;
  a->limb[0] = static_cast<uint32_t>(v);
}

uint32_t fx_bit(const FxElem* a, uint64_t i) {
  return (a->limb[i / 32] >> (i % 32)) & 1;
}

void fx_from_be(FxElem* out, const uint8_t* bytes, uint64_t count, uint64_t n) {
  for (uint64_t i = 0; i < n; i++) out->limb[i] = 0;
  for (uint64_t i = 0; i < count; i++)
    out->limb[i / 4] |= uint32_t{bytes[count - 1 - i]} << (8 * (i % 4));
}

void big_limbs_to(FxElem* out, const Big* x, uint64_t n) {
  for (uint64_t i = 0; i < n; i++) out->limb[i] = i < x->len ? x->limb[i] : 0;
}

bool fx_init(FxCtx* ctx, const Big* m) {
  uint64_t count = m->len;
  if (count == 0 || count > 12 || (m->limb[0] & 1) == 0) return false;
  ctx->len = count;
  for (uint64_t i = 0; i < 12; i++) ctx->modulus.limb[i] = i < count ? m->limb[i] : 0;
  ctx->neg_inv = fx_inv32(m->limb[0]);
  FxElem t{};
  t.limb[0] = 1;
  for (uint64_t step = 1; step <= 64 * count; step++) {
    uint32_t carry = fx_add_raw(&t, &t, count);
    if (carry != 0 || fx_cmp(&t, &ctx->modulus, count) >= 0) fx_sub_raw(&t, &ctx->modulus, count);
    if (step == 32 * count) fx_copy(&ctx->one, &t, count);
  }
  fx_copy(&ctx->rr, &t, count);
  return true;
}

namespace {

// Montgomery product by coarsely integrated operand scanning; N is the limb
// count when known at compile time (8 and 12, the two curves), else 0.
template <uint64_t N>
void fx_mul_impl(const FxCtx* ctx, FxElem* out, const FxElem* a, const FxElem* b) {
  const uint64_t n = N != 0 ? N : ctx->len;
  const uint32_t* m = ctx->modulus.limb;
  const uint64_t neg_inv = ctx->neg_inv;
  uint64_t t[14] = {};
  for (uint64_t i = 0; i < n; i++) big::cios_row(uint64_t{a->limb[i]}, b->limb, m, neg_inv, n, t);
  bool subtract = true;  // t equal to m also subtracts, to 0
  if (t[n] == 0) {
    for (uint64_t j = n; j-- > 0;) {
      if (t[j] != m[j]) {
        subtract = t[j] > m[j];
        break;
      }
    }
  }
  if (subtract) {
    uint64_t w = 0;
    for (uint64_t j = 0; j < n; j++) {
      uint64_t v = t[j] + (uint64_t{1} << 32) - m[j] - w;
      out->limb[j] = static_cast<uint32_t>(v);
      w = 1 - (v >> 32);
    }
  } else {
    for (uint64_t j = 0; j < n; j++) out->limb[j] = static_cast<uint32_t>(t[j]);
  }
}

}  // namespace

void fx_mul(const FxCtx* ctx, FxElem* out, const FxElem* a, const FxElem* b) {
  if (ctx->len == 8)
    fx_mul_impl<8>(ctx, out, a, b);
  else if (ctx->len == 12)
    fx_mul_impl<12>(ctx, out, a, b);
  else
    fx_mul_impl<0>(ctx, out, a, b);
}

void fx_add(const FxCtx* ctx, FxElem* out, const FxElem* a, const FxElem* b) {
  const uint64_t n = ctx->len;
  FxElem t;
  fx_copy(&t, a, n);
  uint32_t c = fx_add_raw(&t, b, n);
  if (c != 0 || fx_cmp(&t, &ctx->modulus, n) >= 0) fx_sub_raw(&t, &ctx->modulus, n);
  fx_copy(out, &t, n);
}

void fx_sub(const FxCtx* ctx, FxElem* out, const FxElem* a, const FxElem* b) {
  const uint64_t n = ctx->len;
  FxElem t;
  fx_copy(&t, a, n);
  if (fx_sub_raw(&t, b, n) != 0) fx_add_raw(&t, &ctx->modulus, n);
  fx_copy(out, &t, n);
}

void fx_pow(const FxCtx* ctx, FxElem* out, const FxElem* base, const FxElem* e) {
  const uint64_t n = ctx->len;
  FxElem acc;
  fx_copy(&acc, &ctx->one, n);
  for (uint64_t i = 32 * n; i-- > 0;) {
    fx_mul(ctx, &acc, &acc, &acc);
    if (fx_bit(e, i)) fx_mul(ctx, &acc, &acc, base);
  }
  fx_copy(out, &acc, n);
}

void fx_to(const FxCtx* ctx, FxElem* out, const FxElem* a) {
  fx_mul(ctx, out, a, &ctx->rr);
}

void fx_from(const FxCtx* ctx, FxElem* out, const FxElem* a) {
  FxElem one{};
  one.limb[0] = 1;
  fx_mul(ctx, out, a, &one);
}

// ---- Jacobian points on the fixed-size arithmetic ----

XPoint* xpt_new(XPoint* P) {
  *P = XPoint{};
  return P;
}

bool xpt_is_inf(const XPoint* P, uint64_t n) {
  return fx_is_zero(&P->z, n);
}

void xpt_copy(XPoint* dst, const XPoint* src, uint64_t n) {
  fx_copy(&dst->x, &src->x, n);
  fx_copy(&dst->y, &src->y, n);
  fx_copy(&dst->z, &src->z, n);
}

void xpt_set_inf(XPoint* P, uint64_t n) {
  fx_set_small(&P->x, n, 1);
  fx_set_small(&P->y, n, 1);
  fx_set_small(&P->z, n, 0);
}

// dbl-2001-b for a = -3.
void xpt_double(const FxCtx* ctx, XPoint* out, const XPoint* P) {
  const uint64_t n = ctx->len;
  if (xpt_is_inf(P, n)) {
    xpt_copy(out, P, n);
    return;
  }
  FxElem delta{}, gamma{}, beta{}, t{}, u{}, alpha{}, b4{}, b8{}, x3{}, y3{}, z3{};
  fx_mul(ctx, &delta, &P->z, &P->z);
  fx_mul(ctx, &gamma, &P->y, &P->y);
  fx_mul(ctx, &beta, &P->x, &gamma);
  fx_sub(ctx, &t, &P->x, &delta);
  fx_add(ctx, &u, &P->x, &delta);
  fx_mul(ctx, &t, &t, &u);
  fx_add(ctx, &alpha, &t, &t);
  fx_add(ctx, &alpha, &alpha, &t);
  fx_mul(ctx, &x3, &alpha, &alpha);
  fx_add(ctx, &b4, &beta, &beta);
  fx_add(ctx, &b4, &b4, &b4);
  fx_add(ctx, &b8, &b4, &b4);
  fx_sub(ctx, &x3, &x3, &b8);
  fx_add(ctx, &z3, &P->y, &P->z);
  fx_mul(ctx, &z3, &z3, &z3);
  fx_sub(ctx, &z3, &z3, &gamma);
  fx_sub(ctx, &z3, &z3, &delta);
  fx_sub(ctx, &t, &b4, &x3);
  fx_mul(ctx, &y3, &alpha, &t);
  fx_mul(ctx, &u, &gamma, &gamma);
  fx_add(ctx, &u, &u, &u);
  fx_add(ctx, &u, &u, &u);
  fx_add(ctx, &u, &u, &u);
  fx_sub(ctx, &y3, &y3, &u);
  fx_copy(&out->x, &x3, n);
  fx_copy(&out->y, &y3, n);
  fx_copy(&out->z, &z3, n);
}

// add-2007-bl.
void xpt_add(const FxCtx* ctx, XPoint* out, const XPoint* P, const XPoint* Q) {
  const uint64_t n = ctx->len;
  if (xpt_is_inf(P, n)) {
    xpt_copy(out, Q, n);
    return;
  }
  if (xpt_is_inf(Q, n)) {
    xpt_copy(out, P, n);
    return;
  }
  FxElem z1z1{}, z2z2{}, u1{}, u2{}, s1{}, s2{}, h{}, d{}, i{}, j{}, r{}, v{}, x3{}, y3{}, z3{};
  fx_mul(ctx, &z1z1, &P->z, &P->z);
  fx_mul(ctx, &z2z2, &Q->z, &Q->z);
  fx_mul(ctx, &u1, &P->x, &z2z2);
  fx_mul(ctx, &u2, &Q->x, &z1z1);
  fx_mul(ctx, &s1, &Q->z, &z2z2);
  fx_mul(ctx, &s1, &P->y, &s1);
  fx_mul(ctx, &s2, &P->z, &z1z1);
  fx_mul(ctx, &s2, &Q->y, &s2);
  fx_sub(ctx, &h, &u2, &u1);
  fx_sub(ctx, &d, &s2, &s1);
  if (fx_is_zero(&h, n)) {
    if (fx_is_zero(&d, n))
      xpt_double(ctx, out, P);
    else
      xpt_set_inf(out, n);
    return;
  }
  fx_add(ctx, &i, &h, &h);
  fx_mul(ctx, &i, &i, &i);
  fx_mul(ctx, &j, &h, &i);
  fx_add(ctx, &r, &d, &d);
  fx_mul(ctx, &v, &u1, &i);
  fx_mul(ctx, &x3, &r, &r);
  fx_sub(ctx, &x3, &x3, &j);
  fx_add(ctx, &z3, &v, &v);  // z3 holds 2V for a moment
  fx_sub(ctx, &x3, &x3, &z3);
  fx_sub(ctx, &y3, &v, &x3);
  fx_mul(ctx, &y3, &r, &y3);
  fx_mul(ctx, &s1, &s1, &j);
  fx_add(ctx, &s1, &s1, &s1);
  fx_sub(ctx, &y3, &y3, &s1);
  fx_add(ctx, &z3, &P->z, &Q->z);
  fx_mul(ctx, &z3, &z3, &z3);
  fx_sub(ctx, &z3, &z3, &z1z1);
  fx_sub(ctx, &z3, &z3, &z2z2);
  fx_mul(ctx, &z3, &z3, &h);
  fx_copy(&out->x, &x3, n);
  fx_copy(&out->y, &y3, n);
  fx_copy(&out->z, &z3, n);
}

void xpt_mul2(const FxCtx* ctx, XPoint* out, const FxElem* u1, const XPoint* P, const FxElem* u2,
              const XPoint* Q) {
  const uint64_t n = ctx->len;
  XPoint pq, r;
  xpt_new(&pq);
  xpt_new(&r);
  xpt_add(ctx, &pq, P, Q);
  xpt_set_inf(&r, n);
  bool started = false;
  for (uint64_t i = 32 * n; i-- > 0;) {
    if (started) xpt_double(ctx, &r, &r);
    uint32_t b1 = fx_bit(u1, i), b2 = fx_bit(u2, i);
    if (b1 && b2) {
      xpt_add(ctx, &r, &r, &pq);
    } else if (b1) {
      xpt_add(ctx, &r, &r, P);
    } else if (b2) {
      xpt_add(ctx, &r, &r, Q);
    }
    if (b1 || b2) started = true;
  }
  xpt_copy(out, &r, n);
}

// ---- Verification, fast path ----

bool ecdsa_verify_fast(const Curve* curve, const uint8_t* qx, const uint8_t* qy, const uint8_t* r,
                       const uint8_t* s, const uint8_t* digest, uint64_t digest_len) {
  const uint64_t len = curve->p.len;
  if (len == 0 || len > 12 || curve->bytes > 4 * len) return false;
  FxCtx fp, fn;
  fx_new(&fp);
  fx_new(&fn);
  if (!fx_init(&fp, &curve->p) || !fx_init(&fn, &curve->n)) return false;
  const uint64_t bytes = curve->bytes;

  FxElem er{}, es{}, e{}, w{}, u1{}, u2{}, x{}, y{}, y2{}, x3{}, t{}, rhs{}, bm{}, tmp{}, pm2{},
      zi{};
  fx_from_be(&er, r, bytes, len);
  fx_from_be(&es, s, bytes, len);
  if (fx_is_zero(&er, len) || fx_is_zero(&es, len)) return false;
  if (fx_cmp(&er, &fn.modulus, len) >= 0 || fx_cmp(&es, &fn.modulus, len) >= 0) return false;

  fx_from_be(&x, qx, bytes, len);
  fx_from_be(&y, qy, bytes, len);
  if (fx_cmp(&x, &fp.modulus, len) >= 0 || fx_cmp(&y, &fp.modulus, len) >= 0) return false;
  if (fx_is_zero(&x, len) && fx_is_zero(&y, len)) return false;

  XPoint q, g, res;
  xpt_new(&q);
  xpt_new(&g);
  xpt_new(&res);
  fx_mul(&fp, &q.x, &x, &fp.rr);
  fx_mul(&fp, &q.y, &y, &fp.rr);
  fx_copy(&q.z, &fp.one, len);

  // y^2 = x^3 - 3x + b, in Montgomery form.
  fx_mul(&fp, &y2, &q.y, &q.y);
  fx_mul(&fp, &x3, &q.x, &q.x);
  fx_mul(&fp, &x3, &x3, &q.x);
  fx_add(&fp, &t, &q.x, &q.x);
  fx_add(&fp, &t, &t, &q.x);
  big_limbs_to(&tmp, &curve->b, len);
  fx_mul(&fp, &bm, &tmp, &fp.rr);
  fx_sub(&fp, &rhs, &x3, &t);
  fx_add(&fp, &rhs, &rhs, &bm);
  if (fx_cmp(&y2, &rhs, len) != 0) return false;

  uint64_t take = digest_len < bytes ? digest_len : bytes;
  fx_from_be(&e, digest, take, len);
  if (fx_cmp(&e, &fn.modulus, len) >= 0) fx_sub_raw(&e, &fn.modulus, len);

  // w = s^-1 (Montgomery form); u1 = e·w, u2 = r·w as ordinary numbers.
  FxElem one{};
  one.limb[0] = 1;
  fx_mul(&fn, &tmp, &es, &fn.rr);
  FxElem nm2{};
  big_limbs_to(&nm2, &curve->nm2, len);
  fx_pow(&fn, &w, &tmp, &nm2);
  fx_mul(&fn, &tmp, &e, &fn.rr);
  fx_mul(&fn, &u1, &tmp, &w);
  fx_mul(&fn, &u1, &u1, &one);
  fx_mul(&fn, &tmp, &er, &fn.rr);
  fx_mul(&fn, &u2, &tmp, &w);
  fx_mul(&fn, &u2, &u2, &one);

  big_limbs_to(&tmp, &curve->gx, len);
  fx_mul(&fp, &g.x, &tmp, &fp.rr);
  big_limbs_to(&tmp, &curve->gy, len);
  fx_mul(&fp, &g.y, &tmp, &fp.rr);
  fx_copy(&g.z, &fp.one, len);

  xpt_mul2(&fp, &res, &u1, &g, &u2, &q);
  if (xpt_is_inf(&res, len)) return false;

  // x = X / Z^2 by Fermat inversion of Z.
  FxElem two{};
  two.limb[0] = 2;
  fx_copy(&pm2, &fp.modulus, len);
  fx_sub_raw(&pm2, &two, len);
  fx_pow(&fp, &zi, &res.z, &pm2);
  fx_mul(&fp, &zi, &zi, &zi);
  fx_mul(&fp, &x, &res.x, &zi);
  fx_mul(&fp, &x, &x, &one);
  if (fx_cmp(&x, &fn.modulus, len) >= 0) fx_sub_raw(&x, &fn.modulus, len);
  return fx_cmp(&x, &er, len) == 0;
}

bool ecdsa_verify_curve(const Curve* curve, const uint8_t* qx, const uint8_t* qy, const uint8_t* r,
                        const uint8_t* s, const uint8_t* digest, uint64_t digest_len) {
  return ecdsa_verify_fast(curve, qx, qy, r, s, digest, digest_len);
}

bool ecdsa_verify(const uint8_t* qx, const uint8_t* qy, const uint8_t* r, const uint8_t* s,
                  const uint8_t* digest, uint64_t digest_len) {
  Curve c;
  curve_p256(&c);
  return ecdsa_verify_fast(&c, qx, qy, r, s, digest, digest_len);
}

bool ecdsa_verify_p384(const uint8_t* qx, const uint8_t* qy, const uint8_t* r, const uint8_t* s,
                       const uint8_t* digest, uint64_t digest_len) {
  Curve c;
  curve_p384(&c);
  return ecdsa_verify_fast(&c, qx, qy, r, s, digest, digest_len);
}

// ---- Generic points over Big ----

BigPoint* pt_new(BigPoint* P) {
  big::big_zero(&P->x);
  big::big_zero(&P->y);
  big::big_zero(&P->z);
  return P;
}

bool pt_is_inf(const BigPoint* P) {
  return big::big_is_zero(&P->z);
}

void pt_copy(BigPoint* dst, const BigPoint* src) {
  big::big_copy(&dst->x, &src->x);
  big::big_copy(&dst->y, &src->y);
  big::big_copy(&dst->z, &src->z);
}

void pt_set_inf(BigPoint* P, uint64_t count) {
  big::big_set_u32(&P->x, 1);
  big::big_set_u32(&P->y, 1);
  big::big_zero(&P->z);
  if (count <= big::kMaxLimbs) P->z.len = count;
}

namespace {

// A cleared temporary for the point formulas.
struct Tmp : Big {
  Tmp() { big::big_new(this); }
};

}  // namespace

void pt_double(const big::Mont* ctx, const Big* p, BigPoint* out, const BigPoint* P) {
  if (pt_is_inf(P)) {
    pt_copy(out, P);
    return;
  }
  Tmp delta, gamma, beta, dm, dp, t, alpha, b2, b4, b8, aa, x3, yz, yz2, z3a, z3, b4x, y3a, g2, g4,
      g8, y3;
  big::mont_mul(ctx, &delta, &P->z, &P->z);
  big::mont_mul(ctx, &gamma, &P->y, &P->y);
  big::mont_mul(ctx, &beta, &P->x, &gamma);
  big::big_sub_mod(&dm, &P->x, &delta, p);
  big::big_add_mod(&dp, &P->x, &delta, p);
  big::mont_mul(ctx, &t, &dm, &dp);
  big::big_add_mod(&alpha, &t, &t, p);
  big::big_add_mod(&alpha, &alpha, &t, p);
  big::big_add_mod(&b2, &beta, &beta, p);
  big::big_add_mod(&b4, &b2, &b2, p);
  big::big_add_mod(&b8, &b4, &b4, p);
  big::mont_mul(ctx, &aa, &alpha, &alpha);
  big::big_sub_mod(&x3, &aa, &b8, p);
  big::big_add_mod(&yz, &P->y, &P->z, p);
  big::mont_mul(ctx, &yz2, &yz, &yz);
  big::big_sub_mod(&z3a, &yz2, &gamma, p);
  big::big_sub_mod(&z3, &z3a, &delta, p);
  big::big_sub_mod(&b4x, &b4, &x3, p);
  big::mont_mul(ctx, &y3a, &alpha, &b4x);
  big::mont_mul(ctx, &g2, &gamma, &gamma);
  big::big_add_mod(&g4, &g2, &g2, p);
  big::big_add_mod(&g8, &g4, &g4, p);
  big::big_add_mod(&g8, &g8, &g8, p);
  big::big_sub_mod(&y3, &y3a, &g8, p);
  big::big_copy(&out->x, &x3);
  big::big_copy(&out->y, &y3);
  big::big_copy(&out->z, &z3);
}

void pt_add(const big::Mont* ctx, const Big* p, BigPoint* out, const BigPoint* P,
            const BigPoint* Q) {
  if (pt_is_inf(P)) {
    pt_copy(out, Q);
    return;
  }
  if (pt_is_inf(Q)) {
    pt_copy(out, P);
    return;
  }
  Tmp z1z1, z2z2, u1, u2, z2c, z1c, s1, s2, h, d, h2, i, j, r, v, rr, x3a, v2, x3, vx, y3a, s1j,
      s1j2, y3, zs, zs2, z3a, z3b, z3;
  big::mont_mul(ctx, &z1z1, &P->z, &P->z);
  big::mont_mul(ctx, &z2z2, &Q->z, &Q->z);
  big::mont_mul(ctx, &u1, &P->x, &z2z2);
  big::mont_mul(ctx, &u2, &Q->x, &z1z1);
  big::mont_mul(ctx, &z2c, &Q->z, &z2z2);
  big::mont_mul(ctx, &s1, &P->y, &z2c);
  big::mont_mul(ctx, &z1c, &P->z, &z1z1);
  big::mont_mul(ctx, &s2, &Q->y, &z1c);
  big::big_sub_mod(&h, &u2, &u1, p);
  big::big_sub_mod(&d, &s2, &s1, p);
  if (big::big_is_zero(&h)) {
    if (big::big_is_zero(&d))
      pt_double(ctx, p, out, P);
    else
      pt_set_inf(out, p->len);
    return;
  }
  big::big_add_mod(&h2, &h, &h, p);
  big::mont_mul(ctx, &i, &h2, &h2);
  big::mont_mul(ctx, &j, &h, &i);
  big::big_add_mod(&r, &d, &d, p);
  big::mont_mul(ctx, &v, &u1, &i);
  big::mont_mul(ctx, &rr, &r, &r);
  big::big_sub_mod(&x3a, &rr, &j, p);
  big::big_add_mod(&v2, &v, &v, p);
  big::big_sub_mod(&x3, &x3a, &v2, p);
  big::big_sub_mod(&vx, &v, &x3, p);
  big::mont_mul(ctx, &y3a, &r, &vx);
  big::mont_mul(ctx, &s1j, &s1, &j);
  big::big_add_mod(&s1j2, &s1j, &s1j, p);
  big::big_sub_mod(&y3, &y3a, &s1j2, p);
  big::big_add_mod(&zs, &P->z, &Q->z, p);
  big::mont_mul(ctx, &zs2, &zs, &zs);
  big::big_sub_mod(&z3a, &zs2, &z1z1, p);
  big::big_sub_mod(&z3b, &z3a, &z2z2, p);
  big::mont_mul(ctx, &z3, &z3b, &h);
  big::big_copy(&out->x, &x3);
  big::big_copy(&out->y, &y3);
  big::big_copy(&out->z, &z3);
}

void pt_mul(const big::Mont* ctx, const Big* p, BigPoint* out, const Big* k, const BigPoint* P) {
  BigPoint R, T;
  pt_set_inf(&R, p->len);
  pt_new(&T);
  for (uint64_t i = big::big_bitlen(k); i-- > 0;) {
    pt_double(ctx, p, &T, &R);
    pt_copy(&R, &T);
    if (big::big_bit(k, i)) {
      pt_add(ctx, p, &T, &R, P);
      pt_copy(&R, &T);
    }
  }
  pt_copy(out, &R);
}

bool point_valid(const Curve* curve, const uint8_t* qx, const uint8_t* qy) {
  big::Mont ctx;
  big::mont_new(&ctx);
  if (!big::mont_init(&ctx, &curve->p)) return false;
  Tmp x, y;
  if (!big::big_from_be(&x, qx, curve->bytes) || !big::big_from_be(&y, qy, curve->bytes))
    return false;
  if (big::big_cmp(&x, &curve->p) >= 0 || big::big_cmp(&y, &curve->p) >= 0) return false;
  if (big::big_is_zero(&x) && big::big_is_zero(&y)) return false;
  Tmp xm, ym, y2, xx, x3, t2, t, bm, d, rhs;
  big::mont_mul(&ctx, &xm, &x, &ctx.rr);
  big::mont_mul(&ctx, &ym, &y, &ctx.rr);
  big::mont_mul(&ctx, &y2, &ym, &ym);
  big::mont_mul(&ctx, &xx, &xm, &xm);
  big::mont_mul(&ctx, &x3, &xx, &xm);
  big::big_add_mod(&t2, &xm, &xm, &curve->p);
  big::big_add_mod(&t, &t2, &xm, &curve->p);
  big::mont_mul(&ctx, &bm, &curve->b, &ctx.rr);
  big::big_sub_mod(&d, &x3, &t, &curve->p);
  big::big_add_mod(&rhs, &d, &bm, &curve->p);
  return big::big_cmp(&y2, &rhs) == 0;
}

// ---- Verification, generic path ----

bool ecdsa_verify_curve_big(const Curve* curve, const uint8_t* qx, const uint8_t* qy,
                            const uint8_t* r, const uint8_t* s, const uint8_t* digest,
                            uint64_t digest_len) {
  const uint64_t bytes = curve->bytes;
  Tmp R, S;
  if (!big::big_from_be(&R, r, bytes) || !big::big_from_be(&S, s, bytes)) return false;
  if (big::big_is_zero(&R) || big::big_is_zero(&S)) return false;
  if (big::big_cmp(&R, &curve->n) >= 0 || big::big_cmp(&S, &curve->n) >= 0) return false;
  if (!point_valid(curve, qx, qy)) return false;

  Tmp e_raw, e;
  uint64_t take = digest_len < bytes ? digest_len : bytes;
  if (!big::big_from_be(&e_raw, digest, take)) return false;
  if (!big::big_mod(&e, &e_raw, &curve->n)) return false;

  big::Mont cn;
  big::mont_new(&cn);
  if (!big::mont_init(&cn, &curve->n)) return false;
  Tmp one, sm, w, em, u1m, u1, rm, u2m, u2;
  big::big_set_u32(&one, 1);
  big::mont_mul(&cn, &sm, &S, &cn.rr);
  big::mont_pow(&cn, &w, &sm, &curve->nm2);
  big::mont_mul(&cn, &em, &e, &cn.rr);
  big::mont_mul(&cn, &u1m, &em, &w);
  big::mont_mul(&cn, &u1, &u1m, &one);
  big::mont_mul(&cn, &rm, &R, &cn.rr);
  big::mont_mul(&cn, &u2m, &rm, &w);
  big::mont_mul(&cn, &u2, &u2m, &one);

  big::Mont cp;
  big::mont_new(&cp);
  if (!big::mont_init(&cp, &curve->p)) return false;
  BigPoint G, Q, P1, P2, sum;
  pt_new(&G);
  pt_new(&Q);
  pt_new(&P1);
  pt_new(&P2);
  pt_new(&sum);
  big::mont_mul(&cp, &G.x, &curve->gx, &cp.rr);
  big::mont_mul(&cp, &G.y, &curve->gy, &cp.rr);
  big::mont_mul(&cp, &G.z, &one, &cp.rr);
  Tmp qxb, qyb;
  if (!big::big_from_be(&qxb, qx, bytes) || !big::big_from_be(&qyb, qy, bytes)) return false;
  big::mont_mul(&cp, &Q.x, &qxb, &cp.rr);
  big::mont_mul(&cp, &Q.y, &qyb, &cp.rr);
  big::mont_mul(&cp, &Q.z, &one, &cp.rr);
  pt_mul(&cp, &curve->p, &P1, &u1, &G);
  pt_mul(&cp, &curve->p, &P2, &u2, &Q);
  pt_add(&cp, &curve->p, &sum, &P1, &P2);
  if (pt_is_inf(&sum)) return false;

  Tmp pm2, zi, zi2, xm, x, v;
  big::big_copy(&pm2, &curve->p);
  pm2.limb[0] -= 2;
  big::mont_pow(&cp, &zi, &sum.z, &pm2);
  big::mont_mul(&cp, &zi2, &zi, &zi);
  big::mont_mul(&cp, &xm, &sum.x, &zi2);
  big::mont_mul(&cp, &x, &xm, &one);
  if (!big::big_mod(&v, &x, &curve->n)) return false;
  return big::big_cmp(&v, &R) == 0;
}

}  // namespace ecdsa
