#include "std/crypto/pubkey/ecdsa.h"

#include <gtest/gtest.h>

#include <cstring>

#include "std/crypto/crypto_support.h"
#include "std/crypto/fixtures/fixtures.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;
using crypto_test::to_hex;

ecdsa::Curve curve_of(const std::string& name) {
  ecdsa::Curve c;
  if (name == "P256")
    ecdsa::curve_p256(&c);
  else
    ecdsa::curve_p384(&c);
  return c;
}

struct Sig {
  Bytes qx, qy, r, s, digest;
};

// Fast path, every wrapper and the generic path must agree.
bool verify_all(const ecdsa::Curve& c, const Sig& g) {
  bool fast = ecdsa::ecdsa_verify_fast(&c, g.qx.data(), g.qy.data(), g.r.data(), g.s.data(),
                                       g.digest.data(), g.digest.size());
  EXPECT_EQ(fast, ecdsa::ecdsa_verify_curve(&c, g.qx.data(), g.qy.data(), g.r.data(), g.s.data(),
                                            g.digest.data(), g.digest.size()));
  EXPECT_EQ(fast, ecdsa::ecdsa_verify_curve_big(&c, g.qx.data(), g.qy.data(), g.r.data(),
                                                g.s.data(), g.digest.data(), g.digest.size()));
  bool named = c.bytes == 32
                   ? ecdsa::ecdsa_verify(g.qx.data(), g.qy.data(), g.r.data(), g.s.data(),
                                         g.digest.data(), g.digest.size())
                   : ecdsa::ecdsa_verify_p384(g.qx.data(), g.qy.data(), g.r.data(), g.s.data(),
                                              g.digest.data(), g.digest.size());
  EXPECT_EQ(fast, named);
  return fast;
}

Sig sig_of(const fixtures::EcCase& e) {
  return {hex(e.qx), hex(e.qy), hex(e.r), hex(e.s), hex(e.digest)};
}

TEST(Ecdsa, CurveConstants) {
  ecdsa::Curve a, b = ecdsa::curve_new_p256();
  ecdsa::curve_p256(&a);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(ecdsa::curve_bytes(&a), 32u);
  for (const big::Big* v : {&a.p, &a.n, &a.nm2, &a.b, &a.gx, &a.gy}) EXPECT_EQ(v->len, 8u);
  ecdsa::curve_p384(&a);
  EXPECT_EQ(ecdsa::curve_bytes(&a), 48u);
  for (const big::Big* v : {&a.p, &a.n, &a.nm2, &a.b, &a.gx, &a.gy}) EXPECT_EQ(v->len, 12u);
  for (const char* name : {"P256", "P384"}) {
    ecdsa::Curve c = curve_of(name);
    big::Big two, n;
    big::big_set_u32(&two, 2);
    big::big_add(&n, &c.nm2, &two, c.n.len);
    EXPECT_EQ(big::big_cmp(&n, &c.n), 0);
    Bytes gx(c.bytes), gy(c.bytes);
    big::big_to_be(&c.gx, gx.data(), c.bytes);
    big::big_to_be(&c.gy, gy.data(), c.bytes);
    EXPECT_TRUE(ecdsa::point_valid(&c, gx.data(), gy.data()));
    Bytes gy1 = gy;
    gy1.back() ^= 1;
    EXPECT_FALSE(ecdsa::point_valid(&c, gx.data(), gy1.data()));
    Bytes zero(c.bytes, 0), p(c.bytes);
    EXPECT_FALSE(ecdsa::point_valid(&c, zero.data(), zero.data()));
    big::big_to_be(&c.p, p.data(), c.bytes);
    EXPECT_FALSE(ecdsa::point_valid(&c, p.data(), gy.data()));
  }
}

TEST(Ecdsa, SignaturesOfTheFixture) {
  for (const auto& e : fixtures::kEcCases) {
    ecdsa::Curve c = curve_of(e.curve);
    Sig g = sig_of(e);
    EXPECT_EQ(verify_all(c, g), e.valid) << e.curve << " " << e.label;
    if (!e.valid) continue;
    // Flipping any one bit of r, s, the digest or the key breaks it.
    for (Bytes* field : {&g.r, &g.s, &g.digest, &g.qx, &g.qy}) {
      if (field->empty()) continue;
      for (size_t bit : {size_t{0}, 8 * field->size() - 1}) {
        Sig bad = g;
        Bytes* f = field == &g.r        ? &bad.r
                   : field == &g.s      ? &bad.s
                   : field == &g.digest ? &bad.digest
                   : field == &g.qx     ? &bad.qx
                                        : &bad.qy;
        (*f)[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
        if (field == &g.digest && std::string(e.label) == "sha-512 digest, leftmost bytes" &&
            bit / 8 >= c.bytes)
          EXPECT_TRUE(verify_all(c, bad));  // beyond the bytes that are used
        else
          EXPECT_FALSE(verify_all(c, bad)) << e.label << " bit " << bit;
      }
    }
  }
}

TEST(Ecdsa, RangeChecks) {
  const auto& e = fixtures::kEcCases[0];
  ecdsa::Curve c = curve_of(e.curve);
  Sig g = sig_of(e);
  Bytes n(32), nm1(32), zero(32, 0), p(32);
  big::big_to_be(&c.n, n.data(), 32);
  big::big_to_be(&c.p, p.data(), 32);
  nm1 = n;
  nm1.back() -= 1;
  for (const Bytes* v : {&zero, &n}) {
    Sig a = g;
    a.r = *v;
    EXPECT_FALSE(verify_all(c, a));
    a = g;
    a.s = *v;
    EXPECT_FALSE(verify_all(c, a));
  }
  Sig a = g;
  a.r = nm1;  // in range; simply the wrong value
  EXPECT_FALSE(verify_all(c, a));
  a = g;
  a.qx = p;
  EXPECT_FALSE(verify_all(c, a));
  a = g;
  a.qy = p;
  EXPECT_FALSE(verify_all(c, a));
  a = g;
  a.qx = zero;
  a.qy = zero;
  EXPECT_FALSE(verify_all(c, a));
  // Curves the fast path refuses before reading anything.
  ecdsa::Curve odd = c;
  odd.bytes = 33;
  EXPECT_FALSE(ecdsa::ecdsa_verify_fast(&odd, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  ecdsa::Curve wide = curve_of("P384");
  wide.bytes = 49;
  EXPECT_FALSE(ecdsa::ecdsa_verify_fast(&wide, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  wide.bytes = 48;
  big::big_set_len(&wide.p, 13);
  EXPECT_FALSE(ecdsa::ecdsa_verify_fast(&wide, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(FieldArithmetic, ContextsAndProducts) {
  EXPECT_EQ(ecdsa::fx_inv32(1), 0xFFFFFFFFu);
  EXPECT_EQ(ecdsa::fx_inv32(0xFFFFFFFF), 1u);
  ecdsa::FxCtx ctx;
  big::Big m;
  big::big_new(&m);
  ecdsa::fx_new(&ctx);
  EXPECT_FALSE(ecdsa::fx_init(&ctx, &m));
  big::big_set_u32(&m, 14);
  EXPECT_FALSE(ecdsa::fx_init(&ctx, &m));
  big::big_set_u32(&m, 15);
  big::big_set_len(&m, 13);
  EXPECT_FALSE(ecdsa::fx_init(&ctx, &m));
  EXPECT_EQ(ctx.len, 0u);
  // A product whose accumulated result is exactly m comes out as 0.
  big::big_set_u32(&m, 15);
  ASSERT_TRUE(ecdsa::fx_init(&ctx, &m));
  ecdsa::FxElem a{}, b{}, out{};
  a.limb[0] = 3;
  b.limb[0] = 5;
  ecdsa::fx_mul(&ctx, &out, &a, &b);
  EXPECT_EQ(out.limb[0], 0u);
  for (const char* name : {"P256", "P384"}) {
    ecdsa::Curve c = curve_of(name);
    for (const big::Big* mod : {&c.p, &c.n}) {
      ASSERT_TRUE(ecdsa::fx_init(&ctx, mod));
      uint64_t n = ctx.len;
      // one = R mod m and rr = R^2 mod m, checked against big_mod.
      big::Big r, ref;
      big::big_new(&r);
      r.limb[n] = 1;
      r.len = n + 1;
      big::big_mod(&ref, &r, mod);
      ecdsa::FxElem e{};
      ecdsa::big_limbs_to(&e, &ref, n);
      EXPECT_EQ(ecdsa::fx_cmp(&e, &ctx.one, n), 0);
      crypto_test::Prng prng(n);
      for (int i = 0; i < 20; i++) {
        Bytes xb = prng.bytes(4 * n);
        xb[0] &= 0x7F;
        ecdsa::FxElem x{}, xm{}, back{}, sq{}, inv{}, pm2{}, two{}, prod{};
        ecdsa::fx_from_be(&x, xb.data(), xb.size(), n);
        ecdsa::fx_to(&ctx, &xm, &x);
        ecdsa::fx_from(&ctx, &back, &xm);
        EXPECT_EQ(ecdsa::fx_cmp(&back, &x, n), 0);
        ecdsa::fx_mul(&ctx, &prod, &xm, &ctx.one);
        EXPECT_EQ(ecdsa::fx_cmp(&prod, &xm, n), 0);
        sq = xm;
        ecdsa::fx_mul(&ctx, &sq, &sq, &sq);
        ecdsa::fx_mul(&ctx, &prod, &xm, &xm);
        EXPECT_EQ(ecdsa::fx_cmp(&sq, &prod, n), 0);
        // x · x^(m-2) = 1 for the prime moduli.
        two.limb[0] = 2;
        ecdsa::fx_copy(&pm2, &ctx.modulus, n);
        ecdsa::fx_sub_raw(&pm2, &two, n);
        ecdsa::fx_pow(&ctx, &inv, &xm, &pm2);
        ecdsa::fx_mul(&ctx, &prod, &inv, &xm);
        EXPECT_EQ(ecdsa::fx_cmp(&prod, &ctx.one, n), 0);
      }
      ecdsa::FxElem zero{}, one{}, mm1{}, r0{};
      one.limb[0] = 1;
      ecdsa::fx_copy(&mm1, &ctx.modulus, n);
      ecdsa::fx_sub_raw(&mm1, &one, n);
      ecdsa::fx_add(&ctx, &r0, &mm1, &one);
      EXPECT_TRUE(ecdsa::fx_is_zero(&r0, n));
      ecdsa::fx_sub(&ctx, &r0, &zero, &one);
      EXPECT_EQ(ecdsa::fx_cmp(&r0, &mm1, n), 0);
      ecdsa::fx_pow(&ctx, &r0, &one, &zero);
      EXPECT_EQ(ecdsa::fx_cmp(&r0, &ctx.one, n), 0);
    }
  }
  ecdsa::FxElem x{};
  Bytes be = hex("0102");
  ecdsa::fx_from_be(&x, be.data(), 2, 8);
  EXPECT_EQ(x.limb[0], 0x0102u);
  EXPECT_EQ(ecdsa::fx_cmp(&x, &x, 0), 0);
}

TEST(JacobianPoints, MultiplesOfTheBasePoint) {
  for (const char* name : {"P256", "P384"}) {
    ecdsa::Curve c = curve_of(name);
    ecdsa::FxCtx ctx;
    ecdsa::fx_new(&ctx);
    ASSERT_TRUE(ecdsa::fx_init(&ctx, &c.p));
    uint64_t n = ctx.len;
    ecdsa::XPoint g, r, t, neg, inf;
    ecdsa::xpt_new(&g);
    // Only the first n limbs of a point are its value: start every point
    // zeroed so that whole-record comparisons see equal unused limbs.
    ecdsa::xpt_new(&r);
    ecdsa::xpt_new(&t);
    ecdsa::xpt_new(&neg);
    ecdsa::xpt_new(&inf);
    ecdsa::FxElem tmp{};
    ecdsa::big_limbs_to(&tmp, &c.gx, n);
    ecdsa::fx_to(&ctx, &g.x, &tmp);
    ecdsa::big_limbs_to(&tmp, &c.gy, n);
    ecdsa::fx_to(&ctx, &g.y, &tmp);
    ecdsa::fx_copy(&g.z, &ctx.one, n);
    auto affine = [&](const ecdsa::XPoint& p) {
      ecdsa::FxElem zi{}, zi2{}, zi3{}, x{}, y{}, pm2{}, two{};
      two.limb[0] = 2;
      ecdsa::fx_copy(&pm2, &ctx.modulus, n);
      ecdsa::fx_sub_raw(&pm2, &two, n);
      ecdsa::fx_pow(&ctx, &zi, &p.z, &pm2);
      ecdsa::fx_mul(&ctx, &zi2, &zi, &zi);
      ecdsa::fx_mul(&ctx, &zi3, &zi2, &zi);
      ecdsa::fx_mul(&ctx, &x, &p.x, &zi2);
      ecdsa::fx_mul(&ctx, &y, &p.y, &zi3);
      ecdsa::fx_from(&ctx, &x, &x);
      ecdsa::fx_from(&ctx, &y, &y);
      std::string s;
      for (const ecdsa::FxElem* v : {&x, &y})
        for (uint64_t i = n; i-- > 0;)
          s += to_hex(Bytes{uint8_t(v->limb[i] >> 24), uint8_t(v->limb[i] >> 16),
                            uint8_t(v->limb[i] >> 8), uint8_t(v->limb[i])});
      return s;
    };
    ecdsa::FxElem k{}, zero{};
    const std::pair<uint32_t, const char*> multiples[] = {
        {2, std::string(name) == "P256" ? fixtures::kP256_G2 : fixtures::kP384_G2},
        {3, std::string(name) == "P256" ? fixtures::kP256_G3 : fixtures::kP384_G3},
        {7, std::string(name) == "P256" ? fixtures::kP256_G7 : fixtures::kP384_G7}};
    for (auto [mult, expect] : multiples) {
      ecdsa::fx_set_small(&k, n, mult);
      ecdsa::xpt_mul2(&ctx, &r, &k, &g, &zero, &g);
      EXPECT_EQ(affine(r), expect) << name << " " << mult;
    }
    // Doubling equals adding a point to itself; in place works.
    ecdsa::xpt_double(&ctx, &t, &g);
    ecdsa::xpt_add(&ctx, &r, &g, &g);
    EXPECT_EQ(affine(t), affine(r));
    t = g;
    ecdsa::xpt_double(&ctx, &t, &t);
    EXPECT_EQ(affine(t), affine(r));
    // P + (-P) is infinity; infinity is the identity on both sides.
    neg = g;
    ecdsa::fx_sub(&ctx, &neg.y, &zero, &g.y);
    ecdsa::xpt_add(&ctx, &r, &g, &neg);
    EXPECT_TRUE(ecdsa::xpt_is_inf(&r, n));
    ecdsa::xpt_set_inf(&inf, n);
    ecdsa::xpt_add(&ctx, &r, &inf, &g);
    EXPECT_EQ(std::memcmp(&r, &g, sizeof r), 0);
    ecdsa::xpt_add(&ctx, &r, &g, &inf);
    EXPECT_EQ(std::memcmp(&r, &g, sizeof r), 0);
    ecdsa::xpt_double(&ctx, &r, &inf);
    EXPECT_TRUE(ecdsa::xpt_is_inf(&r, n));
    // 1·P + 0·Q = P exactly; 0·P + 1·Q = Q; 0 + 0 = infinity.
    ecdsa::FxElem one{};
    one.limb[0] = 1;
    ecdsa::xpt_mul2(&ctx, &r, &one, &g, &zero, &t);
    EXPECT_EQ(std::memcmp(&r, &g, sizeof r), 0);
    ecdsa::xpt_mul2(&ctx, &r, &zero, &t, &one, &g);
    EXPECT_EQ(std::memcmp(&r, &g, sizeof r), 0);
    ecdsa::xpt_mul2(&ctx, &r, &zero, &g, &zero, &g);
    EXPECT_TRUE(ecdsa::xpt_is_inf(&r, n));
    // u1 + u2 = n with P = Q gives infinity.
    ecdsa::FxElem u1{}, u2{};
    ecdsa::big_limbs_to(&u2, &c.n, n);
    u1.limb[0] = 5;
    ecdsa::fx_sub_raw(&u2, &u1, n);
    ecdsa::xpt_mul2(&ctx, &r, &u1, &g, &u2, &g);
    EXPECT_TRUE(ecdsa::xpt_is_inf(&r, n));
  }
}

TEST(GenericPoints, AgreeWithTheDefinitions) {
  ecdsa::Curve c = curve_of("P256");
  big::Mont ctx;
  big::mont_new(&ctx);
  ASSERT_TRUE(big::mont_init(&ctx, &c.p));
  ecdsa::BigPoint g, r, t, inf, neg;
  ecdsa::pt_new(&g);
  big::mont_to(&ctx, &g.x, &c.gx);
  big::mont_to(&ctx, &g.y, &c.gy);
  big::big_copy(&g.z, &ctx.one);
  ecdsa::pt_mul(&ctx, &c.p, &r, &c.n, &g);
  EXPECT_TRUE(ecdsa::pt_is_inf(&r));
  big::Big k;
  big::big_set_u32(&k, 1);
  ecdsa::pt_mul(&ctx, &c.p, &r, &k, &g);
  EXPECT_EQ(std::memcmp(&r, &g, sizeof r), 0);
  big::big_set_u32(&k, 0);
  ecdsa::pt_mul(&ctx, &c.p, &r, &k, &g);
  EXPECT_TRUE(ecdsa::pt_is_inf(&r));
  EXPECT_EQ(r.x.limb[0], 1u);
  EXPECT_EQ(r.z.len, 8u);
  ecdsa::pt_double(&ctx, &c.p, &t, &g);
  ecdsa::pt_add(&ctx, &c.p, &r, &g, &g);
  EXPECT_EQ(std::memcmp(&r, &t, sizeof r), 0);
  ecdsa::pt_copy(&neg, &g);
  big::Big zero;
  big::big_set_u32(&zero, 0);
  big::big_set_len(&zero, 8);
  big::big_sub_mod(&neg.y, &zero, &g.y, &c.p);
  ecdsa::pt_add(&ctx, &c.p, &r, &g, &neg);
  EXPECT_TRUE(ecdsa::pt_is_inf(&r));
  ecdsa::pt_set_inf(&inf, 8);
  ecdsa::pt_add(&ctx, &c.p, &r, &inf, &g);
  EXPECT_EQ(std::memcmp(&r, &g, sizeof r), 0);
  ecdsa::pt_set_inf(&inf, 200);
  EXPECT_EQ(inf.z.len, 0u);
  EXPECT_TRUE(ecdsa::pt_is_inf(&inf));
}

}  // namespace
