// The HTTP client record and everything that makes, configures, reads and
// frees it; the connection pool (current connection, six parked keep-alive
// slots, dialling, TLS, byte transport); trust anchors and the in-memory
// list of hosts whose certificate failures the user accepted; and the
// process-wide switches of the network layer.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "net/dns/dns.h"
#include "net/http/netstate_standin.h"
#include "net/http/resp.h"
#include "net/http/services_standin.h"
#include "net/url/url.h"
#include "std/sys/net.h"
#include "tls/tls12/tls12.h"
#include "tls/tls13/tls.h"
#include "tls/x509/x509.h"

namespace http {

struct HttpClient;

// The socket record of a connection: descriptor (-1 none), the negative
// error number of a failed connect, the IPv4 peer (first byte most
// significant; 0 for IPv6) and the port.
using NetSock = net::NetConn;

// ---------------------------------------------------------------------------
// Hooks: records whose first word is the function; the record is passed last.
// ---------------------------------------------------------------------------

// The tap's answer to a request. kind: 0 go on, 1 go on with the non-empty
// replacements, 2 answer from status/answer_head/answer_body, 3 refuse.
struct Verdict {
  int32_t kind;
  const uint8_t* method;
  uint64_t method_len;
  const uint8_t* url;
  uint64_t url_len;
  const uint8_t* body;
  uint64_t body_len;
  int32_t status;
  const uint8_t* answer_head;
  uint64_t answer_head_len;
  const uint8_t* answer_body;
  uint64_t answer_body_len;
};

struct TapReqHook {
  bool (*fn)(uint64_t ctx, uint64_t seq, const uint8_t* method, uint64_t mn, const uint8_t* url,
             uint64_t un, const uint8_t* body, uint64_t bn, Verdict* v, TapReqHook* self);
};
struct TapRespHook {
  bool (*fn)(uint64_t ctx, uint64_t seq, HttpResp* r, uint64_t elapsed_us, bool success,
             TapRespHook* self);
};
struct ShieldHook {
  bool (*fn)(uint64_t shield, const uint8_t* url, uint64_t n, ShieldHook* self);
};
struct PrefetchHook {
  bool (*fn)(HttpClient* c, const uint8_t* url, uint64_t n, HttpResp* r, PrefetchHook* self);
};

extern TapReqHook tap_req_stub;
extern TapRespHook tap_resp_stub;
extern ShieldHook shield_stub;
extern PrefetchHook pf_stub;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

inline constexpr uint64_t kParked = 6;
inline constexpr uint64_t kHostCap = 256;
inline constexpr uint64_t kUaCap = 128;
inline constexpr uint64_t kAcceptCap = 160;
inline constexpr uint64_t kExcHosts = 8;
inline constexpr uint64_t kExcEntry = 64;
inline constexpr uint64_t kH2SessionBytes = 8192;

// One parked keep-alive connection; in_use 0 = free.
struct ParkedConn {
  NetSock conn;
  tls::TlsConn tls;
  tls12::Tls12Conn tls12;
  int32_t tls_minor;
  uint8_t tls_on;
  uint8_t conn_https;
  rt::RtBuf inbuf;
  uint64_t inbuf_pos;
  uint8_t conn_host[kHostCap];
  uint64_t conn_host_len;
  uint16_t conn_port;
  uint8_t in_use;
  uint8_t no_park;
  void* h2_session;
  uint64_t stamp;
};

struct HttpClient {
  dns::Resolver resolver;
  int32_t dns_error;
  uint64_t addr_tries;
  netstate::CookieJar jar;
  netstate::HttpCache cache;
  NetSock conn;
  tls::TlsConn tls;
  tls12::Tls12Conn tls12;
  int32_t tls_minor;
  x509::TrustStore trust;
  uint8_t tls_on;
  uint8_t conn_https;
  uint8_t trust_loaded;
  int32_t tls_reason;
  uint8_t tls_exc[kExcHosts][kExcEntry];
  uint64_t tls_exc_count;
  int32_t tls_err;
  uint64_t tls_handshakes;
  int32_t last_suite;
  rt::RtBuf inbuf;
  uint64_t inbuf_pos;
  uint8_t conn_host[kHostCap];
  uint64_t conn_host_len;
  uint16_t conn_port;
  uint8_t conn_open;
  uint64_t timeout_ms;
  uint8_t cache_on;
  uint8_t gzip_on;
  uint8_t keepalive_on;
  int32_t max_redirects;
  uint64_t sockets;
  uint64_t reused;
  uint64_t requests;
  uint64_t redirects;
  uint64_t now;
  uint64_t tap_ctx;
  TapReqHook* tap_request;
  TapRespHook* tap_response;
  uint64_t tap_seen;
  uint8_t ua[kUaCap];
  uint64_t ua_len;
  uint8_t accept[kAcceptCap];
  uint64_t accept_len;
  uint64_t shield;
  ShieldHook* shield_hook;
  rt::RtBuf extra_headers;
  uint8_t cookies_on;
  uint8_t follow;
  PrefetchHook* prefetch_hook;
  uint8_t prefetch_on;
  ParkedConn parked[kParked];
  uint8_t park_on;
  uint8_t no_park;
  uint64_t park_hits;
  uint8_t h2_on;
  uint8_t no_h2;
  void* h2_session;
  uint64_t h2_streams;
  uint64_t h2_conc;
};

// ---------------------------------------------------------------------------
// Lifecycle, settings, readers
// ---------------------------------------------------------------------------

HttpClient* client_new(HttpClient* c);
bool client_init(HttpClient* c);
void client_free(HttpClient* c);

void client_set_timeout(HttpClient* c, uint64_t ms);
void client_set_cache(HttpClient* c, bool on);
void client_set_gzip(HttpClient* c, bool on);
void client_set_keepalive(HttpClient* c, bool on);
void client_set_max_redirects(HttpClient* c, int32_t n);
void client_set_cookies(HttpClient* c, bool on);
void client_set_follow(HttpClient* c, bool on);
void client_set_now(HttpClient* c, uint64_t seconds);
void client_set_park(HttpClient* c, bool on);
void client_set_h2(HttpClient* c, bool on);
void client_set_prefetch(HttpClient* c, PrefetchHook* hook, bool on);
void client_set_shield(HttpClient* c, uint64_t shield);
void client_set_shield_hook(HttpClient* c, ShieldHook* hook);
void client_set_tap(HttpClient* c, uint64_t ctx, TapReqHook* req, TapRespHook* resp);
void client_clear_tap(HttpClient* c);
void client_set_ua(HttpClient* c, const uint8_t* text, uint64_t n);
void client_set_accept(HttpClient* c, const uint8_t* text, uint64_t n);
void client_set_headers(HttpClient* c, const uint8_t* text, uint64_t n);
void client_add_headers(HttpClient* c, const uint8_t* text, uint64_t n);
void client_clear_headers(HttpClient* c);

const uint8_t* client_ua_ptr(const HttpClient* c);
uint64_t client_ua_len(const HttpClient* c);
const uint8_t* client_accept_ptr(const HttpClient* c);
uint64_t client_accept_len(const HttpClient* c);
const uint8_t* client_xhdr_ptr(const HttpClient* c);
uint64_t client_xhdr_len(const HttpClient* c);
bool client_follow(const HttpClient* c);
netstate::CookieJar* client_jar(HttpClient* c);
netstate::HttpCache* client_cache(HttpClient* c);
dns::Resolver* client_resolver(HttpClient* c);
uint64_t client_shield(const HttpClient* c);
uint64_t client_tap_seen(const HttpClient* c);
bool client_h2_on(const HttpClient* c);
bool client_h2_active(const HttpClient* c);
uint64_t client_h2_streams(const HttpClient* c);
uint64_t client_h2_conc(const HttpClient* c);
uint64_t client_park_hits(const HttpClient* c);
int32_t client_dns_error(const HttpClient* c);
uint64_t client_addr_tries(const HttpClient* c);
uint64_t client_sockets(const HttpClient* c);
uint64_t client_reused(const HttpClient* c);
uint64_t client_requests(const HttpClient* c);
uint64_t client_redirects(const HttpClient* c);
// `now` when set, else the real-time clock in whole seconds.
uint64_t client_now(const HttpClient* c);

bool client_fragt_schild(HttpClient* c, const uint8_t* url, uint64_t n);
uint64_t client_cookie_header(HttpClient* c, const uint8_t* url, uint64_t n, rt::RtBuf* out);
bool client_cache_fresh(HttpClient* c, const uint8_t* url, uint64_t n);

// True when the name occurs anywhere in the process environment block.
bool env_flag(const uint8_t* name, uint64_t n);
void client_h2_env(HttpClient* c);

Verdict* verdict_new(Verdict* v);
// A response from a tap answer of kind 2.
HttpErr fulfil(HttpResp* r, const Verdict* v);

// Appends the length (u32 little-endian) and then the bytes.
void batch_add(rt::RtBuf* b, const uint8_t* data, uint64_t n);

// ---------------------------------------------------------------------------
// Process-wide switches
// ---------------------------------------------------------------------------

void http_breath_set(atem::Hook* hook);
void http_yield_set(atem::Hook* hook);
void http_nb_aus();
uint64_t http_nb_selftest();
void http_window_fd_set(int32_t fd);
void http_abort_set(uint64_t word);
uint64_t http_abort_n();
uint64_t http_waiting();
uint64_t http_atem_n();
void atmen(uint64_t kind);
uint32_t readable_wait(int32_t fd, uint64_t ms);
void http_quickack(uint64_t word);

// ---------------------------------------------------------------------------
// Connection pool
// ---------------------------------------------------------------------------

HttpErr want_conn(HttpClient* c, const url::Url* u);
void drop_conn(HttpClient* c);
// True when at least one byte was appended to inbuf; false at end of stream
// (*error false) or on failure (*error true).
bool pump(HttpClient* c, bool* error);
bool send_all(HttpClient* c, const uint8_t* data, uint64_t n);
NetSock dial(HttpClient* c, const udp::IpAddr& addr, uint16_t port, uint64_t timeout_ms,
             bool* connected);
uint64_t park_find(const HttpClient* c, const uint8_t* host, uint64_t hn, uint16_t port,
                   bool https);
uint64_t park_slot(const HttpClient* c);
void swap_slot(HttpClient* c, uint64_t index);
ParkedConn* parked_new(ParkedConn* p);
uint64_t w8_clock_us();
void w8_slow_note(const uint8_t* host, uint64_t n, uint64_t us);
// Failure-marking helpers: set the flag, answer success.
HttpErr tls_note(bool* flag);
HttpErr tls_note_why(bool* flag, int32_t* slot, int32_t reason);
HttpErr tls_note_len(bool* flag);
HttpErr dns_fail(bool* flag);
NetSock conn_fail(bool* flag);
// Process-wide connection counters (also read as c071_* by the exchange).
void count_socket();
void count_reuse();
void count_handshake();

// ---------------------------------------------------------------------------
// Trust anchors and certificate exceptions
// ---------------------------------------------------------------------------

uint64_t client_load_trust(HttpClient* c, const char* path);
uint64_t client_load_trust_mem(HttpClient* c, const uint8_t* pem, uint64_t n);
// trust.pem beside the executable, else the built-in bundle.
uint64_t client_load_trust_default(HttpClient* c);
uint64_t client_trust_count(const HttpClient* c);
int32_t client_tls_err(const HttpClient* c);
int32_t client_tls_reason(const HttpClient* c);
int32_t client_tls_minor(const HttpClient* c);
uint64_t client_tls_handshakes(const HttpClient* c);
int32_t client_last_suite(const HttpClient* c);
void client_tls_clear(HttpClient* c);
bool client_tls_allow(HttpClient* c, const uint8_t* host, uint64_t n);
bool client_tls_allowed(const HttpClient* c, const uint8_t* host, uint64_t n);
uint8_t exc_low(uint8_t c);
// The built-in root certificates as PEM text.
const uint8_t* trust_bundle_ptr();
uint64_t trust_bundle_len();

}  // namespace http
