// Fetches from nginx: static files, gzip, keep-alive, the body size limit,
// and HTTP/2 streams (prior knowledge on a plain connection).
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

#define NEED_NGINX()                                          \
  httptest::Nginx* ng = httptest::nginx();                    \
  if (!ng) GTEST_SKIP() << "nginx is absent: no nginx tests"; \
  const std::string P = "http://127.0.0.1:" + std::to_string(ng->plain)

std::string small_text() {
  std::string text;
  for (int i = 0; i < 2000; i++) text += "line " + std::to_string(i) + " of the text file\n";
  return text;
}

}  // namespace

TEST(Nginx, StaticFilesGzipAndKeepAlive) {
  NEED_NGINX();
  auto c = httptest::make_client();
  client_set_cache(c.get(), false);
  Resp r;
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(get(c.get(), P + "/small.txt", r.p()), kOk);
    EXPECT_EQ(body(r.p()), small_text());
    EXPECT_EQ(httptest::head_value(r.p(), "Content-Encoding"), "gzip");
    EXPECT_LT(r.r.wire_len, r.r.body.len);
  }
  EXPECT_EQ(c->sockets, 1u);
  EXPECT_EQ(c->reused, 2u);
  ASSERT_EQ(get(c.get(), P + "/moved", r.p()), kOk);
  EXPECT_EQ(r.r.hops, 1);
  EXPECT_EQ(body(r.p()), small_text());
  ASSERT_EQ(get(c.get(), P + "/missing", r.p()), kOk);
  EXPECT_EQ(r.r.status, 404);
  client_set_gzip(c.get(), false);
  ASSERT_EQ(get(c.get(), P + "/small.txt", r.p()), kOk);
  EXPECT_EQ(r.r.wire_len, r.r.body.len);
  EXPECT_EQ(c->sockets, 1u);
}

TEST(Nginx, RevalidationWithEtag) {
  NEED_NGINX();
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(get(c.get(), P + "/k2.txt", r.p()), kOk);
  EXPECT_EQ(r.r.from_cache, 0);
  // No lifetime: the stored answer is stale and revalidated with its ETag.
  ASSERT_EQ(get(c.get(), P + "/k2.txt", r.p()), kOk);
  EXPECT_EQ(r.r.from_cache, 1);
  EXPECT_EQ(r.r.status, 200);
  EXPECT_EQ(body(r.p()), std::string(1002, 'k'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.r.head.data), 12), "HTTP/1.1 304");
  EXPECT_EQ(c->cache.revalidations, 1u);
}

TEST(Nginx, BodyOverTheLimit) {
  NEED_NGINX();
  auto c = httptest::make_client();
  Resp r;
  EXPECT_EQ(get(c.get(), P + "/big.bin", r.p()), HttpErr::TooLarge);
  EXPECT_EQ(c->conn_open, 0);
  ASSERT_EQ(get(c.get(), P + "/k1.txt", r.p()), kOk);
  EXPECT_EQ(body(r.p()), std::string(1001, 'k'));
}

TEST(Nginx, PipelinedBatch) {
  NEED_NGINX();
  auto c = httptest::make_client();
  rt::RtBuf list{}, strip{};
  for (int i = 0; i < 16; i++) {
    std::string u = P + "/k" + std::to_string(i) + ".txt";
    batch_add(&list, u8(u), u.size());
  }
  EXPECT_EQ(pipe_batch(c.get(), list.data, list.len, &strip), 12u);
  const uint8_t* found = nullptr;
  std::string k7 = P + "/k7.txt";
  EXPECT_EQ(strip_find(&strip, u8(k7), k7.size(), &found), 1007u);
  EXPECT_EQ(c->sockets, 1u);
  rt::buf_free(&list);
  rt::buf_free(&strip);
}

TEST(Nginx, Http2Streams) {
  NEED_NGINX();
  const std::string H = "http://127.0.0.1:" + std::to_string(ng->h2c);
  auto c = httptest::make_client();
  url::Url u;
  url::url_new(&u);
  url::url_parse_rel(nullptr, u8(H + "/"), H.size() + 1, &u);
  ASSERT_EQ(want_conn(c.get(), &u), kOk);
  h2_session_make(c.get());
  Resp r;
  ASSERT_EQ(get(c.get(), H + "/small.txt", r.p()), kOk);
  EXPECT_EQ(body(r.p()), small_text());
  httptest::batch_ten_streams(c.get(), H);
  EXPECT_EQ(c->sockets, 1u);
}
