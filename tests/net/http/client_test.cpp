// The client record and its settings, environment flags, tap answers,
// trust anchors and exceptions, the error numberings and the response record.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "net/http/wire.h"
#include "server_support.h"

using namespace http;
using httptest::u8;

TEST(Client, Defaults) {
  auto c = httptest::make_client();
  client_set_timeout(c.get(), 10000);
  EXPECT_EQ(client_ua_len(c.get()), 0u);
  EXPECT_EQ(client_accept_len(c.get()), 0u);
  EXPECT_EQ(c->timeout_ms, 10000u);
  EXPECT_EQ(c->max_redirects, 20);
  EXPECT_TRUE(c->cache_on && c->gzip_on && c->keepalive_on && c->cookies_on && c->follow);
  EXPECT_EQ(c->park_on, 1);
  EXPECT_FALSE(c->h2_on || c->prefetch_on);
  EXPECT_EQ(c->conn.fd, -1);
  for (auto& p : c->parked) EXPECT_EQ(p.conn.fd, -1);
}

TEST(Client, TextSettingsAreCut) {
  auto c = httptest::make_client();
  std::string big(200, 'u');
  client_set_ua(c.get(), u8(big), big.size());
  client_set_accept(c.get(), u8(big), big.size());
  EXPECT_EQ(client_ua_len(c.get()), 128u);
  EXPECT_EQ(client_accept_len(c.get()), 160u);
  client_set_headers(c.get(), u8("A: 1\r\n"), 6);
  client_add_headers(c.get(), u8("B: 2\r\n"), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(client_xhdr_ptr(c.get())),
                        client_xhdr_len(c.get())),
            "A: 1\r\nB: 2\r\n");
  client_clear_headers(c.get());
  EXPECT_EQ(client_xhdr_len(c.get()), 0u);
}

// The environment block is the one the process started with, so the flag
// is checked in a child started with it.
TEST(Client, EnvironmentFlags) {
  if (getenv("XTAVREL_NOPARK")) {
    EXPECT_TRUE(env_flag(u8("TAVREL_NOPARK"), 13));
    HttpClient* c = new HttpClient;
    client_new(c);
    ASSERT_TRUE(client_init(c));
    EXPECT_EQ(c->park_on, 0);
    EXPECT_EQ(c->h2_on, 0);
    client_h2_env(c);
    EXPECT_EQ(c->h2_on, 1);
    client_free(c);
    client_free(c);  // a second release does nothing harmful
    delete c;
    return;
  }
  EXPECT_FALSE(env_flag(u8("TAVREL_NO_SUCH_FLAG_AT_ALL"), 26));
  std::string filter = "--gtest_filter=Client.EnvironmentFlags";
  char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e; e++) envp.push_back(*e);
  std::string flag = "XTAVREL_NOPARK=0";
  std::string h2 = "TAVREL_H2=";
  envp.push_back(flag.data());
  envp.push_back(h2.data());
  envp.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Client, QuestionsForOthers) {
  auto c = httptest::make_client();
  EXPECT_FALSE(client_fragt_schild(c.get(), u8("http://a/"), 9));
  rt::RtBuf out{};
  client_set_cookies(c.get(), false);
  EXPECT_EQ(client_cookie_header(c.get(), u8("http://a/"), 9, &out), 0u);
  rt::buf_free(&out);
}

TEST(Client, Fulfil) {
  HttpResp r;
  resp_new(&r);
  Verdict v;
  verdict_new(&v);
  EXPECT_EQ(v.status, 200);
  v.kind = 2;
  v.status = 404;
  v.answer_head = u8("Content-Type: text/plain");
  v.answer_head_len = 24;
  v.answer_body = u8("abc");
  v.answer_body_len = 3;
  ASSERT_EQ(fulfil(&r, &v), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.head.data), r.head.len),
            "HTTP/1.1 404 ok\r\nContent-Type: text/plain\r\n\r\n");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.wire_len, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.media), r.media_len), "text/plain");
  v.answer_head = u8("X: 1\r\n");
  v.answer_head_len = 6;
  ASSERT_EQ(fulfil(&r, &v), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.head.data), r.head.len),
            "HTTP/1.1 404 ok\r\nX: 1\r\n\r\n");
  v.answer_head = u8("bad line\r\n");
  v.answer_head_len = 10;
  EXPECT_EQ(fulfil(&r, &v), HttpErr::Header);
  resp_free(&r);
}

TEST(Client, BatchAdd) {
  rt::RtBuf b{};
  batch_add(&b, u8("abc"), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.len), std::string("\3\0\0\0abc", 7));
  rt::buf_free(&b);
}

TEST(Client, AbortOnlyDuringAWait) {
  http_abort_set(5);
  EXPECT_EQ(atem::wait_state.abort_word.load(), 0u);
  EXPECT_EQ(http_waiting(), 0u);
}

TEST(Trust, Exceptions) {
  auto c = httptest::make_client();
  std::string h63(63, 'h'), h64(64, 'h'), h200(200, 'h');
  EXPECT_TRUE(client_tls_allow(c.get(), u8(h63), 63));
  EXPECT_FALSE(client_tls_allow(c.get(), u8(h64), 64));
  EXPECT_TRUE(client_tls_allow(c.get(), u8("MiXed.Example"), 13));
  EXPECT_TRUE(client_tls_allow(c.get(), u8("mixed.example"), 13));
  EXPECT_EQ(c->tls_exc_count, 2u);
  for (const char* h : {"MIXED.EXAMPLE", "mixed.example", "mIxEd.ExAmPlE"})
    EXPECT_TRUE(client_tls_allowed(c.get(), u8(h), 13)) << h;
  EXPECT_FALSE(client_tls_allowed(c.get(), u8("sub.mixed.example"), 17));
  EXPECT_FALSE(client_tls_allowed(c.get(), u8("mixed.exampl"), 12));
  for (int i = 0; i < 6; i++) {
    std::string h = "host" + std::to_string(i);
    EXPECT_TRUE(client_tls_allow(c.get(), u8(h), h.size()));
  }
  EXPECT_FALSE(client_tls_allow(c.get(), u8("ninth"), 5));
  EXPECT_TRUE(client_tls_allowed(c.get(), u8("host5"), 5));
  EXPECT_FALSE(client_tls_allowed(c.get(), u8(h200), 200));
  c->tls_err = 9;
  c->tls_reason = 4;
  client_tls_clear(c.get());
  EXPECT_EQ(client_tls_err(c.get()), 0);
  EXPECT_EQ(client_tls_reason(c.get()), 0);
  EXPECT_TRUE(client_tls_allowed(c.get(), u8("host0"), 5));
}

TEST(Trust, Anchors) {
  auto c = httptest::make_client();
  EXPECT_EQ(client_load_trust(c.get(), "/nonexistent/trust.pem"), 0u);
  EXPECT_EQ(c->trust_loaded, 0);
  uint64_t n = client_load_trust_mem(c.get(), trust_bundle_ptr(), trust_bundle_len());
  EXPECT_GT(n, 100u);
  EXPECT_EQ(c->trust_loaded, 1);
  EXPECT_EQ(client_trust_count(c.get()), n);
  EXPECT_EQ(client_load_trust(c.get(), "/nonexistent/trust.pem"), 0u);
  EXPECT_EQ(c->trust_loaded, 1);
  EXPECT_EQ(client_load_trust_mem(c.get(), u8("no certificates here"), 20), 0u);
  EXPECT_EQ(c->trust_loaded, 0);
  // No trust.pem beside the test program: the built-in bundle.
  auto d = httptest::make_client();
  EXPECT_EQ(client_load_trust_default(d.get()), n);
}

TEST(Errors, Numberings) {
  for (uint32_t code = 1; code <= 17; code++) {
    HttpErr e = static_cast<HttpErr>(code);
    EXPECT_EQ(err_of(err_num(e)), e) << code;
    EXPECT_EQ(err_from_code(http_err_num(e)), e) << code;
  }
  EXPECT_EQ(err_num(HttpErr::Blocked), 17u);
  EXPECT_EQ(http_err_num(HttpErr::Blocked), 1u);
  EXPECT_EQ(err_num(HttpErr::Url), 1u);
  EXPECT_EQ(err_num(HttpErr::OutOfMemory), 16u);
  EXPECT_EQ(http_err_num(HttpErr::OutOfMemory), 17u);
  for (uint32_t n : {0u, 16u, 18u}) EXPECT_EQ(err_of(n), HttpErr::OutOfMemory);
  EXPECT_EQ(http_err_num(static_cast<HttpErr>(42)), 99u);
  EXPECT_EQ(err_from_code(99), HttpErr::OutOfMemory);
}

TEST(Errors, NamesAndNotes) {
  const char* names[] = {
      "Blocked",      "Url",      "Scheme",     "Tls",    "Resolve", "Connect",  "Send",
      "Recv",         "Closed",   "Status",     "Header", "Body",    "Encoding", "TooManyRedirects",
      "RedirectLoop", "TooLarge", "OutOfMemory"};
  for (uint32_t code = 1; code <= 17; code++) {
    rt::RtBuf b{};
    err_name_of(static_cast<HttpErr>(code), &b);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.len), names[code - 1]);
    rt::buf_free(&b);
  }
  rt::RtBuf b{};
  fail_into(&b, HttpErr::TooManyRedirects);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.len), "ERR TooManyRedirects\n");
  rt::buf_free(&b);
  uint32_t slot = 0;
  note(&slot, HttpErr::Send);
  EXPECT_EQ(slot, 16u);
  note(&slot, HttpErr::Recv);
  EXPECT_EQ(slot, 17u);
  note(&slot, HttpErr::Closed);
  EXPECT_EQ(slot, 18u);
  uint8_t flag = 0;
  http_fail_note(&flag, &slot, HttpErr::Resolve);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(slot, 5u);
  head_note(&slot, HttpErr::Header);
  EXPECT_EQ(slot, 3u);
  head_note(&slot, HttpErr::Recv);
  EXPECT_EQ(slot, 2u);
  head_note(&slot, HttpErr::Closed);
  EXPECT_EQ(slot, 1u);
}

TEST(Response, ResetKeepsTheFinalUrl) {
  HttpResp r;
  resp_new(&r);
  rt::buf_push_bytes(&r.head, "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n", 25);
  ASSERT_EQ(parse_head(&r), kOk);
  rt::buf_push_bytes(&r.body, "xyz", 3);
  r.media_len = 3;
  r.charset_len = 2;
  memcpy(r.final_url, "http://a/", 9);
  r.final_url_len = 9;
  resp_reset(&r);
  EXPECT_EQ(resp_body_len(&r), 0u);
  EXPECT_EQ(resp_header_count(&r), 0u);
  EXPECT_EQ(resp_media_len(&r), 0u);
  EXPECT_EQ(resp_charset_len(&r), 0u);
  EXPECT_EQ(resp_final_url_len(&r), 9u);
  const uint8_t* v;
  EXPECT_EQ(resp_header(&r, u8("A"), 1, &v), 0u);
  EXPECT_EQ(v, nullptr);
  resp_free(&r);
  resp_free(&r);
  EXPECT_EQ(r.body.data, nullptr);
  resp_new(&r);
  EXPECT_EQ(resp_final_url_len(&r), 0u);
}

TEST(Pool, SlowHandshakeLine) {
  // The line goes to standard error; capture it through a pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int saved = dup(2);
  dup2(fds[1], 2);
  w8_slow_note(u8("quick.example"), 13, 49999);
  w8_slow_note(u8("slow.example"), 12, 120000);
  std::string h200(200, 'h');
  w8_slow_note(u8(h200), 200, 50000);
  dup2(saved, 2);
  close(saved);
  close(fds[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(fds[0]);
  EXPECT_EQ(got, "TLSSLOW  slow.example 120\nTLSSLOW  " + std::string(141, 'h') + " 50\n");
}

TEST(Pool, DropWithoutConnection) {
  auto c = httptest::make_client();
  c->conn_host_len = 5;
  c->conn_port = 80;
  c->no_park = 1;
  rt::buf_push_bytes(&c->inbuf, "abc", 3);
  c->inbuf_pos = 1;
  drop_conn(c.get());
  EXPECT_EQ(c->conn_host_len, 0u);
  EXPECT_EQ(c->conn_port, 0);
  EXPECT_EQ(c->no_park, 0);
  EXPECT_EQ(c->inbuf.len, 0u);
  EXPECT_EQ(c->inbuf_pos, 0u);
  EXPECT_NE(c->inbuf.data, nullptr);
}

TEST(Pool, ParkSlotChoice) {
  auto c = httptest::make_client();
  EXPECT_EQ(park_slot(c.get()), 0u);
  for (uint64_t i = 0; i < kParked; i++) {
    c->parked[i].in_use = 1;
    c->parked[i].stamp = 10 - i % 3;
  }
  // Stamps 10 9 8 10 9 8: the first of the smallest.
  EXPECT_EQ(park_slot(c.get()), 2u);
  for (auto& p : c->parked) p.in_use = 0;
}

TEST(Stock, TypesAndLookups) {
  struct {
    const char* v;
    bool js;
  } cases[] = {{" Text/JavaScript ; charset=utf-8", true},
               {"application/ecmascript", true},
               {"text/javascript1.5", false},
               {"application/x-javascript", false},
               {"text/css", false}};
  for (auto& k : cases) EXPECT_EQ(c071_typ_ist_js(u8(k.v), strlen(k.v)), k.js) << k.v;
  const uint8_t* out = u8("untouched");
  const uint8_t* keep = out;
  EXPECT_EQ(c071_stock_get(u8("http://a/x.js"), 13, &out), 0u);
  EXPECT_EQ(out, keep);
  c071_vorrat_add(u8("http://a/x.js"), 13, u8("one"), 3);
  c071_vorrat_add(u8("http://a/x.js"), 13, u8("two!"), 4);
  EXPECT_EQ(c071_vorrat_n(), 2u);
  EXPECT_EQ(c071_stock_get(u8("http://a/x.j"), 12, &out), 0u);
  EXPECT_EQ(c071_stock_get(u8("http://a/x.js"), 13, &out), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 3), "one");
  EXPECT_EQ(c071_hit(), 1u);
  c071_vorrat_add(u8("http://a/y.js"), 13, u8("late"), 4);
  EXPECT_EQ(c071_vorrat_n(), 2u);
  EXPECT_EQ(c071_stock_get(u8("http://a/y.js"), 13, &out), 0u);
}
