// The Windows name-server sources of the resolver configuration: a list
// given by hand, the adapters' DNS servers (IP Helper GetAdaptersAddresses)
// and the network parameters (GetNetworkParams).
#include "windows/dns/dnswin.h"

#include "lib/w32/w32.h"
#include "windows/env/winenv.h"

namespace dnswin {

namespace {

constexpr uint64_t kFirstBuffer = 32768;
constexpr uint64_t kMaxBuffer = 4194304;
constexpr uint32_t kSkipFlags = 0x27;  // no unicast, anycast, multicast addresses, no friendly name
constexpr uint64_t kMaxAdapters = 256;
constexpr uint64_t kMaxServers = 64;
constexpr uint32_t kOperUp = 1;
constexpr uint32_t kIfSoftwareLoopback = 24;

uint32_t g_dns_weg = kWegNone;

bool has_colon(const uint8_t* s, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (s[i] == ':') return true;
  return false;
}

bool parse_token(const uint8_t* s, uint64_t n, IpAddr& out) {
  return has_colon(s, n) ? udp::ip_parse6(s, n, out) : udp::ip_parse4(s, n, out);
}

uint64_t walk_adapters(DnsConf& c, void* buf) {
  return adapter_chain(c, static_cast<const IP_ADAPTER_ADDRESSES*>(buf));
}

}  // namespace

uint64_t over_hand(DnsConf& c, const uint8_t* text, uint64_t n) {
  uint64_t added = 0;
  uint64_t pos = 0;
  while (pos < n) {
    uint64_t end = pos;
    while (end < n && text[end] != ',' && text[end] != ' ') ++end;
    IpAddr ip;
    if (end > pos && parse_token(text + pos, end - pos, ip) && dnsconf::conf_add_ns(c, ip)) ++added;
    pos = end + 1;
  }
  return added;
}

uint64_t win_dns_hand(DnsConf& c, const uint8_t* text, uint64_t n) {
  uint64_t added = over_hand(c, text, n);
  if (added > 0) {
    c.source = dnsconf::kSourceHand;
    g_dns_weg = kWegHand;
  }
  return added;
}

uint64_t win_dns_conf(DnsConf& c) {
  g_dns_weg = kWegNone;
  rt::RtBuf value{nullptr, 0, 0};
  bool set = winenv::win_env(reinterpret_cast<const uint8_t*>("TAVREL_DNS"), 10, &value);
  uint64_t added = set ? over_hand(c, value.data, value.len) : 0;
  rt::buf_free(&value);
  if (added > 0) {
    c.source = dnsconf::kSourceHand;
    g_dns_weg = kWegHand;
    return added;
  }
  added = over_adapter(c);
  if (added > 0) {
    c.source = dnsconf::kSourceWindows;
    g_dns_weg = kWegAdapters;
    return added;
  }
  added = over_netparams(c);
  if (added > 0) {
    c.source = dnsconf::kSourceWindows;
    g_dns_weg = kWegNetParams;
    return added;
  }
  return 0;
}

uint64_t over_adapter(DnsConf& c) {
  void* buf = rt::heap_alloc(kFirstBuffer);
  if (buf == nullptr) return 0;
  uint32_t size = kFirstBuffer;
  uint32_t r =
      GetAdaptersAddresses(0, kSkipFlags, nullptr, static_cast<IP_ADAPTER_ADDRESSES*>(buf), &size);
  if (r == 0) {
    uint64_t added = walk_adapters(c, buf);
    rt::heap_free(buf, kFirstBuffer);
    return added;
  }
  rt::heap_free(buf, kFirstBuffer);
  if (r != ERROR_BUFFER_OVERFLOW) return 0;
  uint64_t need = size;
  if (need == 0 || need > kMaxBuffer) return 0;
  buf = rt::heap_alloc(need);
  if (buf == nullptr) return 0;
  size = static_cast<uint32_t>(need);
  r = GetAdaptersAddresses(0, kSkipFlags, nullptr, static_cast<IP_ADAPTER_ADDRESSES*>(buf), &size);
  uint64_t added = r == 0 ? walk_adapters(c, buf) : 0;
  rt::heap_free(buf, need);
  return added;
}

uint64_t adapter_chain(DnsConf& c, const IP_ADAPTER_ADDRESSES* first) {
  uint64_t added = 0;
  uint64_t adapters = 0;
  for (const IP_ADAPTER_ADDRESSES* a = first; a != nullptr && adapters < kMaxAdapters;
       a = a->Next, ++adapters) {
    if (a->OperStatus != kOperUp || a->IfType == kIfSoftwareLoopback) continue;
    uint64_t servers = 0;
    for (const IP_ADAPTER_DNS_SERVER_ADDRESS* d = a->FirstDnsServerAddress;
         d != nullptr && servers < kMaxServers; d = d->Next, ++servers) {
      IpAddr ip;
      if (!addr_von_sockaddr(d->Address.lpSockaddr, ip)) continue;
      if (is_placeholder(ip) || udp::ip_is_unspecified(ip)) continue;
      if (dnsconf::conf_add_ns(c, ip)) ++added;
    }
  }
  return added;
}

uint64_t over_netparams(DnsConf& c) {
  void* buf = rt::heap_alloc(kFirstBuffer);
  if (buf == nullptr) return 0;
  uint32_t size = kFirstBuffer;
  auto* info = static_cast<FIXED_INFO*>(buf);
  if (GetNetworkParams(info, &size) != 0) {
    rt::heap_free(buf, kFirstBuffer);
    return 0;
  }
  uint64_t added = 0;
  uint64_t entries = 0;
  for (const IP_ADDR_STRING* e = &info->DnsServerList; e != nullptr && entries < kMaxServers;
       e = e->Next, ++entries) {
    const auto* text = reinterpret_cast<const uint8_t*>(e->IpAddress.String);
    uint64_t n = 0;
    while (n < sizeof(e->IpAddress.String) && text[n] != 0) ++n;
    IpAddr ip;
    if (n == 0 || !parse_token(text, n, ip) || udp::ip_is_unspecified(ip)) continue;
    if (dnsconf::conf_add_ns(c, ip)) ++added;
  }
  rt::heap_free(buf, kFirstBuffer);
  return added;
}

bool addr_von_sockaddr(const void* sa, IpAddr& out) {
  if (sa == nullptr) return false;
  const auto* b = static_cast<const uint8_t*>(sa);
  uint16_t family = static_cast<uint16_t>(b[0] | (b[1] << 8));
  if (family == 2) {
    out = udp::ip4(b[4], b[5], b[6], b[7]);
    return true;
  }
  if (family == 23) {
    IpAddr ip = udp::ip6_zero();
    for (int i = 0; i < 16; ++i) ip.addr[i] = b[8 + i];
    out = ip;
    return true;
  }
  return false;
}

bool is_placeholder(const IpAddr& ip) {
  return ip.is_v6 && ip.addr[0] == 0xFE && (ip.addr[1] & 0xC0) == 0xC0;
}

uint32_t win_dns_weg() {
  return g_dns_weg;
}

}  // namespace dnswin
