// Host names against certificates, the ECDSA signature splitter, issuer
// signature checks for every algorithm and key kind, and the cache of
// verified pairs.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "net/dns/atem_standin.h"
#include "tls/tls_pki.h"
#include "tls/x509/x509.h"

namespace {

using tls_pki::Pki;
using tls_pki::Spec;
using tls_pki::U;
namespace derw = tls_pki::derw;
using x509::Cert;

bool match(const std::string& pattern, const std::string& host) {
  return x509::dns_match(U(pattern), 0, pattern.size(), U(host), host.size());
}

TEST(DnsMatch, Table) {
  struct Case {
    const char* pattern;
    const char* host;
    bool match;
  };
  const Case cases[] = {
      {"*.shop.test", "a.shop.test", true},
      {"*.shop.test", "A.Shop.TEST", true},
      {"*.shop.test", "long-label.shop.test", true},
      {"*.shop.test", "shop.test", false},
      {"*.shop.test", "a.b.shop.test", false},
      {"*.shop.test", "a.shop.test.", false},
      {"*.test", "a.test", false},
      {"*", "*", true},
      {"*", "a", false},
      {"a*.shop.test", "a*.shop.test", true},
      {"a*.shop.test", "ab.shop.test", false},
      {"shop.test", "SHOP.test", true},
      {"shop.test", "shop.test.", false},
      {"", "a", false},
      {"a", "", false},
      {"*.", "a.", false},
      {"127.0.0.1", "127.0.0.1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(match(c.pattern, c.host), c.match) << c.pattern << " vs " << c.host;
  EXPECT_EQ(x509::low('A'), 'a');
  EXPECT_EQ(x509::low('['), '[');
  EXPECT_EQ(x509::low(0xC4), 0xC4);
}

TEST(CertNameMatches, SubjectAltNameBeforeCommonName) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  std::string ip_only = derw::extension(derw::kSan, false,
                                        derw::seq(derw::tlv(0x87, std::string("\x7F\0\0\x01", 4))));
  std::string mixed =
      derw::extension(derw::kSan, false,
                      derw::seq(derw::tlv(0x81, "mail@x.test") + derw::tlv(0x82, "www.x.test") +
                                derw::tlv(0x82, "*.y.test")));
  struct Case {
    const char* what;
    std::string subject;
    std::string exts;
    const char* host;
    bool match;
  };
  const Case cases[] = {
      {"dNSName after an email name", derw::cn_name("cn.test"), mixed, "www.x.test", true},
      {"wildcard dNSName", derw::cn_name("cn.test"), mixed, "a.y.test", true},
      {"common name ignored beside a subjectAltName", derw::cn_name("cn.test"), mixed, "cn.test",
       false},
      {"iPAddress never matches", derw::cn_name("127.0.0.1"), ip_only, "127.0.0.1", false},
      {"common name without subjectAltName", derw::cn_name("cn.test"), "", "CN.test", true},
      {"no names at all", derw::name({{derw::kOrg, "org"}}), "", "org", false},
      {"malformed GeneralNames", derw::cn_name("cn.test"),
       derw::extension(derw::kSan, false, derw::octets("x")), "cn.test", false},
  };
  for (const Case& k : cases) {
    Spec s;
    s.subject = k.subject;
    s.exts = k.exts;
    std::string der = pki.cert("c", "", s);
    Cert c;
    ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size())) << k.what;
    std::string host = k.host;
    EXPECT_EQ(x509::cert_name_matches(&c, U(host), host.size()), k.match) << k.what;
  }
}

TEST(EcdsaSplit, Table) {
  auto sig = [](const std::string& r, const std::string& s) {
    return derw::seq(derw::tlv(0x02, r) + derw::tlv(0x02, s));
  };
  std::string r32(32, '\x7F');
  std::string r33(33, '\x7F');
  struct Case {
    const char* what;
    std::string der;
    bool ok;
  };
  const Case cases[] = {
      {"32 bytes", sig(r32, "\x01"), true},
      {"33 bytes with a leading zero", sig(std::string(1, '\0') + std::string(32, '\x80'), "\x01"),
       true},
      {"many leading zeros", sig(std::string(5, '\0') + r32, "\x01"), true},
      {"33 significant bytes", sig(r33, "\x01"), false},
      {"top bit set", sig(std::string(32, '\x80'), "\x01"), false},
      {"empty integer", sig("", "\x01"), false},
      {"not a SEQUENCE", derw::set(derw::tlv(0x02, r32) + derw::tlv(0x02, "\x01")), false},
      {"s missing", derw::seq(derw::tlv(0x02, r32)), false},
      {"trailing elements ignored",
       derw::seq(derw::tlv(0x02, r32) + derw::tlv(0x02, "\x01") + derw::null()), true},
  };
  for (const Case& c : cases) {
    uint8_t r[32];
    uint8_t s[32];
    EXPECT_EQ(x509::ecdsa_der_split(U(c.der), c.der.size(), r, s, 32), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(s[31], 1) << c.what;
      EXPECT_EQ(s[0], 0) << c.what << ": right-aligned";
    }
  }
}

class Signatures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tls_pki::have_openssl()) GTEST_SKIP() << "openssl is not installed; skipping";
  }
};

TEST_F(Signatures, EveryAlgorithmAndKeyKind) {
  Pki pki;
  Spec rsa;
  rsa.key = "rsa";
  rsa.exts = derw::basic_constraints(1);
  ASSERT_FALSE(pki.cert("rsa", "", rsa).empty());
  Spec p256;
  p256.exts = derw::basic_constraints(1);
  ASSERT_FALSE(pki.cert("p256", "", p256).empty());
  Spec p384 = p256;
  p384.key = "p384";
  ASSERT_FALSE(pki.cert("p384", "", p384).empty());
  Spec p521 = p256;
  p521.key = "p521";
  ASSERT_FALSE(pki.cert("p521", "", p521).empty());
  struct Case {
    const char* issuer;
    const char* md;
    bool pss;
    uint32_t want;
  };
  const Case cases[] = {
      {"rsa", "sha256", false, 0},
      {"rsa", "sha384", false, 0},
      {"rsa", "sha512", false, 0},
      {"rsa", "sha1", false, 0},
      {"rsa", "sha256", true, 0},
      {"p256", "sha256", false, 0},
      {"p256", "sha384", false, 0},
      {"p384", "sha384", false, 0},
      {"p384", "sha256", false, 0},
      {"p256", "sha512", false, x509::kCertUnsupported},  // ecdsa-with-SHA512
  };
  for (const Case& k : cases) {
    Spec s;
    s.md = k.md;
    s.pss = k.pss;
    std::string der = pki.cert("leaf", k.issuer, s);
    std::string issuer_der = pki.der(k.issuer);
    Cert leaf;
    Cert issuer;
    ASSERT_TRUE(x509::cert_parse(&leaf, U(der), der.size()));
    ASSERT_TRUE(x509::cert_parse(&issuer, U(issuer_der), issuer_der.size()));
    std::string what = std::string(k.issuer) + " " + k.md + (k.pss ? " pss" : "");
    EXPECT_EQ(x509::verify_signature_by_raw(&leaf, &issuer), k.want) << what;
    if (k.want != 0) continue;
    // One flipped bit anywhere in the signed bytes, or in the signature.
    std::string bad = der;
    bad[leaf.spki_off + leaf.spki_len - 1] ^= 0x01;
    Cert broken;
    ASSERT_TRUE(x509::cert_parse(&broken, U(bad), bad.size()));
    EXPECT_EQ(x509::verify_signature_by_raw(&broken, &issuer), x509::kCertBadSignature) << what;
    bad = der;
    bad[bad.size() - 3] ^= 0x01;
    ASSERT_TRUE(x509::cert_parse(&broken, U(bad), bad.size()));
    EXPECT_EQ(x509::verify_signature_by_raw(&broken, &issuer), x509::kCertBadSignature) << what;
  }
  // Key kinds that cannot check the algorithm.
  struct Mismatch {
    const char* issuer;  // whose key is claimed as the issuer's
    const char* signer;  // who really signed
    uint32_t want;
  };
  const Mismatch mismatches[] = {
      {"p256", "rsa", x509::kCertUnsupported},   // an RSA signature under an EC key
      {"rsa", "p256", x509::kCertUnsupported},   // ECDSA under an RSA key
      {"p521", "p256", x509::kCertUnsupported},  // EC key on another curve
      {"p384", "p256", x509::kCertBadSignature},
  };
  for (const Mismatch& m : mismatches) {
    std::string der = pki.cert("leaf", m.signer, Spec{});
    std::string issuer_der = pki.der(m.issuer);
    Cert leaf;
    Cert issuer;
    ASSERT_TRUE(x509::cert_parse(&leaf, U(der), der.size()));
    ASSERT_TRUE(x509::cert_parse(&issuer, U(issuer_der), issuer_der.size()));
    EXPECT_EQ(x509::verify_signature_by_raw(&leaf, &issuer), m.want) << m.issuer << "/" << m.signer;
  }
  EXPECT_EQ(x509::hash_for(x509::kSigRsaPss), 2u);
  EXPECT_EQ(x509::hash_for(x509::kSigRsaSha1), 1u);
  EXPECT_EQ(x509::hash_for(x509::kSigUnknown), 0u);
}

TEST_F(Signatures, CacheOnTheMainThreadOnly) {
  Pki pki;
  Spec ca;
  ca.exts = derw::basic_constraints(1);
  ASSERT_FALSE(pki.cert("ca", "", ca).empty());
  std::string der = pki.cert("leaf", "ca", Spec{});
  std::string ca_der = pki.der("ca");
  Cert leaf;
  Cert issuer;
  ASSERT_TRUE(x509::cert_parse(&leaf, U(der), der.size()));
  ASSERT_TRUE(x509::cert_parse(&issuer, U(ca_der), ca_der.size()));
  uint64_t hits = x509::sigc_hits();
  EXPECT_EQ(x509::verify_signature_by(&leaf, &issuer), 0u);
  EXPECT_EQ(x509::sigc_hits(), hits);
  EXPECT_EQ(x509::verify_signature_by(&leaf, &issuer), 0u);
  EXPECT_EQ(x509::sigc_hits(), hits + 1);
  // Failures are never cached.
  std::string bad = der;
  bad[bad.size() - 3] ^= 0x01;
  Cert broken;
  ASSERT_TRUE(x509::cert_parse(&broken, U(bad), bad.size()));
  EXPECT_EQ(x509::verify_signature_by(&broken, &issuer), x509::kCertBadSignature);
  EXPECT_EQ(x509::verify_signature_by(&broken, &issuer), x509::kCertBadSignature);
  EXPECT_EQ(x509::sigc_hits(), hits + 1);
  // Once the main thread is recorded, another thread does the full check
  // and leaves the counter alone.
  atem::helpers_set();
  uint32_t worker_result = 99;
  std::thread worker([&] { worker_result = x509::verify_signature_by(&leaf, &issuer); });
  worker.join();
  EXPECT_EQ(worker_result, 0u);
  EXPECT_EQ(x509::sigc_hits(), hits + 1);
  EXPECT_EQ(x509::verify_signature_by(&leaf, &issuer), 0u);
  EXPECT_EQ(x509::sigc_hits(), hits + 2);
}

TEST(SigCache, FirstInFirstOut) {
  uint8_t first[64];
  for (int i = 0; i < 64; i++) first[i] = static_cast<uint8_t>(0xA0 ^ i);
  x509::sigc_put(first);
  EXPECT_TRUE(x509::sigc_find(first));
  uint8_t other[64] = {};
  for (int k = 0; k < 63; k++) {
    other[0] = static_cast<uint8_t>(k);
    other[1] = 0x5A;
    x509::sigc_put(other);
  }
  EXPECT_TRUE(x509::sigc_find(first)) << "64 entries still hold the first";
  other[0] = 200;
  x509::sigc_put(other);
  EXPECT_FALSE(x509::sigc_find(first)) << "the 65th insertion replaces the oldest";
  Cert none;
  x509::cert_new(&none);
  uint8_t key[64];
  EXPECT_FALSE(x509::sigc_key(&none, &none, key));
}

}  // namespace
