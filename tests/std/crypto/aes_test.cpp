#include "std/crypto/aes.h"

#include <gtest/gtest.h>

#include "crypto_support.h"
#include "fixtures/fixtures.h"
#include "std/crypto/accel.h"
#include "std/crypto/gcm.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;
using crypto_test::to_hex;

const Bytes kKey = hex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kIv = hex("000102030405060708090a0b0c0d0e0f");
const Bytes kPlain =
    hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

// Both key kinds: the processor path (where the processor has it) and the
// software path must give the same bytes.
std::vector<aes::Aes128Key> keys(const Bytes& k) {
  return {aes::aes128_new(k.data()), aes::aes128_new_soft(k.data())};
}

TEST(Aes, Fips197Example) {
  Bytes key = hex("000102030405060708090a0b0c0d0e0f");
  Bytes pt = hex("00112233445566778899aabbccddeeff");
  EXPECT_FALSE(aes::aes128_new_soft(key.data()).use_ni);
  EXPECT_EQ(aes::aes128_new(key.data()).use_ni, accel::accel_aes());
  for (const auto& k : keys(key)) {
    uint8_t ct[16], back[16];
    aes::aes_encrypt_block(&k, pt.data(), ct);
    EXPECT_EQ(to_hex(ct, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    aes::aes_encrypt_block_soft(&k, pt.data(), ct);
    EXPECT_EQ(to_hex(ct, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    aes::aes_decrypt_block(&k, ct, back);
    EXPECT_EQ(to_hex(back, 16), to_hex(pt));
    aes::aes_encrypt_block(&k, back, back);  // in place
    EXPECT_EQ(to_hex(back, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
  }
  EXPECT_EQ(aes::gmul(0x57, 0x83), 0xC1);
  EXPECT_EQ(aes::gmul(0x57, 0x13), 0xFE);
}

TEST(Aes, SboxIsTheInverseAffineMap) {
  uint8_t s[256];
  aes::sbox_table(s);
  for (int i = 0; i < 256; i++) {
    uint8_t inv = 0;
    for (int j = 1; j < 256 && i != 0; j++)
      if (aes::gmul(static_cast<uint8_t>(i), static_cast<uint8_t>(j)) == 1)
        inv = static_cast<uint8_t>(j);
    uint8_t v = inv;
    for (int r = 1; r <= 4; r++) v ^= static_cast<uint8_t>((inv << r) | (inv >> (8 - r)));
    EXPECT_EQ(s[i], v ^ 0x63) << i;
  }
}

TEST(Aes, CbcExamplesSplitsAndInPlace) {
  for (const auto& k : keys(kKey)) {
    Bytes iv = kIv, out(64);
    ASSERT_TRUE(aes::aes_cbc_encrypt(&k, iv.data(), kPlain.data(), 64, out.data()));
    EXPECT_EQ(to_hex(out), fixtures::kCbcCipher);
    EXPECT_EQ(to_hex(iv), to_hex(out).substr(96));
    // Two calls split at a block boundary, in place, and the software twin.
    Bytes iv2 = kIv, buf = kPlain;
    ASSERT_TRUE(aes::aes_cbc_encrypt(&k, iv2.data(), buf.data(), 32, buf.data()));
    ASSERT_TRUE(aes::aes_cbc_encrypt_soft(&k, iv2.data(), buf.data() + 32, 32, buf.data() + 32));
    EXPECT_EQ(buf, out);
    Bytes iv3 = kIv, back(64);
    ASSERT_TRUE(aes::aes_cbc_decrypt(&k, iv3.data(), out.data(), 64, back.data()));
    EXPECT_EQ(back, kPlain);
    EXPECT_EQ(iv3, iv);
    Bytes iv4 = kIv;
    ASSERT_TRUE(aes::aes_cbc_decrypt_soft(&k, iv4.data(), buf.data(), 64, buf.data()));
    EXPECT_EQ(buf, kPlain);
    // Lengths that are not whole blocks: refused with nothing changed.
    for (uint64_t len : {15, 17}) {
      Bytes iv5 = kIv, o(32, 0xEE);
      EXPECT_FALSE(aes::aes_cbc_encrypt(&k, iv5.data(), kPlain.data(), len, o.data()));
      EXPECT_FALSE(aes::aes_cbc_decrypt(&k, iv5.data(), kPlain.data(), len, o.data()));
      EXPECT_FALSE(aes::aes_cbc_encrypt_soft(&k, iv5.data(), kPlain.data(), len, o.data()));
      EXPECT_EQ(iv5, kIv);
      EXPECT_EQ(o, Bytes(32, 0xEE));
    }
    Bytes iv6 = kIv;
    EXPECT_TRUE(aes::aes_cbc_encrypt(&k, iv6.data(), kPlain.data(), 0, nullptr));
    EXPECT_EQ(iv6, kIv);
  }
}

TEST(Aes, Cfb8ExamplesAndSplits) {
  Bytes expect = hex(fixtures::kCfb8Cipher);
  for (const auto& k : keys(kKey)) {
    Bytes reg = kIv, out(18);
    aes::aes_cfb8_encrypt(&k, reg.data(), kPlain.data(), 18, out.data());
    EXPECT_EQ(out, expect);
    EXPECT_EQ(to_hex(reg), to_hex(out.data() + 2, 16));  // the last 16 ciphertext bytes
    for (uint64_t cut : {0, 1, 7, 16, 17, 18}) {
      Bytes r1 = kIv, buf(kPlain.begin(), kPlain.begin() + 18);
      aes::aes_cfb8_encrypt(&k, r1.data(), buf.data(), cut, buf.data());
      aes::aes_cfb8_encrypt_soft(&k, r1.data(), buf.data() + cut, 18 - cut, buf.data() + cut);
      EXPECT_EQ(buf, expect) << cut;
      Bytes r2 = kIv;
      aes::aes_cfb8_decrypt(&k, r2.data(), buf.data(), cut, buf.data());
      aes::aes_cfb8_decrypt_soft(&k, r2.data(), buf.data() + cut, 18 - cut, buf.data() + cut);
      EXPECT_EQ(buf, Bytes(kPlain.begin(), kPlain.begin() + 18)) << cut;
      EXPECT_EQ(r1, r2);
    }
  }
}

TEST(Aes, InstructionAndSoftwarePathsAgreeOnRandomData) {
  crypto_test::Prng prng(21);
  for (int i = 0; i < 20; i++) {
    Bytes key = prng.bytes(16), iv = prng.bytes(16), data = prng.bytes(16 * (1 + i));
    aes::Aes128Key hw = aes::aes128_new(key.data()), sw = aes::aes128_new_soft(key.data());
    Bytes a(data.size()), b(data.size()), iva = iv, ivb = iv;
    aes::aes_cbc_encrypt(&hw, iva.data(), data.data(), data.size(), a.data());
    aes::aes_cbc_encrypt(&sw, ivb.data(), data.data(), data.size(), b.data());
    EXPECT_EQ(a, b);
    aes::aes_cbc_decrypt(&hw, iva.data(), data.data(), data.size(), a.data());
    aes::aes_cbc_decrypt(&sw, ivb.data(), data.data(), data.size(), b.data());
    EXPECT_EQ(a, b);
    EXPECT_EQ(iva, ivb);
    aes::aes_cfb8_decrypt(&hw, iva.data(), data.data(), data.size() - 3, a.data());
    aes::aes_cfb8_decrypt(&sw, ivb.data(), data.data(), data.size() - 3, b.data());
    EXPECT_EQ(a, b);
    EXPECT_EQ(iva, ivb);
  }
}

TEST(Aes, InverseScheduleMatchesTheInverseCipher) {
  if (!accel::accel_aes()) GTEST_SKIP() << "no AES instructions";
  aes::Aes128Key k = aes::aes128_new(kKey.data());
  uint8_t dk[176];
  accel::inv_schedule(k.round_keys, dk);
  EXPECT_EQ(to_hex(dk, 16), to_hex(k.round_keys + 160, 16));
  EXPECT_EQ(to_hex(dk + 160, 16), to_hex(k.round_keys, 16));
  __m128i r = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  uint8_t shifted[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(shifted), accel::shift_reg(r, 0xAA));
  EXPECT_EQ(to_hex(shifted, 16), "0102030405060708090a0b0c0d0e0faa");
}

// ---- AES-GCM ----

TEST(Gcm, PublishedCases) {
  for (const auto& c : fixtures::kGcmCases) {
    Bytes key = hex(c.key), nonce = hex(c.nonce), ad = hex(c.ad), pt = hex(c.pt);
    Bytes out(pt.size() + 16);
    ASSERT_TRUE(gcm::gcm_seal(key.data(), 16, nonce.data(), ad.data(), ad.size(), pt.data(),
                              pt.size(), out.data()));
    EXPECT_EQ(to_hex(out), c.sealed);
    Bytes back(pt.size());
    ASSERT_TRUE(gcm::gcm_open(key.data(), 16, nonce.data(), ad.data(), ad.size(), out.data(),
                              out.size(), back.data()));
    EXPECT_EQ(back, pt);
  }
  // Empty message: the tag alone, equal to AES-K(J0).
  const auto& c0 = fixtures::kGcmCases[0];
  Bytes key = hex(c0.key), j0(16, 0);
  j0[15] = 1;
  aes::Aes128Key k = aes::aes128_new(key.data());
  uint8_t ek[16];
  aes::aes_encrypt_block(&k, j0.data(), ek);
  EXPECT_EQ(to_hex(ek, 16), c0.sealed);
  uint8_t sealed[16], nothing = 0xEE;
  Bytes nonce(12, 0);
  ASSERT_TRUE(gcm::gcm_seal(key.data(), 16, nonce.data(), nullptr, 0, nullptr, 0, sealed));
  EXPECT_TRUE(gcm::gcm_open(key.data(), 16, nonce.data(), nullptr, 0, sealed, 16, &nothing));
  EXPECT_EQ(nothing, 0xEE);
}

TEST(Gcm, RefusalsLeaveTheOutputAlone) {
  const auto& c = fixtures::kGcmCases[3];
  Bytes key = hex(c.key), nonce = hex(c.nonce), ad = hex(c.ad), sealed = hex(c.sealed);
  size_t n = sealed.size() - 16;
  auto open = [&](const Bytes& k, const Bytes& nn, const Bytes& a, const Bytes& in) {
    Bytes out(n, 0xEE);
    bool ok = gcm::gcm_open(k.data(), k.size(), nn.data(), a.data(), a.size(), in.data(), in.size(),
                            out.data());
    if (!ok) {
      EXPECT_EQ(out, Bytes(n, 0xEE));
    }
    return ok;
  };
  EXPECT_TRUE(open(key, nonce, ad, sealed));
  for (size_t bit : {size_t{0}, 8 * n - 1, 8 * n, 8 * sealed.size() - 1}) {
    Bytes bad = sealed;
    bad[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
    EXPECT_FALSE(open(key, nonce, ad, bad)) << bit;
  }
  Bytes bad_ad = ad;
  bad_ad[3] ^= 4;
  EXPECT_FALSE(open(key, nonce, bad_ad, sealed));
  Bytes bad_nonce = nonce;
  bad_nonce[11] ^= 1;
  EXPECT_FALSE(open(key, bad_nonce, ad, sealed));
  EXPECT_FALSE(open(key, nonce, ad, Bytes(sealed.begin(), sealed.begin() + 15)));
  for (size_t len : {15, 24, 32}) {
    Bytes k2(len, 1), out(n + 16, 0xEE);
    EXPECT_FALSE(open(k2, nonce, ad, sealed));
    EXPECT_FALSE(gcm::gcm_seal(k2.data(), len, nonce.data(), ad.data(), ad.size(), sealed.data(), n,
                               out.data()));
    EXPECT_EQ(out, Bytes(n + 16, 0xEE));
  }
}

TEST(Gcm, PartialBlocksInPlaceAndBothPaths) {
  crypto_test::Prng prng(4);
  Bytes key = prng.bytes(16), nonce = prng.bytes(12);
  for (size_t ad_len : {0, 1, 15, 17, 31}) {
    for (size_t n : {0, 1, 15, 16, 17, 31, 100}) {
      Bytes ad = prng.bytes(ad_len), pt = prng.bytes(n);
      Bytes out(n + 16);
      ASSERT_TRUE(
          gcm::gcm_seal(key.data(), 16, nonce.data(), ad.data(), ad_len, pt.data(), n, out.data()));
      Bytes buf = pt;
      buf.resize(n + 16);
      ASSERT_TRUE(gcm::gcm_seal(key.data(), 16, nonce.data(), ad.data(), ad_len, buf.data(), n,
                                buf.data()));
      EXPECT_EQ(buf, out);
      ASSERT_TRUE(gcm::gcm_open(key.data(), 16, nonce.data(), ad.data(), ad_len, buf.data(), n + 16,
                                buf.data()));
      EXPECT_EQ(Bytes(buf.begin(), buf.begin() + static_cast<long>(n)), pt);
      // The same tag from the software block function.
      gcm::GcmKey k = gcm::gcm_new(key.data(), 16);
      k.aes.use_ni = false;
      uint8_t j0[16], tag[16];
      gcm::make_j0(nonce.data(), j0);
      gcm::tag_of(&k, j0, ad.data(), ad_len, out.data(), n, tag);
      EXPECT_EQ(to_hex(tag, 16), to_hex(out.data() + n, 16));
    }
  }
}

TEST(Gcm, TablesAgreeWithTheBitwiseProduct) {
  crypto_test::Prng prng(8);
  Bytes key = prng.bytes(16);
  gcm::GcmKey k = gcm::gcm_new(key.data(), 16);
  ASSERT_TRUE(k.ready);
  EXPECT_FALSE(gcm::gcm_new(key.data(), 15).ready);
  const uint64_t rem[16] = {0x0000, 0x1C20, 0x3840, 0x2460, 0x7080, 0x6CA0, 0x48C0, 0x54E0,
                            0xE100, 0xFD20, 0xD940, 0xC560, 0x9180, 0x8DA0, 0xA9C0, 0xB5E0};
  for (uint64_t i = 0; i < 16; i++) EXPECT_EQ(gcm::gcm_rem4(i), rem[i] << 48);
  for (int i = 0; i < 50; i++) {
    gcm::Gf128 x{prng.next(), prng.next()};
    gcm::Gf128 a = gcm::gf_mul4(&k, x), b = gcm::gf_mul(x, {k.h_hi, k.h_lo});
    EXPECT_EQ(a.hi, b.hi);
    EXPECT_EQ(a.lo, b.lo);
  }
  // Counter wrap: inc32 affects only the last four bytes.
  uint8_t icb[16], zeros[48] = {}, ks[48], one[16];
  for (int i = 0; i < 16; i++) icb[i] = 0xFF;
  gcm::gctr(&k, icb, zeros, 48, ks);
  EXPECT_EQ(icb[15], 0xFF);
  uint8_t wrapped[16];
  for (int i = 0; i < 12; i++) wrapped[i] = 0xFF;
  wrapped[12] = wrapped[13] = wrapped[14] = wrapped[15] = 0;
  aes::aes_encrypt_block(&k.aes, wrapped, one);
  EXPECT_EQ(to_hex(one, 16), to_hex(ks + 16, 16));
}

}  // namespace
