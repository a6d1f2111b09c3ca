#include "std/crypto/pubkey/big.h"

#include <gtest/gtest.h>

#include "std/crypto/crypto_support.h"

namespace {

using big::Big;
using crypto_test::Bytes;
using crypto_test::hex;
using crypto_test::to_hex;

Big from_hex(const std::string& s) {
  Big b;
  Bytes bytes = hex(s);
  EXPECT_TRUE(big::big_from_be(&b, bytes.data(), bytes.size()));
  return b;
}

std::string to_hex_big(const Big& b, uint64_t count) {
  Bytes out(count);
  big::big_to_be(&b, out.data(), count);
  return to_hex(out);
}

TEST(Big, ByteStrings) {
  Big b;
  Bytes max(544, 0xAB), over(545, 1);
  ASSERT_TRUE(big::big_from_be(&b, max.data(), 544));
  EXPECT_EQ(b.len, 136u);
  big::big_set_u32(&b, 7);
  EXPECT_FALSE(big::big_from_be(&b, over.data(), 545));
  EXPECT_EQ(b.len, 1u);
  EXPECT_EQ(b.limb[0], 7u);
  ASSERT_TRUE(big::big_from_be(&b, nullptr, 0));
  EXPECT_EQ(b.len, 0u);
  b = from_hex("0000000102");
  EXPECT_EQ(b.len, 2u);
  EXPECT_EQ(b.limb[0], 0x102u);
  EXPECT_EQ(b.limb[1], 0u);
  EXPECT_EQ(big::big_bitlen(&b), 9u);

  uint8_t out[4];
  EXPECT_TRUE(big::big_to_be(&b, out, 4));
  EXPECT_EQ(to_hex(out, 4), "00000102");
  EXPECT_FALSE(big::big_to_be(&b, out, 1));
  EXPECT_EQ(out[0], 0x02);
  EXPECT_FALSE(big::big_to_be(&b, out, 0));
  Big z;
  big::big_set_u32(&z, 0);
  EXPECT_TRUE(big::big_to_be(&z, out, 0));
}

TEST(Big, TestsAndComparison) {
  Big z;
  big::big_set_u32(&z, 0);
  EXPECT_EQ(z.len, 1u);
  EXPECT_TRUE(big::big_is_zero(&z));
  EXPECT_TRUE(big::big_equal_u32(&z, 0));
  EXPECT_EQ(big::big_bitlen(&z), 0u);
  EXPECT_FALSE(big::big_odd(&z));
  Big a = from_hex("000000000000000100000002"), b = from_hex("0000000100000002");
  EXPECT_EQ(a.len, 3u);
  EXPECT_EQ(b.len, 2u);
  EXPECT_EQ(big::big_cmp(&a, &b), 0);
  b.limb[0] = 3;
  EXPECT_EQ(big::big_cmp(&a, &b), -1);
  EXPECT_EQ(big::big_cmp(&b, &a), 1);
  EXPECT_EQ(big::big_bit(&a, 32), 1u);
  EXPECT_EQ(big::big_bit(&a, 33), 0u);
  EXPECT_EQ(big::big_bit(&a, 5000), 0u);
  Big e;
  big::big_new(&e);
  EXPECT_TRUE(big::big_equal_u32(&e, 0));
  EXPECT_FALSE(big::big_equal_u32(&e, 1));
  EXPECT_FALSE(big::big_set_len(&e, 137));
  // Shortening keeps stale limbs; lengthening again clears them.
  Big s = from_hex("0102030405060708");
  ASSERT_TRUE(big::big_set_len(&s, 1));
  ASSERT_TRUE(big::big_set_len(&s, 2));
  EXPECT_EQ(s.limb[1], 0u);
}

TEST(Big, AdditionSubtractionAndShift) {
  Big a, b, d;
  big::big_set_u32(&a, 0xFFFFFFFF);
  big::big_set_u32(&b, 1);
  EXPECT_EQ(big::big_add(&d, &a, &b, 1), 1u);
  EXPECT_EQ(d.limb[0], 0u);
  EXPECT_EQ(big::big_add(&d, &a, &b, 2), 0u);
  EXPECT_EQ(d.len, 2u);
  EXPECT_EQ(d.limb[0], 0u);
  EXPECT_EQ(d.limb[1], 1u);
  big::big_set_u32(&a, 1);
  big::big_set_u32(&b, 2);
  EXPECT_EQ(big::big_sub(&d, &a, &b, 2), 1u);
  EXPECT_EQ(d.limb[0], 0xFFFFFFFFu);
  EXPECT_EQ(d.limb[1], 0xFFFFFFFFu);
  // In place.
  EXPECT_EQ(big::big_add(&a, &a, &a, 1), 0u);
  EXPECT_EQ(a.limb[0], 2u);
  Big s = from_hex("80000000ffffffff");
  EXPECT_EQ(big::big_shl1(&s, 2), 1u);
  EXPECT_EQ(to_hex_big(s, 8), "00000001fffffffe");
  Big x = from_hex("11111111"), y = from_hex("22222222");
  big::select_into(&d, &x, &y, 0, 1);
  EXPECT_EQ(d.limb[0], 0x11111111u);
  big::select_into(&d, &x, &y, ~uint64_t{0}, 1);
  EXPECT_EQ(d.limb[0], 0x22222222u);
}

TEST(Big, Reduction) {
  Big m = from_hex("fffffffb"), r;  // 2^32 - 5
  Big small = from_hex("0123");
  ASSERT_TRUE(big::big_mod(&r, &small, &m));
  EXPECT_EQ(r.len, 1u);
  EXPECT_EQ(r.limb[0], 0x123u);
  Bytes top(544, 0xFF);
  Big huge;
  big::big_from_be(&huge, top.data(), 544);
  ASSERT_TRUE(big::big_mod(&r, &huge, &m));
  // 2^4352 - 1 mod (2^32 - 5): 2^32 = 5, so 2^4352 = 5^136.
  uint64_t v = 1;
  for (int i = 0; i < 136; i++) v = v * 5 % 0xFFFFFFFB;
  EXPECT_EQ(r.limb[0], (v + 0xFFFFFFFB - 1) % 0xFFFFFFFB);
  Big empty;
  big::big_new(&empty);
  r.limb[0] = 42;
  EXPECT_FALSE(big::big_mod(&r, &small, &empty));
  EXPECT_EQ(r.limb[0], 42u);
}

TEST(Big, ModularAdditionOnBothPaths) {
  crypto_test::Prng prng(11);
  // A 16-limb modulus takes the small path; the same value with a 17th zero
  // limb the general one.
  Bytes mb = prng.bytes(64);
  mb[0] |= 0x80;
  Big m16, m17;
  big::big_from_be(&m16, mb.data(), 64);
  big::big_copy(&m17, &m16);
  big::big_set_len(&m17, 17);
  Big one;
  big::big_set_u32(&one, 1);
  Big m1;
  big::big_sub(&m1, &m16, &one, 16);
  Big r;
  big::big_add_mod(&r, &m1, &m1, &m16);  // (m-1) + (m-1) = m - 2
  Big m2;
  big::big_sub(&m2, &m1, &one, 16);
  EXPECT_EQ(big::big_cmp(&r, &m2), 0);
  Big zero;
  big::big_set_u32(&zero, 0);
  big::big_sub_mod(&r, &zero, &one, &m16);
  EXPECT_EQ(big::big_cmp(&r, &m1), 0);
  for (int i = 0; i < 200; i++) {
    Bytes ab = prng.bytes(64), bb = prng.bytes(64);
    ab[0] &= 0x7F;
    bb[0] &= 0x7F;
    Big a, b, s16, s17, d16, d17;
    big::big_from_be(&a, ab.data(), 64);
    big::big_from_be(&b, bb.data(), 64);
    big::big_add_mod(&s16, &a, &b, &m16);
    big::big_add_mod(&s17, &a, &b, &m17);
    big::big_sub_mod(&d16, &a, &b, &m16);
    big::big_sub_mod(&d17, &a, &b, &m17);
    EXPECT_EQ(s16.len, 16u);
    EXPECT_EQ(s17.len, 17u);
    EXPECT_EQ(big::big_cmp(&s16, &s17), 0);
    EXPECT_EQ(big::big_cmp(&d16, &d17), 0);
    // Against the definition: (a + b) - m or a + b; (a - b) + m or a - b.
    Big plain;
    big::big_add(&plain, &a, &b, 17);
    Big ref;
    ASSERT_TRUE(big::big_mod(&ref, &plain, &m16));
    EXPECT_EQ(big::big_cmp(&ref, &s16), 0);
    big::big_add_mod(&s16, &d16, &b, &m16);  // (a - b) + b = a
    EXPECT_EQ(big::big_cmp(&s16, &a), 0);
  }
}

TEST(Montgomery, Inverse32) {
  EXPECT_EQ(big::inv32(1), 0xFFFFFFFFu);
  EXPECT_EQ(big::inv32(0xFFFFFFFF), 1u);
  for (uint32_t x = 1; x < 2000001; x += 2 * 977)
    EXPECT_EQ(static_cast<uint32_t>(x * big::inv32(x) + 1), 0u) << x;
}

TEST(Montgomery, InitRefusals) {
  big::Mont ctx;
  big::mont_new(&ctx);
  Big n;
  big::big_new(&n);
  EXPECT_FALSE(big::mont_init(&ctx, &n));
  big::big_set_u32(&n, 10);
  EXPECT_FALSE(big::mont_init(&ctx, &n));
  EXPECT_EQ(ctx.ready, 0);
  EXPECT_EQ(ctx.len, 0u);
  Bytes b135(540, 0xFF);
  big::big_from_be(&n, b135.data(), 540);
  EXPECT_EQ(n.len, 135u);
  EXPECT_FALSE(big::mont_init(&ctx, &n));
  big::big_from_be(&n, b135.data(), 536);
  EXPECT_TRUE(big::mont_init(&ctx, &n));
  EXPECT_EQ(ctx.ready, 1);
}

// R mod n and R^2 mod n against big_mod of 2^(32·len) and 2^(64·len).
void check_constants(const Big& n) {
  big::Mont ctx;
  big::mont_new(&ctx);
  ASSERT_TRUE(big::mont_init(&ctx, &n));
  Big r, r2, ref;
  big::big_new(&r);
  r.limb[n.len] = 1;
  r.len = n.len + 1;
  ASSERT_TRUE(big::big_mod(&ref, &r, &n));
  EXPECT_EQ(big::big_cmp(&ref, &ctx.one), 0) << n.len;
  r2 = crypto_test::mul_plain(ref, ref);
  ASSERT_TRUE(big::big_mod(&ref, &r2, &n));
  EXPECT_EQ(big::big_cmp(&ref, &ctx.rr), 0) << n.len;
  EXPECT_EQ(ctx.rr.len, n.len);
}

TEST(Montgomery, ConstantsOnBothPaths) {
  crypto_test::Prng prng(5);
  for (size_t bytes : {4, 64, 68, 256}) {
    Bytes nb = prng.bytes(bytes);
    nb[0] |= 0x80;
    nb.back() |= 1;
    Big n;
    big::big_from_be(&n, nb.data(), nb.size());
    check_constants(n);
  }
  // 64 significant limbs given with a leading zero limb: R = 2^2080.
  Bytes nb = prng.bytes(260);
  nb[0] = nb[1] = nb[2] = nb[3] = 0;
  nb[4] |= 0x80;
  nb.back() |= 1;
  Big n;
  big::big_from_be(&n, nb.data(), nb.size());
  EXPECT_EQ(n.len, 65u);
  check_constants(n);
  // The value 1 with leading zero limbs is accepted (every residue is 0).
  Big one;
  big::big_new(&one);
  one.limb[0] = 1;
  one.len = 20;
  big::Mont ctx;
  big::mont_new(&ctx);
  ASSERT_TRUE(big::mont_init(&ctx, &one));
  EXPECT_EQ(ctx.len, 20u);
  EXPECT_EQ(ctx.rr.len, 20u);
}

TEST(Montgomery, ProductsAndPowers) {
  crypto_test::Prng prng(9);
  for (size_t bytes : {8, 32, 48, 64, 68, 256, 260}) {
    Bytes nb = prng.bytes(bytes);
    nb[0] |= 0x80;
    nb.back() |= 1;
    Big n;
    big::big_from_be(&n, nb.data(), nb.size());
    big::Mont ctx;
    big::mont_new(&ctx);
    ASSERT_TRUE(big::mont_init(&ctx, &n));
    for (int i = 0; i < 5; i++) {
      Bytes xb = prng.bytes(bytes), yb = prng.bytes(bytes);
      xb[0] &= 0x7F;
      yb[0] &= 0x7F;
      Big x, y, xm, ym, pm, p, ref, prod;
      big::big_from_be(&x, xb.data(), bytes);
      big::big_from_be(&y, yb.data(), bytes);
      big::mont_to(&ctx, &xm, &x);
      big::mont_from(&ctx, &p, &xm);
      EXPECT_EQ(big::big_cmp(&p, &x), 0);
      big::mont_mul(&ctx, &p, &xm, &ctx.one);
      EXPECT_EQ(big::big_cmp(&p, &xm), 0);
      big::mont_to(&ctx, &ym, &y);
      big::mont_mul(&ctx, &pm, &xm, &ym);
      big::mont_from(&ctx, &p, &pm);
      prod = crypto_test::mul_plain(x, y);
      ASSERT_TRUE(big::big_mod(&ref, &prod, &n));
      EXPECT_EQ(big::big_cmp(&p, &ref), 0) << bytes;
      // Squaring in place.
      Big sq;
      big::big_copy(&sq, &xm);
      big::mont_mul(&ctx, &sq, &sq, &sq);
      big::mont_mul(&ctx, &pm, &xm, &xm);
      EXPECT_EQ(big::big_cmp(&sq, &pm), 0);
      // x^65537 by repeated squaring in plain arithmetic.
      Big e, pw;
      big::big_set_u32(&e, 65537);
      big::mont_pow(&ctx, &pw, &xm, &e);
      big::mont_from(&ctx, &p, &pw);
      Big acc;
      big::big_copy(&acc, &x);
      for (int k = 0; k < 16; k++) {
        prod = crypto_test::mul_plain(acc, acc);
        big::big_mod(&acc, &prod, &n);
      }
      prod = crypto_test::mul_plain(acc, x);
      big::big_mod(&ref, &prod, &n);
      EXPECT_EQ(big::big_cmp(&p, &ref), 0) << bytes;
    }
    Big base, out, e;
    big::mont_to(&ctx, &base, &ctx.one);
    big::big_set_u32(&e, 0);
    big::mont_pow(&ctx, &out, &base, &e);
    EXPECT_EQ(big::big_cmp(&out, &ctx.one), 0);
    big::big_set_u32(&e, 1);
    big::mont_pow(&ctx, &out, &ctx.rr, &e);
    EXPECT_EQ(big::big_cmp(&out, &ctx.rr), 0);
  }
}

}  // namespace
