// HTTPS against nginx: TLS 1.3 with a trusted or an accepted certificate,
// the TLS 1.2 fallback, and HTTP/2 agreed by ALPN.
#include <gtest/gtest.h>

#include <string>

#include "net/http/wire.h"
#include "nginx_support.h"
#include "server_support.h"

using namespace http;
using httptest::body;
using httptest::get;
using httptest::Resp;
using httptest::u8;

namespace {

#define NEED_HTTPS()                                                     \
  httptest::Nginx* ng = httptest::nginx();                               \
  if (!ng || ng->tls == 0) GTEST_SKIP() << "nginx or openssl is absent"; \
  const std::string S = "https://localhost:" + std::to_string(ng->tls)

}  // namespace

TEST(Https, TrustedCertificateAndReuse) {
  NEED_HTTPS();
  auto c = httptest::make_client();
  ASSERT_EQ(client_load_trust_mem(c.get(), u8(ng->cert_pem), ng->cert_pem.size()), 1u);
  Resp r;
  ASSERT_EQ(get(c.get(), S + "/k3.txt", r.p()), kOk);
  EXPECT_EQ(body(r.p()), std::string(1003, 'k'));
  EXPECT_EQ(client_tls_minor(c.get()), 3);
  EXPECT_EQ(client_tls_err(c.get()), 0);
  EXPECT_EQ(client_tls_reason(c.get()), 0);
  ASSERT_EQ(get(c.get(), S + "/moved", r.p()), kOk);
  EXPECT_EQ(r.r.hops, 1);
  EXPECT_EQ(client_tls_handshakes(c.get()), 1u);
  EXPECT_EQ(c->sockets, 1u);
}

TEST(Https, UntrustedCertificateAndException) {
  NEED_HTTPS();
  auto c = httptest::make_client();
  Resp r;
  EXPECT_EQ(get(c.get(), S + "/k1.txt", r.p()), HttpErr::Tls);
  EXPECT_EQ(client_tls_err(c.get()), 9);
  EXPECT_EQ(client_tls_reason(c.get()), 5);
  EXPECT_EQ(c->conn_open, 0);
  EXPECT_EQ(c->sockets, 1u);  // no TLS 1.2 attempt on a second socket
  ASSERT_TRUE(client_tls_allow(c.get(), u8("LocalHost"), 9));
  ASSERT_EQ(get(c.get(), S + "/k1.txt", r.p()), kOk);
  EXPECT_EQ(body(r.p()), std::string(1001, 'k'));
}

TEST(Https, Tls12Fallback) {
  NEED_HTTPS();
  auto c = httptest::make_client();
  client_load_trust_mem(c.get(), u8(ng->cert_pem), ng->cert_pem.size());
  Resp r;
  ASSERT_EQ(get(c.get(), "https://localhost:" + std::to_string(ng->tls12) + "/k4.txt", r.p()), kOk);
  EXPECT_EQ(body(r.p()), std::string(1004, 'k'));
  EXPECT_EQ(client_tls_minor(c.get()), 2);
  EXPECT_EQ(client_tls_err(c.get()), 0);
  // Without the certificate in the store the fallback fails with Certificate (8).
  auto d = httptest::make_client();
  EXPECT_EQ(get(d.get(), "https://localhost:" + std::to_string(ng->tls12) + "/k4.txt", r.p()),
            HttpErr::Tls);
  EXPECT_EQ(client_tls_err(d.get()), 108);
  EXPECT_EQ(d->sockets, 2u);
}

TEST(Https, Http2ByAlpn) {
  NEED_HTTPS();
  auto c = httptest::make_client();
  client_load_trust_mem(c.get(), u8(ng->cert_pem), ng->cert_pem.size());
  client_set_h2(c.get(), true);
  Resp r;
  ASSERT_EQ(get(c.get(), S + "/small.txt", r.p()), kOk);
  EXPECT_TRUE(client_h2_active(c.get()));
  EXPECT_EQ(r.r.status, 200);
  httptest::batch_ten_streams(c.get(), S);
  EXPECT_EQ(client_tls_handshakes(c.get()), 1u);
}

// After two requests the server sends GOAWAY; the exchanges that follow go
// on over new connections without the caller seeing an error.
TEST(Https, GoawayEndsTheConnection) {
  NEED_HTTPS();
  const std::string F = "https://localhost:" + std::to_string(ng->tls_few);
  auto c = httptest::make_client();
  client_load_trust_mem(c.get(), u8(ng->cert_pem), ng->cert_pem.size());
  client_set_h2(c.get(), true);
  client_set_cache(c.get(), false);
  Resp r;
  for (int i = 0; i < 6; i++) {
    ASSERT_EQ(get(c.get(), F + "/k" + std::to_string(i) + ".txt", r.p()), kOk)
        << i << " tls_err " << client_tls_err(c.get()) << " reason " << client_tls_reason(c.get());
    EXPECT_EQ(body(r.p()), std::string(1000 + i, 'k'));
  }
  EXPECT_EQ(c->sockets, 3u);
  EXPECT_EQ(client_tls_handshakes(c.get()), 3u);
}
