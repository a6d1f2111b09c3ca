// The TLS 1.3 handshake's message handlers: EncryptedExtensions (ALPN),
// the Certificate message framing, and the CertificateVerify check with
// signatures made by openssl over the exact content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/crypto/sha256.h"
#include "tls/tls13/tls.h"
#include "tls/tls_pki.h"

namespace {

using tls::TlsConn;
using tls_pki::Pki;
using tls_pki::Spec;
using tls_pki::U;

std::string be(uint64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; i--) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string alpn_ext(const std::string& name) {
  std::string list = be(name.size(), 1) + name;
  std::string data = be(list.size(), 2) + list;
  return be(16, 2) + be(data.size(), 2) + data;
}

std::string ee(const std::string& exts) {
  return be(exts.size(), 2) + exts;
}

TEST(EncryptedExtensions, Alpn) {
  struct Case {
    const char* what;
    std::string body;
    std::string alpn;
  };
  const Case cases[] = {
      {"h2", ee(std::string("\x00\x0a\x00\x00", 4) + alpn_ext("h2")), "h2"},
      {"32-byte name", ee(alpn_ext(std::string(32, 'p'))), std::string(32, 'p')},
      {"33-byte name", ee(alpn_ext(std::string(33, 'p'))), ""},
      {"name past the extension", ee(be(16, 2) + be(4, 2) + be(5, 2) + "\x04h2"), ""},
      {"block past the body", be(40, 2) + alpn_ext("h2"), ""},
      {"one byte", "\x00", ""},
      {"extension past the block", ee(be(16, 2) + be(50, 2) + "xx"), ""},
  };
  for (const Case& c : cases) {
    TlsConn conn;
    tls::tls_new(&conn);
    std::string buf = "##" + c.body;
    tls::parse_encrypted_extensions(&conn, U(buf), 2, c.body.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(conn.alpn), conn.alpn_len), c.alpn) << c.what;
  }
}

// A Certificate body: context, list of (DER, extensions) entries.
std::string cert_body(const std::vector<std::string>& ders, const std::string& ctx = "") {
  std::string list;
  for (const std::string& d : ders) list += be(d.size(), 3) + d + be(0, 2);
  return be(ctx.size(), 1) + ctx + be(list.size(), 3) + list;
}

TEST(CertificateMessage, Framing) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  std::string der = pki.cert("c", "", Spec{});
  std::vector<std::string> twelve(12, der);
  std::string good = cert_body({der, der});
  struct Case {
    const char* what;
    std::string body;
    uint32_t want;
    uint64_t count;
  };
  std::string no_ext = be(0, 1) + be(3 + der.size(), 3) + be(der.size(), 3) + der;
  std::string long_ext = be(0, 1) + be(3 + der.size() + 2, 3) + be(der.size(), 3) + der + be(9, 2);
  const Case cases[] = {
      {"two certificates", good, 0, 2},
      {"with a request context", cert_body({der}, "ctx"), 0, 1},
      {"twelve certificates", cert_body(twelve), 0, 10},
      {"no extensions field", no_ext, 0, 1},
      {"extensions past the list", long_ext, 0, 1},
      {"empty list", cert_body({}), tls::kTlsCertificate, 0},
      {"not a certificate", cert_body({"\x30\x03\x02\x01\x01"}), tls::kTlsCertificate, 0},
      {"list past the body", good.substr(0, good.size() - 1), tls::kTlsProtocol, 0},
      {"certificate past the list",
       be(0, 1) + be(3 + 10, 3) + be(der.size(), 3) + der.substr(0, 10), tls::kTlsProtocol, 0},
      {"context past the body", be(9, 1) + "abc", tls::kTlsProtocol, 0},
      {"empty body", "", tls::kTlsProtocol, 0},
  };
  for (const Case& c : cases) {
    TlsConn conn;
    tls::tls_new(&conn);
    x509::Cert certs[10];
    uint64_t count = 0;
    EXPECT_EQ(tls::parse_certificate(&conn, U(c.body), 0, c.body.size(), certs, &count), c.want)
        << c.what;
    EXPECT_EQ(count, c.count) << c.what;
  }
}

class CertVerify : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tls_pki::have_openssl()) GTEST_SKIP() << "openssl is not installed; skipping";
    tls::tls_new(&conn);
    std::string t = "ClientHello...ServerHello...EncryptedExtensions...Certificate";
    rt::buf_push_bytes(&conn.transcript, t.data(), t.size());
  }
  void TearDown() override { tls::tls_free(&conn); }

  std::string content(uint64_t n) {
    rt::RtBuf out{};
    tls::certverify_content(&conn, n, &out);
    std::string s(reinterpret_cast<char*>(out.data), out.len);
    rt::buf_free(&out);
    return s;
  }

  TlsConn conn;
};

TEST_F(CertVerify, ContentLayout) {
  std::string c = content(20);
  ASSERT_EQ(c.size(), 64u + 33 + 1 + 32);
  EXPECT_EQ(c.substr(0, 64), std::string(64, ' '));
  EXPECT_EQ(c.substr(64, 34), std::string("TLS 1.3, server CertificateVerify\0", 34));
  uint8_t th[32];
  sha256::sha256(conn.transcript.data, 20, th);
  EXPECT_EQ(c.substr(98), std::string(reinterpret_cast<char*>(th), 32));
}

TEST_F(CertVerify, SchemesAndKeys) {
  Pki pki;
  Spec rsa;
  rsa.key = "rsa";
  std::string rsa_der = pki.cert("rsa", "", rsa);
  std::string p256_der = pki.cert("p256", "", Spec{});
  Spec p384;
  p384.key = "p384";
  std::string p384_der = pki.cert("p384", "", p384);
  const uint64_t n = conn.transcript.len;
  std::string signed_content = content(n);
  struct Case {
    const char* what;
    const char* leaf;
    uint32_t scheme;
    const char* md;  // how openssl signs
    bool pss;
    uint32_t want;
  };
  const Case cases[] = {
      {"rsa_pss_rsae_sha256", "rsa", 0x0804, "sha256", true, 0},
      {"rsa_pss_rsae_sha384", "rsa", 0x0805, "sha384", true, 0},
      {"rsa_pss_rsae_sha512", "rsa", 0x0806, "sha512", true, 0},
      {"rsa_pss_pss_sha256 with an rsae key", "rsa", 0x0809, "sha256", true, 0},
      {"ecdsa_secp256r1_sha256", "p256", 0x0403, "sha256", false, 0},
      {"ecdsa_secp384r1_sha384", "p384", 0x0503, "sha384", false, 0},
      {"rsa_pkcs1_sha256 refused", "rsa", 0x0401, "sha256", false, tls::kTlsUnsupported},
      {"rsa_pkcs1_sha384 refused", "rsa", 0x0501, "sha384", false, tls::kTlsUnsupported},
      {"ed25519 refused", "p256", 0x0807, "sha256", false, tls::kTlsUnsupported},
      {"0x0403 with a P-384 leaf", "p384", 0x0403, "sha256", false, tls::kTlsSignature},
      {"PSS scheme with an EC leaf", "p256", 0x0804, "sha256", false, tls::kTlsSignature},
      {"PKCS#1 signature under a PSS scheme", "rsa", 0x0804, "sha256", false, tls::kTlsSignature},
      {"hash of the scheme differs", "rsa", 0x0805, "sha256", true, tls::kTlsSignature},
  };
  for (const Case& k : cases) {
    std::string der = pki.der(k.leaf);
    x509::Cert certs[1];
    ASSERT_TRUE(x509::cert_parse(&certs[0], U(der), der.size()));
    std::string sig = pki.sign(k.leaf, signed_content, k.md, k.pss);
    ASSERT_FALSE(sig.empty()) << k.what;
    EXPECT_EQ(tls::verify_certverify(&conn, certs, k.scheme, U(sig), sig.size(), n), k.want)
        << k.what;
    if (k.want == 0) {
      // Over a transcript one byte shorter the same signature fails.
      EXPECT_EQ(tls::verify_certverify(&conn, certs, k.scheme, U(sig), sig.size(), n - 1),
                tls::kTlsSignature)
          << k.what;
    }
  }
  // ecdsa_from_der refuses a size that does not fit the key.
  x509::Cert p;
  ASSERT_TRUE(x509::cert_parse(&p, U(p256_der), p256_der.size()));
  std::string sig = pki.sign("p256", "x", "sha256", false);
  uint8_t digest[32];
  sha256::sha256(U(std::string("x")), 1, digest);
  EXPECT_TRUE(tls::ecdsa_from_der(&p, digest, 32, U(sig), sig.size(), 32));
  EXPECT_FALSE(tls::ecdsa_from_der(&p, digest, 32, U(sig), sig.size(), 48));
  EXPECT_EQ(tls::leaf_modlen(&p), 0u);
}

}  // namespace
