// The TLS 1.2 hello messages byte for byte, the ServerHello checks, the
// Certificate framing and the ServerKeyExchange check with signatures made
// by openssl over the exact signed content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tls/tls12/tls12.h"
#include "tls/tls_pki.h"

namespace {

using tls12::Tls12Conn;
using tls_pki::Pki;
using tls_pki::Spec;
using tls_pki::U;

std::string be(uint64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; i--) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string hello(Tls12Conn* c) {
  rt::RtBuf out{};
  EXPECT_TRUE(tls12::build_client_hello(c, &out));
  std::string s(reinterpret_cast<char*>(out.data), out.len);
  rt::buf_free(&out);
  return s;
}

TEST(ClientHello12, Layout) {
  Tls12Conn c;
  tls12::tls12_new(&c);
  std::string m = hello(&c);
  ASSERT_EQ(m.size(), 128u);
  EXPECT_EQ(m.substr(0, 6), std::string("\x01\x00\x00\x7c\x03\x03", 6));
  EXPECT_EQ(m.substr(6, 32), std::string(reinterpret_cast<char*>(c.client_random), 32));
  EXPECT_EQ(m.substr(38, 13),
            std::string("\x00\x00\x08\xcc\xa9\xcc\xa8\xc0\x2b\xc0\x2f\x01\x00", 13));
  std::string ext = m.substr(53);
  EXPECT_EQ(be(ext.size(), 2), m.substr(51, 2));
  const std::string want =
      std::string("\x00\x00\x00\x05\x00\x03\x00\x00\x00", 9) +
      std::string("\x00\x0a\x00\x08\x00\x06\x00\x1d\x00\x17\x00\x18", 12) +
      std::string("\x00\x0b\x00\x02\x01\x00", 6) +
      std::string(
          "\x00\x0d\x00\x14\x00\x12\x04\x03\x05\x03\x08\x04\x08\x05\x04\x01\x05\x01\x06"
          "\x01\x06\x03\x08\x06",
          24) +
      std::string("\x00\x17\x00\x00", 4) + std::string("\xff\x01\x00\x01\x00", 5) +
      std::string("\x00\x10\x00\x0b\x00\x09\x08http/1.1", 15);
  EXPECT_EQ(ext, want);
  std::string host(255, 'n');
  tls12::tls12_init(&c, nullptr, nullptr, U(host), 255, 0);
  tls12::tls12_set_h2(&c, true);
  std::string first = hello(&c);
  EXPECT_EQ(first.size(), 131u + 255);
  std::string second = hello(&c);
  EXPECT_NE(first.substr(6, 32), second.substr(6, 32));
  EXPECT_EQ(first.substr(38), second.substr(38));
  EXPECT_NE(second.find(std::string("\x02h2\x08http/1.1", 12)), std::string::npos);
}

std::string server_hello(const std::string& ext, uint32_t suite = 0xC02F, char minor = 3,
                         const std::string& random = std::string(32, 'r')) {
  std::string b = {3, minor};
  b += random + be(32, 1) + std::string(32, 's') + be(suite, 2) + std::string(1, '\0');
  if (ext == "-") return b;
  return b + be(ext.size(), 2) + ext;
}

std::string ext(uint32_t type, const std::string& data) {
  return be(type, 2) + be(data.size(), 2) + data;
}

std::string alpn(const std::string& name) {
  std::string list = be(name.size(), 1) + name;
  return ext(16, be(list.size(), 2) + list);
}

TEST(ServerHello12, Table) {
  std::string down1 = std::string(24, 'r') + "DOWNGRD" + std::string(1, '\x01');
  std::string down0 = std::string(24, 'r') + "DOWNGRD" + std::string(1, '\x00');
  struct Case {
    const char* what;
    std::string body;
    uint32_t want;
    std::string alpn;
    uint8_t ems;
    uint8_t chacha;
  };
  const Case cases[] = {
      {"no extensions", server_hello("-"), 0, "", 0, 0},
      {"one stray byte", server_hello("-") + "x", 0, "", 0, 0},
      {"ChaCha20 suite", server_hello("", 0xCCA8), 0, "", 0, 1},
      {"ECDSA AES suite", server_hello("", 0xC02B), 0, "", 0, 0},
      {"extended master secret", server_hello(ext(23, "")), 0, "", 1, 0},
      {"ALPN h2", server_hello(ext(0xff01, std::string(1, '\0')) + alpn("h2")), 0, "h2", 0, 0},
      {"ALPN of 32 bytes", server_hello(alpn(std::string(32, 'p'))), 0, std::string(32, 'p'), 0, 0},
      {"ALPN of 33 bytes", server_hello(alpn(std::string(33, 'p'))), 0, "", 0, 0},
      {"supported_versions 03 03", server_hello(ext(43, "\x03\x03")), 0, "", 0, 0},
      {"supported_versions of 3 bytes", server_hello(ext(43, std::string("\x03\x04\x00", 3))), 0,
       "", 0, 0},
      {"supported_versions 03 04", server_hello(ext(43, "\x03\x04")), tls12::kTls12Version, "", 0,
       0},
      {"version 03 01", server_hello("-", 0xC02F, 1), tls12::kTls12Version, "", 0, 0},
      {"version 03 04", server_hello("-", 0xC02F, 4), tls12::kTls12Version, "", 0, 0},
      {"downgrade to 1.2", server_hello("-", 0xC02F, 3, down1), tls12::kTls12Version, "", 0, 0},
      {"downgrade to 1.1", server_hello("-", 0xC02F, 3, down0), tls12::kTls12Version, "", 0, 0},
      {"AES-256 suite C0 30", server_hello("-", 0xC030), tls12::kTls12Suite, "", 0, 0},
      {"AES-256 suite C0 2C", server_hello("-", 0xC02C), tls12::kTls12Suite, "", 0, 0},
      {"RSA key transport 00 9C", server_hello("-", 0x009C), tls12::kTls12Suite, "", 0, 0},
      {"37 bytes", server_hello("-").substr(0, 37), tls12::kTls12Protocol, "", 0, 0},
      {"extension past the block", server_hello(be(23, 2) + be(9, 2)), tls12::kTls12Protocol, "", 0,
       0},
      {"block past the body", server_hello("-") + be(10, 2) + "ab", tls12::kTls12Protocol, "", 0,
       0},
  };
  for (const Case& k : cases) {
    Tls12Conn c;
    tls12::tls12_new(&c);
    std::string buf = "##" + k.body;
    EXPECT_EQ(tls12::parse_server_hello(&c, U(buf), 2, k.body.size()), k.want) << k.what;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(c.alpn), c.alpn_len), k.alpn) << k.what;
    EXPECT_EQ(c.ems, k.ems) << k.what;
    EXPECT_EQ(c.chacha, k.chacha) << k.what;
    if (k.want == tls12::kTls12Version && k.body[1] != 3) {
      EXPECT_EQ(c.server_random[0], 0) << k.what << ": the random stays untouched";
    }
    if (k.want == 0) {
      EXPECT_EQ(c.key_len, k.chacha ? 32u : 16u) << k.what;
      EXPECT_EQ(c.prf_hash, 0u);
    }
  }
  for (uint32_t s : {0xC02Fu, 0xC030u, 0xC02Bu, 0xC02Cu, 0xCCA8u, 0xCCA9u})
    EXPECT_TRUE(tls12::suite_known(s)) << s;
  EXPECT_FALSE(tls12::suite_known(0x1301));
}

TEST(Certificate12, Framing) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  std::string der = pki.cert("c", "", Spec{});
  auto body = [](const std::vector<std::string>& ders, const std::string& tail = "") {
    std::string list;
    for (const std::string& d : ders) list += be(d.size(), 3) + d;
    list += tail;
    return be(list.size(), 3) + list;
  };
  struct Case {
    const char* what;
    std::string body;
    uint32_t want;
    uint64_t count;
  };
  const Case cases[] = {
      {"one", body({der}), 0, 1},
      {"twelve", body(std::vector<std::string>(12, der)), 0, 10},
      {"two stray bytes", body({der}, "xy"), 0, 1},
      {"bytes after the list", body({der}) + "tail", 0, 1},
      {"empty list", body({}), tls12::kTls12Certificate, 0},
      {"no certificate", body({"\x05\x00"}), tls12::kTls12Certificate, 0},
      {"two bytes", "\x00\x00", tls12::kTls12Protocol, 0},
      {"list past the body", be(100, 3) + "abc", tls12::kTls12Protocol, 0},
      {"certificate past the list", be(13, 3) + be(der.size(), 3) + der.substr(0, 10),
       tls12::kTls12Protocol, 0},
  };
  for (const Case& k : cases) {
    Tls12Conn c;
    tls12::tls12_new(&c);
    x509::Cert certs[10];
    uint64_t count = 0;
    EXPECT_EQ(tls12::parse_certificate(&c, U(k.body), 0, k.body.size(), certs, &count), k.want)
        << k.what;
    EXPECT_EQ(count, k.count) << k.what;
  }
}

class ServerKeyExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tls_pki::have_openssl()) GTEST_SKIP() << "openssl is not installed; skipping";
    tls12::tls12_new(&conn);
    for (int i = 0; i < 32; i++) {
      conn.client_random[i] = static_cast<uint8_t>(i);
      conn.server_random[i] = static_cast<uint8_t>(100 + i);
    }
    Spec rsa;
    rsa.key = "rsa";
    pki.cert("rsa", "", rsa);
    pki.cert("p256", "", Spec{});
    Spec p384;
    p384.key = "p384";
    pki.cert("p384", "", p384);
  }

  // A ServerKeyExchange body signed by the key of `signer`.
  std::string ske(const std::string& params, uint32_t scheme, const std::string& signer,
                  const char* md, bool pss) {
    std::string content(reinterpret_cast<char*>(conn.client_random), 32);
    content.append(reinterpret_cast<char*>(conn.server_random), 32);
    content += params;
    std::string sig = pki.sign(signer, content, md, pss);
    return params + be(scheme, 2) + be(sig.size(), 2) + sig;
  }

  uint32_t check(const std::string& body, const std::string& leaf_name) {
    std::string der = pki.der(leaf_name);
    x509::Cert leaf;
    EXPECT_TRUE(x509::cert_parse(&leaf, U(der), der.size()));
    uint64_t key_off = 0;
    uint64_t key_len = 0;
    std::string buf = "#" + body;
    uint32_t st = tls12::parse_ske(&conn, U(buf), 1, body.size(), &leaf, &key_off, &key_len);
    if (st == 0) {
      EXPECT_EQ(key_off, 5u);
      EXPECT_EQ(key_len, 32u);
    }
    return st;
  }

  Pki pki;
  Tls12Conn conn;
};

TEST_F(ServerKeyExchange, SchemesAndKeys) {
  const std::string params = std::string("\x03\x00\x1d\x20", 4) + std::string(32, 'K');
  struct Case {
    const char* what;
    uint32_t scheme;
    const char* signer;
    const char* leaf;
    const char* md;
    bool pss;
    uint32_t want;
  };
  const Case cases[] = {
      {"RSA PKCS#1 SHA-256", 0x0401, "rsa", "rsa", "sha256", false, 0},
      {"RSA PKCS#1 SHA-512", 0x0601, "rsa", "rsa", "sha512", false, 0},
      {"RSA-PSS SHA-256", 0x0804, "rsa", "rsa", "sha256", true, 0},
      {"RSA-PSS SHA-384", 0x0805, "rsa", "rsa", "sha384", true, 0},
      {"ECDSA P-256 SHA-256", 0x0403, "p256", "p256", "sha256", false, 0},
      {"ECDSA SHA-384 on P-256", 0x0503, "p256", "p256", "sha384", false, 0},
      {"ECDSA SHA-256 on P-384", 0x0403, "p384", "p384", "sha256", false, 0},
      {"SHA-1 with RSA", 0x0201, "rsa", "rsa", "sha1", false, tls12::kTls12Unsupported},
      {"Ed25519", 0x0807, "rsa", "rsa", "sha256", false, tls12::kTls12Unsupported},
      {"RSA-PSS with a PSS key", 0x0809, "rsa", "rsa", "sha256", true, tls12::kTls12Unsupported},
      {"DSA", 0x0402, "rsa", "rsa", "sha256", false, tls12::kTls12Unsupported},
      {"RSA scheme, EC leaf", 0x0401, "rsa", "p256", "sha256", false, tls12::kTls12Signature},
      {"ECDSA scheme, RSA leaf", 0x0403, "p256", "rsa", "sha256", false, tls12::kTls12Signature},
      {"signed by another key", 0x0403, "p384", "p256", "sha256", false, tls12::kTls12Signature},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(check(ske(params, k.scheme, k.signer, k.md, k.pss), k.leaf), k.want) << k.what;
    EXPECT_EQ(conn.group, 29u);
  }
  // One byte of the server random changed after signing.
  std::string body = ske(params, 0x0403, "p256", "sha256", false);
  conn.server_random[5] ^= 1;
  EXPECT_EQ(check(body, "p256"), tls12::kTls12Signature);
  conn.server_random[5] ^= 1;
  EXPECT_EQ(check(body + "extra", "p256"), 0u) << "bytes after the signature are ignored";
}

TEST_F(ServerKeyExchange, Framing) {
  std::string good = ske(std::string("\x03\x00\x1d\x20", 4) + std::string(32, 'K'), 0x0403, "p256",
                         "sha256", false);
  struct Case {
    const char* what;
    std::string body;
    uint32_t want;
  };
  const Case cases[] = {
      {"three bytes", "\x03\x00\x1d", tls12::kTls12Protocol},
      {"secp256r1", std::string("\x03\x00\x17\x41", 4) + std::string(65, 'K') + "\x04\x03\x00\x00",
       tls12::kTls12Group},
      {"explicit curve", std::string("\x01\x00\x1d\x20", 4) + std::string(40, 'K'),
       tls12::kTls12Group},
      {"65-byte key that fits", std::string("\x03\x00\x1d\x41", 4) + std::string(70, 'K'),
       tls12::kTls12Group},
      {"65-byte key past the body", std::string("\x03\x00\x1d\x41", 4) + std::string(40, 'K'),
       tls12::kTls12Protocol},
      {"no signature header", std::string("\x03\x00\x1d\x20", 4) + std::string(34, 'K'),
       tls12::kTls12Protocol},
      {"signature past the body", good.substr(0, good.size() - 1), tls12::kTls12Protocol},
  };
  for (const Case& k : cases) EXPECT_EQ(check(k.body, "p256"), k.want) << k.what;
}

}  // namespace
