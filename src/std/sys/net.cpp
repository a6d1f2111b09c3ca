// Stream sockets: TCP connections and listeners, Unix-domain connects.
#include "std/sys/net.h"

#include "lib/gc/rt.h"

namespace net {

namespace {

using rt::win_syscall;

constexpr int64_t kEINTR = 4;
constexpr uint64_t kAfUnix = 1;
constexpr uint64_t kAfInet = 2;
constexpr uint64_t kSockStream = 1;
constexpr uint64_t kSockCloexec = 0x80000;
constexpr uint64_t kMsgNosignal = 0x4000;
constexpr int32_t kSolSocket = 1;
constexpr int32_t kSoReuseaddr = 2;
constexpr int32_t kSoRcvtimeo = 20;
constexpr int32_t kSoSndtimeo = 21;
constexpr int32_t kIpprotoTcp = 6;
constexpr int32_t kTcpNodelay = 1;
constexpr uint64_t kUnixPathMax = 108;

uint64_t addr(const void* p) {
  return reinterpret_cast<uint64_t>(p);
}
uint64_t fdarg(int64_t fd) {
  return static_cast<uint64_t>(fd);
}

void slot_clear(uint64_t* slot) {
  if (slot != nullptr) *slot = 0;
}
void slot_set(uint64_t* slot, int64_t r) {
  if (slot != nullptr) *slot = static_cast<uint64_t>(errno_of(r));
}

void close_raw(int64_t fd) {
  win_syscall(rt::SYS_close, fdarg(fd));
}

ListenResult listen_fail(NetStatus s) {
  return ListenResult{s, NetListener{-1, 0, 0}};
}
ConnResult conn_fail(NetStatus s) {
  return ConnResult{s, NetConn{-1, 0, 0, 0}};
}

// One call, retried while it reports an interrupted call.
int64_t retry(uint64_t nr, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4 = 0, uint64_t a5 = 0,
              uint64_t a6 = 0) {
  for (;;) {
    int64_t r = win_syscall(nr, a1, a2, a3, a4, a5, a6);
    if (r != -kEINTR) return r;
  }
}

NetResult transfer_result(NetConn* c, int64_t r) {
  if (failed(r)) {
    c->error = static_cast<int32_t>(r);
    return NetResult{8, 0};
  }
  return NetResult{0, static_cast<uint64_t>(r)};
}

}  // namespace

uint16_t host_to_net_16(uint16_t v) {
  return static_cast<uint16_t>((v >> 8) | (v << 8));
}
uint32_t host_to_net_32(uint32_t v) {
  return __builtin_bswap32(v);
}

uint32_t ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return (uint32_t{a} << 24) | (uint32_t{b} << 16) | (uint32_t{c} << 8) | uint32_t{d};
}

bool failed(int64_t r) {
  return rt::sys_failed(r);
}
int64_t errno_of(int64_t r) {
  return failed(r) ? -r : 0;
}

void addr_init(SockAddrIn* sa, uint32_t address, uint16_t port) {
  sa->family = static_cast<uint16_t>(kAfInet);
  sa->port = host_to_net_16(port);
  sa->addr = host_to_net_32(address);
  for (uint8_t& z : sa->zero) z = 0;
}

int64_t raw_socket() {
  return win_syscall(rt::SYS_socket, kAfInet, kSockStream | kSockCloexec, 0);
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

int64_t set_int_option(int32_t fd, int32_t level, int32_t option, int32_t value) {
  int32_t v = value;
  return win_syscall(rt::SYS_setsockopt, fdarg(fd), static_cast<uint64_t>(level),
                     static_cast<uint64_t>(option), addr(&v), 4);
}

OptResult set_reuse_addr(int32_t fd, bool on) {
  int64_t r = set_int_option(fd, kSolSocket, kSoReuseaddr, on ? 1 : 0);
  return failed(r) ? OptResult{2, 0} : OptResult{0, 1};
}

OptResult set_no_delay(NetConn* c, bool on) {
  int64_t r = set_int_option(c->fd, kIpprotoTcp, kTcpNodelay, on ? 1 : 0);
  if (failed(r)) {
    c->error = static_cast<int32_t>(r);
    return OptResult{2, 0};
  }
  return OptResult{0, 1};
}

OptResult set_timeout(NetConn* c, uint64_t ms) {
  int64_t tv[2] = {static_cast<int64_t>(ms / 1000), static_cast<int64_t>((ms % 1000) * 1000)};
  const int32_t opts[2] = {kSoRcvtimeo, kSoSndtimeo};
  for (int32_t opt : opts) {
    int64_t r = win_syscall(rt::SYS_setsockopt, fdarg(c->fd), kSolSocket,
                            static_cast<uint64_t>(opt), addr(tv), sizeof(tv));
    if (failed(r)) {
      c->error = static_cast<int32_t>(r);
      return OptResult{2, 0};
    }
  }
  return OptResult{0, 1};
}

// ---------------------------------------------------------------------------
// Listening and accepting
// ---------------------------------------------------------------------------

ListenResult listen_tcp_err(uint32_t address, uint16_t port, int32_t backlog, uint64_t* err_slot) {
  slot_clear(err_slot);
  int64_t fd = raw_socket();
  if (failed(fd)) {
    slot_set(err_slot, fd);
    return listen_fail(1);
  }
  auto fail_closed = [&](int64_t r, NetStatus s) {
    slot_set(err_slot, r);
    close_raw(fd);
    return listen_fail(s);
  };
  int64_t r = set_int_option(static_cast<int32_t>(fd), kSolSocket, kSoReuseaddr, 1);
  if (failed(r)) return fail_closed(r, 2);
  SockAddrIn sa;
  addr_init(&sa, address, port);
  r = win_syscall(rt::SYS_bind, fdarg(fd), addr(&sa), sizeof(sa));
  if (failed(r)) return fail_closed(r, 3);
  r = win_syscall(rt::SYS_listen, fdarg(fd), static_cast<uint64_t>(static_cast<int64_t>(backlog)));
  if (failed(r)) return fail_closed(r, 4);
  SockAddrIn bound{};
  uint32_t blen = sizeof(bound);
  r = win_syscall(rt::SYS_getsockname, fdarg(fd), addr(&bound), addr(&blen));
  if (failed(r)) return fail_closed(r, 7);
  return ListenResult{0, NetListener{static_cast<int32_t>(fd), host_to_net_16(bound.port), 0}};
}

ListenResult listen_tcp(uint32_t address, uint16_t port) {
  return listen_tcp_err(address, port, 128, nullptr);
}

ConnResult accept_err(NetListener* l, uint64_t* err_slot) {
  slot_clear(err_slot);
  SockAddrIn peer{};
  uint32_t plen = sizeof(peer);
  int64_t fd = retry(rt::SYS_accept4, fdarg(l->fd), addr(&peer), addr(&plen), kSockCloexec);
  if (failed(fd)) {
    l->error = static_cast<int32_t>(fd);
    slot_set(err_slot, fd);
    return conn_fail(5);
  }
  NetConn c{static_cast<int32_t>(fd), 0, 0, 0};
  // Only an IPv4 peer has an address and port; a Unix-domain listener made
  // from a bare descriptor yields a path here.
  if (peer.family == kAfInet) {
    c.peer_addr = host_to_net_32(peer.addr);
    c.peer_port = host_to_net_16(peer.port);
  }
  return ConnResult{0, c};
}

ConnResult accept(NetListener* l) {
  return accept_err(l, nullptr);
}

// ---------------------------------------------------------------------------
// Connecting
// ---------------------------------------------------------------------------

ConnResult connect_tcp_err(uint32_t address, uint16_t port, uint64_t* err_slot) {
  slot_clear(err_slot);
  int64_t fd = raw_socket();
  if (failed(fd)) {
    slot_set(err_slot, fd);
    return conn_fail(1);
  }
  SockAddrIn sa;
  addr_init(&sa, address, port);
  int64_t r = retry(rt::SYS_connect, fdarg(fd), addr(&sa), sizeof(sa));
  if (failed(r)) {
    slot_set(err_slot, r);
    close_raw(fd);
    return conn_fail(6);
  }
  return ConnResult{0, NetConn{static_cast<int32_t>(fd), 0, address, port}};
}

ConnResult connect_tcp(uint32_t address, uint16_t port) {
  return connect_tcp_err(address, port, nullptr);
}

ConnResult connect_unix(const uint8_t* path, uint64_t n) {
  if (n == 0 || n >= kUnixPathMax) return conn_fail(7);
  // A NUL would end the path early (or, first, name an abstract socket):
  // refused like the file functions refuse it.
  for (uint64_t i = 0; i < n; ++i)
    if (path[i] == 0) return conn_fail(7);
  int64_t fd = win_syscall(rt::SYS_socket, kAfUnix, kSockStream | kSockCloexec, 0);
  if (failed(fd)) return conn_fail(1);
  struct {
    uint16_t family;
    uint8_t path[kUnixPathMax];
  } sa{};
  sa.family = static_cast<uint16_t>(kAfUnix);
  for (uint64_t i = 0; i < n; ++i) sa.path[i] = path[i];
  int64_t r = retry(rt::SYS_connect, fdarg(fd), addr(&sa), n + 3);
  if (failed(r)) {
    close_raw(fd);
    return conn_fail(6);
  }
  return ConnResult{0, NetConn{static_cast<int32_t>(fd), 0, 0, 0}};
}

// ---------------------------------------------------------------------------
// Transfer
// ---------------------------------------------------------------------------

NetResult read(NetConn* c, uint8_t* buf, uint64_t n) {
  if (n == 0) return NetResult{0, 0};
  return transfer_result(c, retry(rt::SYS_recvfrom, fdarg(c->fd), addr(buf), n, 0, 0, 0));
}

NetResult write(NetConn* c, const uint8_t* buf, uint64_t n) {
  if (n == 0) return NetResult{0, 0};
  return transfer_result(c, retry(rt::SYS_sendto, fdarg(c->fd), addr(buf), n, kMsgNosignal, 0, 0));
}

NetResult read_raw(NetConn* c, uint8_t* buf, uint64_t n) {
  return transfer_result(c, win_syscall(rt::SYS_read, fdarg(c->fd), addr(buf), n));
}

NetResult write_raw(NetConn* c, const uint8_t* buf, uint64_t n) {
  return transfer_result(c, win_syscall(rt::SYS_write, fdarg(c->fd), addr(buf), n));
}

NetResult read_full(NetConn* c, uint8_t* buf, uint64_t n) {
  uint64_t done = 0;
  while (done < n) {
    NetResult r = read(c, buf + done, n - done);
    if (r.status != 0) return r;
    if (r.count == 0) return NetResult{9, done};
    done += r.count;
  }
  return NetResult{0, n};
}

NetResult write_all(NetConn* c, const uint8_t* buf, uint64_t n) {
  uint64_t done = 0;
  while (done < n) {
    NetResult r = write(c, buf + done, n - done);
    if (r.status != 0) return r;
    if (r.count == 0) return NetResult{9, done};
    done += r.count;
  }
  return NetResult{0, n};
}

// ---------------------------------------------------------------------------
// Ending, accessors
// ---------------------------------------------------------------------------

void shutdown_write(NetConn* c) {
  if (c->fd >= 0) win_syscall(rt::SYS_shutdown, fdarg(c->fd), 1);
}

void close(NetConn* c) {
  if (c->fd < 0) return;
  close_raw(c->fd);
  c->fd = -1;
}

void close_listener(NetListener* l) {
  if (l->fd < 0) return;
  close_raw(l->fd);
  l->fd = -1;
}

int32_t conn_fd(const NetConn* c) {
  return c->fd;
}
int32_t conn_error(const NetConn* c) {
  return c->error;
}
uint32_t peer_addr(const NetConn* c) {
  return c->peer_addr;
}
uint16_t peer_port(const NetConn* c) {
  return c->peer_port;
}
bool conn_is_open(const NetConn* c) {
  return c->fd >= 0;
}
int32_t listener_fd(const NetListener* l) {
  return l->fd;
}
uint16_t listener_port(const NetListener* l) {
  return l->port;
}
bool listener_is_open(const NetListener* l) {
  return l->fd >= 0;
}
NetConn conn_from_fd(int32_t fd) {
  return NetConn{fd, 0, 0, 0};
}
NetListener listener_from_fd(int32_t fd) {
  return NetListener{fd, 0, 0};
}

}  // namespace net
