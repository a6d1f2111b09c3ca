// IP addresses, the thin UDP/TCP socket layer over the runtime's system
// calls, and the breathing waits that let a socket wait on the main thread
// hand turns to the user interface.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace udp {

// ---------------------------------------------------------------------------
// IP addresses
// ---------------------------------------------------------------------------

// One IPv4 or IPv6 address. An IPv4 address occupies addr[0..3] and every
// operation that makes one leaves addr[4..15] zero. The all-zero record is
// 0.0.0.0. IPv4-mapped IPv6 addresses stay IPv6.
struct IpAddr {
  uint8_t is_v6;     // 0 IPv4, 1 IPv6
  uint8_t addr[16];  // network byte order
};
static_assert(sizeof(IpAddr) == 17);

IpAddr ip4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
IpAddr ip6_zero();
uint8_t ip_is_v6(const IpAddr& ip);
// Byte i of addr; 0 when i >= 16.
uint8_t ip_byte(const IpAddr& ip, uint64_t i);
// Stores byte i of addr; nothing when i >= 16.
void ip_set_byte(IpAddr& ip, uint64_t i, uint8_t v);
// addr[0..3] as a big-endian number, whatever the family.
uint32_t ip4_octets(const IpAddr& ip);
bool ip_eq(const IpAddr& a, const IpAddr& b);
bool ip_is_unspecified(const IpAddr& ip);
// 0..15 for a hexadecimal digit of either case, -1 otherwise.
int64_t hexval(uint8_t c);

// Literal parsers: text and length, not NUL-terminated, not trimmed. The out
// record is written only when they return true.
bool ip_parse4(const uint8_t* text, uint64_t n, IpAddr& out);
bool ip_parse6(const uint8_t* text, uint64_t n, IpAddr& out);
// IPv6 rules when the text holds a ':', else IPv4 rules.
bool ip_parse(const uint8_t* text, uint64_t n, IpAddr& out);

// Appends a 16-bit group in lower-case hexadecimal without leading zeros.
void push_hex4(rt::RtBuf* b, uint32_t v);
// Appends the canonical text (RFC 5952 section 4; no dotted IPv4 tail, no
// brackets, no zone). Bytes that do not fit are dropped.
void ip_write(rt::RtBuf* b, const IpAddr& ip);

// ---------------------------------------------------------------------------
// Breathing waits
// ---------------------------------------------------------------------------

// A hook receives the code of the wait site that breathes: 3 UDP receive,
// 4 TCP connect, 0 the non-blocking self-test.
using Hook = void (*)(uint64_t site);

void udp_breath_set(Hook h);
// Ignored once non-blocking waiting is forbidden.
void udp_yield_set(Hook h);
void udp_nb_forbid();
uint64_t udp_atem_n();
// Module state readers (for the HTTP client and for tests).
Hook udp_breath_hook();
Hook udp_yield_hook();
bool udp_nb_forbidden();
void udp_selftest_running_set(bool on);

// One breathing turn: on the main thread only, and not while the self-test
// runs, counts the turn and calls the yield hook, else the breath hook.
void nb_breath(uint64_t site);
// Waits until the descriptor reports one of the poll events or the longest
// wait has passed, breathing between slices. True when ready (or poll
// failed: the caller's next call reports the error).
bool nb_wait(int32_t fd, uint16_t events, uint64_t max_ms, uint64_t site);
// Monotonic clock in milliseconds.
uint64_t yield_now_ms();
// A system-call result in -4095..-1.
bool failed(int64_t r);

// ---------------------------------------------------------------------------
// Sockets
// ---------------------------------------------------------------------------

struct UdpSock {
  int32_t fd;     // -1 when closed or never opened
  uint8_t is_v6;  // family of the socket
  uint16_t port;  // bound local port
  int32_t err;    // negated error number of the last failed option, send or receive
};

enum class UdpErr : int32_t {
  Ok = 0,
  SocketFailed = 1,
  BindFailed = 2,
  OptionFailed = 3,
  SendFailed = 4,
  TimedOut = 5,
  RecvFailed = 6,
  TooLong = 7,
};

// Results: the code and a value that is meaningful only when the code is Ok.
struct UdpOpenResult {
  UdpErr code;
  UdpSock sock;
};
struct UdpBoolResult {
  UdpErr code;
  bool ok;
};
struct UdpIoResult {
  UdpErr code;
  int64_t count;
};

// Datagrams are limited to this many bytes both ways.
inline constexpr uint64_t kMaxDatagram = 4096;

// Socket addresses in the Linux layouts (family 2, 16 bytes; family 10, 28 bytes).
void fill_sa4(uint8_t* sa16, const IpAddr& ip, uint16_t port);
void fill_sa6(uint8_t* sa28, const IpAddr& ip, uint16_t port);
// Always writes the port (bytes 2-3); family 2 or 10 gives the address, any
// other family false with the address untouched.
bool read_sa(const uint8_t* sa, IpAddr& out, uint16_t& port);

// Opens a UDP socket of the family and binds it to a random port in
// 20000..64999 (16 tries), else to a port the system chooses.
UdpOpenResult udp_open(bool is_v6);
void udp_close(UdpSock& s);
// Sets the receive and send time-outs and the longest breathing receive wait.
UdpBoolResult udp_set_timeout(UdpSock& s, uint64_t ms);
UdpIoResult udp_send(UdpSock& s, const IpAddr& dst, uint16_t port, const uint8_t* data, uint64_t n);
// Receives one datagram of at most 4096 bytes.
UdpIoResult udp_recv(UdpSock& s, uint8_t* buf, uint64_t cap, IpAddr& from, uint16_t& from_port);
int32_t udp_fd(const UdpSock& s);
bool udp_is_open(const UdpSock& s);
uint16_t udp_port(const UdpSock& s);
int32_t udp_err(const UdpSock& s);

// The longest breathing wait of a UDP receive, as the last udp_set_timeout
// of this thread set it.
uint64_t udp_recv_wait_ms();

// A connected TCP descriptor in blocking mode, or a negated error number.
// A time-out above 0 bounds the connect and stays set as the socket's
// receive and send time-out.
int64_t tcp_connect(const IpAddr& ip, uint16_t port, uint64_t timeout_ms);
void tcp_close(int64_t fd);

// The non-blocking self-test: 0 when poll really waits and non-blocking
// connect works; 1..6 name the failing step.
uint64_t udp_nb_selftest();
uint64_t nb_selftest_run();

}  // namespace udp
