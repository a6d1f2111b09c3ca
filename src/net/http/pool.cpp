// The connection pool: the current connection and six parked keep-alive
// slots, name lookup and TCP connects, the TLS 1.3 handshake with its TLS
// 1.2 fallback, the HTTP/2 session after an "h2" agreement, and the byte
// transport over TLS or the plain socket.
#include <atomic>
#include <cstring>

#include "net/dns/dns.h"
#include "net/dns/udp.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "vclock/vclock.h"

namespace http {

namespace {

std::atomic<uint64_t> g_sockets{0};
std::atomic<uint64_t> g_reused{0};
std::atomic<uint64_t> g_handshakes{0};

constexpr uint64_t kReadStep = 16384;
constexpr uint64_t kFirstRoundCapMs = 1000;

bool key_matches(const uint8_t* host, uint64_t hn, uint16_t port, bool https, const uint8_t* chost,
                 uint64_t chn, uint16_t cport, bool chttps) {
  return cport == port && chttps == https && ci_eq(chost, chn, host, hn);
}

void note_reuse(HttpClient* c) {
  c->reused++;
  count_reuse();
}

// The socket, counters, time-outs and TCP_NODELAY of a new connection.
void adopt_socket(HttpClient* c, const NetSock& s) {
  c->conn = s;
  c->conn_open = 1;
  c->sockets++;
  count_socket();
  net::set_timeout(&c->conn, c->timeout_ms);
  net::set_no_delay(&c->conn, true);
}

// Dials the answer's addresses in order; true on the first that connects.
bool dial_round(HttpClient* c, const dns::DnsAnswer& ans, uint16_t port, bool first_round,
                NetSock* out) {
  uint64_t n = ans.count < dns::kMaxAnswer ? ans.count : dns::kMaxAnswer;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t t = c->timeout_ms;
    if (first_round) {
      if (i + 1 < n && t > kFirstRoundCapMs) t = kFirstRoundCapMs;
      atem::atem(4);
    }
    bool connected = false;
    NetSock s = dial(c, ans.addrs[i], port, t, &connected);
    if (connected) {
      *out = s;
      return true;
    }
  }
  return false;
}

// Swaps in the parked connection of the key, when there is one.
bool take_parked(HttpClient* c, const uint8_t* host, uint64_t hn, uint16_t port, bool https) {
  uint64_t hit = park_find(c, host, hn, port, https);
  if (hit >= kParked) return false;
  swap_slot(c, hit);
  note_reuse(c);
  c->park_hits++;
  return true;
}

bool offer_h2(const HttpClient* c) {
  return c->h2_on && !c->no_h2;
}

void after_handshake(HttpClient* c, int32_t minor, uint32_t suite, const uint8_t* alpn,
                     uint64_t alpn_len) {
  c->tls_on = 1;
  c->tls_minor = minor;
  c->tls_err = 0;
  c->tls_handshakes++;
  count_handshake();
  c->last_suite = int32_t(suite);
  if (offer_h2(c) && alpn_len == 2 && alpn[0] == 'h' && alpn[1] == '2') h2_session_make(c);
}

}  // namespace

void count_socket() {
  g_sockets.fetch_add(1, std::memory_order_relaxed);
}
void count_reuse() {
  g_reused.fetch_add(1, std::memory_order_relaxed);
}
void count_handshake() {
  g_handshakes.fetch_add(1, std::memory_order_relaxed);
}
uint64_t c071_sockets() {
  return g_sockets.load(std::memory_order_relaxed);
}
uint64_t c071_reused() {
  return g_reused.load(std::memory_order_relaxed);
}
uint64_t c071_handshakes() {
  return g_handshakes.load(std::memory_order_relaxed);
}

ParkedConn* parked_new(ParkedConn* p) {
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->conn.fd = -1;
  tls::tls_new(&p->tls);
  tls12::tls12_new(&p->tls12);
  return p;
}

uint64_t park_find(const HttpClient* c, const uint8_t* host, uint64_t hn, uint16_t port,
                   bool https) {
  for (uint64_t i = 0; i < kParked; i++) {
    const ParkedConn& p = c->parked[i];
    if (p.in_use &&
        key_matches(host, hn, port, https, p.conn_host, p.conn_host_len, p.conn_port, p.conn_https))
      return i;
  }
  return kParked;
}

uint64_t park_slot(const HttpClient* c) {
  for (uint64_t i = 0; i < kParked; i++)
    if (!c->parked[i].in_use) return i;
  uint64_t best = 0;
  for (uint64_t i = 1; i < kParked; i++)
    if (c->parked[i].stamp < c->parked[best].stamp) best = i;
  return best;
}

void swap_slot(HttpClient* c, uint64_t index) {
  if (index >= kParked) rt::panic("parked slot out of range");
  ParkedConn& p = c->parked[index];
  ParkedConn cur;
  cur.conn = c->conn;
  cur.tls = c->tls;
  cur.tls12 = c->tls12;
  cur.tls_minor = c->tls_minor;
  cur.tls_on = c->tls_on;
  cur.conn_https = c->conn_https;
  cur.inbuf = c->inbuf;
  cur.inbuf_pos = c->inbuf_pos;
  std::memcpy(cur.conn_host, c->conn_host, kHostCap);
  cur.conn_host_len = c->conn_host_len;
  cur.conn_port = c->conn_port;
  cur.in_use = c->conn_open;
  cur.no_park = c->no_park;
  cur.h2_session = c->h2_session;
  c->conn = p.conn;
  c->tls = p.tls;
  c->tls12 = p.tls12;
  c->tls_minor = p.tls_minor;
  c->tls_on = p.tls_on;
  c->conn_https = p.conn_https;
  c->inbuf = p.inbuf;
  c->inbuf_pos = p.inbuf_pos;
  std::memcpy(c->conn_host, p.conn_host, kHostCap);
  c->conn_host_len = p.conn_host_len;
  c->conn_port = p.conn_port;
  c->conn_open = p.in_use;
  c->no_park = p.no_park;
  c->h2_session = p.h2_session;
  cur.stamp = c->requests;
  p = cur;
  // The TLS records point at the socket record they run over; it moved.
  c->tls.sock = &c->conn;
  c->tls12.sock = &c->conn;
  p.tls.sock = &p.conn;
  p.tls12.sock = &p.conn;
}

NetSock dial(HttpClient* c, const udp::IpAddr& addr, uint16_t port, uint64_t timeout_ms,
             bool* connected) {
  *connected = false;
  c->addr_tries++;
  int64_t fd = udp::tcp_connect(addr, port, timeout_ms);
  if (fd < 0) return NetSock{-1, int32_t(fd), 0, 0};
  *connected = true;
  uint32_t ip4 = addr.is_v6 ? 0 : udp::ip4_octets(addr);
  return NetSock{int32_t(fd), 0, ip4, port};
}

HttpErr want_conn(HttpClient* c, const url::Url* u) {
  bool https = ci_lit(u->scheme, u->scheme_len, "https");
  const uint8_t* host = u->host;
  uint64_t hn = u->host_len;
  if (c->conn_open) {
    if (key_matches(host, hn, u->port, https, c->conn_host, c->conn_host_len, c->conn_port,
                    c->conn_https)) {
      note_reuse(c);
      return kOk;
    }
    if (!c->park_on || !c->keepalive_on || c->no_park) {
      drop_conn(c);
    } else {
      if (take_parked(c, host, hn, u->port, https)) return kOk;
      swap_slot(c, park_slot(c));
      drop_conn(c);
    }
  } else if (c->park_on && c->keepalive_on) {
    if (take_parked(c, host, hn, u->port, https)) return kOk;
  }

  // Name lookup; an IPv6 literal loses its brackets.
  const uint8_t* name = host;
  uint64_t nn = hn;
  if (nn >= 2 && name[0] == '[' && name[nn - 1] == ']') {
    name++;
    nn -= 2;
  }
  atem::atem(3);
  dns::DnsAnswer ans;
  dns::answer_new(ans);
  dns::DnsResult res = dns::resolve(c->resolver, name, nn, 3, ans);
  c->dns_error = res.ok ? 0 : res.code;
  if (!res.ok || ans.count == 0) return HttpErr::Resolve;

  NetSock s;
  if (!dial_round(c, ans, u->port, true, &s)) return HttpErr::Connect;
  adopt_socket(c, s);
  if (hn <= kHostCap) {
    std::memcpy(c->conn_host, host, hn);
    c->conn_host_len = hn;
  } else {
    c->conn_host_len = 0;
  }
  c->conn_port = u->port;
  c->conn_https = https;
  c->inbuf.len = 0;
  c->inbuf_pos = 0;
  if (!https) return kOk;

  // TLS 1.3.
  if (hn > 255) {
    drop_conn(c);
    return HttpErr::Tls;
  }
  bool insecure = client_tls_allowed(c, host, hn);
  tls::tls_init(&c->tls, &c->conn, &c->trust, host, hn, client_now(c));
  tls::tls_set_insecure(&c->tls, insecure);
  tls::tls_set_h2(&c->tls, offer_h2(c));
  atem::atem(4);
  uint64_t t0 = w8_clock_us();
  uint32_t st = tls::tls_handshake(&c->tls);
  uint32_t num = st == 0 ? 0 : tls::tls_err_num(st);
  w8_slow_note(host, hn, w8_clock_us() - t0);
  c->tls_reason = int32_t(tls::tls_verify_reason(&c->tls));
  if (num == 0) {
    after_handshake(c, 3, tls::tls_suite(&c->tls), tls::tls_alpn_ptr(&c->tls),
                    tls::tls_alpn_len(&c->tls));
    return kOk;
  }
  c->tls_err = int32_t(num);
  tls::tls_free(&c->tls);
  tls::tls_new(&c->tls);
  if (num != 4 && num != 6 && num != 8) {
    drop_conn(c);
    return HttpErr::Tls;
  }

  // TLS 1.2 on a fresh socket.
  if (c->conn.fd >= 0) net::close(&c->conn);
  c->conn.fd = -1;
  c->conn_open = 0;
  if (!dial_round(c, ans, u->port, false, &s)) {
    drop_conn(c);
    return HttpErr::Connect;
  }
  adopt_socket(c, s);
  tls12::tls12_init(&c->tls12, &c->conn, &c->trust, host, hn, client_now(c));
  tls12::tls12_set_insecure(&c->tls12, insecure);
  tls12::tls12_set_h2(&c->tls12, offer_h2(c));
  uint32_t st12 = tls12::tls12_handshake(&c->tls12);
  c->tls_reason = int32_t(tls12::tls12_verify_reason(&c->tls12));
  if (st12 == 0) {
    after_handshake(c, 2, tls12::tls12_suite(&c->tls12), tls12::tls12_alpn_ptr(&c->tls12),
                    tls12::tls12_alpn_len(&c->tls12));
    return kOk;
  }
  c->tls_err = int32_t(100 + tls12::tls12_err_num(st12));
  tls12::tls12_free(&c->tls12);
  tls12::tls12_new(&c->tls12);
  drop_conn(c);
  return HttpErr::Tls;
}

void drop_conn(HttpClient* c) {
  if (c->conn_open) {
    if (c->tls_on) {
      if (c->tls_minor == 2) {
        if (!c->tls12.closed) tls12::tls12_close(&c->tls12);
        c->tls12.closed = 1;
        tls12::tls12_free(&c->tls12);
        tls12::tls12_new(&c->tls12);
      } else {
        if (c->tls.established && !c->tls.closed) tls::tls_close(&c->tls);
        c->tls.closed = true;
        tls::tls_free(&c->tls);
        tls::tls_new(&c->tls);
      }
    }
    c->tls_minor = 0;
    if (c->conn.fd >= 0) {
      net::close(&c->conn);
      c->conn.fd = -1;
    }
    c->conn_open = 0;
    c->tls_on = 0;
  }
  c->conn_host_len = 0;
  c->conn_port = 0;
  c->no_park = 0;
  if (c->h2_session) {
    h2s::h2s_release(static_cast<h2s::H2Conn*>(c->h2_session));
    c->h2_session = nullptr;
  }
  c->inbuf.len = 0;
  c->inbuf_pos = 0;
}

bool pump(HttpClient* c, bool* error) {
  *error = false;
  atem::atem(5);
  if (!c->tls_on) atem::readable_wait(c->conn.fd, c->timeout_ms);
  // A fully consumed buffer starts again at its front, so that a long body
  // read through it does not grow it.
  if (c->inbuf_pos != 0 && c->inbuf_pos == c->inbuf.len) {
    c->inbuf.len = 0;
    c->inbuf_pos = 0;
  }
  rt::buf_grow(&c->inbuf, c->inbuf.len + kReadStep);
  if (c->inbuf.cap < c->inbuf.len + kReadStep) {
    *error = true;
    return false;
  }
  uint8_t* dst = c->inbuf.data + c->inbuf.len;
  uint64_t got = 0;
  if (c->tls_on && c->tls_minor == 3) {
    tls::TlsIo io = tls::tls_read(&c->tls, dst, kReadStep);
    if (io.status != 0) {
      *error = true;
      return false;
    }
    got = io.count;
  } else if (c->tls_on && c->tls_minor == 2) {
    tls::TlsIo io = tls12::tls12_read(&c->tls12, dst, kReadStep);
    if (io.status != 0) {
      *error = true;
      return false;
    }
    got = io.count;
  } else {
    net::NetResult r = net::read(&c->conn, dst, kReadStep);
    if (r.status != 0) {
      *error = true;
      return false;
    }
    got = r.count;
  }
  if (got == 0) return false;
  c->inbuf.len += got;
  atem::atem(0);
  return true;
}

bool send_all(HttpClient* c, const uint8_t* data, uint64_t n) {
  if (c->tls_on && c->tls_minor == 2) return tls12::tls12_write(&c->tls12, data, n) == 0;
  if (c->tls_on && c->tls_minor == 3) return tls::tls_write(&c->tls, data, n) == 0;
  uint64_t sent = 0;
  while (sent < n) {
    net::NetResult r = net::write(&c->conn, data + sent, n - sent);
    if (r.status != 0 || r.count == 0) return false;
    sent += r.count;
  }
  return true;
}

uint64_t w8_clock_us() {
  return vclock::vclock_mono_us();
}

void w8_slow_note(const uint8_t* host, uint64_t n, uint64_t us) {
  if (us < 50000) return;
  uint8_t line[200];
  uint64_t len = 0;
  static const char kTag[] = "TLSSLOW  ";
  std::memcpy(line, kTag, sizeof kTag - 1);
  len = sizeof kTag - 1;
  for (uint64_t i = 0; i < n && len < 150; i++) line[len++] = host[i];
  line[len++] = ' ';
  char digits[24];
  uint64_t ms = us / 1000;
  int d = 0;
  do {
    digits[d++] = char('0' + ms % 10);
    ms /= 10;
  } while (ms);
  while (d) line[len++] = uint8_t(digits[--d]);
  line[len++] = '\n';
  rt::win_syscall(rt::SYS_write, 2, reinterpret_cast<uint64_t>(line), len);
}

HttpErr tls_note(bool* flag) {
  *flag = true;
  return kOk;
}

HttpErr tls_note_why(bool* flag, int32_t* slot, int32_t reason) {
  *flag = true;
  *slot = reason;
  return kOk;
}

HttpErr tls_note_len(bool* flag) {
  *flag = true;
  return kOk;
}

HttpErr dns_fail(bool* flag) {
  *flag = true;
  return kOk;
}

NetSock conn_fail(bool* flag) {
  *flag = true;
  return NetSock{-1, 0, 0, 0};
}

}  // namespace http
