// Address policy of the resolver: the private ranges that the rebinding
// guard refuses when they come out of DNS, the allow list that exempts
// names from it, and the once-per-resolver IPv6 route test.
#include "net/dns/dns.h"

namespace dns {

namespace {

// The route probe: the IPv6 address of a well-known public DNS resolver
// (2001:4860:4860::8888), port 53. Connecting a datagram socket sends nothing.
constexpr uint8_t kRouteProbe[16] = {0x20, 0x01, 0x48, 0x60, 0x48, 0x60, 0,    0,
                                     0,    0,    0,    0,    0,    0,    0x88, 0x88};
constexpr uint16_t kRouteProbePort = 53;

bool private_v4(uint8_t a, uint8_t b, uint8_t c) {
  if (a == 0 || a == 10 || a == 127 || a >= 224) return true;
  if ((a == 169 && b == 254) || (a == 192 && b == 168)) return true;
  if (a == 172 && b >= 16 && b <= 31) return true;
  if (a == 100 && b >= 64 && b <= 127) return true;
  if (a == 192 && b == 0 && c == 0) return true;
  return a == 198 && (b == 18 || b == 19);
}

}  // namespace

bool is_private(const IpAddr& ip) {
  const uint8_t* x = ip.addr;
  if (!ip.is_v6) return private_v4(x[0], x[1], x[2]);
  bool zero15 = true;
  for (int i = 0; i < 15; ++i) zero15 = zero15 && x[i] == 0;
  if (zero15) return true;
  bool zero10 = true;
  for (int i = 0; i < 10; ++i) zero10 = zero10 && x[i] == 0;
  if (zero10 && x[10] == 0xff && x[11] == 0xff) return private_v4(x[12], x[13], x[14]);
  if ((x[0] & 0xfe) == 0xfc) return true;
  if (x[0] == 0xfe && (x[1] & 0xc0) == 0x80) return true;
  return x[0] == 0xff;
}

bool is_allowed(const Resolver& r, const uint8_t* name, uint64_t n) {
  for (uint64_t k = 0; k < r.allow_count; ++k) {
    if (r.allow_len[k] != n) continue;
    const uint8_t* s = r.allow_text + r.allow_off[k];
    uint64_t i = 0;
    while (i < n && s[i] == lower(name[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

bool resolver_allow_private(Resolver& r, const uint8_t* name, uint64_t n) {
  if (r.allow_count >= kMaxAllow || n == 0 || n > 255) return false;
  if (r.allow_used + n > sizeof(r.allow_text)) return false;
  uint64_t off = r.allow_used;
  for (uint64_t i = 0; i < n; ++i) r.allow_text[off + i] = lower(name[i]);
  r.allow_off[r.allow_count] = off;
  r.allow_len[r.allow_count] = n;
  r.allow_used += n;
  ++r.allow_count;
  return true;
}

bool has_ipv6_route(Resolver& r) {
  if (r.v6_tested) return r.v6_route;
  r.v6_tested = true;
  r.v6_route = false;
  int64_t fd = rt::win_syscall(rt::SYS_socket, 10 /*AF_INET6*/, 2 /*SOCK_DGRAM*/, 0);
  if (udp::failed(fd)) return false;
  IpAddr probe = udp::ip6_zero();
  for (int i = 0; i < 16; ++i) probe.addr[i] = kRouteProbe[i];
  uint8_t sa[28];
  udp::fill_sa6(sa, probe, kRouteProbePort);
  int64_t c = rt::win_syscall(rt::SYS_connect, static_cast<uint64_t>(fd),
                              reinterpret_cast<uint64_t>(sa), 28);
  rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  r.v6_route = !udp::failed(c);
  return r.v6_route;
}

bool dns_has_ipv6_route(Resolver& r) {
  return has_ipv6_route(r);
}

}  // namespace dns
