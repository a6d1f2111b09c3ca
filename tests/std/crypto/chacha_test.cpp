#include "std/crypto/chacha.h"

#include <gtest/gtest.h>

#include "crypto_support.h"
#include "fixtures/fixtures.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;
using crypto_test::to_hex;

const Bytes kKey = hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
const Bytes kNonce = hex("070000004041424344454647");
const Bytes kAd = hex("50515253c0c1c2c3c4c5c6c7");
const std::string kText =
    "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, "
    "sunscreen would be it.";

TEST(ChaCha, BlockFunction) {
  Bytes key(32);
  for (int i = 0; i < 32; i++) key[i] = static_cast<uint8_t>(i);
  Bytes nonce = hex("000000090000004a00000000");
  uint8_t block[64];
  chacha::chacha20_block(key.data(), nonce.data(), 1, block);
  EXPECT_EQ(to_hex(block, 64), fixtures::kChachaBlock1);
  uint8_t wrapped[64];
  chacha::chacha20_block(key.data(), nonce.data(), (uint64_t{1} << 32) + 1, wrapped);
  EXPECT_EQ(to_hex(wrapped, 64), fixtures::kChachaBlock1);
  // The array form of the quarter round (RFC 8439 section 2.2.1).
  uint64_t s[16] = {0x879531e0, 0xc5ecf37d, 0x516461b1, 0xc9a62f8a, 0x44c20ef3, 0x3390af7f,
                    0xd9fc690b, 0x2a5f714c, 0x53372767, 0xb00a5631, 0x974c541a, 0x359e9963,
                    0x5c971061, 0x3d631689, 0x2098d9d6, 0x91dbd320};
  chacha::quarter(s, 2, 7, 8, 13);
  EXPECT_EQ(s[2], 0xbdb886dcu);
  EXPECT_EQ(s[7], 0xcfacafd2u);
  EXPECT_EQ(s[8], 0xe46bea80u);
  EXPECT_EQ(s[13], 0xccc07c79u);
  EXPECT_EQ(chacha::rotl32(0x80000001, 1), 3u);
  EXPECT_EQ(chacha::rotl32(0x12345678, 0), 0x12345678u);
}

TEST(ChaCha, CounterWrapsAfterTheLastBlock) {
  Bytes key = hex(fixtures::kPolyCases[0].key);
  Bytes zeros(130, 0), out(130);
  chacha::chacha20(key.data(), kNonce.data(), 0xFFFFFFFF, zeros.data(), 130, out.data());
  uint8_t b[64];
  chacha::chacha20_block(key.data(), kNonce.data(), 0xFFFFFFFF, b);
  EXPECT_EQ(to_hex(out.data(), 64), to_hex(b, 64));
  chacha::chacha20_block(key.data(), kNonce.data(), 0, b);
  EXPECT_EQ(to_hex(out.data() + 64, 64), to_hex(b, 64));
  chacha::chacha20_block(key.data(), kNonce.data(), 1, b);
  EXPECT_EQ(to_hex(out.data() + 128, 2), to_hex(b, 2));
}

TEST(ChaCha, SealAndOpenTheRfcExample) {
  Bytes pt(kText.begin(), kText.end());
  Bytes sealed(pt.size() + 16);
  chacha::aead_seal(kKey.data(), kNonce.data(), kAd.data(), kAd.size(), pt.data(), pt.size(),
                    sealed.data());
  EXPECT_EQ(to_hex(sealed), fixtures::kChachaSealed);
  EXPECT_EQ(to_hex(sealed.data() + pt.size(), 16), "1ae10b594f09e26a7e902ecbd0600691");
  Bytes back(pt.size());
  ASSERT_TRUE(chacha::aead_open(kKey.data(), kNonce.data(), kAd.data(), kAd.size(), sealed.data(),
                                sealed.size(), back.data()));
  EXPECT_EQ(back, pt);
  // In place, both ways.
  Bytes buf = pt;
  buf.resize(pt.size() + 16);
  chacha::aead_seal(kKey.data(), kNonce.data(), kAd.data(), kAd.size(), buf.data(), pt.size(),
                    buf.data());
  EXPECT_EQ(buf, sealed);
  ASSERT_TRUE(chacha::aead_open(kKey.data(), kNonce.data(), kAd.data(), kAd.size(), buf.data(),
                                buf.size(), buf.data()));
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + static_cast<long>(pt.size())), pt);
}

TEST(ChaCha, RefusalsLeaveTheOutputAlone) {
  Bytes pt(kText.begin(), kText.end());
  Bytes sealed = hex(fixtures::kChachaSealed);
  auto open = [&](const Bytes& ad, const Bytes& in) {
    Bytes out(pt.size(), 0xEE);
    bool ok = chacha::aead_open(kKey.data(), kNonce.data(), ad.data(), ad.size(), in.data(),
                                in.size(), out.data());
    if (!ok) {
      EXPECT_EQ(out, Bytes(pt.size(), 0xEE));
    }
    return ok;
  };
  for (size_t bit : {size_t{0}, 8 * pt.size() - 1, 8 * pt.size(), 8 * sealed.size() - 1}) {
    Bytes bad = sealed;
    bad[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
    EXPECT_FALSE(open(kAd, bad)) << bit;
  }
  Bytes bad_ad = kAd;
  bad_ad[0] ^= 1;
  EXPECT_FALSE(open(bad_ad, sealed));
  for (size_t m = 0; m < 16; m++)
    EXPECT_FALSE(open(kAd, Bytes(sealed.begin(), sealed.begin() + static_cast<long>(m))));
  // An empty plaintext seals to the tag alone and opens to nothing.
  uint8_t tag[16], nothing = 0xEE;
  chacha::aead_seal(kKey.data(), kNonce.data(), kAd.data(), kAd.size(), nullptr, 0, tag);
  EXPECT_TRUE(
      chacha::aead_open(kKey.data(), kNonce.data(), kAd.data(), kAd.size(), tag, 16, &nothing));
  EXPECT_EQ(nothing, 0xEE);
  uint8_t z[16] = {}, one[16] = {1};
  EXPECT_TRUE(chacha::tag_equal(z, z, 16));
  EXPECT_FALSE(chacha::tag_equal(z, one, 16));
}

TEST(ChaCha, PaddingOfEveryLength) {
  const char* expected[4][4] = {{fixtures::kChachaLen_0_0, fixtures::kChachaLen_0_15,
                                 fixtures::kChachaLen_0_16, fixtures::kChachaLen_0_17},
                                {fixtures::kChachaLen_15_0, fixtures::kChachaLen_15_15,
                                 fixtures::kChachaLen_15_16, fixtures::kChachaLen_15_17},
                                {fixtures::kChachaLen_16_0, fixtures::kChachaLen_16_15,
                                 fixtures::kChachaLen_16_16, fixtures::kChachaLen_16_17},
                                {fixtures::kChachaLen_17_0, fixtures::kChachaLen_17_15,
                                 fixtures::kChachaLen_17_16, fixtures::kChachaLen_17_17}};
  const size_t lens[4] = {0, 15, 16, 17};
  for (int a = 0; a < 4; a++)
    for (int p = 0; p < 4; p++) {
      Bytes ad(lens[a]), pt(lens[p]);
      for (size_t i = 0; i < ad.size(); i++) ad[i] = static_cast<uint8_t>(100 + i);
      for (size_t i = 0; i < pt.size(); i++) pt[i] = static_cast<uint8_t>(i);
      Bytes out(pt.size() + 16);
      chacha::aead_seal(kKey.data(), kNonce.data(), ad.data(), ad.size(), pt.data(), pt.size(),
                        out.data());
      EXPECT_EQ(to_hex(out), expected[a][p]) << lens[a] << " " << lens[p];
    }
}

TEST(Poly1305, ExamplesAndEdgeCases) {
  for (const auto& c : fixtures::kPolyCases) {
    Bytes key = hex(c.key), msg = hex(c.msg);
    uint8_t tag[16];
    chacha::poly1305(key.data(), msg.data(), msg.size(), tag);
    EXPECT_EQ(to_hex(tag, 16), c.tag) << c.msg;
    // Byte by byte, and in pieces of 15, 16 and 17.
    for (size_t piece : {1, 15, 16, 17}) {
      chacha::PolyState st{};
      chacha::poly_init(&st, key.data());
      for (size_t off = 0; off < msg.size(); off += piece)
        chacha::poly_update(&st, msg.data() + off, std::min(piece, msg.size() - off));
      chacha::poly_final(&st, tag);
      EXPECT_EQ(to_hex(tag, 16), c.tag) << piece;
    }
  }
  // An empty message, and r = 0, give the tag s.
  Bytes key = hex(fixtures::kPolyCases[0].key);
  uint8_t tag[16];
  chacha::poly1305(key.data(), nullptr, 0, tag);
  EXPECT_EQ(to_hex(tag, 16), to_hex(key.data() + 16, 16));
  Bytes zr = key;
  std::fill(zr.begin(), zr.begin() + 16, 0);
  Bytes msg(100, 0x5A);
  chacha::poly1305(zr.data(), msg.data(), msg.size(), tag);
  EXPECT_EQ(to_hex(tag, 16), to_hex(zr.data() + 16, 16));
}

}  // namespace
