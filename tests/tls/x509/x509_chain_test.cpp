// Chain verification over chains made by the test authority: the reason
// for every kind of fault, the order in which faults are found, the path's
// length and anchor, and which reasons the user may override.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tls/tls_pki.h"
#include "tls/x509/x509.h"

namespace {

using tls_pki::Pki;
using tls_pki::Spec;
using tls_pki::U;
namespace derw = tls_pki::derw;
using x509::Cert;
using x509::ChainResult;
using x509::TrustStore;

const char kHost[] = "www.chain.test";

Spec ca_spec(int ca = 1) {
  Spec s;
  if (ca >= -1) s.exts = derw::basic_constraints(ca);
  return s;
}

Spec leaf_spec(const std::string& host = kHost) {
  Spec s;
  s.exts = derw::san_dns({host});
  return s;
}

// The store with the given roots and the chain as sent, parsed.
struct Fixture {
  TrustStore store;
  std::vector<std::string> ders;  // kept alive for the Cert records
  Cert certs[12];
  uint64_t n = 0;

  Fixture() { x509::store_new(&store); }
  ~Fixture() { x509::store_free(&store); }

  void roots(Pki& pki, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      std::string pem = pki.pem(name);
      x509::store_load_pem(&store, U(pem), pem.size());
    }
  }
  void chain(Pki& pki, const std::vector<std::string>& names) {
    ders.clear();
    for (const std::string& name : names) ders.push_back(pki.der(name));
    n = ders.size();
    for (uint64_t i = 0; i < n; i++) x509::cert_parse(&certs[i], U(ders[i]), ders[i].size());
  }
  x509::CertReason verify(ChainResult* r, const std::string& host = kHost,
                          uint64_t now = static_cast<uint64_t>(tls_pki::now_s())) {
    return x509::verify_chain(&store, certs, n, U(host), host.size(), now, r);
  }
};

class Chain : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tls_pki::have_openssl()) GTEST_SKIP() << "openssl is not installed; skipping";
  }
};

TEST_F(Chain, PathsThroughIntermediates) {
  Pki pki;
  ASSERT_FALSE(pki.cert("other_root", "", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("inter1", "root", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("inter2", "inter1", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("leaf1", "inter1", leaf_spec()).empty());
  ASSERT_FALSE(pki.cert("leaf2", "inter2", leaf_spec()).empty());
  ASSERT_FALSE(pki.cert("direct", "root", leaf_spec()).empty());
  struct Case {
    const char* what;
    std::vector<std::string> chain;
    x509::CertReason want;
    uint64_t links;
  };
  const Case cases[] = {
      {"signed by the root", {"direct"}, 0, 1},
      {"one intermediate", {"leaf1", "inter1"}, 0, 2},
      {"two intermediates", {"leaf2", "inter2", "inter1"}, 0, 3},
      {"root sent as well", {"leaf1", "inter1", "root"}, 0, 2},
      {"wrong order", {"leaf2", "root", "inter1", "inter2"}, 0, 3},
      {"intermediate missing", {"leaf2", "inter1"}, x509::kCertUnknownIssuer, 0},
      {"unrelated certificates", {"leaf1", "other_root"}, x509::kCertUnknownIssuer, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.roots(pki, {"other_root", "root"});
    f.chain(pki, c.chain);
    ChainResult r;
    EXPECT_EQ(f.verify(&r), c.want) << c.what;
    EXPECT_EQ(r.reason, c.want) << c.what;
    EXPECT_EQ(r.links, c.links) << c.what;
    EXPECT_EQ(r.anchor, c.want == 0 ? 1u : 0u) << c.what;
  }
}

TEST_F(Chain, SelfSignedServerCertificates) {
  Pki pki;
  Spec no_bc = leaf_spec();
  Spec ca_true = leaf_spec();
  ca_true.exts += derw::basic_constraints(1);
  Spec ca_false = leaf_spec();
  ca_false.exts += derw::basic_constraints(0);
  ASSERT_FALSE(pki.cert("plain", "", no_bc).empty());
  ASSERT_FALSE(pki.cert("ca_true", "", ca_true).empty());
  ASSERT_FALSE(pki.cert("ca_false", "", ca_false).empty());
  struct Case {
    const char* name;
    x509::CertReason in_store;
  };
  const Case cases[] = {{"plain", 0}, {"ca_true", 0}, {"ca_false", x509::kCertNotCa}};
  for (const Case& c : cases) {
    Fixture f;
    f.chain(pki, {c.name});
    ChainResult r;
    EXPECT_EQ(f.verify(&r), x509::kCertUnknownIssuer) << c.name;
    f.roots(pki, {c.name});
    EXPECT_EQ(f.verify(&r), c.in_store) << c.name;
    if (c.in_store == 0) {
      EXPECT_EQ(r.links, 1u) << c.name;
    }
  }
}

TEST_F(Chain, CaFlagsOfIssuers) {
  Pki pki;
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("root_nobc", "", ca_spec(-2)).empty());
  ASSERT_FALSE(pki.cert("root_false", "", ca_spec(0)).empty());
  ASSERT_FALSE(pki.cert("inter_nobc", "root", ca_spec(-2)).empty());
  ASSERT_FALSE(pki.cert("inter_false", "root", ca_spec(0)).empty());
  ASSERT_FALSE(pki.cert("inter_empty", "root", ca_spec(-1)).empty());
  struct Case {
    const char* what;
    const char* issuer;
    const char* root;
    x509::CertReason want;
  };
  const Case cases[] = {
      {"intermediate without basicConstraints", "inter_nobc", "root", x509::kCertNotCa},
      {"intermediate with cA false", "inter_false", "root", x509::kCertNotCa},
      {"intermediate with empty basicConstraints", "inter_empty", "root", x509::kCertNotCa},
      {"root without basicConstraints", "root_nobc", "root_nobc", 0},
      {"root with cA false", "root_false", "root_false", x509::kCertNotCa},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(pki.cert("leaf", c.issuer, leaf_spec()).empty());
    Fixture f;
    f.roots(pki, {c.root});
    if (std::string(c.issuer) == c.root) {
      f.chain(pki, {"leaf"});
    } else {
      f.chain(pki, {"leaf", c.issuer});
    }
    ChainResult r;
    EXPECT_EQ(f.verify(&r), c.want) << c.what;
  }
}

TEST_F(Chain, ValidityOnThePath) {
  Pki pki;
  int64_t now = tls_pki::now_s();
  Spec expired = ca_spec();
  expired.not_before = now - 10 * 86400;
  expired.not_after = now - 86400;
  Spec future = leaf_spec();
  future.not_before = now + 86400;
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("old_root", "", expired).empty());
  ASSERT_FALSE(pki.cert("old_inter", "root", expired).empty());
  ASSERT_FALSE(pki.cert("leaf_a", "old_inter", leaf_spec()).empty());
  ASSERT_FALSE(pki.cert("leaf_b", "old_root", leaf_spec()).empty());
  ASSERT_FALSE(pki.cert("leaf_c", "root", future).empty());
  // A leaf whose issuer name is the expired root's but that another key
  // signed: the bad signature is found before the root's validity.
  Spec impostor_root = expired;
  impostor_root.subject = pki.subject("old_root");
  ASSERT_FALSE(pki.cert("impostor", "", impostor_root).empty());
  ASSERT_FALSE(pki.cert("leaf_d", "impostor", leaf_spec()).empty());
  struct Case {
    const char* what;
    std::vector<std::string> chain;
    x509::CertReason want;
  };
  const Case cases[] = {
      {"expired intermediate", {"leaf_a", "old_inter"}, x509::kCertExpired},
      {"expired root", {"leaf_b"}, x509::kCertExpired},
      {"expired root, bad signature", {"leaf_d"}, x509::kCertBadSignature},
      {"leaf not yet valid", {"leaf_c"}, x509::kCertNotYetValid},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.roots(pki, {"root", "old_root"});
    f.chain(pki, c.chain);
    ChainResult r;
    EXPECT_EQ(f.verify(&r), c.want) << c.what;
    EXPECT_TRUE(x509::reason_overridable(r.reason) || c.want == x509::kCertBadSignature);
  }
}

TEST_F(Chain, NameIsCheckedFirst) {
  Pki pki;
  int64_t now = tls_pki::now_s();
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  Spec s = leaf_spec("other.test");
  s.not_after = now - 5;
  s.not_before = now - 500;
  ASSERT_FALSE(pki.cert("leaf", "root", s).empty());
  Fixture f;
  f.roots(pki, {"root"});
  f.chain(pki, {"leaf"});
  uint8_t hex[64];
  x509::cert_spki_hex(&f.certs[0], hex);
  ASSERT_TRUE(x509::store_distrust_add_hex(&f.store, hex));
  ChainResult r;
  EXPECT_EQ(f.verify(&r), x509::kCertNameMismatch);
  EXPECT_EQ(f.verify(&r, "other.test"), x509::kCertDistrusted) << "distrust before validity";
}

TEST_F(Chain, DistrustedKeys) {
  Pki pki;
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("inter", "root", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("leaf", "inter", leaf_spec()).empty());
  auto digest = [&](const std::string& name) {
    std::string der = pki.der(name);
    Cert c;
    x509::cert_parse(&c, U(der), der.size());
    std::string hex(64, ' ');
    x509::cert_spki_hex(&c, reinterpret_cast<uint8_t*>(hex.data()));
    return hex;
  };
  for (const char* who : {"root", "inter", "leaf"}) {
    Fixture f;
    f.roots(pki, {"root"});
    f.chain(pki, {"leaf", "inter"});
    ChainResult r;
    EXPECT_EQ(f.verify(&r), 0u);
    ASSERT_TRUE(x509::store_distrust_add_hex(&f.store, U(digest(who))));
    EXPECT_EQ(f.verify(&r), x509::kCertDistrusted) << who;
    EXPECT_FALSE(x509::reason_overridable(r.reason));
  }
  // Distrust-after: the leaf's notBefore against the CA key's cut-off.
  std::string der = pki.der("leaf");
  Cert leaf;
  ASSERT_TRUE(x509::cert_parse(&leaf, U(der), der.size()));
  for (int64_t delta : {0, -1}) {
    Fixture f;
    f.roots(pki, {"root"});
    f.chain(pki, {"leaf", "inter"});
    uint64_t cutoff = leaf.not_before + static_cast<uint64_t>(delta);
    ASSERT_TRUE(x509::store_distrust_after_add_hex(&f.store, U(digest("root")), cutoff));
    ChainResult r;
    EXPECT_EQ(f.verify(&r), delta == 0 ? 0u : x509::kCertDistrusted) << delta;
  }
}

TEST_F(Chain, BuiltInListsOnTheLeaf) {
  std::string trustcor = tls_pki::slurp("/usr/share/ca-certificates/mozilla/TrustCor_ECA-1.crt");
  std::string entrust =
      tls_pki::slurp("/usr/share/ca-certificates/mozilla/Entrust_Root_Certification_Authority.crt");
  if (trustcor.empty() || entrust.empty())
    GTEST_SKIP() << "the ca-certificates bundle is not installed";
  Pki pki;
  ASSERT_TRUE(
      tls_pki::run("openssl x509 -in /usr/share/ca-certificates/mozilla/"
                   "TrustCor_ECA-1.crt -pubkey -noout | openssl pkey -pubin -outform "
                   "DER -out " +
                   pki.path("trustcor.spki")));
  ASSERT_TRUE(
      tls_pki::run("openssl x509 -in /usr/share/ca-certificates/mozilla/"
                   "Entrust_Root_Certification_Authority.crt -pubkey -noout | openssl "
                   "pkey -pubin -outform DER -out " +
                   pki.path("entrust.spki")));
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  int64_t now = tls_pki::now_s();
  // A distrusted key gives 11 before its validity is looked at.
  Spec s = leaf_spec();
  s.spki_file = pki.path("trustcor.spki");
  s.not_before = now - 100;
  s.not_after = now - 50;
  ASSERT_FALSE(pki.cert("leaf_tc", "root", s).empty());
  Fixture f;
  f.roots(pki, {"root"});
  f.chain(pki, {"leaf_tc"});
  ChainResult r;
  EXPECT_EQ(f.verify(&r), x509::kCertDistrusted);
  // A key on the distrust-after list: accepted at the cut-off second,
  // refused one second later.
  const int64_t cutoff = 1733011199;
  for (int64_t nb : {cutoff, cutoff + 1}) {
    Spec e = leaf_spec();
    e.spki_file = pki.path("entrust.spki");
    e.not_before = nb;
    ASSERT_FALSE(pki.cert("leaf_en", "root", e).empty());
    f.chain(pki, {"leaf_en"});
    EXPECT_EQ(f.verify(&r), nb == cutoff ? 0u : x509::kCertDistrusted) << nb;
  }
}

TEST_F(Chain, UnusableChains) {
  Pki pki;
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  ASSERT_FALSE(pki.cert("leaf", "root", leaf_spec()).empty());
  Fixture f;
  f.roots(pki, {"root"});
  std::vector<std::string> eleven(11, "leaf");
  f.chain(pki, eleven);
  ChainResult r;
  EXPECT_EQ(f.verify(&r), x509::kCertBadChain);
  f.n = 10;
  EXPECT_EQ(f.verify(&r), 0u) << "ten certificates are allowed";
  f.n = 0;
  EXPECT_EQ(f.verify(&r), x509::kCertBadChain);
  f.chain(pki, {"leaf"});
  f.certs[0].parsed = false;
  EXPECT_EQ(f.verify(&r), x509::kCertBadChain);
  EXPECT_EQ(r.links, 0u);
  EXPECT_FALSE(x509::reason_overridable(r.reason));
}

TEST_F(Chain, OnlyTheFirstRootOfAName) {
  Pki pki;
  ASSERT_FALSE(pki.cert("root", "", ca_spec()).empty());
  Spec twin = ca_spec();
  twin.subject = pki.subject("root");
  ASSERT_FALSE(pki.cert("twin", "", twin).empty());
  ASSERT_FALSE(pki.cert("leaf", "root", leaf_spec()).empty());
  Fixture f;
  f.roots(pki, {"twin", "root"});
  f.chain(pki, {"leaf"});
  ChainResult r;
  EXPECT_EQ(f.verify(&r), x509::kCertBadSignature);
  Fixture g;
  g.roots(pki, {"root", "twin"});
  g.chain(pki, {"leaf"});
  EXPECT_EQ(g.verify(&r), 0u);
  EXPECT_EQ(r.anchor, 0u);
  // A stored block that is no certificate is skipped.
  Fixture h;
  std::string junk = "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n";
  x509::store_load_pem(&h.store, U(junk), junk.size());
  h.roots(pki, {"root"});
  h.chain(pki, {"leaf"});
  EXPECT_EQ(h.verify(&r), 0u);
  EXPECT_EQ(r.anchor, 1u);
}

TEST(ReasonOverridable, Table) {
  for (uint32_t r = 0; r <= 12; r++) {
    bool want = r == 2 || r == 3 || r == 4 || r == 5 || r == 7;
    EXPECT_EQ(x509::reason_overridable(r), want) << r;
  }
}

}  // namespace
