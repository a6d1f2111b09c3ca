// HTTP/2 exchanges and batches against a loopback HTTP/2 server. Until the
// TLS layer negotiates "h2", the tests give a plain connection its HTTP/2
// session by hand (prior knowledge), which is all the exchange code needs.
#include <gtest/gtest.h>

#include <string>

#include "net/http/wire.h"
#include "server_support.h"

using namespace http;
using httptest::body;
using httptest::get;
using httptest::Resp;
using httptest::u8;

namespace {

httptest::Child* h2_server(int max_streams) {
  static httptest::Child servers[2];
  static bool tried[2];
  int i = max_streams == 100 ? 0 : 1;
  if (!tried[i]) {
    tried[i] = true;
    if (httptest::program_present("/usr/bin/python3"))
      servers[i].start({"/usr/bin/python3",
                        std::string(TAVREL_SOURCE_DIR) + "/tests/net/http/h2server.py",
                        std::to_string(max_streams)});
  }
  return servers[i].port > 0 ? &servers[i] : nullptr;
}

#define NEED_H2(limit)                                                                     \
  httptest::Child* srv = h2_server(limit);                                                 \
  if (!srv) GTEST_SKIP() << "python3 with its h2 module is absent: no HTTP/2 test server"; \
  const std::string B = httptest::base(srv)

// A connection to the server that speaks HTTP/2 from its first byte.
httptest::ClientPtr h2_client(const std::string& base) {
  auto c = httptest::make_client();
  url::Url u;
  url::url_new(&u);
  url::url_parse_rel(nullptr, u8(base + "/"), base.size() + 1, &u);
  EXPECT_EQ(want_conn(c.get(), &u), kOk);
  h2_session_make(c.get());
  EXPECT_TRUE(client_h2_active(c.get()));
  return c;
}

std::string head_text(const HttpResp* r) {
  return std::string(reinterpret_cast<const char*>(r->head.data), r->head.len);
}

}  // namespace

TEST(H2, ExchangesShareOneSession) {
  NEED_H2(100);
  auto c = h2_client(B);
  Resp r;
  ASSERT_EQ(get(c.get(), B + "/len/300000", r.p()), kOk);
  EXPECT_EQ(r.r.status, 200);
  EXPECT_EQ(r.r.body.len, 300000u);
  EXPECT_EQ(head_text(r.p()).substr(0, 17), "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(httptest::head_value(r.p(), "x-stream"), "1");
  ASSERT_EQ(get(c.get(), B + "/status/404", r.p()), kOk);
  EXPECT_EQ(r.r.status, 404);
  EXPECT_EQ(head_text(r.p()).substr(0, 17), "HTTP/1.1 404 OK\r\n");
  EXPECT_EQ(httptest::head_value(r.p(), "x-stream"), "3");
  // The preface went out once for the session.
  ASSERT_EQ(get(c.get(), B + "/prefaces", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "1");
  EXPECT_EQ(c->sockets, 1u);
  EXPECT_EQ(client_h2_streams(c.get()), 3u);
}

TEST(H2, CodingsAuthorityAndBodies) {
  NEED_H2(100);
  auto c = h2_client(B);
  Resp r;
  ASSERT_EQ(get(c.get(), B + "/gzip", r.p()), kOk);
  std::string want;
  for (int i = 0; i < 50; i++) want += "hello h2 ";
  EXPECT_EQ(body(r.p()), want);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.r.charset), r.r.charset_len), "utf-8");
  std::string url = B + "/echo";
  ASSERT_EQ(http_fetch(c.get(), u8("POST"), 4, u8(url), url.size(), u8("h2 body"), 7,
                       u8("text/plain"), 10, r.p()),
            kOk);
  std::string e = body(r.p());
  EXPECT_NE(e.find(":authority: 127.0.0.1:" + std::to_string(srv->port) + "\n"), std::string::npos)
      << e;
  EXPECT_NE(e.find(":method: POST\n"), std::string::npos);
  EXPECT_NE(e.find("user-agent: Kolm/B4\n"), std::string::npos) << e;
  EXPECT_EQ(e.substr(e.size() - 7), "h2 body");
}

TEST(H2, ResetAfterHeadAndGoaway) {
  NEED_H2(100);
  auto c = h2_client(B);
  Resp r;
  url::Url u;
  url::url_new(&u);
  std::string reset = B + "/reset";
  url::url_parse_rel(nullptr, u8(reset), reset.size(), &u);
  EXPECT_EQ(
      exchange(c.get(), &u, u8("GET"), 3, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, r.p()),
      HttpErr::Recv);
  EXPECT_EQ(c->conn_open, 0);
  auto d = h2_client(B);
  ASSERT_EQ(get(d.get(), B + "/goaway", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "ok");
  EXPECT_EQ(r.r.keep_conn, 0);
  EXPECT_EQ(d->conn_open, 0);
  auto k = h2_client(B);
  client_set_keepalive(k.get(), false);
  ASSERT_EQ(get(k.get(), B + "/len/10", r.p()), kOk);
  EXPECT_EQ(k->conn_open, 0);
}

TEST(H2, BatchOfConcurrentStreams) {
  NEED_H2(100);
  auto c = h2_client(B);
  rt::RtBuf list{};
  std::vector<std::string> urls;
  for (int i = 0; i < 14; i++) urls.push_back(B + "/len/" + std::to_string(1000 + i));
  urls[2] = B + "/status/404";
  for (auto& u : urls) batch_add(&list, u8(u), u.size());
  rt::RtBuf strip{};
  EXPECT_EQ(pipe_batch(c.get(), list.data, list.len, &strip), 12u);
  EXPECT_EQ(client_h2_conc(c.get()), 12u);
  const uint8_t* found = nullptr;
  EXPECT_EQ(strip_find(&strip, u8(urls[11]), urls[11].size(), &found), 1011u);
  EXPECT_EQ(strip_find(&strip, u8(urls[2]), urls[2].size(), &found), 0u);
  EXPECT_EQ(c->sockets, 1u);
  rt::buf_free(&strip);
  rt::buf_free(&list);
}

TEST(H2, BatchWindowFollowsThePeerLimit) {
  NEED_H2(5);
  auto c = h2_client(B);
  Resp r;
  // A first exchange brings the server's SETTINGS in.
  ASSERT_EQ(get(c.get(), B + "/len/1", r.p()), kOk);
  rt::RtBuf list{};
  for (int i = 0; i < 8; i++) {
    std::string u = B + "/len/" + std::to_string(i + 1);
    batch_add(&list, u8(u), u.size());
  }
  rt::RtBuf strip{};
  EXPECT_EQ(pipe_batch(c.get(), list.data, list.len, &strip), 5u);
  rt::buf_free(&strip);
  rt::buf_free(&list);
}
