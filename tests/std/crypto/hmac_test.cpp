#include "std/crypto/hmac.h"

#include <gtest/gtest.h>

#include "crypto_support.h"
#include "fixtures/fixtures.h"
#include "std/crypto/hkdf.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;
using crypto_test::to_hex;

TEST(Hmac, PublishedAndKeyLengthCases) {
  // RFC 4231 cases, keys of 63, 64 and 65 bytes, and empty key and message.
  for (const auto& c : fixtures::kHmacCases) {
    Bytes key = hex(c.key), msg = hex(c.msg);
    uint8_t out[32];
    hmac::hmac_sha256(key.data(), key.size(), msg.data(), msg.size(), out);
    EXPECT_EQ(to_hex(out, 32), c.sha256) << key.size();
    hmac::hmac_sha1(key.data(), key.size(), msg.data(), msg.size(), out);
    EXPECT_EQ(to_hex(out, 20), c.sha1) << key.size();
  }
}

TEST(Hmac, OutputMayBeTheKeyOrTheMessage) {
  const auto& c = fixtures::kHmacCases[1];
  Bytes key = hex(c.key), msg = hex(c.msg);
  Bytes k = key;
  k.resize(std::max<size_t>(k.size(), 32));
  hmac::hmac_sha256(k.data(), key.size(), msg.data(), msg.size(), k.data());
  EXPECT_EQ(to_hex(k.data(), 32), c.sha256);
  Bytes m = msg;
  m.resize(std::max<size_t>(m.size(), 32));
  hmac::hmac_sha256(key.data(), key.size(), m.data(), msg.size(), m.data());
  EXPECT_EQ(to_hex(m.data(), 32), c.sha256);
  Bytes m1 = msg;
  hmac::hmac_sha1(key.data(), key.size(), m1.data(), m1.size(), m1.data());
  EXPECT_EQ(to_hex(m1.data(), 20), c.sha1);
}

TEST(Hmac, TruncatedTagLengths) {
  const auto& c = fixtures::kHmacCases[0];
  Bytes key = hex(c.key), msg = hex(c.msg);
  for (uint64_t len : {9, 33, 0}) {
    uint8_t out[40];
    std::fill(out, out + 40, 0xEE);
    EXPECT_FALSE(hmac::hmac_sha256_trunc(key.data(), key.size(), msg.data(), msg.size(), out, len));
    EXPECT_TRUE(std::all_of(out, out + 40, [](uint8_t b) { return b == 0xEE; }));
  }
  for (uint64_t len : {10, 16, 32}) {
    uint8_t out[40];
    std::fill(out, out + 40, 0xEE);
    EXPECT_TRUE(hmac::hmac_sha256_trunc(key.data(), key.size(), msg.data(), msg.size(), out, len));
    EXPECT_EQ(to_hex(out, len), std::string(c.sha256).substr(0, 2 * len));
    EXPECT_EQ(out[len], 0xEE);
  }
}

TEST(Hmac, ConstantTimeEquality) {
  uint8_t a[32] = {}, b[32] = {};
  EXPECT_TRUE(hmac::hmac_equal(a, b, 0));
  EXPECT_TRUE(hmac::hmac_equal(a, b, 32));
  b[31] = 1;
  EXPECT_FALSE(hmac::hmac_equal(a, b, 32));
  EXPECT_TRUE(hmac::hmac_equal(a, b, 31));
  b[0] = 0x80;
  EXPECT_FALSE(hmac::hmac_equal(a, b, 1));
}

TEST(Hkdf, Rfc5869Cases) {
  // Test case 1.
  Bytes ikm = hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
  Bytes salt = hex("000102030405060708090a0b0c");
  Bytes info = hex("f0f1f2f3f4f5f6f7f8f9");
  uint8_t prk[32], okm[42];
  hkdf::hkdf_extract(salt.data(), salt.size(), ikm.data(), ikm.size(), prk);
  EXPECT_EQ(to_hex(prk, 32), "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5");
  ASSERT_TRUE(hkdf::hkdf_expand(prk, 32, info.data(), info.size(), okm, 42));
  EXPECT_EQ(to_hex(okm, 42),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
  // Test case 3: an empty salt acts as 32 zero bytes.
  uint8_t zero_salt[32] = {}, prk0[32];
  hkdf::hkdf_extract(nullptr, 0, ikm.data(), ikm.size(), prk);
  hkdf::hkdf_extract(zero_salt, 32, ikm.data(), ikm.size(), prk0);
  EXPECT_EQ(to_hex(prk, 32), to_hex(prk0, 32));
  ASSERT_TRUE(hkdf::hkdf(nullptr, 0, ikm.data(), ikm.size(), nullptr, 0, okm, 42));
  EXPECT_EQ(to_hex(okm, 42),
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST(Hkdf, OutputLengths) {
  uint8_t prk[32] = {1, 2, 3};
  Bytes big(8161, 0xEE);
  EXPECT_FALSE(hkdf::hkdf_expand(prk, 32, nullptr, 0, big.data(), 8161));
  EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](uint8_t b) { return b == 0xEE; }));
  EXPECT_FALSE(hkdf::hkdf(nullptr, 0, prk, 32, nullptr, 0, big.data(), 8161));
  ASSERT_TRUE(hkdf::hkdf_expand(prk, 32, nullptr, 0, big.data(), 8160));
  EXPECT_EQ(big[8160], 0xEE);
  // Block 255 is the last one; every prefix is the shorter output.
  uint8_t o32[32], o33[33];
  ASSERT_TRUE(hkdf::hkdf_expand(prk, 32, nullptr, 0, o32, 32));
  ASSERT_TRUE(hkdf::hkdf_expand(prk, 32, nullptr, 0, o33, 33));
  EXPECT_EQ(to_hex(o32, 32), to_hex(o33, 32));
  EXPECT_EQ(to_hex(big.data(), 33), to_hex(o33, 33));
  EXPECT_TRUE(hkdf::hkdf_expand(prk, 32, nullptr, 0, nullptr, 0));
}

}  // namespace
