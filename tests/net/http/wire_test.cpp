// Request heads, response heads and bodies read from a socket pair, and the
// response metadata helpers.
#include "net/http/wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "net/http/services_standin.h"
#include "server_support.h"
#include "std/compress/deflate.h"

using namespace http;
using httptest::u8;

namespace {

std::string text(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<char*>(b.data), b.len);
}

url::Url parse(const std::string& s) {
  url::Url u;
  url::url_new(&u);
  EXPECT_TRUE(url::url_parse_rel(nullptr, u8(s), s.size(), &u)) << s;
  return u;
}

std::string request(HttpClient* c, const std::string& url, const std::string& method,
                    const std::string& body = "", const std::string& ctype = "",
                    const std::string& inm = "", const std::string& ims = "") {
  url::Url u = parse(url);
  rt::RtBuf out{};
  rt::buf_push_bytes(&out, "old bytes", 9);
  build_request(c, &u, u8(method), method.size(), u8(body), body.size(), u8(ctype), ctype.size(),
                u8(inm), inm.size(), u8(ims), ims.size(), &out);
  std::string s = text(out);
  rt::buf_free(&out);
  return s;
}

// A client whose current connection is one end of a socket pair.
struct Pair {
  httptest::ClientPtr c = httptest::make_client();
  int peer = -1;
  Pair() {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    c->conn.fd = sv[0];
    c->conn_open = 1;
    peer = sv[1];
  }
  ~Pair() {
    if (peer >= 0) close(peer);
  }
  void send(const std::string& s) { ASSERT_EQ(write(peer, s.data(), s.size()), ssize_t(s.size())); }
  void end() {
    close(peer);
    peer = -1;
  }
};

std::string unread(const HttpClient* c) {
  return std::string(reinterpret_cast<char*>(c->inbuf.data) + c->inbuf_pos,
                     c->inbuf.len - c->inbuf_pos);
}

HttpErr parse_text(HttpResp* r, const std::string& head) {
  resp_new(r);
  rt::buf_push_bytes(&r->head, head.data(), head.size());
  return parse_head(r);
}

}  // namespace

TEST(RequestHead, DefaultsInFixedOrder) {
  auto c = httptest::make_client();
  EXPECT_EQ(request(c.get(), "https://example.org/", "GET"),
            "GET / HTTP/1.1\r\nHost: example.org\r\nUser-Agent: Kolm/B4\r\nAccept: */*\r\n"
            "Accept-Encoding: gzip\r\nConnection: keep-alive\r\n\r\n");
}

TEST(RequestHead, HostPort) {
  auto c = httptest::make_client();
  struct {
    const char* url;
    const char* host;
  } cases[] = {
      {"HTTPS://a.example:443/x", "Host: a.example\r\n"},
      {"https://a.example:80/x", "Host: a.example:80\r\n"},
      {"http://a.example:8080/x?q=1", "Host: a.example:8080\r\n"},
      {"http://a.example/x", "Host: a.example\r\n"},
  };
  for (auto& k : cases) {
    std::string r = request(c.get(), k.url, "GET");
    EXPECT_NE(r.find(k.host), std::string::npos) << k.url << "\n" << r;
  }
  EXPECT_EQ(request(c.get(), "http://a.example:8080/x?q=1", "GET").substr(0, 19),
            "GET /x?q=1 HTTP/1.1");
}

TEST(RequestHead, ContentLengthRules) {
  auto c = httptest::make_client();
  struct {
    const char* method;
    const char* body;
    bool length0;
  } cases[] = {{"POST", "", true},  {"post", "", false},  {"PUT", "", true},
               {"PATCH", "", true}, {"PO", "", false},    {"PROPFIND", "", false},
               {"GET", "", false},  {"DELETE", "", false}};
  for (auto& k : cases) {
    std::string r = request(c.get(), "http://h/", k.method, k.body, "text/plain");
    EXPECT_EQ(r.find("Content-Length: 0\r\n") != std::string::npos, k.length0) << k.method;
    EXPECT_EQ(r.find("Content-Type"), std::string::npos) << k.method;
    EXPECT_EQ(r.substr(r.size() - 4), "\r\n\r\n");
  }
  std::string d = request(c.get(), "http://h/", "DELETE", "hello", "text/plain");
  EXPECT_NE(d.find("Content-Length: 5\r\nContent-Type: text/plain\r\n"), std::string::npos);
  EXPECT_EQ(d.substr(d.size() - 9), "\r\n\r\nhello");
  std::string e = request(c.get(), "http://h/", "POST", "abc", "");
  EXPECT_NE(e.find("Content-Length: 3\r\n"), std::string::npos);
  EXPECT_EQ(e.find("Content-Type"), std::string::npos);
}

TEST(RequestHead, SettingsValidatorsExtraHeadersAndLanguage) {
  auto c = httptest::make_client();
  client_set_gzip(c.get(), false);
  client_set_keepalive(c.get(), false);
  client_set_ua(c.get(), u8("Test/1"), 6);
  client_set_accept(c.get(), u8("text/html"), 9);
  client_set_headers(c.get(), u8("X-A: 1\r\nX-B: 2\r\n"), 16);
  langslot::langslot_accept_set(u8("de-CH, de"), 9);
  std::string r = request(c.get(), "http://h/", "POST", "x", "text/plain", "\"e1\"", "Mon");
  langslot::langslot_accept_set(nullptr, 0);
  EXPECT_EQ(r,
            "POST / HTTP/1.1\r\nHost: h\r\nUser-Agent: Test/1\r\nAccept: text/html\r\n"
            "Accept-Language: de-CH, de\r\nIf-None-Match: \"e1\"\r\nIf-Modified-Since: Mon\r\n"
            "Content-Length: 1\r\nContent-Type: text/plain\r\nX-A: 1\r\nX-B: 2\r\n"
            "Connection: close\r\n\r\nx");
}

TEST(RequestHead, CookiesFromTheJar) {
  auto c = httptest::make_client();
  url::Url u = parse("http://h.example/a/b");
  EXPECT_TRUE(netstate::jar_set_cookie_ex(&c->jar, u8("k=v"), 3, u.host, u.host_len, u.path,
                                          u.path_len, client_now(c.get()), false, false));
  EXPECT_NE(request(c.get(), "http://h.example/a/c", "GET").find("Cookie: k=v\r\n"),
            std::string::npos);
  client_set_cookies(c.get(), false);
  EXPECT_EQ(request(c.get(), "http://h.example/a/c", "GET").find("Cookie"), std::string::npos);
}

TEST(ParseHead, StatusLines) {
  struct {
    const char* head;
    HttpErr err;
    int status;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\n", kOk, 200},
      {"http/1.0 404 Not Found\r\n\r\n", kOk, 404},
      {"HTTP/1.1 200\r\n\r\n", kOk, 200},
      {"HTTP/1.1  301 Moved\r\n\r\n", kOk, 301},
      {"HTTP/2 200 OK\r\n\r\n", HttpErr::Status, 0},
      {"HTTP/1.1 20 OK\r\n\r\n", HttpErr::Status, 0},
      {"HTTP/1.x 200 OK\r\n\r\n", HttpErr::Status, 0},
      {"HTTP/1.1\r\n\r\n", HttpErr::Status, 0},
  };
  for (auto& k : cases) {
    HttpResp r;
    EXPECT_EQ(parse_text(&r, k.head), k.err) << k.head;
    EXPECT_EQ(r.status, k.status) << k.head;
    resp_free(&r);
  }
}

TEST(ParseHead, HeaderLines) {
  HttpResp r;
  ASSERT_EQ(parse_text(&r,
                       "HTTP/1.1 200 OK\r\nA:x\r\nB:   \r\nC: v  \t\r\nSet-Cookie: a=1\r\n"
                       "set-cookie: b=2\r\n\r\n"),
            kOk);
  EXPECT_EQ(r.header_count, 5u);
  EXPECT_EQ(httptest::head_value(&r, "a"), "x");
  EXPECT_EQ(httptest::head_value(&r, "B"), "");
  EXPECT_EQ(httptest::head_value(&r, "C"), "v");
  EXPECT_EQ(httptest::head_value(&r, "SET-COOKIE"), "b=2");
  const uint8_t* v;
  EXPECT_EQ(resp_header(&r, u8("Set-Cooki"), 9, &v), 0u);
  EXPECT_EQ(v, nullptr);
  const uint8_t *n1, *v1;
  uint64_t nl, vl;
  EXPECT_TRUE(resp_header_at(&r, 3, &n1, &nl, &v1, &vl));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v1), vl), "a=1");
  EXPECT_FALSE(resp_header_at(&r, 5, &n1, &nl, &v1, &vl));
  EXPECT_EQ(n1, nullptr);
  EXPECT_EQ(vl, 0u);
  resp_free(&r);
  for (const char* bad :
       {"HTTP/1.1 200 OK\r\n\tfolded\r\n\r\n", "HTTP/1.1 200 OK\r\nnocolon\r\n\r\n",
        "HTTP/1.1 200 OK\r\n: empty\r\n\r\n"}) {
    EXPECT_EQ(parse_text(&r, bad), HttpErr::Header) << bad;
    resp_free(&r);
  }
  std::string many = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 200; i++) many += "H" + std::to_string(i) + ": v\r\n";
  EXPECT_EQ(parse_text(&r, many + "\r\n"), kOk);
  EXPECT_EQ(r.header_count, 128u);
  resp_free(&r);
}

TEST(ReadHead, ByteByByteAndLeavesTheBody) {
  Pair p;
  HttpResp r;
  resp_new(&r);
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
  // Bytes already buffered one by one: the scan resumes where it stopped.
  for (size_t i = 0; i + 1 < head.size(); i++) {
    rt::buf_push(&p.c->inbuf, uint8_t(head[i]));
  }
  p.send(head.substr(head.size() - 1) + "body");
  HeadResult h = read_head(p.c.get(), &r);
  ASSERT_EQ(h.err, kOk);
  EXPECT_EQ(h.len, head.size());
  EXPECT_EQ(text(r.head), head);
  EXPECT_EQ(unread(p.c.get()), "body");
  resp_free(&r);
}

TEST(ReadHead, Limits) {
  for (size_t n : {size_t(65536), size_t(65537)}) {
    Pair p;
    HttpResp r;
    resp_new(&r);
    p.c->inbuf.len = 0;
    std::string junk(n, 'a');
    rt::buf_push_bytes(&p.c->inbuf, junk.data(), junk.size());
    p.end();
    // 65536 bytes wait for more (and find the end of the stream); 65537 are too many.
    EXPECT_EQ(read_head(p.c.get(), &r).err, n == 65536 ? HttpErr::Closed : HttpErr::Header);
    resp_free(&r);
  }
}

TEST(ReadBody, ExactUntilCloseAndLines) {
  {
    Pair p;
    rt::RtBuf out{};
    p.send("0123456789");
    p.end();
    EXPECT_EQ(read_exact_body(p.c.get(), 20, &out), HttpErr::Body);
    EXPECT_EQ(out.len, 10u);
    EXPECT_EQ(read_exact_body(p.c.get(), kBodyMax + 1, &out), HttpErr::TooLarge);
    rt::buf_free(&out);
  }
  {
    Pair p;
    rt::RtBuf out{};
    p.send("abc");
    p.end();
    EXPECT_EQ(read_until_close(p.c.get(), &out), kOk);
    EXPECT_EQ(text(out), "abc");
    rt::buf_free(&out);
  }
  for (size_t n : {size_t(8192), size_t(8193)}) {
    Pair p;
    rt::RtBuf line{};
    std::string s(n, 'x');
    p.send(s);
    if (n == 8192) p.send("\r\n");
    EXPECT_EQ(read_line(p.c.get(), &line), n == 8192 ? kOk : HttpErr::Body);
    if (n == 8192) {
      EXPECT_EQ(line.len, 8192u);
    }
    rt::buf_free(&line);
  }
}

TEST(ReadBody, PumpAtTheEndOfTheStream) {
  Pair p;
  p.end();
  bool error = true;
  EXPECT_FALSE(pump(p.c.get(), &error));
  EXPECT_FALSE(error);
}

// A body read until the peer closes may hold 32 MiB less one byte.
TEST(ReadBody, UntilCloseLimit) {
  for (size_t n : {size_t(kBodyMax - 1), size_t(kBodyMax)}) {
    Pair p;
    int peer = p.peer;
    p.peer = -1;
    std::thread writer([peer, n] {
      std::string block(1 << 20, 'w');
      for (size_t sent = 0; sent < n;) {
        size_t k = std::min(block.size(), n - sent);
        ssize_t w = write(peer, block.data(), k);
        if (w <= 0) break;
        sent += size_t(w);
      }
      close(peer);
    });
    rt::RtBuf out{};
    HttpErr e = read_until_close(p.c.get(), &out);
    writer.join();
    EXPECT_EQ(e, n < kBodyMax ? kOk : HttpErr::TooLarge) << n;
    if (n < kBodyMax) {
      EXPECT_EQ(out.len, n);
    }
    rt::buf_free(&out);
  }
}

TEST(ReadBody, Chunked) {
  struct {
    const char* wire;
    HttpErr err;
    const char* body;
    int chunks;
  } cases[] = {
      {"5;name=v\r\nhello\r\n0\r\n\r\n", kOk, "hello", 1},
      {"3\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n", kOk, "abc0123456789", 2},
      {"a\r\n0123456789\r\n0\r\n\r\n", kOk, "0123456789", 1},
      {"5\r\nhelloX\r\n0\r\n\r\n", HttpErr::Body, nullptr, 1},
      {"g\r\n", HttpErr::Body, nullptr, 0},
      {"\r\n", HttpErr::Body, nullptr, 0},
      {"2000001\r\n", HttpErr::TooLarge, nullptr, 0},
      {"5\r\nhel", HttpErr::Body, nullptr, 1},
  };
  for (auto& k : cases) {
    Pair p;
    HttpResp r;
    resp_new(&r);
    p.send(k.wire);
    p.end();
    EXPECT_EQ(read_chunked(p.c.get(), &r), k.err) << k.wire;
    EXPECT_EQ(r.chunks, k.chunks) << k.wire;
    if (k.body) {
      EXPECT_EQ(text(r.body), k.body);
      EXPECT_EQ(r.wire_len, strlen(k.body));
    }
    resp_free(&r);
  }
}

TEST(Meta, UndoEncoding) {
  std::string raw(3000, 'z');
  // 0 raw DEFLATE, 1 zlib, 2 gzip.
  auto deflated = [&](int framing) {
    rt::RtBuf out{};
    auto* data = reinterpret_cast<const uint8_t*>(raw.data());
    if (framing == 0) deflate::deflate(data, raw.size(), 6, &out);
    if (framing == 1) deflate::zlib_compress(data, raw.size(), 6, &out);
    if (framing == 2) deflate::gzip_compress(data, raw.size(), 6, &out);
    std::string s = text(out);
    rt::buf_free(&out);
    return s;
  };
  struct {
    std::string body;
    const char* coding;
    HttpErr err;
  } cases[] = {
      {deflated(2), "GZIP", kOk},
      {deflated(2), "x-gzip", kOk},
      {deflated(1), "deflate", kOk},
      {deflated(0), "deflate", kOk},
      {"plain", "identity", kOk},
      {"plain", "", kOk},
      {"plain", "br", HttpErr::Encoding},
      {deflated(2), "gzip, identity", HttpErr::Encoding},
      {deflated(2), " gzip", HttpErr::Encoding},
      {"corrupt", "deflate", HttpErr::Encoding},
  };
  for (auto& k : cases) {
    HttpResp r;
    resp_new(&r);
    rt::buf_push_bytes(&r.body, k.body.data(), k.body.size());
    EXPECT_EQ(undo_encoding(&r, u8(k.coding), strlen(k.coding)), k.err) << k.coding;
    if (ok(k.err) && strlen(k.coding) && strcmp(k.coding, "identity"))
      EXPECT_EQ(text(r.body), raw);
    else
      EXPECT_EQ(text(r.body), k.body);
    resp_free(&r);
  }
}

TEST(Meta, ContentType) {
  struct {
    const char* head;
    const char* media;
    const char* charset;
  } cases[] = {
      {"Content-Type: text/html; charset=UTF-8\r\n", "text/html", "utf-8"},
      {"Content-Type: text/html;charset=\"Big5\"\r\n", "text/html", "big5"},
      {"Content-Type: text/html; charset =utf-8\r\n", "text/html", ""},
      {"Content-Type: a/b; charset=x; charset=y\r\n", "a/b", "y"},
      {"Content-Type: TEXT/Plain \r\n", "TEXT/Plain", ""},
      {"Content-Type: a/a\r\nContent-Type: b/b; charset=\"\r\n", "b/b", ""},
  };
  for (auto& k : cases) {
    HttpResp r;
    ASSERT_EQ(parse_text(&r, std::string("HTTP/1.1 200 OK\r\n") + k.head + "\r\n"), kOk);
    split_content_type(&r);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.media), r.media_len), k.media) << k.head;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.charset), r.charset_len), k.charset) << k.head;
    resp_free(&r);
  }
  HttpResp r;
  ASSERT_EQ(
      parse_text(&r, "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(200, 'm') + "\r\n\r\n"),
      kOk);
  split_content_type(&r);
  EXPECT_EQ(r.media_len, 128u);
  resp_free(&r);
}

TEST(Meta, CacheControl) {
  const uint64_t none = ~uint64_t{0};
  struct {
    const char* v;
    uint64_t age;
    uint8_t store, no_cache;
  } cases[] = {
      {"max-age=60, no-cache", 60, 1, 1},
      {"no-store", none, 0, 0},
      {"max-age=6a", none, 1, 0},
      {"max-age=10, max-age=x", 10, 1, 0},
      {"MAX-AGE=5", 5, 1, 0},
      {"max-age=", none, 1, 0},
      {"max-age= 5", none, 1, 0},
      {"max-age=\"5\"", none, 1, 0},
      {"no-cache=\"set-cookie\"", none, 1, 1},
      {"private, public", none, 1, 0},
  };
  for (auto& k : cases) {
    uint8_t store = 1, nc = 0;
    EXPECT_EQ(cache_control(u8(k.v), strlen(k.v), &store, &nc), k.age) << k.v;
    EXPECT_EQ(store, k.store) << k.v;
    EXPECT_EQ(nc, k.no_cache) << k.v;
  }
}

TEST(Meta, SchemesAndRedirects) {
  for (const char* s : {"http://a/", "HTTPS://a/", "HtTp://a/"}) {
    url::Url u = parse(s);
    EXPECT_EQ(scheme_ok(&u), kOk) << s;
  }
  for (const char* s : {"ftp://a/", "ws://a/", "file://h/x"}) {
    url::Url u = parse(s);
    EXPECT_EQ(scheme_ok(&u), HttpErr::Scheme) << s;
  }
  for (int s : {301, 302, 303, 307, 308}) EXPECT_TRUE(status_is_redirect(s));
  for (int s : {300, 304, 305, 306, 309, 200}) EXPECT_FALSE(status_is_redirect(s));
}

TEST(Meta, HarvestCookies) {
  auto c = httptest::make_client();
  url::Url u = parse("http://jar.example/p");
  HttpResp r;
  ASSERT_EQ(parse_text(&r,
                       "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: y\r\nset-cookie: b=2\r\n"
                       "Set-Cookie: c=3; HttpOnly\r\n\r\n"),
            kOk);
  EXPECT_EQ(harvest_cookies(c.get(), &r, &u), 3u);
  resp_free(&r);
  ASSERT_EQ(parse_text(&r, "HTTP/1.1 200 OK\r\nX: y\r\n\r\n"), kOk);
  EXPECT_EQ(harvest_cookies(c.get(), &r, &u), 0u);
  EXPECT_EQ(netstate::jar_count(&c->jar), 3u);
  resp_free(&r);
}
