// The TLS 1.2 PRF against a published vector and against `openssl kdf`
// (TLS1-PRF), HMAC-SHA-384 against RFC 4231, and the key and Finished
// steps built on them.
#include "tls/tls12/prf12.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tls/tls12/tls12.h"
#include "tls/tls_pki.h"

namespace {

using tls_pki::U;

std::string hex(const uint8_t* p, uint64_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint64_t i = 0; i < n; i++) s += d[p[i] >> 4], s += d[p[i] & 15];
  return s;
}

std::vector<uint8_t> H(const std::string& h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(HmacSha384, Rfc4231) {
  uint8_t out[48];
  std::vector<uint8_t> key(20, 0x0b);
  std::string msg = "Hi There";
  prf12::hmac_sha384(key.data(), key.size(), U(msg), msg.size(), out);
  EXPECT_EQ(hex(out, 48),
            "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152"
            "e8b2fa9cb6");
  std::string jefe = "Jefe";
  msg = "what do ya want for nothing?";
  prf12::hmac_of(1, U(jefe), 4, U(msg), msg.size(), out);
  EXPECT_EQ(hex(out, 48),
            "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239"
            "ecfab21649");
  // A key longer than the 128-byte block is hashed first (RFC 4231 case 6).
  std::vector<uint8_t> long_key(131, 0xaa);
  msg = "Test Using Larger Than Block-Size Key - Hash Key First";
  prf12::hmac_sha384(long_key.data(), long_key.size(), U(msg), msg.size(), out);
  EXPECT_EQ(hex(out, 48),
            "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248d"
            "f163f44952");
}

TEST(Prf, PublishedVector) {
  std::vector<uint8_t> secret = H("9bbe436ba940f017b17652849a71db35");
  std::vector<uint8_t> seed = H("a0ba9f936cda311827a6f796ffd5198c");
  uint8_t out[32];
  ASSERT_TRUE(prf12::prf(0, secret.data(), secret.size(), U("test label"), 10, seed.data(),
                         seed.size(), out, 32));
  EXPECT_EQ(hex(out, 32), "e3f229ba727be17b8d122620557cd453c2aab21d07c3d495329b52d4e61edb5a");
  uint8_t twelve[12];
  ASSERT_TRUE(prf12::prf(0, secret.data(), secret.size(), U("test label"), 10, seed.data(),
                         seed.size(), twelve, 12));
  EXPECT_EQ(hex(twelve, 12), hex(out, 12));
  std::vector<uint8_t> big(3073);
  EXPECT_TRUE(prf12::prf(0, secret.data(), 16, U("x"), 1, seed.data(), 16, big.data(), 2048));
  EXPECT_FALSE(prf12::prf(0, secret.data(), 16, U("x"), 1, seed.data(), 16, big.data(), 2049));
  EXPECT_TRUE(prf12::prf(1, secret.data(), 16, U("x"), 1, seed.data(), 16, big.data(), 3072));
  EXPECT_FALSE(prf12::prf(1, secret.data(), 16, U("x"), 1, seed.data(), 16, big.data(), 3073));
  EXPECT_EQ(prf12::prf_hash_len(0), 32u);
  EXPECT_EQ(prf12::prf_hash_len(1), 48u);
}

// The PRF of openssl's TLS1-PRF for the digest, in hexadecimal.
std::string openssl_prf(const char* digest, const std::string& secret, const std::string& label,
                        const std::string& seed, uint64_t n) {
  std::string cmd = std::string("openssl kdf -keylen ") + std::to_string(n) +
                    " -kdfopt digest:" + digest +
                    " -kdfopt hexsecret:" + hex(U(secret), secret.size()) +
                    " -kdfopt hexseed:" + hex(U(label + seed), label.size() + seed.size()) +
                    " TLS1-PRF 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (f != nullptr && fgets(buf, sizeof buf, f) != nullptr) out += buf;
  if (f != nullptr) pclose(f);
  std::string h;
  for (char ch : out)
    if (isxdigit(static_cast<unsigned char>(ch))) h += static_cast<char>(tolower(ch));
  return h;
}

TEST(Prf, AgreesWithOpenssl) {
  SKIP_WITHOUT_OPENSSL();
  struct Case {
    uint32_t sel;
    const char* digest;
    std::string secret;
    uint64_t n;
  };
  const Case cases[] = {
      {0, "SHA256", std::string(48, '\x11'), 40},
      {0, "SHA256", std::string(200, 's'), 88},
      {0, "SHA256", "k", 12},
      {1, "SHA384", std::string(48, '\x22'), 100},
      {1, "SHA384", std::string(130, 'q'), 48},
  };
  for (const Case& c : cases) {
    std::string seed(64, '\x5a');
    std::vector<uint8_t> out(c.n);
    ASSERT_TRUE(prf12::prf(c.sel, U(c.secret), c.secret.size(), U("key expansion"), 13, U(seed),
                           seed.size(), out.data(), c.n));
    EXPECT_EQ(hex(out.data(), c.n), openssl_prf(c.digest, c.secret, "key expansion", seed, c.n))
        << c.digest << " " << c.n;
  }
}

TEST(KeySteps, BlocksAndMasterSecrets) {
  SKIP_WITHOUT_OPENSSL();
  tls12::Tls12Conn c;
  tls12::tls12_new(&c);
  for (int i = 0; i < 32; i++) {
    c.client_random[i] = static_cast<uint8_t>(i);
    c.server_random[i] = static_cast<uint8_t>(0x80 + i);
  }
  std::string hello = "ClientHello ServerHello ... ClientKeyExchange";
  rt::buf_push_bytes(&c.transcript, hello.data(), hello.size());
  std::string pre(32, '\x07');
  std::string randoms(reinterpret_cast<char*>(c.client_random), 32);
  randoms.append(reinterpret_cast<char*>(c.server_random), 32);
  std::string swapped = randoms.substr(32) + randoms.substr(0, 32);
  // Classic master secret, AES-128-GCM: a 40-byte block, IVs at its end.
  ASSERT_TRUE(tls12::install_keys(&c, U(pre), 32));
  std::string master = openssl_prf("SHA256", pre, "master secret", randoms, 48);
  EXPECT_EQ(hex(c.master_secret, 48), master);
  std::string block =
      openssl_prf("SHA256", std::string(reinterpret_cast<char*>(c.master_secret), 48),
                  "key expansion", swapped, 40);
  EXPECT_EQ(hex(c.write_key, 16) + hex(c.read_key, 16) + hex(c.write_iv, 4) + hex(c.read_iv, 4),
            block);
  // ChaCha20-Poly1305: 88 bytes.
  c.chacha = 1;
  c.key_len = 32;
  ASSERT_TRUE(tls12::install_keys(&c, U(pre), 32));
  block = openssl_prf("SHA256", std::string(reinterpret_cast<char*>(c.master_secret), 48),
                      "key expansion", swapped, 88);
  EXPECT_EQ(hex(c.write_key, 32) + hex(c.read_key, 32) + hex(c.write_iv, 12) + hex(c.read_iv, 12),
            block);
  // Extended master secret: over the session hash, without the randoms.
  c.ems = 1;
  ASSERT_TRUE(tls12::install_keys(&c, U(pre), 32));
  uint8_t session_hash[32];
  tls12::transcript_hash(&c, c.transcript.len, session_hash);
  EXPECT_EQ(hex(c.master_secret, 48),
            openssl_prf("SHA256", pre, "extended master secret",
                        std::string(reinterpret_cast<char*>(session_hash), 32), 48));
  EXPECT_NE(hex(c.master_secret, 48), master);
  // Finished values differ by side and follow the PRF.
  uint8_t client[12];
  uint8_t server[12];
  ASSERT_TRUE(tls12::finished_verify(&c, c.transcript.len, true, client));
  ASSERT_TRUE(tls12::finished_verify(&c, c.transcript.len, false, server));
  EXPECT_NE(hex(client, 12), hex(server, 12));
  EXPECT_EQ(
      hex(client, 12),
      openssl_prf("SHA256", std::string(reinterpret_cast<char*>(c.master_secret), 48),
                  "client finished", std::string(reinterpret_cast<char*>(session_hash), 32), 12));
  // A key length whose block would pass 128 bytes is refused.
  c.key_len = 60;
  EXPECT_FALSE(tls12::install_keys(&c, U(pre), 32));
  tls12::tls12_free(&c);
}

}  // namespace
