// IP address values, literal parsers and the text writer; the UDP socket
// record, TCP connect and the non-blocking self-test; the breathing waits.
#include "net/dns/udp.h"

#include <atomic>

#include "net/dns/atem_standin.h"
#include "std/crypto/random.h"

namespace udp {

namespace {

using rt::win_syscall;

constexpr int64_t kEINTR = 4;
constexpr int64_t kEAGAIN = 11;
constexpr int64_t kEINPROGRESS = 115;
constexpr int64_t kETIMEDOUT = 110;
constexpr uint64_t kAfInet = 2;
constexpr uint64_t kAfInet6 = 10;
constexpr uint64_t kSockStream = 1;
constexpr uint64_t kSockDgram = 2;
constexpr uint64_t kSolSocket = 1;
constexpr uint64_t kSoError = 4;
constexpr uint64_t kSoRcvtimeo = 20;
constexpr uint64_t kSoSndtimeo = 21;
constexpr uint64_t kFGetfl = 3;
constexpr uint64_t kFSetfl = 4;
constexpr uint64_t kONonblock = 0x800;
constexpr uint16_t kPollIn = 1;
constexpr uint16_t kPollOut = 4;
constexpr uint64_t kSliceMs = 8;

uint64_t addr(const void* p) {
  return reinterpret_cast<uint64_t>(p);
}
uint64_t fdarg(int64_t fd) {
  return static_cast<uint64_t>(fd);
}
void close_fd(int64_t fd) {
  win_syscall(rt::SYS_close, fdarg(fd));
}

// Breathing state: process-wide words written without locks.
std::atomic<Hook> g_breath_hook{nullptr};
std::atomic<Hook> g_yield_hook{nullptr};
std::atomic<bool> g_nb_forbidden{false};
std::atomic<uint64_t> g_atem_turns{0};
std::atomic<bool> g_selftest_running{false};
// Kept per thread, so that each receive waits for the time-out its own
// exchange set just before, whatever other threads set meanwhile.
thread_local uint64_t t_recv_wait_ms = 0;

bool any_hook() {
  return g_breath_hook.load(std::memory_order_relaxed) != nullptr ||
         g_yield_hook.load(std::memory_order_relaxed) != nullptr;
}

struct PollFd {
  int32_t fd;
  int16_t events;
  int16_t revents;
};
static_assert(sizeof(PollFd) == 8);

int64_t poll_one(int32_t fd, uint16_t events, uint64_t ms) {
  PollFd p{fd, static_cast<int16_t>(events), 0};
  return win_syscall(rt::SYS_poll, addr(&p), 1, ms);
}

struct TimeVal {
  int64_t sec;
  int64_t usec;
};

TimeVal timeval_of(uint64_t ms) {
  return TimeVal{static_cast<int64_t>(ms / 1000), static_cast<int64_t>((ms % 1000) * 1000)};
}

// Sets the receive time-out, then the send time-out; 0 or the first failure.
int64_t set_timeouts(int64_t fd, uint64_t ms) {
  TimeVal tv = timeval_of(ms);
  int64_t r = win_syscall(rt::SYS_setsockopt, fdarg(fd), kSolSocket, kSoRcvtimeo, addr(&tv), 16);
  if (failed(r)) return r;
  return win_syscall(rt::SYS_setsockopt, fdarg(fd), kSolSocket, kSoSndtimeo, addr(&tv), 16);
}

void push_byte(rt::RtBuf* b, uint8_t c) {
  rt::buf_push(b, c);
}

// Appends a 16-bit group high byte first to the head or tail scratch array.
bool append_group(uint8_t* arr, uint64_t& n, uint32_t v) {
  if (n + 2 > 16) return false;
  arr[n++] = static_cast<uint8_t>(v >> 8);
  arr[n++] = static_cast<uint8_t>(v);
  return true;
}

// Builds the socket address of the address's family; returns its length.
uint64_t fill_sa(uint8_t* sa28, const IpAddr& ip, uint16_t port) {
  if (ip.is_v6) {
    fill_sa6(sa28, ip, port);
    return 28;
  }
  fill_sa4(sa28, ip, port);
  return 16;
}

}  // namespace

// ---------------------------------------------------------------------------
// IP addresses
// ---------------------------------------------------------------------------

IpAddr ip4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  IpAddr ip{};
  ip.addr[0] = a;
  ip.addr[1] = b;
  ip.addr[2] = c;
  ip.addr[3] = d;
  return ip;
}

IpAddr ip6_zero() {
  IpAddr ip{};
  ip.is_v6 = 1;
  return ip;
}

uint8_t ip_is_v6(const IpAddr& ip) {
  return ip.is_v6;
}

uint8_t ip_byte(const IpAddr& ip, uint64_t i) {
  return i < 16 ? ip.addr[i] : 0;
}

void ip_set_byte(IpAddr& ip, uint64_t i, uint8_t v) {
  if (i < 16) ip.addr[i] = v;
}

uint32_t ip4_octets(const IpAddr& ip) {
  return (uint32_t{ip.addr[0]} << 24) | (uint32_t{ip.addr[1]} << 16) | (uint32_t{ip.addr[2]} << 8) |
         uint32_t{ip.addr[3]};
}

bool ip_eq(const IpAddr& a, const IpAddr& b) {
  if (a.is_v6 != b.is_v6) return false;
  uint64_t n = a.is_v6 ? 16 : 4;
  for (uint64_t i = 0; i < n; ++i)
    if (a.addr[i] != b.addr[i]) return false;
  return true;
}

bool ip_is_unspecified(const IpAddr& ip) {
  uint64_t n = ip.is_v6 ? 16 : 4;
  for (uint64_t i = 0; i < n; ++i)
    if (ip.addr[i] != 0) return false;
  return true;
}

int64_t hexval(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ip_parse4(const uint8_t* text, uint64_t n, IpAddr& out) {
  if (n < 7 || n > 15) return false;
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint64_t part = 0;
  uint32_t value = 0;
  uint32_t digits = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t c = text[i];
    if (c == '.') {
      if (digits == 0 || part >= 3) return false;
      bytes[part++] = static_cast<uint8_t>(value);
      value = 0;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (digits == 1 && value == 0) return false;  // leading zero
      if (digits == 3) return false;
      value = value * 10 + (c - '0');
      if (value > 255) return false;
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || part != 3) return false;
  bytes[3] = static_cast<uint8_t>(value);
  out = ip4(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

bool ip_parse6(const uint8_t* text, uint64_t n, IpAddr& out) {
  if (n < 2 || n > 45) return false;
  uint8_t head[16];
  uint8_t tail[16];
  uint64_t hn = 0;
  uint64_t tn = 0;
  bool compressed = false;
  uint64_t pos = 0;
  if (text[0] == ':') {
    if (text[1] != ':') return false;
    if (n == 2) {
      out = ip6_zero();
      return true;
    }
    compressed = true;
    pos = 2;
  }
  while (pos < n) {
    uint64_t end = pos;
    bool dot = false;
    while (end < n && text[end] != ':') {
      if (text[end] == '.') dot = true;
      ++end;
    }
    if (dot) {
      if (end != n) return false;
      IpAddr v4;
      if (!ip_parse4(text + pos, n - pos, v4)) return false;
      uint8_t* arr = compressed ? tail : head;
      uint64_t& cnt = compressed ? tn : hn;
      if (!append_group(arr, cnt, (uint32_t{v4.addr[0]} << 8) | v4.addr[1])) return false;
      if (!append_group(arr, cnt, (uint32_t{v4.addr[2]} << 8) | v4.addr[3])) return false;
      break;
    }
    uint64_t j = pos;
    uint32_t value = 0;
    while (j < n && hexval(text[j]) >= 0) {
      if (j - pos == 4) return false;  // a fifth digit
      value = value * 16 + static_cast<uint32_t>(hexval(text[j]));
      ++j;
    }
    if (j == pos) return false;
    if (!append_group(compressed ? tail : head, compressed ? tn : hn, value)) return false;
    if (j == n) break;
    if (text[j] != ':') return false;
    if (j + 1 < n && text[j + 1] == ':') {
      if (compressed) return false;
      compressed = true;
      if (j + 2 == n) break;
      pos = j + 2;
      continue;
    }
    if (j + 1 == n) return false;
    pos = j + 1;
  }
  if (compressed ? hn + tn >= 16 : hn + tn != 16) return false;
  IpAddr r = ip6_zero();
  for (uint64_t i = 0; i < hn; ++i) r.addr[i] = head[i];
  for (uint64_t i = 0; i < tn; ++i) r.addr[16 - tn + i] = tail[i];
  out = r;
  return true;
}

bool ip_parse(const uint8_t* text, uint64_t n, IpAddr& out) {
  for (uint64_t i = 0; i < n; ++i)
    if (text[i] == ':') return ip_parse6(text, n, out);
  return ip_parse4(text, n, out);
}

void push_hex4(rt::RtBuf* b, uint32_t v) {
  static const char kDigits[] = "0123456789abcdef";
  bool written = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    uint32_t nib = (v >> shift) & 15;
    if (nib == 0 && !written && shift != 0) continue;
    push_byte(b, static_cast<uint8_t>(kDigits[nib]));
    written = true;
  }
}

void ip_write(rt::RtBuf* b, const IpAddr& ip) {
  if (!ip.is_v6) {
    for (int i = 0; i < 4; ++i) {
      if (i > 0) push_byte(b, '.');
      rt::buf_push_dec_u64(b, ip.addr[i]);
    }
    return;
  }
  uint32_t g[8];
  for (int i = 0; i < 8; ++i) g[i] = (uint32_t{ip.addr[2 * i]} << 8) | ip.addr[2 * i + 1];
  int best = -1;
  int best_len = 0;
  for (int i = 0; i < 8;) {
    if (g[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && g[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  if (best_len < 2) best = -1;
  for (int i = 0; i < 8;) {
    if (i == best) {
      push_byte(b, ':');
      push_byte(b, ':');
      i += best_len;
      continue;
    }
    if (i > 0 && !(best >= 0 && i == best + best_len)) push_byte(b, ':');
    push_hex4(b, g[i]);
    ++i;
  }
}

// ---------------------------------------------------------------------------
// Breathing waits
// ---------------------------------------------------------------------------

void udp_breath_set(Hook h) {
  g_breath_hook.store(h, std::memory_order_relaxed);
}

void udp_yield_set(Hook h) {
  if (g_nb_forbidden.load(std::memory_order_relaxed)) return;
  g_yield_hook.store(h, std::memory_order_relaxed);
}

void udp_nb_forbid() {
  g_nb_forbidden.store(true, std::memory_order_relaxed);
  g_yield_hook.store(nullptr, std::memory_order_relaxed);
}

uint64_t udp_atem_n() {
  return g_atem_turns.load(std::memory_order_relaxed);
}
Hook udp_breath_hook() {
  return g_breath_hook.load(std::memory_order_relaxed);
}
Hook udp_yield_hook() {
  return g_yield_hook.load(std::memory_order_relaxed);
}
bool udp_nb_forbidden() {
  return g_nb_forbidden.load(std::memory_order_relaxed);
}
void udp_selftest_running_set(bool on) {
  g_selftest_running.store(on, std::memory_order_relaxed);
}

void nb_breath(uint64_t site) {
  if (atem::off_main()) return;
  if (g_selftest_running.load(std::memory_order_relaxed)) return;
  g_atem_turns.fetch_add(1, std::memory_order_relaxed);
  Hook y = g_yield_hook.load(std::memory_order_relaxed);
  if (y != nullptr) {
    y(site);
    return;
  }
  Hook b = g_breath_hook.load(std::memory_order_relaxed);
  if (b != nullptr) b(site);
}

bool nb_wait(int32_t fd, uint16_t events, uint64_t max_ms, uint64_t site) {
  bool clocked = g_yield_hook.load(std::memory_order_relaxed) != nullptr && !atem::off_main();
  if (clocked) {
    uint64_t start = yield_now_ms();
    for (;;) {
      if (yield_now_ms() - start >= max_ms) return false;
      if (poll_one(fd, events, 0) != 0) return true;
      nb_breath(site);
    }
  }
  uint64_t waited = 0;
  for (;;) {
    if (waited >= max_ms) return false;
    if (poll_one(fd, events, kSliceMs) != 0) return true;
    waited += kSliceMs;
    nb_breath(site);
  }
}

uint64_t yield_now_ms() {
  struct {
    int64_t sec;
    int64_t nsec;
  } ts{0, 0};
  win_syscall(rt::SYS_clock_gettime, 1 /*CLOCK_MONOTONIC*/, addr(&ts));
  return static_cast<uint64_t>(ts.sec) * 1000 + static_cast<uint64_t>(ts.nsec) / 1000000;
}

bool failed(int64_t r) {
  return rt::sys_failed(r);
}

// ---------------------------------------------------------------------------
// Socket addresses
// ---------------------------------------------------------------------------

void fill_sa4(uint8_t* sa, const IpAddr& ip, uint16_t port) {
  for (int i = 0; i < 16; ++i) sa[i] = 0;
  sa[0] = 2;
  sa[2] = static_cast<uint8_t>(port >> 8);
  sa[3] = static_cast<uint8_t>(port);
  for (int i = 0; i < 4; ++i) sa[4 + i] = ip.addr[i];
}

void fill_sa6(uint8_t* sa, const IpAddr& ip, uint16_t port) {
  for (int i = 0; i < 28; ++i) sa[i] = 0;
  sa[0] = 10;
  sa[2] = static_cast<uint8_t>(port >> 8);
  sa[3] = static_cast<uint8_t>(port);
  for (int i = 0; i < 16; ++i) sa[8 + i] = ip.addr[i];
}

bool read_sa(const uint8_t* sa, IpAddr& out, uint16_t& port) {
  port = static_cast<uint16_t>((sa[2] << 8) | sa[3]);
  uint16_t family = static_cast<uint16_t>(sa[0] | (sa[1] << 8));
  if (family == 2) {
    out = ip4(sa[4], sa[5], sa[6], sa[7]);
    return true;
  }
  if (family == 10) {
    IpAddr r = ip6_zero();
    for (int i = 0; i < 16; ++i) r.addr[i] = sa[8 + i];
    out = r;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// UDP sockets
// ---------------------------------------------------------------------------

UdpOpenResult udp_open(bool is_v6) {
  UdpSock s{-1, static_cast<uint8_t>(is_v6 ? 1 : 0), 0, 0};
  int64_t fd = win_syscall(rt::SYS_socket, is_v6 ? kAfInet6 : kAfInet, kSockDgram, 0);
  if (failed(fd)) return UdpOpenResult{UdpErr::SocketFailed, s};
  IpAddr any = is_v6 ? ip6_zero() : ip4(0, 0, 0, 0);
  uint8_t sa[28];
  bool bound = false;
  uint16_t port = 0;
  for (int attempt = 1; attempt <= 17; ++attempt) {
    bool last = attempt == 17;
    port = 0;
    if (!last) {
      uint8_t r[2];
      if (rnd::random_source(r, 2) != 0) {
        uint32_t v = (uint32_t{r[0]} << 8) | r[1];
        port = static_cast<uint16_t>(20000 + v % 45000);
      } else {
        last = true;  // no random source: let the system choose, once
      }
    }
    uint64_t len = fill_sa(sa, any, port);
    if (!failed(win_syscall(rt::SYS_bind, fdarg(fd), addr(sa), len))) {
      bound = true;
      break;
    }
    if (last) break;
  }
  if (!bound) {
    close_fd(fd);
    return UdpOpenResult{UdpErr::BindFailed, s};
  }
  if (port == 0) {
    uint8_t back[28] = {};
    uint32_t back_len = 28;
    if (failed(win_syscall(rt::SYS_getsockname, fdarg(fd), addr(back), addr(&back_len))))
      port = 0;
    else
      port = static_cast<uint16_t>((back[2] << 8) | back[3]);
  }
  s.fd = static_cast<int32_t>(fd);
  s.port = port;
  return UdpOpenResult{UdpErr::Ok, s};
}

void udp_close(UdpSock& s) {
  if (s.fd >= 0) close_fd(s.fd);
  s.fd = -1;
}

UdpBoolResult udp_set_timeout(UdpSock& s, uint64_t ms) {
  t_recv_wait_ms = ms;
  int64_t r = set_timeouts(s.fd, ms);
  if (failed(r)) {
    s.err = static_cast<int32_t>(r);
    return UdpBoolResult{UdpErr::OptionFailed, false};
  }
  return UdpBoolResult{UdpErr::Ok, true};
}

uint64_t udp_recv_wait_ms() {
  return t_recv_wait_ms;
}

UdpIoResult udp_send(UdpSock& s, const IpAddr& dst, uint16_t port, const uint8_t* data,
                     uint64_t n) {
  if (n > kMaxDatagram) return UdpIoResult{UdpErr::TooLong, 0};
  uint8_t sa[28];
  uint64_t len = fill_sa(sa, dst, port);
  for (int i = 0; i < 8; ++i) {
    int64_t r = win_syscall(rt::SYS_sendto, fdarg(s.fd), addr(data), n, 0, addr(sa), len);
    if (r == -kEINTR) continue;
    if (failed(r)) {
      s.err = static_cast<int32_t>(r);
      return UdpIoResult{UdpErr::SendFailed, 0};
    }
    return UdpIoResult{UdpErr::Ok, r};
  }
  return UdpIoResult{UdpErr::SendFailed, 0};
}

UdpIoResult udp_recv(UdpSock& s, uint8_t* buf, uint64_t cap, IpAddr& from, uint16_t& from_port) {
  if (cap > kMaxDatagram) cap = kMaxDatagram;
  if (any_hook() && t_recv_wait_ms > 0) {
    if (!nb_wait(s.fd, kPollIn, t_recv_wait_ms, 3)) return UdpIoResult{UdpErr::TimedOut, 0};
  }
  uint8_t sa[28] = {};
  for (int i = 0; i < 8; ++i) {
    uint32_t sa_len = 28;
    int64_t r =
        win_syscall(rt::SYS_recvfrom, fdarg(s.fd), addr(buf), cap, 0, addr(sa), addr(&sa_len));
    if (r == -kEINTR) continue;
    if (r == -kEAGAIN) return UdpIoResult{UdpErr::TimedOut, 0};
    if (failed(r)) {
      s.err = static_cast<int32_t>(r);
      return UdpIoResult{UdpErr::RecvFailed, 0};
    }
    if (!read_sa(sa, from, from_port)) {
      from.is_v6 = s.is_v6;
      from_port = 0;
    }
    return UdpIoResult{UdpErr::Ok, r};
  }
  return UdpIoResult{UdpErr::RecvFailed, 0};
}

int32_t udp_fd(const UdpSock& s) {
  return s.fd;
}
bool udp_is_open(const UdpSock& s) {
  return s.fd >= 0;
}
uint16_t udp_port(const UdpSock& s) {
  return s.port;
}
int32_t udp_err(const UdpSock& s) {
  return s.err;
}

// ---------------------------------------------------------------------------
// TCP connect
// ---------------------------------------------------------------------------

int64_t tcp_connect(const IpAddr& ip, uint16_t port, uint64_t timeout_ms) {
  int64_t fd = win_syscall(rt::SYS_socket, ip.is_v6 ? kAfInet6 : kAfInet, kSockStream, 0);
  if (failed(fd)) return fd;
  if (timeout_ms > 0) {
    set_timeouts(fd, timeout_ms);  // results ignored
  }
  uint8_t sa[28];
  uint64_t len = fill_sa(sa, ip, port);
  int64_t flags = any_hook() ? win_syscall(rt::SYS_fcntl, fdarg(fd), kFGetfl, 0) : -1;
  if (!any_hook() || failed(flags)) {
    for (int i = 0; i < 8; ++i) {
      int64_t r = win_syscall(rt::SYS_connect, fdarg(fd), addr(sa), len);
      if (r == -kEINTR) continue;
      if (failed(r)) {
        close_fd(fd);
        return r;
      }
      return fd;
    }
    close_fd(fd);
    return -kEINTR;
  }
  win_syscall(rt::SYS_fcntl, fdarg(fd), kFSetfl, static_cast<uint64_t>(flags) | kONonblock);
  int64_t r = win_syscall(rt::SYS_connect, fdarg(fd), addr(sa), len);
  if (!failed(r)) {
    win_syscall(rt::SYS_fcntl, fdarg(fd), kFSetfl, static_cast<uint64_t>(flags));
    return fd;
  }
  if (r != -kEINPROGRESS) {
    close_fd(fd);
    return r;
  }
  if (!nb_wait(static_cast<int32_t>(fd), kPollOut, timeout_ms > 0 ? timeout_ms : 60000, 4)) {
    close_fd(fd);
    return -kETIMEDOUT;
  }
  int32_t soerr = 0;
  uint32_t soerr_len = 4;
  win_syscall(rt::SYS_getsockopt, fdarg(fd), kSolSocket, kSoError, addr(&soerr), addr(&soerr_len));
  if (soerr != 0) {
    close_fd(fd);
    return -static_cast<int64_t>(soerr);
  }
  win_syscall(rt::SYS_fcntl, fdarg(fd), kFSetfl, static_cast<uint64_t>(flags));
  return fd;
}

void tcp_close(int64_t fd) {
  if (fd >= 0) close_fd(fd);
}

// ---------------------------------------------------------------------------
// Non-blocking self-test
// ---------------------------------------------------------------------------

uint64_t udp_nb_selftest() {
  udp_selftest_running_set(true);
  uint64_t status = nb_selftest_run();
  udp_selftest_running_set(false);
  return status;
}

uint64_t nb_selftest_run() {
  int64_t lfd = win_syscall(rt::SYS_socket, kAfInet, kSockStream, 0);
  if (failed(lfd)) return 1;
  uint8_t sa[28];
  fill_sa4(sa, ip4(127, 0, 0, 1), 0);
  uint32_t sa_len = 28;
  if (failed(win_syscall(rt::SYS_bind, fdarg(lfd), addr(sa), 16)) ||
      failed(win_syscall(rt::SYS_listen, fdarg(lfd), 4)) ||
      failed(win_syscall(rt::SYS_getsockname, fdarg(lfd), addr(sa), addr(&sa_len)))) {
    close_fd(lfd);
    return 1;
  }
  uint64_t t0 = yield_now_ms();
  bool ready = nb_wait(static_cast<int32_t>(lfd), kPollIn, 40, 0);
  if (ready || yield_now_ms() - t0 < 30) {
    close_fd(lfd);
    return 2;
  }
  int64_t cfd = win_syscall(rt::SYS_socket, kAfInet, kSockStream, 0);
  if (failed(cfd)) {
    close_fd(lfd);
    return 3;
  }
  uint64_t status = 0;
  int64_t flags = win_syscall(rt::SYS_fcntl, fdarg(cfd), kFGetfl, 0);
  if (failed(flags) || failed(win_syscall(rt::SYS_fcntl, fdarg(cfd), kFSetfl,
                                          static_cast<uint64_t>(flags) | kONonblock))) {
    status = 3;
  } else {
    int64_t r = win_syscall(rt::SYS_connect, fdarg(cfd), addr(sa), 16);
    if (failed(r)) {
      if (r != -kEINPROGRESS) {
        status = 4;
      } else if (!nb_wait(static_cast<int32_t>(cfd), kPollOut, 3000, 0)) {
        status = 5;
      } else {
        int32_t soerr = 0;
        uint32_t soerr_len = 4;
        int64_t g = win_syscall(rt::SYS_getsockopt, fdarg(cfd), kSolSocket, kSoError, addr(&soerr),
                                addr(&soerr_len));
        if (failed(g) || soerr != 0) status = 6;
      }
    }
    if (status == 0) win_syscall(rt::SYS_fcntl, fdarg(cfd), kFSetfl, static_cast<uint64_t>(flags));
  }
  close_fd(cfd);
  close_fd(lfd);
  return status;
}

}  // namespace udp
