// Fetches against a loopback HTTP/1.1 server: bodies in every framing,
// content codings, redirects, keep-alive and parking, the cache, cookies,
// hooks, failures, pipelined batches and the network log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "net/http/wire.h"
#include "server_support.h"

using namespace http;
using httptest::body;
using httptest::get;
using httptest::Resp;
using httptest::u8;

namespace {

#define NEED_SERVER()                                                     \
  httptest::Child* srv = httptest::http_server();                         \
  if (!srv) GTEST_SKIP() << "python3 is absent: no loopback HTTP server"; \
  const std::string B = httptest::base(srv)

std::string pattern(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; i++) s[i] = char((i * 7 + 3) % 251);
  return s;
}

HttpErr post(HttpClient* c, const std::string& url, const std::string& method, const std::string& b,
             HttpResp* r) {
  return http_fetch(c, u8(method), method.size(), u8(url), url.size(), u8(b), b.size(),
                    u8("text/plain"), 10, r);
}

std::string final_url(const HttpResp* r) {
  return std::string(reinterpret_cast<const char*>(r->final_url), r->final_url_len);
}

}  // namespace

TEST(Fetch, LengthChunkedAndPost) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(get(c.get(), B + "/len/100000", r.p()), kOk);
  EXPECT_EQ(r.r.status, 200);
  EXPECT_EQ(body(r.p()), pattern(100000));
  EXPECT_EQ(r.r.wire_len, 100000u);
  EXPECT_EQ(final_url(r.p()), B + "/len/100000");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.r.media), r.r.media_len),
            "application/octet-stream");

  ASSERT_EQ(get(c.get(), B + "/chunked/300000/7000", r.p()), kOk);
  EXPECT_EQ(body(r.p()), pattern(300000));
  EXPECT_EQ(r.r.chunks, 43);
  EXPECT_EQ(r.r.wire_len, 300000u);

  ASSERT_EQ(post(c.get(), B + "/echo", "POST", "the body", r.p()), kOk);
  std::string e = body(r.p());
  EXPECT_EQ(e.substr(0, 11), "POST /echo\n");
  EXPECT_NE(e.find("Content-Length: 8\r\nContent-Type: text/plain\r\n"), std::string::npos);
  EXPECT_EQ(e.substr(e.size() - 8), "the body");
  // All on one kept-alive connection.
  EXPECT_EQ(c->sockets, 1u);
  EXPECT_EQ(c->reused, 2u);
}

TEST(Fetch, ContentCodings) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  struct {
    const char* path;
    HttpErr err;
    std::string text;
  } cases[] = {
      {"/gzip", kOk, std::string()},
      {"/deflate", kOk, std::string()},
      {"/rawdeflate", kOk, std::string()},
      {"/badgzip", HttpErr::Encoding, std::string()},
  };
  std::string words[] = {"hello gzip ", "hello deflate ", "hello raw deflate "};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(get(c.get(), B + cases[i].path, r.p()), cases[i].err) << cases[i].path;
    if (i < 3) {
      std::string want;
      for (int k = 0; k < 100; k++) want += words[i];
      EXPECT_EQ(body(r.p()), want) << cases[i].path;
    }
  }
  ASSERT_EQ(get(c.get(), B + "/gzip", r.p()), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.r.charset), r.r.charset_len), "utf-8");
  // The connection stayed usable after the failed decoding.
  ASSERT_EQ(get(c.get(), B + "/conn", r.p()), kOk);
  EXPECT_EQ(c->sockets, 1u);
}

TEST(Fetch, Redirects) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(get(c.get(), B + "/redirect/5", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "done");
  EXPECT_EQ(r.r.hops, 5);
  EXPECT_EQ(final_url(r.p()), B + "/redirect/0");
  EXPECT_EQ(c->redirects, 5u);

  EXPECT_EQ(get(c.get(), B + "/redirect/20", r.p()), kOk);
  EXPECT_EQ(get(c.get(), B + "/redirect/21", r.p()), HttpErr::TooManyRedirects);
  EXPECT_EQ(r.r.hops, 20);
  EXPECT_EQ(get(c.get(), B + "/loop", r.p()), HttpErr::RedirectLoop);
  client_set_max_redirects(c.get(), 0);
  EXPECT_EQ(get(c.get(), B + "/redirect/1", r.p()), HttpErr::TooManyRedirects);
  client_set_max_redirects(c.get(), 20);

  ASSERT_EQ(get(c.get(), B + "/noloc", r.p()), kOk);
  EXPECT_EQ(r.r.status, 302);
  EXPECT_EQ(final_url(r.p()), B + "/noloc");
  client_set_follow(c.get(), false);
  ASSERT_EQ(get(c.get(), B + "/redirect/1", r.p()), kOk);
  EXPECT_EQ(r.r.status, 302);
  client_set_follow(c.get(), true);

  // Method and body across redirects.
  struct {
    const char* method;
    int code;
    const char* seen;
    bool body_kept;
  } cases[] = {{"POST", 302, "GET /echo", false}, {"POST", 301, "GET /echo", false},
               {"POST", 303, "GET /echo", false}, {"POST", 307, "POST /echo", true},
               {"POST", 308, "POST /echo", true}, {"PUT", 303, "PUT /echo", true}};
  for (auto& k : cases) {
    std::string url = B + "/r/" + std::to_string(k.code) + "?/echo";
    ASSERT_EQ(post(c.get(), url, k.method, "payload", r.p()), kOk) << k.code;
    std::string e = body(r.p());
    EXPECT_EQ(e.substr(0, strlen(k.seen)), k.seen) << k.method << " " << k.code;
    EXPECT_EQ(e.size() >= 7 && e.substr(e.size() - 7) == "payload", k.body_kept) << k.code;
  }
  // A 303 from a POST back to the same URL is a loop.
  EXPECT_EQ(post(c.get(), B + "/loop", "POST", "x", r.p()), HttpErr::RedirectLoop);
}

TEST(Fetch, KeepAliveAndParking) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  std::string port = std::to_string(srv->port);
  ASSERT_EQ(get(c.get(), B + "/conn", r.p()), kOk);
  std::string first = body(r.p()).substr(0, body(r.p()).find(' '));
  ASSERT_EQ(get(c.get(), "http://LOCALHOST:" + port + "/conn", r.p()), kOk);
  std::string second = body(r.p()).substr(0, body(r.p()).find(' '));
  EXPECT_NE(first, second);
  EXPECT_EQ(c->parked[0].in_use, 1);
  ASSERT_EQ(get(c.get(), B + "/conn", r.p()), kOk);
  EXPECT_EQ(body(r.p()), first + " 2");
  EXPECT_EQ(c->park_hits, 1u);
  EXPECT_EQ(c->sockets, 2u);

  // Without parking, another host closes the current connection.
  auto d = httptest::make_client();
  client_set_park(d.get(), false);
  ASSERT_EQ(get(d.get(), B + "/conn", r.p()), kOk);
  ASSERT_EQ(get(d.get(), "http://localhost:" + port + "/conn", r.p()), kOk);
  ASSERT_EQ(get(d.get(), B + "/conn", r.p()), kOk);
  EXPECT_EQ(d->sockets, 3u);
  EXPECT_EQ(d->park_hits, 0u);
}

TEST(Fetch, EighthHostEvictsTheOldestParked) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  std::string port = std::to_string(srv->port);
  // Eight distinct keys (every name under "localhost" reaches the server):
  // with six parked and one current, the eighth evicts the oldest.
  for (int i = 1; i <= 8; i++) {
    std::string url = "http://h" + std::to_string(i) + ".localhost:" + port + "/conn";
    ASSERT_EQ(get(c.get(), url, r.p()), kOk) << url;
  }
  EXPECT_EQ(c->sockets, 8u);
  // h1 was parked longest ago and was closed; h2 is still parked.
  EXPECT_EQ(park_find(c.get(), u8("h1.localhost"), 12, uint16_t(srv->port), false), kParked);
  EXPECT_LT(park_find(c.get(), u8("H2.localhost"), 12, uint16_t(srv->port), false), kParked);
  ASSERT_EQ(get(c.get(), "http://h2.localhost:" + port + "/conn", r.p()), kOk);
  EXPECT_EQ(c->park_hits, 1u);
  EXPECT_EQ(c->sockets, 8u);
}

TEST(Fetch, BracketedIpv6Literal) {
  static httptest::Child v6;
  if (!v6.start({"/usr/bin/python3", std::string(TAVREL_SOURCE_DIR) + "/tests/net/http/server.py",
                 "::1"}))
    GTEST_SKIP() << "no loopback HTTP server on ::1 (python3 or IPv6 absent)";
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(get(c.get(), "http://[::1]:" + std::to_string(v6.port) + "/len/5", r.p()), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c->conn_host), c->conn_host_len), "[::1]");
  EXPECT_EQ(c->conn.peer_addr, 0u);
  v6.stop();
}

TEST(Fetch, DeadKeptAliveConnectionIsRetried) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(get(c.get(), B + "/kill", r.p()), kOk);
  ASSERT_EQ(get(c.get(), B + "/conn", r.p()), kOk);
  EXPECT_EQ(r.r.status, 200);
  EXPECT_EQ(c->sockets, 2u);
}

TEST(Fetch, ServerFaults) {
  NEED_SERVER();
  auto c = httptest::make_client();
  client_set_timeout(c.get(), 400);
  Resp r;
  struct {
    const char* path;
    HttpErr err;
  } cases[] = {
      {"/badstatus", HttpErr::Status},
      {"/bighead", HttpErr::Header},
      {"/short", HttpErr::Body},
      {"/stall", HttpErr::Recv},
      {"/te?identity", HttpErr::Body},
      {"/cl?5a", HttpErr::Header},
      {"/cl?99999999999999999999999", HttpErr::Header},
  };
  for (auto& k : cases) {
    EXPECT_EQ(get(c.get(), B + k.path, r.p()), k.err) << k.path;
    EXPECT_EQ(c->conn_open, 0) << k.path;
  }
  ASSERT_EQ(get(c.get(), B + "/te?gzip,%20chunked", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "hello");
  ASSERT_EQ(get(c.get(), B + "/close", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "until close");
  EXPECT_EQ(c->conn_open, 0);
}

TEST(Fetch, AddressFailures) {
  auto c = httptest::make_client();
  Resp r;
  EXPECT_EQ(get(c.get(), "not a url", r.p()), HttpErr::Url);
  EXPECT_EQ(r.r.hops, 0);
  EXPECT_EQ(get(c.get(), "ftp://127.0.0.1/", r.p()), HttpErr::Scheme);
  EXPECT_EQ(get(c.get(), "http://bad..name/", r.p()), HttpErr::Resolve);
  // A port nobody listens on.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(0x7f000001);
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t sl = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &sl);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(sa.sin_port)) + "/";
  EXPECT_EQ(get(c.get(), url, r.p()), HttpErr::Connect);
  close(fd);
  // A plain server answering a ClientHello ends the handshake with the Tls error.
  NEED_SERVER();
  EXPECT_EQ(get(c.get(), "https://127.0.0.1:" + std::to_string(srv->port) + "/", r.p()),
            HttpErr::Tls);
  EXPECT_NE(client_tls_err(c.get()), 0);
}

TEST(Fetch, NoBodyAnswers) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(http_fetch(c.get(), u8("HEAD"), 4, u8(B + "/len/50"), B.size() + 7, nullptr, 0, nullptr,
                       0, r.p()),
            kOk);
  EXPECT_EQ(r.r.body.len, 0u);
  ASSERT_EQ(get(c.get(), B + "/status/204", r.p()), kOk);
  EXPECT_EQ(r.r.status, 204);
  ASSERT_EQ(get(c.get(), B + "/conn", r.p()), kOk);
  EXPECT_EQ(body(r.p()).substr(body(r.p()).find(' ')), " 3");
}

TEST(Fetch, ResponseCache) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(get(c.get(), B + "/fresh/a", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "fresh 1");
  ASSERT_EQ(get(c.get(), B + "/fresh/a", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "fresh 1");
  EXPECT_EQ(r.r.from_cache, 1);
  EXPECT_TRUE(client_cache_fresh(c.get(), u8(B + "/fresh/a"), B.size() + 8));

  ASSERT_EQ(get(c.get(), B + "/etag/a", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "etag body 1");
  EXPECT_EQ(r.r.from_cache, 0);
  ASSERT_EQ(get(c.get(), B + "/etag/a", r.p()), kOk);
  EXPECT_EQ(r.r.from_cache, 1);
  EXPECT_EQ(r.r.status, 200);
  EXPECT_EQ(body(r.p()), "etag body 1");
  EXPECT_EQ(c->cache.revalidations, 1u);

  ASSERT_EQ(get(c.get(), B + "/nostore/a", r.p()), kOk);
  ASSERT_EQ(get(c.get(), B + "/nostore/a", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "nostore 2");

  client_set_cache(c.get(), false);
  EXPECT_FALSE(client_cache_fresh(c.get(), u8(B + "/fresh/a"), B.size() + 8));
  ASSERT_EQ(get(c.get(), B + "/fresh/a", r.p()), kOk);
  EXPECT_EQ(body(r.p()), "fresh 2");
}

TEST(Fetch, Cookies) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  ASSERT_EQ(get(c.get(), B + "/setcookie", r.p()), kOk);
  ASSERT_EQ(get(c.get(), B + "/echo", r.p()), kOk);
  EXPECT_NE(body(r.p()).find("Cookie: a=1; b=2; c=3\r\n"), std::string::npos) << body(r.p());
  rt::RtBuf out{};
  EXPECT_EQ(client_cookie_header(c.get(), u8(B + "/x"), B.size() + 2, &out), 3u);
  EXPECT_EQ(client_cookie_header(c.get(), u8("relative"), 8, &out), 0u);
  rt::buf_free(&out);
}

namespace {

struct TapState {
  TapReqHook req;
  TapRespHook resp;
  int kind;
  std::string url;
  int responses = 0;
  bool last_ok = false;
};

bool tap_req(uint64_t ctx, uint64_t, const uint8_t*, uint64_t, const uint8_t*, uint64_t,
             const uint8_t*, uint64_t, Verdict* v, TapReqHook*) {
  auto* t = reinterpret_cast<TapState*>(ctx);
  v->kind = t->kind;
  if (t->kind == 1) {
    v->url = u8(t->url);
    v->url_len = t->url.size();
  }
  if (t->kind == 2) {
    v->status = 404;
    v->answer_head = u8("Content-Type: text/plain");
    v->answer_head_len = 24;
    v->answer_body = u8("abc");
    v->answer_body_len = 3;
  }
  return true;
}

bool tap_resp(uint64_t ctx, uint64_t, HttpResp*, uint64_t, bool success, TapRespHook*) {
  auto* t = reinterpret_cast<TapState*>(ctx);
  t->responses++;
  t->last_ok = success;
  return true;
}

bool shield_refuse(uint64_t, const uint8_t* url, uint64_t n, ShieldHook*) {
  return std::string(reinterpret_cast<const char*>(url), n).find("/blocked") != std::string::npos;
}

}  // namespace

TEST(Fetch, TapAndShield) {
  NEED_SERVER();
  auto c = httptest::make_client();
  Resp r;
  TapState t{{tap_req}, {tap_resp}, 3, B + "/len/3"};
  client_set_tap(c.get(), reinterpret_cast<uint64_t>(&t), &t.req, &t.resp);
  EXPECT_EQ(get(c.get(), B + "/echo", r.p()), HttpErr::Blocked);
  EXPECT_FALSE(t.last_ok);
  t.kind = 2;
  ASSERT_EQ(get(c.get(), B + "/echo", r.p()), kOk);
  EXPECT_EQ(r.r.status, 404);
  EXPECT_EQ(body(r.p()), "abc");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.r.head.data), r.r.head.len),
            "HTTP/1.1 404 ok\r\nContent-Type: text/plain\r\n\r\n");
  EXPECT_EQ(c->sockets, 0u);
  t.kind = 1;
  ASSERT_EQ(get(c.get(), B + "/echo", r.p()), kOk);
  EXPECT_EQ(body(r.p()), std::string("\x03\x0a\x11", 3));
  EXPECT_EQ(t.responses, 3);
  EXPECT_TRUE(t.last_ok);
  EXPECT_EQ(client_tap_seen(c.get()), 3u);
  client_clear_tap(c.get());

  ShieldHook sh{shield_refuse};
  client_set_shield_hook(c.get(), &sh);
  EXPECT_EQ(get(c.get(), B + "/blocked", r.p()), kOk);  // no shield context: not asked
  client_set_shield(c.get(), 1);
  EXPECT_EQ(get(c.get(), B + "/blocked", r.p()), HttpErr::Blocked);
  EXPECT_EQ(get(c.get(), B + "/r/302?/blocked", r.p()), HttpErr::Blocked);
}

namespace {

std::string url_list(const std::vector<std::string>& urls) {
  rt::RtBuf b{};
  for (auto& u : urls) batch_add(&b, u8(u), u.size());
  std::string s(reinterpret_cast<char*>(b.data), b.len);
  rt::buf_free(&b);
  return s;
}

}  // namespace

TEST(Batch, PipelinedIntoAStrip) {
  NEED_SERVER();
  auto c = httptest::make_client();
  std::string port = std::to_string(srv->port);
  std::vector<std::string> urls;
  for (int i = 0; i < 20; i++) urls.push_back(B + "/len/" + std::to_string(100 + i));
  urls[5] = B + "/status/404";
  std::string list = url_list(urls);
  rt::RtBuf strip{};
  uint64_t done = pipe_batch(c.get(), u8(list), list.size(), &strip);
  EXPECT_EQ(done, 12u);
  EXPECT_EQ(c->sockets, 1u);
  const uint8_t* found = nullptr;
  EXPECT_EQ(strip_find(&strip, u8(urls[3]), urls[3].size(), &found), 103u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found), 103), pattern(103));
  EXPECT_EQ(strip_find(&strip, u8(urls[5]), urls[5].size(), &found), 0u);
  // The rest of the list on the same connection.
  std::string rest = url_list(std::vector<std::string>(urls.begin() + 12, urls.end()));
  EXPECT_EQ(pipe_batch(c.get(), u8(rest), rest.size(), &strip), 8u);
  EXPECT_EQ(strip_find(&strip, u8(urls[19]), urls[19].size(), &found), 119u);
  EXPECT_EQ(c->sockets, 1u);
  rt::buf_free(&strip);

  // A second origin ends the batch.
  std::string mixed = url_list({B + "/len/1", "http://localhost:" + port + "/len/2", B + "/len/3"});
  EXPECT_EQ(pipe_batch(c.get(), u8(mixed), mixed.size(), &strip), 1u);
  rt::buf_free(&strip);
}

TEST(Batch, PipelinedAnswersThatShareAReadAndFailures) {
  NEED_SERVER();
  auto c = httptest::make_client();
  std::string list = url_list({B + "/status/204", B + "/len/5", B + "/close", B + "/len/6"});
  rt::RtBuf strip{};
  // The third answer has no length: the batch stops there, the first two count.
  EXPECT_EQ(pipe_batch(c.get(), u8(list), list.size(), &strip), 2u);
  EXPECT_EQ(c->conn_open, 0);
  const uint8_t* found = nullptr;
  EXPECT_EQ(strip_find(&strip, u8(B + "/len/5"), B.size() + 6, &found), 5u);
  rt::buf_free(&strip);
}

TEST(NetLog, OneLinePerGet) {
  NEED_SERVER();
  char path[] = "/tmp/netlog_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  auto c = httptest::make_client();
  Resp r;
  http_netlog_set(path);
  EXPECT_TRUE(c071_on());
  std::string url = B + "/len/10";
  EXPECT_EQ(http_get(c.get(), u8(url), url.size(), r.p()), kOk);
  EXPECT_EQ(http_get(c.get(), u8("http://bad..name/"), 17, r.p()), HttpErr::Resolve);
  EXPECT_EQ(http_post(c.get(), u8(B + "/echo"), B.size() + 5, u8("x"), 1, u8("t/p"), 3, r.p()),
            kOk);
  http_netlog_set(nullptr);
  EXPECT_TRUE(c071_on());
  std::ifstream in(path);
  std::string l1, l2, l3;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_FALSE(std::getline(in, l3));
  unlink(path);
  std::istringstream f1(l1);
  std::vector<std::string> fields;
  for (std::string w; f1 >> w;) fields.push_back(w);
  ASSERT_EQ(fields.size(), 12u) << l1;
  EXPECT_EQ(fields[0], "NL");
  EXPECT_EQ(fields[9], "200");
  EXPECT_EQ(fields[10], "10");
  EXPECT_EQ(fields[11], url);
  EXPECT_NE(l2.find(" FAIL 5 http://bad..name/"), std::string::npos) << l2;
}

TEST(Trace, LineFormat) {
  auto c = httptest::make_client();
  url::Url u;
  url::url_new(&u);
  std::string long_url = "http://h.example/" + std::string(400, 'p');
  ASSERT_TRUE(url::url_parse_rel(nullptr, u8(long_url), long_url.size(), &u));
  memcpy(c->conn_host, "h.example", 9);
  c->conn_host_len = 9;
  c->conn_port = 80;
  rt::RtBuf out{};
  nettrace_build(c.get(), &u, 1000, 1100, 1500, 2000, 200, 42, true, false, &out);
  std::string line(reinterpret_cast<char*>(out.data), out.len);
  std::string want = "NT 1000 100 500 1000 200 42 1 0 h.example:80@";
  EXPECT_EQ(line.substr(0, want.size()), want);
  EXPECT_EQ(line.substr(line.size() - 302), " " + long_url.substr(0, 300) + "\n");
  rt::buf_free(&out);
}

// The trace switch is decided from the environment the process started
// with, so the lines are checked in a child started with TAVREL_NETTRACE=0.
TEST(Trace, LinesOfRealExchanges) {
  if (getenv("TAVREL_NETTRACE")) {
    NEED_SERVER();
    auto c = httptest::make_client();
    Resp r;
    EXPECT_TRUE(nettrace_on());
    ASSERT_EQ(get(c.get(), B + "/len/7", r.p()), kOk);
    ASSERT_EQ(get(c.get(), B + "/len/8", r.p()), kOk);
    return;
  }
  NEED_SERVER();
  EXPECT_FALSE(nettrace_on());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string filter = "--gtest_filter=Trace.LinesOfRealExchanges";
  char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e; e++) envp.push_back(*e);
  std::string flag = "TAVREL_NETTRACE=0";
  envp.push_back(flag.data());
  envp.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("NT ", 0) != 0) continue;
    std::istringstream f(line);
    std::vector<std::string> fields;
    for (std::string w; f >> w;) fields.push_back(w);
    lines.push_back(fields);
  }
  ASSERT_EQ(lines.size(), 2u) << err;
  for (auto& f : lines) ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(lines[0][5], "200");
  EXPECT_EQ(lines[0][6], "7");
  EXPECT_EQ(lines[0][7], "1");  // a new socket
  EXPECT_EQ(lines[0][8], "0");  // no handshake
  EXPECT_EQ(lines[1][7], "0");  // the kept-alive connection
  EXPECT_EQ(lines[0][9].substr(0, 10), "127.0.0.1:");
  // The child ran its own server, on a port of its own.
  const std::string& url = lines[1][10];
  EXPECT_EQ(url.substr(0, 17), "http://127.0.0.1:");
  EXPECT_EQ(url.substr(url.size() - 6), "/len/8");
}
