// The trust store: PEM loading and its limits, Base64, the distrust lists
// (built-in and added) and their key digests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tls/distrust/distrust.h"
#include "tls/tls_pki.h"
#include "tls/x509/x509.h"

namespace {

using tls_pki::U;
using x509::Cert;
using x509::TrustStore;

std::string block(const std::string& b64) {
  return "-----BEGIN CERTIFICATE-----\n" + b64 + "\n-----END CERTIFICATE-----\n";
}

std::string stored(const TrustStore& s, uint64_t i) {
  return std::string(reinterpret_cast<const char*>(s.der_buf.data + s.cert_off[i]), s.cert_len[i]);
}

uint64_t load(TrustStore* s, const std::string& text) {
  return x509::store_load_pem(s, U(text), text.size());
}

TEST(TrustStore, LoadsAtMost256) {
  TrustStore s;
  x509::store_new(&s);
  std::string text = "# a bundle\n";
  for (int i = 0; i < 300; i++) text += block("QUJD");  // "ABC"
  EXPECT_EQ(load(&s, text), 256u);
  EXPECT_EQ(x509::store_count(&s), 256u);
  EXPECT_EQ(stored(s, 255), "ABC");
  EXPECT_EQ(load(&s, block("QUJD")), 0u) << "a full store takes no more";
  x509::store_free(&s);
  EXPECT_EQ(x509::store_count(&s), 0u);
  EXPECT_EQ(s.der_buf.data, nullptr);
}

TEST(TrustStore, BadBlocksLeaveNothingBehind) {
  TrustStore s;
  x509::store_new(&s);
  std::string text = block("QUJD") + "-----BEGIN TRUSTED CERTIFICATE-----\nWFla\n" + block("QU!D") +
                     block("REVGRw==") + block("QQ==QQ==") + block("QQ===") +
                     "-----BEGIN CERTIFICATE-----\nSEk=\n";
  EXPECT_EQ(load(&s, text), 2u);
  ASSERT_EQ(x509::store_count(&s), 2u);
  EXPECT_EQ(stored(s, 0), "ABC");
  EXPECT_EQ(stored(s, 1), "DEFG");
  EXPECT_EQ(s.cert_off[1], 3u) << "the refused block left no bytes";
  EXPECT_EQ(s.der_buf.len, 7u);
  x509::store_free(&s);
}

TEST(Base64, WhiteSpaceAndPadding) {
  struct Case {
    const char* text;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {"TWFu", true, "Man"},
      {"TW\r\nFu\n", true, "Man"},
      {" T W\tF u ", true, "Man"},
      {"TWE=", true, "Ma"},
      {"TQ==", true, "M"},
      {"TWE", true, "Ma"},  // length not a multiple of four
      {"TQ===", false, ""},
      {"TQ==TQ==", false, ""},
      {"TQ=x", false, ""},
      {"TW-u", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    rt::RtBuf out{};
    std::string t = c.text;
    EXPECT_EQ(x509::base64_decode(U(t), t.size(), &out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data), out.len), c.out) << c.text;
    }
    rt::buf_free(&out);
  }
  // 64-character lines with CR LF decode like one line.
  std::string one;
  for (int i = 0; i < 48; i++) one += "QUJD";
  std::string wrapped;
  for (uint64_t p = 0; p < one.size(); p += 64) wrapped += one.substr(p, 64) + "\r\n";
  rt::RtBuf a{};
  rt::RtBuf b{};
  ASSERT_TRUE(x509::base64_decode(U(one), one.size(), &a));
  ASSERT_TRUE(x509::base64_decode(U(wrapped), wrapped.size(), &b));
  ASSERT_EQ(a.len, 144u);
  EXPECT_TRUE(a.len == b.len && rt::mem_eq(a.data, b.data, a.len));
  rt::buf_free(&a);
  rt::buf_free(&b);
  EXPECT_EQ(x509::b64_value('+'), 62);
  EXPECT_EQ(x509::b64_value('/'), 63);
  EXPECT_EQ(x509::b64_value('-'), -1);
}

TEST(TrustStore, AddedDistrustEntries) {
  TrustStore s;
  x509::store_new(&s);
  std::string good(64, 'a');
  std::string upper(64, 'a');
  upper[10] = 'A';
  EXPECT_FALSE(x509::store_distrust_add_hex(&s, U(upper)));
  EXPECT_EQ(s.distrust_count, 0u);
  for (int i = 0; i < 16; i++) {
    good[0] = x509::hex_digit(static_cast<uint32_t>(i));
    EXPECT_TRUE(x509::store_distrust_add_hex(&s, U(good))) << i;
  }
  EXPECT_FALSE(x509::store_distrust_add_hex(&s, U(good))) << "the seventeenth is refused";
  EXPECT_EQ(s.distrust_count, 16u);
  EXPECT_FALSE(x509::store_distrust_after_add_hex(&s, U(upper), 5));
  EXPECT_TRUE(x509::store_distrust_after_add_hex(&s, U(good), 5));
  EXPECT_EQ(s.after_count, 1u);
  EXPECT_EQ(s.after_ts[0], 5u);
  x509::store_free(&s);
  EXPECT_EQ(s.distrust_count, 16u) << "freeing the store keeps the lists";
  EXPECT_EQ(x509::hex_digit(15), 'f');
}

// The SubjectPublicKeyInfo of a root certificate of the system bundle
// (Debian package ca-certificates), or "" when it is not installed.
std::string bundle_spki(const std::string& file, Cert* c, std::string* der) {
  std::string text = tls_pki::slurp("/usr/share/ca-certificates/mozilla/" + file);
  if (text.empty()) return "";
  TrustStore s;
  x509::store_new(&s);
  if (load(&s, text) != 1) return "";
  *der = stored(s, 0);
  x509::store_free(&s);
  if (!x509::cert_parse(c, U(*der), der->size())) return "";
  return der->substr(c->spki_off, c->spki_len);
}

TEST(Distrust, BuiltInListsNameRealRoots) {
  Cert c;
  std::string der;
  if (bundle_spki("TrustCor_ECA-1.crt", &c, &der).empty())
    GTEST_SKIP() << "the ca-certificates bundle is not installed";
  TrustStore s;
  x509::store_new(&s);
  EXPECT_TRUE(x509::cert_distrusted(&s, &c));
  uint8_t hex[64];
  x509::cert_spki_hex(&c, hex);
  EXPECT_EQ(distrust::distrust_after_limit(hex), 0u);

  ASSERT_FALSE(bundle_spki("Entrust_Root_Certification_Authority.crt", &c, &der).empty());
  EXPECT_FALSE(x509::cert_distrusted(&s, &c));
  const uint64_t cutoff = 1733011199;  // 2024-11-30T23:59:59Z
  EXPECT_FALSE(x509::cert_distrust_after_hit(&s, &c, cutoff));
  EXPECT_TRUE(x509::cert_distrust_after_hit(&s, &c, cutoff + 1));
  x509::cert_spki_hex(&c, hex);
  EXPECT_EQ(distrust::distrust_after_limit(hex), cutoff);
  EXPECT_EQ(distrust::distrust_after_ts(2), 1776297599u);
  EXPECT_EQ(distrust::distrust_after_ts(4), 0u);
  EXPECT_TRUE(
      distrust::distrust_static_hit(reinterpret_cast<const uint8_t*>(distrust::kDistrustHex[8])));
}

TEST(Distrust, StoreAfterListUsesItsCutOff) {
  SKIP_WITHOUT_OPENSSL();
  tls_pki::Pki pki;
  std::string der = pki.cert("ca", "", tls_pki::Spec{});
  Cert c;
  ASSERT_TRUE(x509::cert_parse(&c, U(der), der.size()));
  uint8_t hex[64];
  x509::cert_spki_hex(&c, hex);
  TrustStore s;
  x509::store_new(&s);
  EXPECT_FALSE(x509::cert_distrusted(&s, &c));
  ASSERT_TRUE(x509::store_distrust_after_add_hex(&s, hex, 1000));
  EXPECT_FALSE(x509::cert_distrust_after_hit(&s, &c, 1000));
  EXPECT_TRUE(x509::cert_distrust_after_hit(&s, &c, 1001));
  ASSERT_TRUE(x509::store_distrust_add_hex(&s, hex));
  EXPECT_TRUE(x509::cert_distrusted(&s, &c));
}

}  // namespace
