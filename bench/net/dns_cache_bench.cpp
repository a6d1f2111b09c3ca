// Cached lookups per second: dns::resolve on names whose answers sit in the
// resolver's cache (both families, the full 64 slots in use), beside an IP
// literal and, as a reference for a lookup that never leaves the machine,
// the C library's getaddrinfo on "localhost" (answered from its hosts file).
#include <benchmark/benchmark.h>
#include <netdb.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "net/dns/dns.h"

namespace {

const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// A resolver whose 64 slots hold 32 names for both families.
std::unique_ptr<dns::Resolver> warm_resolver(std::vector<std::string>& names) {
  auto r = std::make_unique<dns::Resolver>();
  dns::resolver_new(*r);
  dns::resolver_set_hosts(*r, false);
  dns::resolver_set_now(*r, 1700000000);
  r->v6_tested = true;
  r->v6_route = true;
  for (int i = 0; i < 32; ++i) {
    names.push_back("host" + std::to_string(i) + ".example.test");
    dns::DnsAnswer v4;
    dns::answer_new(v4);
    dns::answer_push(v4, udp::ip4(203, 0, 113, static_cast<uint8_t>(i)));
    dns::answer_push(v4, udp::ip4(198, 51, 100, static_cast<uint8_t>(i)));
    dns::DnsAnswer v6;
    dns::answer_new(v6);
    udp::IpAddr a = udp::ip6_zero();
    a.addr[0] = 0x20;
    a.addr[1] = 0x01;
    a.addr[2] = 0x0d;
    a.addr[3] = 0xb8;
    a.addr[15] = static_cast<uint8_t>(i);
    dns::answer_push(v6, a);
    const std::string& n = names.back();
    dns::cache_put(*r, U(n), n.size(), dns::kKindV4, v4, 3600, false, false);
    dns::cache_put(*r, U(n), n.size(), dns::kKindV6, v6, 3600, false, false);
  }
  return r;
}

void BM_ResolveCached(benchmark::State& state) {
  std::vector<std::string> names;
  auto r = warm_resolver(names);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& n = names[i++ & 31];
    dns::DnsAnswer a;
    dns::answer_new(a);
    dns::DnsResult res = dns::resolve(*r, U(n), n.size(), 3, a);
    if (!res.ok || a.count != 3) state.SkipWithError("not answered from the cache");
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveCached);

void BM_CacheFind(benchmark::State& state) {
  std::vector<std::string> names;
  auto r = warm_resolver(names);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& n = names[i++ & 31];
    benchmark::DoNotOptimize(dns::cache_find(*r, U(n), n.size(), dns::kKindV6));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheFind);

void BM_ResolveLiteral(benchmark::State& state) {
  auto r = std::make_unique<dns::Resolver>();
  dns::resolver_new(*r);
  const std::string n = "2001:db8::1";
  for (auto _ : state) {
    dns::DnsAnswer a;
    dns::answer_new(a);
    benchmark::DoNotOptimize(dns::resolve(*r, U(n), n.size(), 3, a));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveLiteral);

// Peer: the C library's resolver for a name from its hosts file.
void BM_PeerGetaddrinfoLocalhost(benchmark::State& state) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  for (auto _ : state) {
    addrinfo* res = nullptr;
    if (getaddrinfo("localhost", nullptr, &hints, &res) != 0) {
      state.SkipWithError("getaddrinfo failed");
      break;
    }
    freeaddrinfo(res);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerGetaddrinfoLocalhost);

}  // namespace
