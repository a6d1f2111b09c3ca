// Name servers from the Windows sources: lists given by hand, TAVREL_DNS,
// adapter lists and network parameters (the IP Helper calls replaced by
// fakes that hand over records laid out as Windows lays them out).
#include "windows/dns/dnswin.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/w32/testapi.h"
#include "lib/w32/w32.h"

namespace {

using dnsconf::DnsConf;

const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string text(const udp::IpAddr& a) {
  rt::RtBuf b{nullptr, 0, 0};
  udp::ip_write(&b, a);
  std::string s(reinterpret_cast<char*>(b.data), b.len);
  rt::buf_free(&b);
  return s;
}

std::vector<std::string> servers(const DnsConf& c) {
  std::vector<std::string> v;
  for (uint64_t i = 0; i < c.ns_count; ++i) v.push_back(text(c.ns[i]));
  return v;
}

DnsConf fresh() {
  DnsConf c;
  dnsconf::conf_new(c);
  return c;
}

TEST(DnsWin, ListsGivenByHand) {
  struct Case {
    const char* list;
    std::vector<std::string> want;
  } cases[] = {
      {"192.0.2.1,192.0.2.2", {"192.0.2.1", "192.0.2.2"}},
      {"192.0.2.1 192.0.2.2", {"192.0.2.1", "192.0.2.2"}},
      {"192.0.2.1, 192.0.2.2", {"192.0.2.1", "192.0.2.2"}},
      {"192.0.2.1\t192.0.2.2", {}},
      {"2001:db8::53,192.0.2.1", {"2001:db8::53", "192.0.2.1"}},
      {"192.0.2.1,bogus,192.0.2.3", {"192.0.2.1", "192.0.2.3"}},
      {"192.0.2.1,192.0.2.1", {"192.0.2.1"}},
      {"1.1.1.1,2.2.2.2,3.3.3.3,4.4.4.4,5.5.5.5,6.6.6.6",
       {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4"}},
      {",,0.0.0.0,,", {}},
      {"", {}},
  };
  for (const Case& k : cases) {
    DnsConf c = fresh();
    std::string list = k.list;
    EXPECT_EQ(dnswin::over_hand(c, U(list), list.size()), k.want.size()) << k.list;
    EXPECT_EQ(servers(c), k.want) << k.list;
    EXPECT_EQ(c.source, 0u);
  }
  DnsConf c = fresh();
  EXPECT_EQ(dnswin::win_dns_hand(c, U("bad"), 3), 0u);
  EXPECT_EQ(c.source, 0u);
  EXPECT_EQ(dnswin::win_dns_hand(c, U("192.0.2.9"), 9), 1u);
  EXPECT_EQ(c.source, 4u);
  EXPECT_EQ(dnswin::win_dns_weg(), dnswin::kWegHand);
}

// ---------------------------------------------------------------------------
// Adapter records
// ---------------------------------------------------------------------------

struct SockAddr {
  uint8_t b[28];
};

SockAddr sa4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  SockAddr s{};
  s.b[0] = 2;
  s.b[4] = a;
  s.b[5] = b;
  s.b[6] = c;
  s.b[7] = d;
  return s;
}

SockAddr sa6(const std::string& literal) {
  udp::IpAddr ip{};
  EXPECT_TRUE(udp::ip_parse6(U(literal), literal.size(), ip));
  SockAddr s{};
  s.b[0] = 23;
  std::memcpy(s.b + 8, ip.addr, 16);
  return s;
}

// Adapters with their DNS server lists, linked as the system links them.
struct AdapterList {
  std::vector<IP_ADAPTER_ADDRESSES> adapters;
  std::vector<std::vector<IP_ADAPTER_DNS_SERVER_ADDRESS>> dns;
  std::vector<std::vector<SockAddr>> addrs;

  void add(uint32_t oper, uint32_t iftype, std::vector<SockAddr> list) {
    adapters.push_back(IP_ADAPTER_ADDRESSES{});
    adapters.back().OperStatus = oper;
    adapters.back().IfType = iftype;
    addrs.push_back(list);
    dns.emplace_back(list.size());
  }
  IP_ADAPTER_ADDRESSES* link() {
    for (size_t i = 0; i < adapters.size(); ++i) {
      for (size_t k = 0; k < dns[i].size(); ++k) {
        dns[i][k] = IP_ADAPTER_DNS_SERVER_ADDRESS{};
        dns[i][k].Address.lpSockaddr = addrs[i][k].b[0] == 0xEE ? nullptr : addrs[i][k].b;
        dns[i][k].Next = k + 1 < dns[i].size() ? &dns[i][k + 1] : nullptr;
      }
      adapters[i].FirstDnsServerAddress = dns[i].empty() ? nullptr : &dns[i][0];
      adapters[i].Next = i + 1 < adapters.size() ? &adapters[i + 1] : nullptr;
    }
    return adapters.empty() ? nullptr : &adapters[0];
  }
};

TEST(DnsWin, AdapterWalk) {
  AdapterList l;
  SockAddr null_addr{};
  null_addr.b[0] = 0xEE;  // stands for a null socket address pointer
  SockAddr other_family{};
  other_family.b[0] = 17;
  l.add(2, 6, {sa4(192, 0, 2, 50)});   // down
  l.add(1, 24, {sa4(192, 0, 2, 51)});  // loopback
  l.add(1, 71,
        {sa6("fec0:0:0:ffff::1"), sa6("fec0:0:0:ffff::2"), sa6("fec0:0:0:ffff::3"), sa4(0, 0, 0, 0),
         null_addr, other_family, sa4(192, 0, 2, 52)});
  l.add(1, 6,
        {sa6("2001:db8::53"), sa4(192, 0, 2, 52), sa4(192, 0, 2, 53), sa4(192, 0, 2, 54),
         sa4(192, 0, 2, 55)});
  DnsConf c = fresh();
  EXPECT_EQ(dnswin::adapter_chain(c, l.link()), 4u);
  EXPECT_EQ(servers(c),
            (std::vector<std::string>{"192.0.2.52", "2001:db8::53", "192.0.2.53", "192.0.2.54"}));
  EXPECT_EQ(dnswin::adapter_chain(c, nullptr), 0u);
}

TEST(DnsWin, SocketAddressesAndPlaceholders) {
  udp::IpAddr out = udp::ip4(9, 9, 9, 9);
  EXPECT_FALSE(dnswin::addr_von_sockaddr(nullptr, out));
  SockAddr s = sa4(203, 0, 113, 1);
  ASSERT_TRUE(dnswin::addr_von_sockaddr(s.b, out));
  EXPECT_EQ(text(out), "203.0.113.1");
  s = sa6("2001:db8::1");
  ASSERT_TRUE(dnswin::addr_von_sockaddr(s.b, out));
  EXPECT_EQ(text(out), "2001:db8::1");
  s.b[0] = 10;  // the Linux IPv6 family number is not the Windows one
  EXPECT_FALSE(dnswin::addr_von_sockaddr(s.b, out));
  udp::IpAddr p{};
  udp::ip_parse6(U("fec0:0:0:ffff::1"), 16, p);
  EXPECT_TRUE(dnswin::is_placeholder(p));
  udp::ip_parse6(U("feff::1"), 7, p);
  EXPECT_TRUE(dnswin::is_placeholder(p));
  udp::ip_parse6(U("fe80::1"), 7, p);
  EXPECT_FALSE(dnswin::is_placeholder(p));
  EXPECT_FALSE(dnswin::is_placeholder(udp::ip4(254, 192, 0, 1)));
}

// ---------------------------------------------------------------------------
// The IP Helper calls, through fakes
// ---------------------------------------------------------------------------

AdapterList* g_list = nullptr;
uint32_t g_calls = 0;
uint32_t g_need = 0;

// Copies the fake list into the caller's buffer, relinked there.
ULONG copy_adapters(IP_ADAPTER_ADDRESSES* out, ULONG* size) {
  ++g_calls;
  if (g_need > *size) {
    *size = g_need;
    return ERROR_BUFFER_OVERFLOW;
  }
  IP_ADAPTER_ADDRESSES* first = g_list->link();
  std::memcpy(out, first, sizeof(IP_ADAPTER_ADDRESSES));
  out->Next = first->Next;  // the rest stays where the fake keeps it
  return 0;
}

ULONG always_small(IP_ADAPTER_ADDRESSES*, ULONG* size) {
  ++g_calls;
  *size = 4194305;
  return ERROR_BUFFER_OVERFLOW;
}

uint32_t no_adapters(IP_ADAPTER_ADDRESSES*, uint32_t*) {
  return 232; /* no data */
}

DWORD net_params(FIXED_INFO* out, ULONG* size) {
  static IP_ADDR_STRING entries[5];
  const char* texts[5] = {"", "0.0.0.0", "bogus", "2001:db8::99", "192.0.2.77"};
  EXPECT_GE(*size, sizeof(FIXED_INFO));
  for (int i = 0; i < 5; ++i) {
    entries[i] = IP_ADDR_STRING{};
    std::strncpy(entries[i].IpAddress.String, texts[i], 15);
    entries[i].Next = i + 1 < 5 ? &entries[i + 1] : nullptr;
  }
  *out = FIXED_INFO{};
  std::strcpy(out->DnsServerList.IpAddress.String, "192.0.2.76");
  out->DnsServerList.Next = &entries[0];
  return 0;
}

struct Fakes {
  Fakes(w32x::AdaptersFake a, w32x::NetParamsFake p) {
    g_calls = 0;
    w32x::iphlp_fake_set(a, p);
  }
  ~Fakes() { w32x::iphlp_fake_set(nullptr, nullptr); }
};

TEST(DnsWin, AdapterBufferSizes) {
  AdapterList l;
  l.add(1, 6, {sa4(192, 0, 2, 60)});
  g_list = &l;
  {
    Fakes f(copy_adapters, nullptr);
    g_need = 0;
    DnsConf c = fresh();
    EXPECT_EQ(dnswin::over_adapter(c), 1u);
    EXPECT_EQ(g_calls, 1u);
  }
  {
    Fakes f(copy_adapters, nullptr);
    g_need = 100000;  // more than the first 32,768 bytes: asked once more
    DnsConf c = fresh();
    EXPECT_EQ(dnswin::over_adapter(c), 1u);
    EXPECT_EQ(g_calls, 2u);
  }
  {
    Fakes f(always_small, nullptr);
    DnsConf c = fresh();
    EXPECT_EQ(dnswin::over_adapter(c), 0u);  // above 4 MiB: no second call
    EXPECT_EQ(g_calls, 1u);
  }
  {
    Fakes f(no_adapters, nullptr);
    DnsConf c = fresh();
    EXPECT_EQ(dnswin::over_adapter(c), 0u);
  }
  g_list = nullptr;
}

TEST(DnsWin, NetworkParameters) {
  Fakes f(nullptr, net_params);
  DnsConf c = fresh();
  EXPECT_EQ(dnswin::over_netparams(c), 3u);
  EXPECT_EQ(servers(c), (std::vector<std::string>{"192.0.2.76", "2001:db8::99", "192.0.2.77"}));
}

TEST(DnsWin, SourcesInOrder) {
  // Built without Windows and without fakes, the IP Helper calls find nothing.
  unsetenv("TAVREL_DNS");
  DnsConf c = fresh();
  EXPECT_EQ(dnswin::win_dns_conf(c), 0u);
  EXPECT_EQ(c.source, 0u);
  EXPECT_EQ(dnswin::win_dns_weg(), dnswin::kWegNone);

  setenv("tavrel_dns", "192.0.2.10, 192.0.2.11", 1);  // the name matches in any case
  c = fresh();
  EXPECT_EQ(dnswin::win_dns_conf(c), 2u);
  EXPECT_EQ(c.source, 4u);
  EXPECT_EQ(dnswin::win_dns_weg(), dnswin::kWegHand);
  unsetenv("tavrel_dns");

  AdapterList l;
  l.add(1, 6, {sa4(192, 0, 2, 60)});
  g_list = &l;
  g_need = 0;
  for (const char* env : {"", "useless"}) {
    setenv("TAVREL_DNS", env, 1);
    Fakes f(copy_adapters, net_params);
    c = fresh();
    EXPECT_EQ(dnswin::win_dns_conf(c), 1u) << env;
    EXPECT_EQ(c.source, 6u);
    EXPECT_EQ(dnswin::win_dns_weg(), dnswin::kWegAdapters);
  }
  unsetenv("TAVREL_DNS");
  {
    Fakes f(no_adapters, net_params);
    c = fresh();
    EXPECT_EQ(dnswin::win_dns_conf(c), 3u);
    EXPECT_EQ(c.source, 6u);
    EXPECT_EQ(dnswin::win_dns_weg(), dnswin::kWegNetParams);
  }
  g_list = nullptr;
}

}  // namespace
