// HttpClient: defaults, set-up and release, settings and readers, the
// environment flags, the tap's Verdict and fulfil, and the process-wide
// switches of the network layer.
#include "net/http/client.h"

#include <cstring>

#include "net/dns/dnsconf.h"
#include "net/dns/udp.h"
#include "net/h2/hpack.h"
#include "net/http/wire.h"
#include "std/sys/env.h"

namespace http {

namespace {

bool tap_req_pass(uint64_t, uint64_t, const uint8_t*, uint64_t, const uint8_t*, uint64_t,
                  const uint8_t*, uint64_t, Verdict*, TapReqHook*) {
  return true;
}
bool tap_resp_pass(uint64_t, uint64_t, HttpResp*, uint64_t, bool, TapRespHook*) {
  return true;
}
bool shield_pass(uint64_t, const uint8_t*, uint64_t, ShieldHook*) {
  return false;
}
bool pf_pass(HttpClient*, const uint8_t*, uint64_t, HttpResp*, PrefetchHook*) {
  return false;
}

uint64_t real_time_s() {
  uint64_t ts[2] = {0, 0};
  rt::win_syscall(rt::SYS_clock_gettime, 0, reinterpret_cast<uint64_t>(ts));
  return ts[0];
}

void copy_cut(uint8_t* dst, uint64_t* dst_len, uint64_t cap, const uint8_t* src, uint64_t n) {
  if (n > cap) n = cap;
  if (n) std::memcpy(dst, src, n);
  *dst_len = n;
}

// Appends all bytes or none.
void append_whole(rt::RtBuf* b, const uint8_t* data, uint64_t n) {
  if (n == 0) return;
  rt::buf_grow(b, b->len + n);
  if (b->cap < b->len + n) return;
  std::memcpy(b->data + b->len, data, n);
  b->len += n;
}

}  // namespace

TapReqHook tap_req_stub{tap_req_pass};
TapRespHook tap_resp_stub{tap_resp_pass};
ShieldHook shield_stub{shield_pass};
PrefetchHook pf_stub{pf_pass};

HttpClient* client_new(HttpClient* c) {
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  dns::resolver_new(c->resolver);
  netstate::cache_new(&c->cache);
  c->conn = NetSock{-1, 0, 0, 0};
  tls::tls_new(&c->tls);
  tls12::tls12_new(&c->tls12);
  x509::store_new(&c->trust);
  c->timeout_ms = 10000;
  c->cache_on = 1;
  c->gzip_on = 1;
  c->keepalive_on = 1;
  c->max_redirects = 20;
  c->tap_request = &tap_req_stub;
  c->tap_response = &tap_resp_stub;
  c->shield_hook = &shield_stub;
  c->cookies_on = 1;
  c->follow = 1;
  c->prefetch_hook = &pf_stub;
  ParkedConn slot;
  parked_new(&slot);
  for (uint64_t i = 0; i < kParked; i++) c->parked[i] = slot;
  c->park_on = 1;
  return c;
}

bool client_init(HttpClient* c) {
  static const char kNoPark[] = "TAVREL_NOPARK";
  if (env_flag(reinterpret_cast<const uint8_t*>(kNoPark), sizeof kNoPark - 1)) c->park_on = 0;
  dns::resolver_init_env(c->resolver);
  if (!netstate::jar_init(&c->jar)) return false;
  if (!netstate::cache_init(&c->cache)) return false;
  return true;
}

void client_free(HttpClient* c) {
  drop_conn(c);
  for (uint64_t i = 0; i < kParked; i++) {
    if (!c->parked[i].in_use) continue;
    swap_slot(c, i);
    drop_conn(c);
  }
  buf_release(&c->extra_headers);
  if (c->jar.slots) rt::heap_free(c->jar.slots, c->jar.cap);
  c->jar = netstate::CookieJar{};
  if (c->cache.slots) {
    netstate::cache_clear(&c->cache);
    rt::heap_free(c->cache.slots, c->cache.cap);
    c->cache.slots = nullptr;
    c->cache.len = 0;
    c->cache.cap = 0;
  }
  x509::store_free(&c->trust);
  buf_release(&c->inbuf);
  for (uint64_t i = 0; i < kParked; i++) buf_release(&c->parked[i].inbuf);
}

void client_set_timeout(HttpClient* c, uint64_t ms) {
  c->timeout_ms = ms;
}
void client_set_cache(HttpClient* c, bool on) {
  c->cache_on = on;
}
void client_set_gzip(HttpClient* c, bool on) {
  c->gzip_on = on;
}
void client_set_keepalive(HttpClient* c, bool on) {
  c->keepalive_on = on;
}
void client_set_max_redirects(HttpClient* c, int32_t n) {
  c->max_redirects = n;
}
void client_set_cookies(HttpClient* c, bool on) {
  c->cookies_on = on;
}
void client_set_follow(HttpClient* c, bool on) {
  c->follow = on;
}
void client_set_now(HttpClient* c, uint64_t seconds) {
  c->now = seconds;
}
void client_set_park(HttpClient* c, bool on) {
  c->park_on = on;
}

void client_set_h2(HttpClient* c, bool on) {
  c->h2_on = on;
  if (on) h2::h2_tables_init();
}

void client_set_prefetch(HttpClient* c, PrefetchHook* hook, bool on) {
  c->prefetch_hook = hook;
  c->prefetch_on = on;
}

void client_set_shield(HttpClient* c, uint64_t shield) {
  c->shield = shield;
}
void client_set_shield_hook(HttpClient* c, ShieldHook* hook) {
  c->shield_hook = hook;
}

void client_set_tap(HttpClient* c, uint64_t ctx, TapReqHook* req, TapRespHook* resp) {
  c->tap_ctx = ctx;
  c->tap_request = req;
  c->tap_response = resp;
}

void client_clear_tap(HttpClient* c) {
  c->tap_ctx = 0;
  c->tap_request = &tap_req_stub;
  c->tap_response = &tap_resp_stub;
}

void client_set_ua(HttpClient* c, const uint8_t* text, uint64_t n) {
  copy_cut(c->ua, &c->ua_len, kUaCap, text, n);
}

void client_set_accept(HttpClient* c, const uint8_t* text, uint64_t n) {
  copy_cut(c->accept, &c->accept_len, kAcceptCap, text, n);
}

void client_set_headers(HttpClient* c, const uint8_t* text, uint64_t n) {
  c->extra_headers.len = 0;
  append_whole(&c->extra_headers, text, n);
}

void client_add_headers(HttpClient* c, const uint8_t* text, uint64_t n) {
  append_whole(&c->extra_headers, text, n);
}

void client_clear_headers(HttpClient* c) {
  c->extra_headers.len = 0;
}

const uint8_t* client_ua_ptr(const HttpClient* c) {
  return c->ua;
}
uint64_t client_ua_len(const HttpClient* c) {
  return c->ua_len;
}
const uint8_t* client_accept_ptr(const HttpClient* c) {
  return c->accept;
}
uint64_t client_accept_len(const HttpClient* c) {
  return c->accept_len;
}
const uint8_t* client_xhdr_ptr(const HttpClient* c) {
  return c->extra_headers.data;
}
uint64_t client_xhdr_len(const HttpClient* c) {
  return c->extra_headers.len;
}
bool client_follow(const HttpClient* c) {
  return c->follow;
}
netstate::CookieJar* client_jar(HttpClient* c) {
  return &c->jar;
}
netstate::HttpCache* client_cache(HttpClient* c) {
  return &c->cache;
}
dns::Resolver* client_resolver(HttpClient* c) {
  return &c->resolver;
}
uint64_t client_shield(const HttpClient* c) {
  return c->shield;
}
uint64_t client_tap_seen(const HttpClient* c) {
  return c->tap_seen;
}
bool client_h2_on(const HttpClient* c) {
  return c->h2_on;
}
bool client_h2_active(const HttpClient* c) {
  return c->h2_session != nullptr;
}
uint64_t client_h2_streams(const HttpClient* c) {
  return c->h2_streams;
}
uint64_t client_h2_conc(const HttpClient* c) {
  return c->h2_conc;
}
uint64_t client_park_hits(const HttpClient* c) {
  return c->park_hits;
}
int32_t client_dns_error(const HttpClient* c) {
  return c->dns_error;
}
uint64_t client_addr_tries(const HttpClient* c) {
  return c->addr_tries;
}
uint64_t client_sockets(const HttpClient* c) {
  return c->sockets;
}
uint64_t client_reused(const HttpClient* c) {
  return c->reused;
}
uint64_t client_requests(const HttpClient* c) {
  return c->requests;
}
uint64_t client_redirects(const HttpClient* c) {
  return c->redirects;
}
uint64_t client_now(const HttpClient* c) {
  return c->now ? c->now : real_time_s();
}

bool client_fragt_schild(HttpClient* c, const uint8_t* url, uint64_t n) {
  if (c->shield == 0) return false;
  return c->shield_hook->fn(c->shield, url, n, c->shield_hook);
}

uint64_t client_cookie_header(HttpClient* c, const uint8_t* text, uint64_t n, rt::RtBuf* out) {
  if (!c->cookies_on) return 0;
  url::Url u;
  url::url_new(&u);
  if (!url::url_parse_rel(nullptr, text, n, &u)) return 0;
  bool secure = ci_lit(u.scheme, u.scheme_len, "https");
  return netstate::jar_header_ex(&c->jar, u.host, u.host_len, u.path, u.path_len, secure,
                                 client_now(c), out, true, true);
}

bool client_cache_fresh(HttpClient* c, const uint8_t* url, uint64_t n) {
  if (!c->cache_on) return false;
  bool fresh = false;
  int64_t slot = netstate::cache_lookup(&c->cache, url, n, client_now(c), &fresh);
  return slot >= 0 && fresh;
}

bool env_flag(const uint8_t* name, uint64_t n) {
  rt::RtBuf blob{};
  if (!env::environ_blob(&blob)) {
    rt::buf_free(&blob);
    return false;
  }
  bool found = false;
  for (uint64_t i = 0; !found && i + n <= blob.len; i++)
    found = std::memcmp(blob.data + i, name, n) == 0;
  rt::buf_free(&blob);
  return found;
}

void client_h2_env(HttpClient* c) {
  static const char kH2[] = "TAVREL_H2";
  if (env_flag(reinterpret_cast<const uint8_t*>(kH2), sizeof kH2 - 1)) {
    c->h2_on = 1;
    h2::h2_tables_init();
  }
}

Verdict* verdict_new(Verdict* v) {
  std::memset(v, 0, sizeof *v);
  v->status = 200;
  return v;
}

HttpErr fulfil(HttpResp* r, const Verdict* v) {
  resp_reset(r);
  push_cstr(&r->head, "HTTP/1.1 ");
  rt::buf_push_dec_u64(&r->head, uint64_t(uint32_t(v->status)));
  push_cstr(&r->head, " ok\r\n");
  if (v->answer_head_len) {
    push_bytes(&r->head, v->answer_head, v->answer_head_len);
    if (r->head.len > 1 && r->head.data[r->head.len - 1] != '\n') push_cstr(&r->head, "\r\n");
  }
  push_cstr(&r->head, "\r\n");
  HttpErr e = parse_head(r);
  if (!ok(e)) return e;
  if (v->answer_body_len) {
    if (v->answer_body_len > kBodyMax) return HttpErr::TooLarge;
    push_bytes(&r->body, v->answer_body, v->answer_body_len);
  }
  split_content_type(r);
  r->wire_len = r->body.len;
  r->keep_conn = 0;
  return kOk;
}

void batch_add(rt::RtBuf* b, const uint8_t* data, uint64_t n) {
  u32_put(b, uint32_t(n));
  push_bytes(b, data, n);
}

// ---------------------------------------------------------------------------
// Process-wide switches
// ---------------------------------------------------------------------------

namespace {

// The socket layer takes plain functions; this one hands its turn to the
// breathing hook record the wait layer keeps.
void socket_breath(uint64_t site) {
  atem::Hook* h = atem::wait_state.breath;
  if (h) h->fn(site, h);
}

void socket_yield(uint64_t site) {
  atem::Hook* h = atem::wait_state.yield;
  if (h) h->fn(site, h);
}

}  // namespace

void http_breath_set(atem::Hook* hook) {
  atem::wait_state.breath = hook;
  udp::udp_breath_set(hook ? socket_breath : nullptr);
}

void http_yield_set(atem::Hook* hook) {
  atem::wait_state.yield = hook;
  if (!udp::udp_nb_forbidden()) udp::udp_yield_set(hook ? socket_yield : nullptr);
}

void http_nb_aus() {
  udp::udp_breath_set(nullptr);
  udp::udp_yield_set(nullptr);
  udp::udp_nb_forbid();
}

uint64_t http_nb_selftest() {
  return udp::udp_nb_selftest();
}

void http_window_fd_set(int32_t fd) {
  atem::wait_state.wake_fd = fd;
}

void http_abort_set(uint64_t word) {
  if (word == 0) {
    atem::wait_state.abort_word.store(0, std::memory_order_relaxed);
    return;
  }
  if (atem::wait_state.in_wait.load(std::memory_order_relaxed) != 0)
    atem::wait_state.abort_word.store(word, std::memory_order_relaxed);
}

uint64_t http_abort_n() {
  return atem::wait_state.abort_n.load(std::memory_order_relaxed);
}
uint64_t http_waiting() {
  return atem::wait_state.in_wait.load(std::memory_order_relaxed);
}
uint64_t http_atem_n() {
  return atem::atem_n();
}
void atmen(uint64_t kind) {
  atem::atem(kind);
}
uint32_t readable_wait(int32_t fd, uint64_t ms) {
  return atem::readable_wait(fd, ms);
}
void http_quickack(uint64_t word) {
  tls::quickack_set(word);
}

}  // namespace http
