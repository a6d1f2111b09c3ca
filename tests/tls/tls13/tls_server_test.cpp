#include "tls/tls_server.h"

#include <gtest/gtest.h>

#include "tls/tls13/tls.h"
#include "tls/tls_pki.h"
namespace {
TEST(Smoke, OneHandshake) {
  SKIP_WITHOUT_OPENSSL();
  tls_pki::Pki pki;
  tls_pki::Spec ca;
  ca.exts = tls_pki::derw::basic_constraints(1);
  ASSERT_FALSE(pki.cert("root", "", ca).empty());
  tls_pki::Spec leaf;
  leaf.exts = tls_pki::derw::san_dns({"localhost"});
  ASSERT_FALSE(pki.cert("leaf", "root", leaf).empty());
  tls_server::SServer srv;
  ASSERT_TRUE(srv.start(
      {"-cert", pki.path("leaf.pem"), "-key", pki.key_file("leaf"), "-www", "-naccept", "1"}));
  x509::TrustStore store;
  x509::store_new(&store);
  std::string pem = pki.pem("root");
  x509::store_load_pem(&store, tls_pki::U(pem), pem.size());
  net::NetConn sock = tls_server::dial(srv.port());
  tls::TlsConn c;
  tls::tls_new(&c);
  ASSERT_TRUE(tls::tls_init(&c, &sock, &store, tls_pki::U("localhost"), 9, tls_pki::now_s()));
  uint32_t st = tls::tls_handshake(&c);
  EXPECT_EQ(st, 0u) << "alert " << c.alert_desc << " reason " << c.verify_reason;
  if (st == 0) {
    std::string req = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ(tls::tls_write(&c, tls_pki::U(req), req.size()), 0u);
    std::string resp;
    uint8_t buf[4096];
    for (;;) {
      tls::TlsIo r = tls::tls_read(&c, buf, sizeof buf);
      if (r.status || r.count == 0) {
        EXPECT_EQ(r.status, 0u);
        break;
      }
      resp.append((char*)buf, r.count);
    }
    EXPECT_EQ(resp.substr(0, 15), "HTTP/1.0 200 ok") << resp.substr(0, 200);
    printf("suite %x alpn %d records %lu/%lu hs %lu\n", c.suite, (int)c.alpn_len, c.records_in,
           c.records_out, c.handshake_bytes);
  }
  tls::tls_free(&c);
  net::close(&sock);
  x509::store_free(&store);
}
}  // namespace
