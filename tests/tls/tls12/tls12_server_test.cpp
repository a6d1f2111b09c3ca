// The TLS 1.2 client against `openssl s_server` on 127.0.0.1 with the test
// authority's certificates: every offered ECDHE suite, RSA and ECDSA server
// keys, chains of one and two intermediates; and every refusal with its
// error, checking through a relay that nothing but the alert follows a
// refused certificate. Tests skip with a message when openssl is absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tls/tls12/tls12.h"
#include "tls/tls_peer.h"

namespace {

using tls_peer::authority;
using tls_server::SServer;

struct Options {
  std::string host = tls_peer::kHost;
  bool h2 = false;
  bool insecure = false;
  bool get = true;
  std::string distrust;
};

struct Outcome {
  uint32_t status = 99;
  uint32_t reason = 99;
  uint32_t suite = 0;
  std::string alpn;
  std::string page;
  uint64_t depth = 0;
  uint64_t certs = 0;
  uint32_t alert = 0;
  uint8_t ems = 0;
  uint64_t hs_bytes = 0;
  uint64_t transcript = 0;
};

Outcome connect(uint16_t port, const Options& o = Options{}) {
  Outcome out;
  x509::TrustStore store;
  x509::store_new(&store);
  tls_peer::load_roots(&store);
  if (!o.distrust.empty()) {
    std::string der = authority().der(o.distrust);
    x509::Cert c;
    x509::cert_parse(&c, tls_pki::U(der), der.size());
    uint8_t hex[64];
    x509::cert_spki_hex(&c, hex);
    x509::store_distrust_add_hex(&store, hex);
  }
  net::NetConn sock = tls_server::dial(port);
  tls12::Tls12Conn c;
  tls12::tls12_new(&c);
  tls12::tls12_init(&c, &sock, &store, tls_pki::U(o.host), o.host.size(),
                    static_cast<uint64_t>(tls_pki::now_s()));
  tls12::tls12_set_h2(&c, o.h2);
  tls12::tls12_set_insecure(&c, o.insecure);
  out.status = tls12::tls12_handshake(&c);
  out.reason = tls12::tls12_verify_reason(&c);
  out.suite = tls12::tls12_suite(&c);
  out.alpn.assign(reinterpret_cast<const char*>(tls12::tls12_alpn_ptr(&c)),
                  tls12::tls12_alpn_len(&c));
  out.depth = tls12::tls12_chain_depth(&c);
  out.certs = tls12::tls12_peer_cert_count(&c);
  out.alert = tls12::tls12_alert_desc(&c);
  out.ems = c.ems;
  out.hs_bytes = tls12::tls12_handshake_bytes(&c);
  out.transcript = c.transcript.len;
  if (out.status == 0 && o.get) {
    std::string req = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ(tls12::tls12_write(&c, tls_pki::U(req), req.size()), 0u);
    uint8_t buf[4096];
    for (;;) {
      tls::TlsIo r = tls12::tls12_read(&c, buf, sizeof buf);
      // s_server ends its page with a close_notify, or just closes.
      if (r.status != 0 || r.count == 0) break;
      out.page.append(reinterpret_cast<char*>(buf), r.count);
    }
    tls12::tls12_close(&c);
  }
  tls12::tls12_free(&c);
  net::close(&sock);
  x509::store_free(&store);
  return out;
}

class Tls12Server : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tls_pki::have_openssl()) GTEST_SKIP() << "openssl is not installed; skipping";
    authority();
  }
  void start(SServer* s, const std::string& cert, const std::vector<std::string>& more = {},
             bool only12 = true) {
    std::vector<std::string> args = tls_peer::serve(cert);
    if (only12) args.push_back("-tls1_2");
    args.insert(args.end(), more.begin(), more.end());
    ASSERT_TRUE(s->start(args)) << "s_server did not start";
  }
};

TEST_F(Tls12Server, SuitesKeysAndChains) {
  struct Case {
    const char* what;
    const char* cert;
    std::vector<std::string> opts;
    uint32_t suite;
    uint64_t depth;
  };
  const Case cases[] = {
      {"ECDHE-ECDSA-CHACHA20-POLY1305",
       "ec",
       {"-cipher", "ECDHE-ECDSA-CHACHA20-POLY1305"},
       0xCCA9,
       1},
      {"ECDHE-ECDSA-AES128-GCM-SHA256",
       "ec",
       {"-cipher", "ECDHE-ECDSA-AES128-GCM-SHA256"},
       0xC02B,
       1},
      {"ECDHE-RSA-CHACHA20-POLY1305", "rsa", {"-cipher", "ECDHE-RSA-CHACHA20-POLY1305"}, 0xCCA8, 1},
      {"ECDHE-RSA-AES128-GCM-SHA256", "rsa", {"-cipher", "ECDHE-RSA-AES128-GCM-SHA256"}, 0xC02F, 1},
      {"RSA PKCS#1 signatures", "rsa", {"-sigalgs", "RSA+SHA256"}, 0xCCA8, 1},
      {"P-384 key", "ec384", {}, 0xCCA9, 1},
      {"one intermediate", "chain1", {}, 0xCCA9, 2},
      {"two intermediates", "chain2", {}, 0xCCA9, 3},
      {"server asks for a client certificate", "ec", {"-verify", "1"}, 0xCCA9, 1},
  };
  for (const Case& k : cases) {
    SServer s;
    start(&s, k.cert, k.opts);
    Outcome o = connect(s.port());
    EXPECT_EQ(o.status, 0u) << k.what << " (alert " << o.alert << ")";
    EXPECT_EQ(o.reason, 0u) << k.what;
    EXPECT_EQ(o.suite, k.suite) << k.what;
    EXPECT_EQ(o.depth, k.depth) << k.what;
    EXPECT_EQ(o.ems, 1) << k.what;
    EXPECT_EQ(o.page.substr(0, 15), "HTTP/1.0 200 ok") << k.what;
    EXPECT_EQ(o.hs_bytes, o.transcript) << k.what;
  }
}

TEST_F(Tls12Server, AlpnAndLongChains) {
  {
    SServer s;
    start(&s, "ec", {"-alpn", "h2,http/1.1"});
    Options o;
    o.h2 = true;
    o.get = false;
    EXPECT_EQ(connect(s.port(), o).alpn, "h2");
  }
  {
    SServer s;
    start(&s, "ec", {"-cert_chain", authority().path("eleven.pem")});
    Outcome o = connect(s.port());
    EXPECT_EQ(o.status, 0u);
    EXPECT_EQ(o.certs, 10u) << "the first ten certificates are taken";
  }
}

TEST_F(Tls12Server, Refusals) {
  struct Case {
    const char* what;
    const char* cert;
    std::vector<std::string> opts;
    Options o;
    bool only12;
    uint32_t status;
    uint32_t reason;
  };
  Options distrust_root;
  distrust_root.distrust = "root";
  Options insecure;
  insecure.insecure = true;
  const Case cases[] = {
      {"expired", "expired", {}, {}, true, tls12::kTls12Certificate, x509::kCertExpired},
      {"not yet valid", "future", {}, {}, true, tls12::kTls12Certificate, x509::kCertNotYetValid},
      {"wrongly named",
       "wrongname",
       {},
       {},
       true,
       tls12::kTls12Certificate,
       x509::kCertNameMismatch},
      {"unknown issuer",
       "unknown",
       {},
       {},
       true,
       tls12::kTls12Certificate,
       x509::kCertUnknownIssuer},
      {"broken signature",
       "badsig",
       {},
       {},
       true,
       tls12::kTls12Certificate,
       x509::kCertBadSignature},
      {"distrusted root",
       "ec",
       {},
       distrust_root,
       true,
       tls12::kTls12Certificate,
       x509::kCertDistrusted},
      {"expired, insecure", "expired", {}, insecure, true, 0, x509::kCertExpired},
      {"unknown issuer, insecure", "unknown", {}, insecure, true, 0, x509::kCertUnknownIssuer},
      {"downgrade marker of a TLS 1.3 server", "ec", {}, {}, false, tls12::kTls12Version, 1},
      {"only AES-256-GCM suites",
       "ec",
       {"-cipher", "ECDHE-ECDSA-AES256-GCM-SHA384"},
       {},
       true,
       tls12::kTls12Alert,
       1},
      {"only CBC suites",
       "rsa",
       {"-cipher", "ECDHE-RSA-AES128-SHA256"},
       {},
       true,
       tls12::kTls12Alert,
       1},
      {"only P-256 key exchange", "rsa", {"-groups", "P-256"}, {}, true, tls12::kTls12Group, 0},
      {"only TLS 1.1",
       "rsa",
       {"-tls1_1", "-cipher", "ALL:@SECLEVEL=0"},
       {},
       false,
       tls12::kTls12Alert,
       1},
  };
  for (const Case& k : cases) {
    SServer s;
    start(&s, k.cert, k.opts, k.only12);
    Outcome o = connect(s.port(), k.o);
    EXPECT_EQ(o.status, k.status) << k.what << " (alert " << o.alert << ")";
    EXPECT_EQ(o.reason, k.reason) << k.what;
  }
}

// A refused certificate: the client's only answer is the plaintext alert
// unknown_ca; no ClientKeyExchange, no Finished.
TEST_F(Tls12Server, NothingButTheAlertAfterARefusal) {
  SServer s;
  start(&s, "unknown");
  tls_server::Relay relay(s.port(), [](std::string*, uint64_t) { return true; });
  Outcome o = connect(relay.port());
  ASSERT_EQ(o.status, tls12::kTls12Certificate);
  const std::string& sent = relay.client_bytes();
  std::vector<tls_peer::Record> recs = tls_peer::records(sent);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].type, 22);
  EXPECT_EQ(recs[0].len, 128u + 9) << "the ClientHello for localhost";
  EXPECT_EQ(sent.substr(recs[1].start), std::string("\x15\x03\x03\x00\x02\x02\x30", 7));
}

TEST_F(Tls12Server, DamagedStreams) {
  struct Case {
    const char* what;
    tls_peer::Tamper tamper;
    uint32_t status;
  };
  const Case cases[] = {
      {"corrupted Finished", tls_peer::Tamper(22, 0, 30, false, 0x40, true), tls12::kTls12Decrypt},
      {"Finished cut short", tls_peer::Tamper(22, 0, 20, true, 0x40, true), tls12::kTls12Closed},
      {"certificate altered", tls_peer::Tamper(22, 0, 300, false), tls12::kTls12Certificate},
      {"record cut short", tls_peer::Tamper(22, 0, 200, true), tls12::kTls12Closed},
      {"closed after the first flight", tls_peer::Tamper(20, 0, 0, true), tls12::kTls12Closed},
      {"record header altered", tls_peer::Tamper(22, 0, 3, false, 0x80), tls12::kTls12TooLarge},
  };
  for (const Case& k : cases) {
    SServer s;
    start(&s, "ec");
    tls_server::Relay relay(s.port(), k.tamper);
    Outcome o = connect(relay.port());
    EXPECT_EQ(o.status, k.status) << k.what;
  }
}

}  // namespace
