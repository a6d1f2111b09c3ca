#include "std/crypto/pubkey/rsa.h"

#include <gtest/gtest.h>

#include "std/crypto/crypto_support.h"
#include "std/crypto/fixtures/fixtures.h"
#include "std/crypto/sha256.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;

const Bytes kE = hex("010001");

Bytes modulus(const char* h) {
  std::string s = h;
  if (s.size() % 2) s = "0" + s;
  return hex(s);
}

Bytes digest() {
  Bytes msg = hex(fixtures::kRsaMsg), d(32);
  sha256::sha256(msg.data(), msg.size(), d.data());
  return d;
}

bool pkcs1(const Bytes& n, const Bytes& e, const Bytes& sig, const Bytes& d, uint32_t id = 2) {
  return rsa::rsa_verify_pkcs1(n.data(), n.size(), e.data(), e.size(), sig.data(), sig.size(),
                               d.data(), id);
}
bool pss(const Bytes& n, const Bytes& e, const Bytes& sig, const Bytes& d, uint32_t id = 2) {
  return rsa::rsa_verify_pss(n.data(), n.size(), e.data(), e.size(), sig.data(), sig.size(),
                             d.data(), id);
}

TEST(Rsa, HashTable) {
  const uint64_t sizes[] = {0, 20, 32, 48, 64, 0};
  for (uint32_t id = 0; id <= 5; id++) EXPECT_EQ(rsa::hash_size(id), sizes[id]);
  uint8_t out[64] = {}, info[19];
  uint64_t len = 0;
  EXPECT_FALSE(rsa::hash_of(1, nullptr, 0, out));
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(rsa::hash_of(2, nullptr, 0, out));
  EXPECT_TRUE(rsa::digest_info(1, info, &len));
  EXPECT_EQ(len, 15u);
  EXPECT_TRUE(rsa::digest_info(4, info, &len));
  EXPECT_EQ(len, 19u);
  EXPECT_FALSE(rsa::digest_info(5, info, &len));
  EXPECT_FALSE(rsa::mgf1(1, out, 4, out, 10));
  EXPECT_TRUE(rsa::mgf1(2, out, 4, out, 0));
}

TEST(Rsa, ValidSignaturesAndSingleByteChanges) {
  Bytes n = modulus(fixtures::kRsaN), d = digest();
  Bytes p1 = hex(fixtures::kRsaPkcs1Sig), ps = hex(fixtures::kRsaPssSig);
  EXPECT_TRUE(pkcs1(n, kE, p1, d));
  EXPECT_TRUE(rsa::rsa_verify_pkcs1_sha256(n.data(), n.size(), kE.data(), 3, p1.data(), p1.size(),
                                           d.data()));
  EXPECT_TRUE(pss(n, kE, ps, d));
  EXPECT_TRUE(
      rsa::rsa_verify_pss_sha256(n.data(), n.size(), kE.data(), 3, ps.data(), ps.size(), d.data()));
  EXPECT_FALSE(pss(n, kE, p1, d));
  EXPECT_FALSE(pkcs1(n, kE, ps, d));
  // Blocks that differ from the encoding in a padding byte, the separator, a
  // prefix byte, a digest byte or the block type.
  for (const char* bad : fixtures::kRsaPkcs1Bad) EXPECT_FALSE(pkcs1(n, kE, hex(bad), d)) << bad;
  Bytes d2 = d;
  d2[31] ^= 1;
  EXPECT_FALSE(pkcs1(n, kE, p1, d2));
  EXPECT_FALSE(pss(n, kE, ps, d2));
  // PSS with SHA-1 always fails.
  EXPECT_FALSE(pss(n, kE, ps, d, 1));
  EXPECT_FALSE(pkcs1(n, kE, p1, d, 9));
}

TEST(Rsa, RefusedKeysAndSignatures) {
  Bytes n = modulus(fixtures::kRsaN), d = digest(), sig = hex(fixtures::kRsaPkcs1Sig);
  uint8_t out[256];
  Bytes one = hex("01"), zero = hex("00");
  EXPECT_FALSE(rsa::rsa_public_op(n.data(), n.size(), one.data(), 1, sig.data(), sig.size(), out));
  EXPECT_FALSE(rsa::rsa_public_op(n.data(), n.size(), zero.data(), 1, sig.data(), sig.size(), out));
  EXPECT_FALSE(rsa::rsa_public_op(n.data(), n.size(), kE.data(), 3, n.data(), n.size(), out));
  EXPECT_FALSE(
      rsa::rsa_public_op(n.data(), n.size(), kE.data(), 3, sig.data(), sig.size() - 1, out));
  Bytes even = n;
  even.back() &= 0xFE;
  EXPECT_FALSE(pkcs1(even, kE, sig, d));
  EXPECT_FALSE(pkcs1(Bytes(), kE, Bytes(), d));
  Bytes long_n(545, 0xFF);
  EXPECT_FALSE(pkcs1(long_n, kE, long_n, d));
  Bytes n540(540, 0xFF);  // beyond the Montgomery limit of 536 bytes
  EXPECT_FALSE(rsa::rsa_public_op(n540.data(), 540, kE.data(), 3, sig.data(), 256, out));
  EXPECT_TRUE(rsa::rsa_public_op(n.data(), n.size(), kE.data(), 3, sig.data(), sig.size(), out));
  // An exponent larger than the modulus is accepted.
  Bytes e_big(300, 0);
  e_big[0] = 1;
  e_big.back() = 1;
  EXPECT_TRUE(rsa::rsa_public_op(n.data(), n.size(), e_big.data(), e_big.size(), sig.data(),
                                 sig.size(), out));
}

TEST(Rsa, ModulusLengthIsK) {
  Bytes d = digest();
  // A leading zero byte on the modulus: PKCS #1 v1.5 no longer matches, PSS
  // still verifies the signature padded to that length.
  Bytes n = modulus(fixtures::kRsaN), n0 = n;
  n0.insert(n0.begin(), 0);
  Bytes p1 = hex(fixtures::kRsaPkcs1Sig), ps = hex(fixtures::kRsaPssSig);
  Bytes p10 = p1, ps0 = ps;
  p10.insert(p10.begin(), 0);
  ps0.insert(ps0.begin(), 0);
  EXPECT_FALSE(pkcs1(n0, kE, p10, d));
  EXPECT_TRUE(pss(n0, kE, ps0, d));
  // A 2049-bit modulus: emLen 256 under a 257-byte modulus.
  Bytes n2 = modulus(fixtures::kRsa2049N);
  ASSERT_EQ(n2.size(), 257u);
  EXPECT_TRUE(pss(n2, kE, hex(fixtures::kRsa2049PssSig), d));
}

TEST(Rsa, SmallestModuli) {
  Bytes d = digest();
  Bytes n62 = modulus(fixtures::kRsa496N);
  ASSERT_EQ(n62.size(), 62u);
  EXPECT_TRUE(pkcs1(n62, kE, hex(fixtures::kRsa496Sig), d));
  Bytes n67 = modulus(fixtures::kRsa529N);
  ASSERT_EQ(n67.size(), 67u);  // 529 bits: emLen 66
  EXPECT_TRUE(pss(n67, kE, hex(fixtures::kRsa529PssSig), d));
  // One byte less of modulus is refused before any arithmetic.
  Bytes n61(n62.begin() + 1, n62.end()), s61(61, 1);
  EXPECT_FALSE(pkcs1(n61, kE, s61, d));
}

}  // namespace
