// The certificate parser on certificates made by the test authority: the
// fields verification reads, validity times, key kinds, extensions and the
// malformed shapes that must be refused.
#include "tls/x509/x509.h"

#include <gtest/gtest.h>

#include <string>

#include "tls/tls_pki.h"

namespace {

using tls_pki::Pki;
using tls_pki::Spec;
using tls_pki::U;
namespace derw = tls_pki::derw;
using x509::Cert;

std::string field(const Cert& c, uint64_t off, uint64_t len) {
  return std::string(reinterpret_cast<const char*>(c.der + off), len);
}

// The contents of a DER element (its header removed).
std::string contents(const std::string& element) {
  uint8_t lb = static_cast<uint8_t>(element[1]);
  uint64_t hdr = lb < 0x80 ? 2 : 2 + (lb & 0x7F);
  return element.substr(hdr);
}

const std::string kEcPublicKey("\x2A\x86\x48\xCE\x3D\x02\x01", 7);
const std::string kP256("\x2A\x86\x48\xCE\x3D\x03\x01\x07", 8);
const std::string kRsaEncryption = derw::rsa_oid(0x01);

TEST(CertParse, RealCertificatesGiveTheirFields) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  int64_t nb = 1700000000;
  int64_t na = 1900000000;
  Spec root;
  root.key = "rsa";
  root.not_before = nb;
  root.not_after = na;
  root.exts = derw::basic_constraints(1);
  std::string root_der = pki.cert("root", "", root);
  ASSERT_FALSE(root_der.empty());
  Spec leaf;
  leaf.key = "p384";
  leaf.md = "sha384";
  leaf.exts = derw::san_dns({"a.test", "*.b.test"}) + derw::basic_constraints(0);
  std::string leaf_der = pki.cert("leaf", "root", leaf);

  Cert c;
  ASSERT_TRUE(x509::cert_parse(&c, U(root_der), root_der.size()));
  EXPECT_TRUE(c.parsed);
  EXPECT_EQ(c.key_alg, x509::kKeyRsa);
  EXPECT_EQ(c.mod_len, 256u) << "the sign byte of the modulus is dropped";
  EXPECT_EQ(field(c, c.exp_off, c.exp_len), std::string("\x01\x00\x01", 3));
  EXPECT_EQ(c.sig_alg, x509::kSigRsaSha256);
  EXPECT_EQ(c.sig_len, 256u);
  EXPECT_EQ(c.not_before, static_cast<uint64_t>(nb));
  EXPECT_EQ(c.not_after, static_cast<uint64_t>(na));
  EXPECT_TRUE(c.is_ca);
  EXPECT_TRUE(c.has_basic_constraints);
  EXPECT_FALSE(c.has_san);
  EXPECT_EQ(field(c, c.cn_off, c.cn_len), "root");
  EXPECT_EQ(field(c, c.subject_off, c.subject_len), contents(pki.subject("root")));
  EXPECT_EQ(field(c, c.issuer_off, c.issuer_len), field(c, c.subject_off, c.subject_len));
  EXPECT_EQ(c.tbs_off, 4u);
  EXPECT_EQ(c.tbs_body_off, c.tbs_off + 4);
  EXPECT_EQ(c.der_len, root_der.size());
  // The whole SubjectPublicKeyInfo is the element openssl exports.
  EXPECT_EQ(field(c, c.spki_off, c.spki_len), tls_pki::slurp(pki.path("root.spki")));

  ASSERT_TRUE(x509::cert_parse(&c, U(leaf_der), leaf_der.size()));
  EXPECT_EQ(c.key_alg, x509::kKeyP384);
  EXPECT_EQ(c.ec_len, 96u);
  EXPECT_EQ(c.der[c.ec_off - 1], 0x04) << "the point's 0x04 byte is not included";
  EXPECT_EQ(c.sig_alg, x509::kSigRsaSha384);
  EXPECT_TRUE(c.has_san);
  EXPECT_TRUE(c.has_basic_constraints);
  EXPECT_FALSE(c.is_ca);
  EXPECT_EQ(field(c, c.issuer_off, c.issuer_len), contents(pki.subject("root")));
}

TEST(CertParse, SignatureAlgorithms) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  Spec rsa;
  rsa.key = "rsa";
  ASSERT_FALSE(pki.cert("rsa", "", rsa).empty());
  ASSERT_FALSE(pki.cert("ec", "", Spec{}).empty());
  struct Case {
    const char* issuer;
    const char* md;
    bool pss;
    x509::SigAlg want;
  };
  const Case cases[] = {
      {"rsa", "sha256", false, x509::kSigRsaSha256},
      {"rsa", "sha384", false, x509::kSigRsaSha384},
      {"rsa", "sha512", false, x509::kSigRsaSha512},
      {"rsa", "sha1", false, x509::kSigRsaSha1},
      {"rsa", "sha256", true, x509::kSigRsaPss},
      {"ec", "sha256", false, x509::kSigEcdsaSha256},
      {"ec", "sha384", false, x509::kSigEcdsaSha384},
      {"ec", "sha512", false, x509::kSigUnknown},
  };
  for (const Case& k : cases) {
    Spec s;
    s.md = k.md;
    s.pss = k.pss;
    std::string der = pki.cert("leaf", k.issuer, s);
    Cert c;
    ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size())) << k.issuer << " " << k.md;
    EXPECT_EQ(c.sig_alg, k.want) << k.issuer << " " << k.md << (k.pss ? " pss" : "");
  }
}

TEST(CertParse, VersionOneAndTrailingBytes) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  Spec v1;
  v1.v1 = true;
  std::string der = pki.cert("old", "", v1);
  Cert c;
  ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size()));
  EXPECT_FALSE(c.has_basic_constraints);
  EXPECT_FALSE(c.has_san);
  std::string padded = der + std::string("\x30\x00garbage", 9);
  ASSERT_TRUE(x509::cert_parse(&c, U(padded), padded.size()));
  EXPECT_EQ(c.der_len, padded.size());
}

TEST(CertParse, Extensions) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  const std::string name_constraints = derw::seq(derw::tlv(0xA0, derw::seq(derw::tlv(0x82, "x"))));
  const std::string unknown_oid("\x2B\x06\x01\x04\x01\x82\x37\x15\x07", 9);
  struct Case {
    const char* what;
    std::string exts;
    bool parses;
    bool has_bc;
    bool is_ca;
  };
  const Case cases[] = {
      {"critical nameConstraints", derw::extension(derw::kNameConstraints, true, name_constraints),
       false, false, false},
      {"non-critical nameConstraints",
       derw::extension(derw::kNameConstraints, false, name_constraints), true, false, false},
      {"unknown critical extension", derw::extension(unknown_oid, true, derw::null()), false, false,
       false},
      {"critical keyUsage is known", derw::extension(derw::kKeyUsage, true, derw::bits("\x80")),
       true, false, false},
      {"empty basicConstraints", derw::basic_constraints(-1), true, true, false},
      {"cA true", derw::basic_constraints(1), true, true, true},
      {"cA false", derw::basic_constraints(0, false), true, true, false},
      {"basicConstraints not a SEQUENCE",
       derw::extension(derw::kBasicConstraints, true, derw::null()), false, false, false},
      {"critical flag of two bytes",
       derw::seq(derw::oid(derw::kKeyUsage) + derw::tlv(0x01, std::string("\xFF\xFF", 2)) +
                 derw::octets(derw::bits("\x80"))),
       false, false, false},
  };
  for (const Case& k : cases) {
    Spec s;
    s.exts = k.exts;
    std::string der = pki.cert("c", "", s);
    Cert c;
    EXPECT_EQ(x509::cert_parse(&c, U(der), der.size()), k.parses) << k.what;
    if (k.parses) {
      EXPECT_EQ(c.has_basic_constraints, k.has_bc) << k.what;
      EXPECT_EQ(c.is_ca, k.is_ca) << k.what;
    }
    EXPECT_EQ(c.parsed, k.parses) << k.what;
  }
  // A repeated subjectAltName: the later one wins.
  Spec twice;
  twice.exts = derw::san_dns({"first.test"}) + derw::san_dns({"second.test"});
  std::string der = pki.cert("twice", "", twice);
  Cert c;
  ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size()));
  EXPECT_NE(field(c, c.san_off, c.san_len).find("second.test"), std::string::npos);
}

TEST(CertParse, KeyKinds) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  ASSERT_FALSE(pki.cert("ca", "", Spec{}).empty());
  struct Case {
    const char* what;
    std::string spki;  // empty: a real key of `kind`
    const char* kind;
    bool parses;
    x509::KeyAlg alg;
  };
  std::string point33(33, '\x11');
  point33[0] = 0x02;
  const Case cases[] = {
      {"P-521 key", "", "p521", true, x509::kKeyUnknown},
      {"Ed25519 key", "", "ed25519", true, x509::kKeyUnknown},
      {"P-256 key", "", "p256", true, x509::kKeyP256},
      {"compressed P-256 point",
       derw::seq(derw::seq(derw::oid(kEcPublicKey) + derw::oid(kP256)) + derw::bits(point33)), "",
       false, 0},
      {"implicit curve",
       derw::seq(derw::seq(derw::oid(kEcPublicKey) + derw::null()) + derw::bits(point33)), "",
       false, 0},
      {"modulus 0x00 alone",
       derw::seq(derw::seq(derw::oid(kRsaEncryption) + derw::null()) +
                 derw::bits(derw::seq(derw::tlv(0x02, std::string(1, '\0')) + derw::integer(3)))),
       "", true, x509::kKeyRsa},
      {"key bits with unused bits",
       derw::seq(derw::seq(derw::oid(kRsaEncryption) + derw::null()) +
                 derw::tlv(0x03, std::string("\x01\x30\x00", 3))),
       "", false, 0},
  };
  for (const Case& k : cases) {
    Spec s;
    if (k.spki.empty()) {
      s.key = k.kind;
    } else {
      tls_pki::spit(pki.path("crafted.spki"), k.spki);
      s.spki_file = pki.path("crafted.spki");
    }
    std::string der = pki.cert("subject", "ca", s);
    ASSERT_FALSE(der.empty()) << k.what;
    Cert c;
    EXPECT_EQ(x509::cert_parse(&c, U(der), der.size()), k.parses) << k.what;
    if (k.parses) {
      EXPECT_EQ(c.key_alg, k.alg) << k.what;
    }
    if (k.parses && k.alg == x509::kKeyRsa) {
      EXPECT_EQ(c.mod_len, 1u) << "a lone zero byte stays";
      EXPECT_EQ(c.der[c.mod_off], 0);
    }
  }
}

TEST(CertParse, CommonNames) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  Spec s;
  s.subject = derw::name({{derw::kOrg, "Org"}, {derw::kCn, "one.test"}, {derw::kCn, "two.test"}});
  std::string der = pki.cert("two_cn", "", s);
  Cert c;
  ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size()));
  EXPECT_TRUE(c.has_cn);
  EXPECT_EQ(field(c, c.cn_off, c.cn_len), "two.test");
  // A malformed attribute ends the scan and keeps what was found.
  std::string rdns = derw::set(derw::seq(derw::oid(derw::kCn) + derw::tlv(0x0C, "kept.test"))) +
                     derw::tlv(0x04, "not a SET") +
                     derw::set(derw::seq(derw::oid(derw::kCn) + derw::tlv(0x0C, "lost.test")));
  s.subject = derw::seq(rdns);
  der = pki.cert("broken_cn", "", s);
  ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size()));
  EXPECT_EQ(field(c, c.cn_off, c.cn_len), "kept.test");
  s.subject = derw::name({{derw::kOrg, "No CN"}});
  der = pki.cert("no_cn", "", s);
  ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size()));
  EXPECT_FALSE(c.has_cn);
}

TEST(CertParse, EveryTruncationFailsCleanly) {
  SKIP_WITHOUT_OPENSSL();
  Pki pki;
  Spec s;
  s.exts = derw::san_dns({"a.test"}) + derw::basic_constraints(1);
  std::string der = pki.cert("c", "", s);
  Cert c;
  for (uint64_t n = 0; n < der.size(); n++) {
    // A copy of exactly n bytes, so that the sanitizer sees any read past it.
    std::vector<uint8_t> cut(der.begin(), der.begin() + n);
    EXPECT_FALSE(x509::cert_parse(&c, cut.data(), n)) << n;
    EXPECT_FALSE(c.parsed);
  }
  // An unused-bits byte of 1 in the signature BIT STRING.
  std::string bad = der;
  uint64_t sig_at = bad.size() - 64;
  while (!(bad[sig_at] == '\x03' && bad[sig_at + 2] == '\0')) sig_at--;
  bad[sig_at + 2] = 1;
  EXPECT_FALSE(x509::cert_parse(&c, U(bad), bad.size()));
}

TEST(ParseTime, Table) {
  struct Case {
    const char* text;
    uint32_t tag;
    bool ok;
    int64_t secs;
  };
  const Case cases[] = {
      {"491231235959Z", 0x17, true, 2524607999},
      {"700101000000Z", 0x17, true, 0},
      {"500101000000Z", 0x17, false, 0},  // 1950: before 1970
      {"241130235959Z", 0x17, true, 1733011199},
      {"20240229120000Z", 0x18, true, 1709208000},
      {"21060207062816Z", 0x18, true, 4294967296},
      {"20230230000000Z", 0x18, true, 1677715200},  // 30 February counts on to 2 March
      {"20231301000000Z", 0x18, false, 0},          // month 13
      {"2023010112AB00Z", 0x18, false, 0},          // minute not digits
      {"20230101000060Z", 0x18, true, 1672531260},  // a leap second
      {"20230101000061Z", 0x18, false, 0},
      {"20230101240000Z", 0x18, false, 0},
      {"20230100000000Z", 0x18, false, 0},  // day 0
      {"20230132000000Z", 0x18, false, 0},
      {"230101000000.5Z", 0x17, false, 0},  // fractional part
      {"2301010000+0100", 0x17, false, 0},  // offset
      {"230101000000Z", 0x18, false, 0},    // UTCTime text under the other tag
      {"230101000000Z", 0x04, false, 0},
      {"230101000000A", 0x17, false, 0},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    int64_t out = -7;
    EXPECT_EQ(x509::parse_time(U(t), 0, t.size(), c.tag, &out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.secs) << c.text;
    }
  }
  EXPECT_EQ(x509::days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(x509::days_from_civil(2000, 3, 1), 11017);
  EXPECT_EQ(x509::days_from_civil(1969, 12, 31), -1);
  EXPECT_EQ(x509::days_from_civil(1600, 2, 29), -135081);
}

TEST(CertTime, Boundaries) {
  Cert c;
  x509::cert_new(&c);
  c.not_before = 100;
  c.not_after = 200;
  EXPECT_EQ(x509::cert_time_ok(&c, 99), x509::kCertNotYetValid);
  EXPECT_EQ(x509::cert_time_ok(&c, 100), x509::kCertOk);
  EXPECT_EQ(x509::cert_time_ok(&c, 200), x509::kCertOk);
  EXPECT_EQ(x509::cert_time_ok(&c, 201), x509::kCertExpired);
}

TEST(Oid, ComparedByLengthAndBytes) {
  const uint8_t buf[] = {0x55, 0x04, 0x03, 0x00};
  const uint8_t cn[] = {0x55, 0x04, 0x03};
  EXPECT_TRUE(x509::oid_is(buf, 0, 3, cn, 3));
  EXPECT_FALSE(x509::oid_is(buf, 0, 4, cn, 3));
  EXPECT_FALSE(x509::oid_is(buf, 1, 3, cn, 3));
  EXPECT_EQ(x509::digits2(U("7x"), 0), -1);
  EXPECT_EQ(x509::digits2(U("07"), 0), 7);
}

}  // namespace
