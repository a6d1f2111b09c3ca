// The TLS 1.3 client against `openssl s_server` on 127.0.0.1 with the test
// authority's certificates: every offered suite, RSA and ECDSA server keys,
// chains of one and two intermediates, ALPN; and every refusal with its
// error, checking through a relay that nothing but the alert follows a
// refused certificate. Tests skip with a message when openssl is absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tls/tls13/tls.h"
#include "tls/tls_peer.h"

namespace {

using tls_peer::authority;
using tls_server::SServer;

struct Options {
  std::string host = tls_peer::kHost;
  bool h2 = false;
  bool insecure = false;
  bool get = true;       // send a GET and read the page
  std::string distrust;  // a certificate whose key the store distrusts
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
  tls::TlsConn c;
  tls::tls_new(&c);
  tls::tls_init(&c, &sock, &store, tls_pki::U(o.host), o.host.size(),
                static_cast<uint64_t>(tls_pki::now_s()));
  tls::tls_set_h2(&c, o.h2);
  tls::tls_set_insecure(&c, o.insecure);
  out.status = tls::tls_handshake(&c);
  out.reason = tls::tls_verify_reason(&c);
  out.suite = tls::tls_suite(&c);
  out.alpn.assign(reinterpret_cast<const char*>(tls::tls_alpn_ptr(&c)), tls::tls_alpn_len(&c));
  out.depth = tls::tls_chain_depth(&c);
  out.certs = tls::tls_peer_cert_count(&c);
  out.alert = tls::tls_alert_desc(&c);
  out.hs_bytes = tls::tls_handshake_bytes(&c);
  out.transcript = c.transcript.len;
  if (out.status == 0 && o.get) {
    std::string req = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ(tls::tls_write(&c, tls_pki::U(req), req.size()), 0u);
    uint8_t buf[4096];
    for (;;) {
      tls::TlsIo r = tls::tls_read(&c, buf, sizeof buf);
      EXPECT_EQ(r.status, 0u);
      if (r.status != 0 || r.count == 0) break;
      out.page.append(reinterpret_cast<char*>(buf), r.count);
    }
    tls::tls_close(&c);
  }
  tls::tls_free(&c);
  net::close(&sock);
  x509::store_free(&store);
  return out;
}

class Tls13Server : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tls_pki::have_openssl()) GTEST_SKIP() << "openssl is not installed; skipping";
    authority();
  }
  // Starts s_server for the certificate with further options.
  void start(SServer* s, const std::string& cert, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = tls_peer::serve(cert);
    args.insert(args.end(), more.begin(), more.end());
    ASSERT_TRUE(s->start(args)) << "s_server did not start";
  }
};

TEST_F(Tls13Server, SuitesKeysAndChains) {
  struct Case {
    const char* what;
    const char* cert;
    std::vector<std::string> opts;
    uint32_t suite;
    uint64_t depth;
  };
  const Case cases[] = {
      {"AES-128-GCM, P-256 key", "ec", {"-ciphersuites", "TLS_AES_128_GCM_SHA256"}, 0x1301, 1},
      {"ChaCha20-Poly1305, P-256 key",
       "ec",
       {"-ciphersuites", "TLS_CHACHA20_POLY1305_SHA256"},
       0x1303,
       1},
      {"P-384 key", "ec384", {"-groups", "X25519"}, 0x1303, 1},
      {"RSA key (RSA-PSS CertificateVerify)",
       "rsa",
       {"-ciphersuites", "TLS_AES_128_GCM_SHA256"},
       0x1301,
       1},
      {"one intermediate", "chain1", {}, 0x1303, 2},
      {"two intermediates", "chain2", {}, 0x1303, 3},
      {"server asks for a client certificate", "ec", {"-verify", "1"}, 0x1303, 1},
  };
  for (const Case& k : cases) {
    SServer s;
    start(&s, k.cert, k.opts);
    Outcome o = connect(s.port());
    EXPECT_EQ(o.status, 0u) << k.what << " (alert " << o.alert << ")";
    EXPECT_EQ(o.reason, 0u) << k.what;
    EXPECT_EQ(o.suite, k.suite) << k.what;
    EXPECT_EQ(o.depth, k.depth) << k.what;
    EXPECT_EQ(o.page.substr(0, 15), "HTTP/1.0 200 ok") << k.what;
    EXPECT_EQ(o.hs_bytes, o.transcript) << k.what;
  }
}

TEST_F(Tls13Server, AlpnAndLongChains) {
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
    start(&s, "ec", {"-alpn", "h2,http/1.1"});
    Options o;
    o.get = false;
    EXPECT_EQ(connect(s.port(), o).alpn, "http/1.1");
  }
  {
    SServer s;
    start(&s, "ec", {"-cert_chain", authority().path("eleven.pem")});
    Outcome o = connect(s.port());
    EXPECT_EQ(o.status, 0u);
    EXPECT_EQ(o.certs, 10u) << "the first ten certificates are taken";
  }
}

// The refusals: each case's status and certificate reason.
TEST_F(Tls13Server, Refusals) {
  struct Case {
    const char* what;
    const char* cert;
    std::vector<std::string> opts;
    Options o;
    uint32_t status;
    uint32_t reason;
  };
  Options wrong_host;
  wrong_host.host = "www.other.test";
  Options distrust_root;
  distrust_root.distrust = "root";
  Options insecure;
  insecure.insecure = true;
  const Case cases[] = {
      {"expired", "expired", {}, {}, tls::kTlsCertificate, x509::kCertExpired},
      {"not yet valid", "future", {}, {}, tls::kTlsCertificate, x509::kCertNotYetValid},
      {"wrongly named", "wrongname", {}, {}, tls::kTlsCertificate, x509::kCertNameMismatch},
      {"host not named", "ec", {}, wrong_host, tls::kTlsCertificate, x509::kCertNameMismatch},
      {"unknown issuer", "unknown", {}, {}, tls::kTlsCertificate, x509::kCertUnknownIssuer},
      {"broken signature", "badsig", {}, {}, tls::kTlsCertificate, x509::kCertBadSignature},
      {"distrusted root", "ec", {}, distrust_root, tls::kTlsCertificate, x509::kCertDistrusted},
      {"broken signature, insecure",
       "badsig",
       {},
       insecure,
       tls::kTlsCertificate,
       x509::kCertBadSignature},
      {"expired, insecure", "expired", {}, insecure, 0, x509::kCertExpired},
      {"wrongly named, insecure", "wrongname", {}, insecure, 0, x509::kCertNameMismatch},
      {"only AES-256-GCM",
       "ec",
       {"-ciphersuites", "TLS_AES_256_GCM_SHA384"},
       {},
       tls::kTlsAlert,
       1},
      {"only P-256", "ec", {"-groups", "P-256"}, {}, tls::kTlsAlert, 1},
      {"no TLS 1.3", "ec", {"-no_tls1_3"}, {}, tls::kTlsAlert, 1},
  };
  for (const Case& k : cases) {
    SServer s;
    start(&s, k.cert, k.opts);
    Outcome o = connect(s.port(), k.o);
    EXPECT_EQ(o.status, k.status) << k.what << " (alert " << o.alert << ")";
    EXPECT_EQ(o.reason, k.reason) << k.what;
    if (k.status == tls::kTlsAlert) {
      EXPECT_NE(o.alert, 0u) << k.what;
    }
  }
}

// A refused certificate: after its flight the client sends one protected
// record (the unknown_ca alert) and nothing else.
TEST_F(Tls13Server, NothingButTheAlertAfterARefusal) {
  SServer s;
  start(&s, "expired");
  tls_server::Relay relay(s.port(), [](std::string*, uint64_t) { return true; });
  Outcome o = connect(relay.port());
  ASSERT_EQ(o.status, tls::kTlsCertificate);
  const std::string& sent = relay.client_bytes();
  std::vector<tls_peer::Record> recs = tls_peer::records(sent);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].type, 22) << "ClientHello";
  EXPECT_EQ(recs[0].len, 182u + 9);
  EXPECT_EQ(recs[1].type, 20) << "change_cipher_spec";
  EXPECT_EQ(recs[2].type, 23) << "the protected alert";
  EXPECT_EQ(recs[2].len, 2u + 1 + 16);
  EXPECT_EQ(recs[2].start + 5 + recs[2].len, sent.size());
  // A successful handshake sends its Finished (32 + 4 + 1 + 16 bytes).
  SServer t;
  start(&t, "ec");
  tls_server::Relay relay2(t.port(), [](std::string*, uint64_t) { return true; });
  Options quiet;
  quiet.get = false;
  ASSERT_EQ(connect(relay2.port(), quiet).status, 0u);
  recs = tls_peer::records(relay2.client_bytes());
  ASSERT_GE(recs.size(), 3u);
  EXPECT_EQ(recs[2].len, 36u + 1 + 16);
}

TEST_F(Tls13Server, DamagedStreams) {
  struct Case {
    const char* what;
    tls_peer::Tamper tamper;
    uint32_t status;
  };
  const Case cases[] = {
      {"corrupted protected record", tls_peer::Tamper(23, 0, 20, false), tls::kTlsDecrypt},
      {"corrupted later record", tls_peer::Tamper(23, 1, 40, false), tls::kTlsDecrypt},
      {"record cut short", tls_peer::Tamper(23, 0, 30, true), tls::kTlsClosed},
      {"closed after the ServerHello", tls_peer::Tamper(20, 0, 0, true), tls::kTlsClosed},
      {"closed inside the ServerHello", tls_peer::Tamper(22, 0, 40, true), tls::kTlsClosed},
      {"record header altered", tls_peer::Tamper(23, 0, 3, false, 0x80), tls::kTlsTooLarge},
  };
  for (const Case& k : cases) {
    SServer s;
    start(&s, "ec");
    tls_server::Relay relay(s.port(), k.tamper);
    Outcome o = connect(relay.port());
    EXPECT_EQ(o.status, k.status) << k.what;
  }
}

// Servers that answer the ClientHello with fixed bytes.
TEST_F(Tls13Server, ScriptedAnswers) {
  // A HelloRetryRequest (RFC 8446 4.1.4) asking for P-256.
  std::string hrr_random(
      "\xCF\x21\xAD\x74\xE5\x9A\x61\x11\xBE\x1D\x8C\x02\x1E\x65\xB8\x91\xC2\xA2\x11\x16\x7A\xBB"
      "\x8C\x5E\x07\x9E\x09\xE2\xC8\xA8\x33\x9C",
      32);
  std::string ext("\x00\x2b\x00\x02\x03\x04\x00\x33\x00\x02\x00\x17", 12);
  std::string body = std::string("\x03\x03", 2) + hrr_random + std::string(1, '\0') +
                     std::string("\x13\x01\x00", 3) + std::string(1, '\0') +
                     static_cast<char>(ext.size()) + ext;
  std::string msg =
      std::string(1, '\x02') + std::string(2, '\0') + static_cast<char>(body.size()) + body;
  std::string record = std::string("\x16\x03\x03\x00", 4) + static_cast<char>(msg.size()) + msg;
  {
    tls_server::Scripted server(record, true);
    Outcome o = connect(server.port());
    EXPECT_EQ(o.status, tls::kTlsRetry);
    std::vector<tls_peer::Record> recs = tls_peer::records(server.client_bytes());
    ASSERT_EQ(recs.size(), 2u) << "only the ClientHello and change_cipher_spec were sent";
    EXPECT_EQ(recs[0].type, 22);
    EXPECT_EQ(recs[1].type, 20);
  }
  {
    tls_server::Scripted server(std::string("\x16\x03\x03\x41\x01", 5), false);
    EXPECT_EQ(connect(server.port()).status, tls::kTlsTooLarge);
  }
  {
    tls_server::Scripted server(record.substr(0, 20), true);
    EXPECT_EQ(connect(server.port()).status, tls::kTlsClosed);
  }
  {
    tls_server::Scripted server(std::string("\x15\x03\x03\x00\x02\x02\x46", 7), true);
    Outcome o = connect(server.port());
    EXPECT_EQ(o.status, tls::kTlsAlert);
    EXPECT_EQ(o.alert, 70u);
  }
  {
    tls_server::Scripted server(std::string("\x17\x03\x03\x00\x01x", 6), true);
    EXPECT_EQ(connect(server.port()).status, tls::kTlsProtocol);
  }
}

}  // namespace
