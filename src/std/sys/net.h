// Stream sockets: IPv4 TCP connections and listeners, Unix-domain connects,
// socket options, and reads and writes that retry interrupted calls. Every
// failure is reported through a status; none ends the process. Every
// descriptor made here is close-on-exec.
#pragma once

#include <cstdint>

namespace net {

// 0 success; 1 socket; 2 option; 3 bind; 4 listen; 5 accept; 6 connect;
// 7 reading back the bound address, or a bad Unix-domain path; 8 a read or
// write call failed; 9 a full-length transfer moved 0 bytes before the end.
using NetStatus = uint32_t;

// A connected stream socket. The record owns its descriptor.
struct NetConn {
  int32_t fd;          // -1 when closed or never opened
  int32_t error;       // negative result of the last failed call, else 0
  uint32_t peer_addr;  // IPv4, host order; 0 for Unix-domain or bare descriptors
  uint16_t peer_port;  // host order
};

struct NetListener {
  int32_t fd;     // -1 when closed
  uint16_t port;  // bound port, host order
  int32_t error;  // negative result of a failed accept, else 0
};

// count is meaningful only when status is 0; a read of 0 bytes with status 0
// means the peer has closed its side.
struct NetResult {
  NetStatus status;
  uint64_t count;
};

struct OptResult {
  NetStatus status;  // 0 or 2
  uint8_t ok;        // 1 on success
};
static_assert(sizeof(OptResult) == 8);

struct ConnResult {
  NetStatus status;
  NetConn conn;  // valid when status is 0
};

struct ListenResult {
  NetStatus status;
  NetListener listener;  // valid when status is 0
};

// 16-byte IPv4 socket address as bind and connect take it.
struct SockAddrIn {
  uint16_t family;  // 2, host order
  uint16_t port;    // network order
  uint32_t addr;    // network order
  uint8_t zero[8];
};
static_assert(sizeof(SockAddrIn) == 16);

// Small operations.
uint16_t host_to_net_16(uint16_t v);
uint32_t host_to_net_32(uint32_t v);
// a.b.c.d as a host-order address.
uint32_t ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// A raw system-call result in -4095..-1.
bool failed(int64_t r);
// The error number of a failed result, else 0.
int64_t errno_of(int64_t r);
void addr_init(SockAddrIn* sa, uint32_t address, uint16_t port);
// A new IPv4 stream socket: the descriptor or a negative error number.
int64_t raw_socket();

// Options.
int64_t set_int_option(int32_t fd, int32_t level, int32_t option, int32_t value);
OptResult set_reuse_addr(int32_t fd, bool on);
OptResult set_no_delay(NetConn* c, bool on);
// Receive and send time-outs in milliseconds; 0 waits without limit.
OptResult set_timeout(NetConn* c, uint64_t ms);

// Error-number slots (may be null) are cleared on entry and receive the
// positive error number of a failing call.
ListenResult listen_tcp_err(uint32_t address, uint16_t port, int32_t backlog, uint64_t* err_slot);
ListenResult listen_tcp(uint32_t address, uint16_t port);
ConnResult accept_err(NetListener* l, uint64_t* err_slot);
ConnResult accept(NetListener* l);
ConnResult connect_tcp_err(uint32_t address, uint16_t port, uint64_t* err_slot);
ConnResult connect_tcp(uint32_t address, uint16_t port);
// path: 1..107 bytes without a NUL (status 7 otherwise).
ConnResult connect_unix(const uint8_t* path, uint64_t n);

// Transfers. read and write move up to n bytes in one call (n = 0 makes no
// call); the _raw forms are one plain read or write without retry or
// shortcut; read_full and write_all move exactly n bytes or fail.
NetResult read(NetConn* c, uint8_t* buf, uint64_t n);
NetResult write(NetConn* c, const uint8_t* buf, uint64_t n);
NetResult read_raw(NetConn* c, uint8_t* buf, uint64_t n);
NetResult write_raw(NetConn* c, const uint8_t* buf, uint64_t n);
NetResult read_full(NetConn* c, uint8_t* buf, uint64_t n);
NetResult write_all(NetConn* c, const uint8_t* buf, uint64_t n);

// Ending.
void shutdown_write(NetConn* c);
void close(NetConn* c);
void close_listener(NetListener* l);

// Accessors and constructors.
int32_t conn_fd(const NetConn* c);
int32_t conn_error(const NetConn* c);
uint32_t peer_addr(const NetConn* c);
uint16_t peer_port(const NetConn* c);
bool conn_is_open(const NetConn* c);
int32_t listener_fd(const NetListener* l);
uint16_t listener_port(const NetListener* l);
bool listener_is_open(const NetListener* l);
NetConn conn_from_fd(int32_t fd);
NetListener listener_from_fd(int32_t fd);

}  // namespace net
