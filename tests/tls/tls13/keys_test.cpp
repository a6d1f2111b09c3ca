// The TLS 1.3 key schedule against the simple 1-RTT handshake of RFC 8448
// (section 3), and the limits of HKDF-Expand-Label.
#include "tls/tls13/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/crypto/hmac.h"
#include "std/crypto/pubkey/x25519.h"

namespace {

std::vector<uint8_t> H(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) s += d[p[i] >> 4], s += d[p[i] & 15];
  return s;
}

// RFC 8448 section 3.
const char kClientPriv[] = "49af42ba7f7994852d713ef2784bcbcaa7911de26adc5642cb634540e7ea5005";
const char kServerPub[] = "c9828876112095fe66762bdbf7c672e156d6cc253b833df1dd69b1b04e751f0f";
const char kShared[] = "8bd4054fb55b9d63fdfbacf9f04b9f0d35e6d63f537563efd46272900f89492d";
const char kEarly[] = "33ad0a1c607ec03b09e6cd9893680ce210adf300aa1f2660e1b22e10f170f92a";
const char kHsSecret[] = "1dc826e93606aa6fdc0aadc12f741b01046aa6b99f691ed221a9f0ca043fbeac";
// SHA-256 of ClientHello || ServerHello.
const char kHelloHash[] = "860c06edc07858ee8e78f0e7428c58edd6b43f2ca3e6e95f02ed063cf0e1cad8";
const char kClientHs[] = "b3eddb126e067f35a780b3abf45e2d8f3b1a950738f52e9600746a0e27a55a21";
const char kServerHs[] = "b67b7d690cc16c4e75e54213cb2d37b4e9c912bcded9105d42befd59d391ad38";
const char kMaster[] = "18df06843d13a08bf2a449844c5f8a478001bc4d4c627984d5a41da8d0402919";
const char kClientAp[] = "9e40646ce79a7f9dc05af8889bce6552875afa0b06df0087f792ebb7c17504a5";
const char kServerAp[] = "a11af9f05531f856ad47116b45a950328204b4f44bfb6b3a4b4f1f3fcb631643";

TEST(KeySchedule, Rfc8448SimpleHandshake) {
  uint8_t shared[32];
  ASSERT_TRUE(x25519::x25519(H(kClientPriv).data(), H(kServerPub).data(), shared));
  EXPECT_EQ(hex(shared, 32), kShared);
  uint8_t early[32];
  keys::key_schedule_early(early);
  EXPECT_EQ(hex(early, 32), kEarly);
  uint8_t hs[32];
  ASSERT_TRUE(keys::key_schedule_handshake(early, shared, 32, hs));
  EXPECT_EQ(hex(hs, 32), kHsSecret);

  uint8_t chs[32];
  uint8_t shs[32];
  ASSERT_TRUE(keys::expand(hs, "c hs traffic", H(kHelloHash).data(), 32, chs, 32));
  ASSERT_TRUE(keys::expand(hs, "s hs traffic", H(kHelloHash).data(), 32, shs, 32));
  EXPECT_EQ(hex(chs, 32), kClientHs);
  EXPECT_EQ(hex(shs, 32), kServerHs);

  struct Traffic {
    const char* secret;
    const char* key;
    const char* iv;
  };
  const Traffic traffic[] = {
      {kServerHs, "3fce516009c21727d0f2e4e86ee403bc", "5d313eb2671276ee13000b30"},
      {kClientHs, "dbfaa693d1762c5b666af5d950258d01", "5bd3c71b836e0b76bb73265f"},
      {kServerAp, "9f02283b6c9c07efc26bb9f2ac92e356", "cf782b88dd83549aadf1e984"},
      {kClientAp, "17422dda596ed5d9acd890e3c63f5051", "5b78923dee08579033e523d9"},
  };
  for (const Traffic& t : traffic) {
    uint8_t key[32];
    uint8_t iv[12];
    ASSERT_TRUE(keys::traffic_keys(H(t.secret).data(), 16, key, iv));
    EXPECT_EQ(hex(key, 16), t.key);
    EXPECT_EQ(hex(iv, 12), t.iv);
  }

  uint8_t master[32];
  ASSERT_TRUE(keys::key_schedule_master(hs, master));
  EXPECT_EQ(hex(master, 32), kMaster);
}

TEST(KeySchedule, DeriveSecretAndFinishedMatchTheirSteps) {
  std::vector<uint8_t> secret = H(kHsSecret);
  const std::string msgs = "some handshake messages";
  const uint8_t* m = reinterpret_cast<const uint8_t*>(msgs.data());
  uint8_t th[32];
  keys::transcript(m, msgs.size(), th);
  uint8_t a[32];
  uint8_t b[32];
  ASSERT_TRUE(keys::derive_secret(secret.data(), reinterpret_cast<const uint8_t*>("c hs traffic"),
                                  12, m, msgs.size(), a));
  ASSERT_TRUE(keys::expand(secret.data(), "c hs traffic", th, 32, b, 32));
  EXPECT_EQ(hex(a, 32), hex(b, 32));
  uint8_t fk[32];
  ASSERT_TRUE(keys::finished_key(secret.data(), fk));
  uint8_t fk2[32];
  ASSERT_TRUE(keys::expand(secret.data(), "finished", nullptr, 0, fk2, 32));
  EXPECT_EQ(hex(fk, 32), hex(fk2, 32));
  uint8_t mac[32];
  keys::finished_mac(fk, m, msgs.size(), mac);
  uint8_t direct[32];
  hmac::hmac_sha256(fk, 32, th, 32, direct);
  EXPECT_EQ(hex(mac, 32), hex(direct, 32));
  // ChaCha20-Poly1305 keys are 32 bytes, the IV 12 in both suites.
  uint8_t key32[32];
  uint8_t iv[12];
  uint8_t key16[32];
  ASSERT_TRUE(keys::traffic_keys(secret.data(), 32, key32, iv));
  ASSERT_TRUE(keys::traffic_keys(secret.data(), 16, key16, iv));
  EXPECT_NE(hex(key32, 16), hex(key16, 16)) << "the output length is part of the label";
}

TEST(ExpandLabel, Limits) {
  std::vector<uint8_t> secret(32, 7);
  std::vector<uint8_t> label(250, 'x');
  std::vector<uint8_t> context(256, 'c');
  uint8_t out[64];
  EXPECT_TRUE(keys::expand_label(secret.data(), label.data(), 249, nullptr, 0, out, 32));
  EXPECT_FALSE(keys::expand_label(secret.data(), label.data(), 250, nullptr, 0, out, 32));
  EXPECT_TRUE(keys::expand_label(secret.data(), label.data(), 1, context.data(), 255, out, 32));
  EXPECT_FALSE(keys::expand_label(secret.data(), label.data(), 1, context.data(), 256, out, 32));
  std::vector<uint8_t> big(8161);
  EXPECT_TRUE(keys::expand_label(secret.data(), label.data(), 1, nullptr, 0, big.data(), 8160));
  EXPECT_FALSE(keys::expand_label(secret.data(), label.data(), 1, nullptr, 0, big.data(), 8161));
}

}  // namespace
