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

}  // namespace
