#include "std/crypto/pubkey/x25519.h"

#include <gtest/gtest.h>

#include "std/crypto/crypto_support.h"
#include "std/crypto/fixtures/fixtures.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;
using crypto_test::to_hex;

TEST(X25519, Rfc7748Examples) {
  for (const auto& c : fixtures::kX25519Cases) {
    Bytes k = hex(c.scalar), u = hex(c.u);
    Bytes k0 = k, u0 = u;
    uint8_t out[32];
    EXPECT_TRUE(x25519::x25519(k.data(), u.data(), out));
    EXPECT_EQ(to_hex(out, 32), c.out);
    EXPECT_EQ(k, k0);
    EXPECT_EQ(u, u0);
    // out may be the scalar or u.
    Bytes ku = k;
    EXPECT_TRUE(x25519::x25519(ku.data(), u.data(), ku.data()));
    EXPECT_EQ(to_hex(ku), c.out);
    Bytes uu = u;
    EXPECT_TRUE(x25519::x25519(k.data(), uu.data(), uu.data()));
    EXPECT_EQ(to_hex(uu), c.out);
  }
  // The second example's u has its top bit set; clearing it changes nothing.
  Bytes k = hex(fixtures::kX25519Cases[1].scalar), u = hex(fixtures::kX25519Cases[1].u);
  EXPECT_NE(u[31] & 0x80, 0);
  u[31] &= 0x7F;
  uint8_t out[32];
  x25519::x25519(k.data(), u.data(), out);
  EXPECT_EQ(to_hex(out, 32), fixtures::kX25519Cases[1].out);
  // One iteration of the section 5.2 loop: k = u = 9.
  uint8_t nine[32] = {9};
  x25519::x25519(nine, nine, out);
  EXPECT_EQ(to_hex(out, 32), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
}

TEST(X25519, ZeroResultsAndNonCanonicalInputs) {
  crypto_test::Prng prng(12);
  Bytes k = prng.bytes(32);
  uint8_t out[32];
  for (uint8_t small : {0, 1}) {
    uint8_t u[32] = {small};
    std::fill(out, out + 32, 0xEE);
    EXPECT_FALSE(x25519::x25519(k.data(), u, out));
    EXPECT_EQ(to_hex(out, 32), std::string(64, '0'));
  }
  // u = p + 9 = 2^255 - 10 is read as 9.
  uint8_t pu[32];
  std::fill(pu, pu + 32, 0xFF);
  pu[0] = 0xF6;
  pu[31] = 0x7F;
  uint8_t a[32], b[32];
  ASSERT_TRUE(x25519::x25519(k.data(), pu, a));
  ASSERT_TRUE(x25519::x25519_base(k.data(), b));
  EXPECT_EQ(to_hex(a, 32), to_hex(b, 32));
  // Clamped bits make no difference.
  Bytes k2 = k;
  k2[0] ^= 0x07;
  k2[31] ^= 0xC0;
  ASSERT_TRUE(x25519::x25519_keypair(k2.data(), a));
  EXPECT_EQ(to_hex(a, 32), to_hex(b, 32));
}

TEST(X25519, SharedSecretsAgree) {
  crypto_test::Prng prng(13);
  for (int i = 0; i < 4; i++) {
    Bytes a = prng.bytes(32), b = prng.bytes(32);
    uint8_t pa[32], pb[32], sa[32], sb[32];
    ASSERT_TRUE(x25519::x25519_base(a.data(), pa));
    ASSERT_TRUE(x25519::x25519_base(b.data(), pb));
    ASSERT_TRUE(x25519::x25519(a.data(), pb, sa));
    ASSERT_TRUE(x25519::x25519(b.data(), pa, sb));
    EXPECT_EQ(to_hex(sa, 32), to_hex(sb, 32));
  }
}

TEST(X25519, FieldHelpers) {
  big::Big p, pm2, a, b;
  x25519::field_p(&p);
  x25519::field_p_minus_2(&pm2);
  EXPECT_EQ(p.len, 8u);
  EXPECT_EQ(p.limb[0], 0xFFFFFFEDu);
  EXPECT_EQ(p.limb[7], 0x7FFFFFFFu);
  EXPECT_EQ(pm2.limb[0], 0xFFFFFFEBu);
  Bytes le = hex("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1fff");
  x25519::from_le(&a, le.data());
  EXPECT_EQ(a.len, 8u);
  EXPECT_EQ(a.limb[0], 0x04030201u);
  EXPECT_EQ(a.limb[7], 0xFF1F1E1Du);
  uint8_t back[32];
  x25519::to_le(&a, back);
  EXPECT_EQ(to_hex(back, 32), to_hex(le));
  x25519::from_le(&b, Bytes(32, 0).data());
  x25519::cswap(0, &a, &b);
  EXPECT_EQ(a.limb[0], 0x04030201u);
  x25519::cswap(1, &a, &b);
  EXPECT_EQ(a.limb[0], 0u);
  EXPECT_EQ(b.limb[7], 0xFF1F1E1Du);
}

}  // namespace
