// The resolver without name servers: records and codes, the answer cache,
// the address policy, the evaluation of responses built by hand, and the
// resolve paths that need no network (literals, "localhost", name checks).
#include "net/dns/dns.h"

#include <cstring>
#include <memory>

#include "dns_test_support.h"
#include "net/dns/dnswire.h"

namespace {

using dns::DnsAnswer;
using dns::DnsResult;
using dns::Resolver;
using dns_support::ip;
using dns_support::ip_text;
using dns_support::Msg;
using dns_support::U;

// Resolvers are large flat records: tests keep them on the heap (they hold
// no collected references).
std::unique_ptr<Resolver> fresh_resolver() {
  auto r = std::make_unique<Resolver>();
  dns::resolver_new(*r);
  dns::resolver_set_hosts(*r, false);
  return r;
}

// Fixes the route test's answer so that results do not depend on the machine.
void set_route(Resolver& r, bool v6) {
  r.v6_tested = true;
  r.v6_route = v6;
}

std::vector<std::string> addrs(const DnsAnswer& a) {
  std::vector<std::string> v;
  for (uint64_t i = 0; i < dns::answer_count(a); ++i) v.push_back(ip_text(dns::answer_at(a, i)));
  return v;
}

DnsAnswer answer_of(std::initializer_list<const char*> list) {
  DnsAnswer a;
  dns::answer_new(a);
  for (const char* s : list) dns::answer_push(a, ip(s));
  return a;
}

DnsResult resolve(Resolver& r, const std::string& name, uint64_t mask, DnsAnswer& a) {
  dns::answer_new(a);
  return dns::resolve(r, U(name), name.size(), mask, a);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

TEST(DnsRecords, Defaults) {
  auto r = std::make_unique<Resolver>();
  std::memset(static_cast<void*>(r.get()), 0xAB, sizeof(Resolver));
  dns::resolver_new(*r);
  EXPECT_EQ(r->port, 53);
  EXPECT_TRUE(r->use_0x20 && r->use_hosts && r->cache_on && r->rebind_guard);
  EXPECT_FALSE(r->v6_tested || r->v6_route);
  EXPECT_EQ(dns::dns_cache_used(*r), 0u);
  EXPECT_EQ(r->allow_count, 0u);
  EXPECT_EQ(dns::dns_queries_sent(*r) + dns::dns_cache_hits(*r) + dns::dns_cache_misses(*r) +
                dns::dns_neg_hits(*r) + dns::dns_tcp_switches(*r) + dns::dns_retries(*r) +
                dns::dns_refused_rebind(*r) + dns::dns_refused_answer(*r),
            0u);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 0u);
  EXPECT_EQ(dns::resolver_conf(*r).timeout_ms, 2000u);
  EXPECT_EQ(r->slots[63].name_len, 0u);

  DnsAnswer a;
  dns::answer_new(a);
  EXPECT_EQ(dns::answer_count(a), 0u);
  EXPECT_EQ(dns::answer_ttl(a), 0u);
  EXPECT_EQ(dns::answer_source(a), 4u);
  EXPECT_TRUE(udp::ip_eq(dns::answer_at(a, 0), udp::IpAddr{}));

  dns::Question q = dns::question_new(28);
  EXPECT_EQ(q.qoff, 12u);
  EXPECT_EQ(q.qtype, 28u);
  EXPECT_FALSE(q.answered);
  rt::buf_grow(&q.query, 100);
  dns::question_free(q);
  EXPECT_EQ(q.query.data, nullptr);
  EXPECT_EQ(q.query.cap, 0u);
}

TEST(DnsRecords, CodeMapping) {
  const int32_t want[] = {1, 1, 2, 3, 4, 5, 6, 7, 9, 10, 1, 1};
  for (uint32_t d = 0; d < 12; ++d) {
    DnsResult res = dns::code_to_error(d);
    EXPECT_EQ(res.code, want[d]) << d;
    EXPECT_FALSE(res.ok);
  }
  EXPECT_EQ(dns::code_to_error(1000).code, 1);
}

TEST(DnsRecords, AnswerAppendRule) {
  DnsAnswer a;
  dns::answer_new(a);
  for (int i = 0; i < 10; ++i) dns::answer_push(a, udp::ip4(203, 0, 113, static_cast<uint8_t>(i)));
  EXPECT_EQ(dns::answer_count(a), 8u);
  dns::answer_new(a);
  dns::answer_push(a, ip("203.0.113.1"));
  dns::answer_push_pub(a, ip("203.0.113.1"));
  dns::answer_push(a, ip("::ffff:203.0.113.1"));  // another family: not a duplicate
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.1", "::ffff:cb00:7101"}));
}

TEST(DnsRecords, Clocks) {
  auto r = fresh_resolver();
  uint64_t real = dns::now_unix(*r);
  EXPECT_GT(real, 1600000000u);
  dns::resolver_set_now(*r, 1000);
  EXPECT_EQ(dns::now_unix(*r), 1000u);
  dns::resolver_set_now(*r, 0);
  EXPECT_GE(dns::now_unix(*r), real);
  uint64_t ms = dns::now_ms();
  EXPECT_GE(dns::now_ms(), ms);
  EXPECT_EQ(dns::lower('K'), 'k');
}

// ---------------------------------------------------------------------------
// Cache
// ---------------------------------------------------------------------------

void put(Resolver& r, const std::string& name, uint32_t kind, std::initializer_list<const char*> a,
         uint32_t ttl) {
  dns::cache_put(r, U(name), name.size(), kind, answer_of(a), ttl, false, false);
}

int64_t find(Resolver& r, const std::string& name, uint32_t kind) {
  return dns::cache_find(r, U(name), name.size(), kind);
}

TEST(DnsCache, KeysFoldCaseAndSeparateFamilies) {
  auto r = fresh_resolver();
  dns::resolver_set_now(*r, 5000);
  put(*r, "Foo.Bar", 1, {"203.0.113.1"}, 60);
  put(*r, "foo.bar", 2, {"2001:db8::1"}, 60);
  int64_t i = find(*r, "foo.bar", 1);
  ASSERT_GE(i, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->slots[i].name), r->slots[i].name_len),
            "foo.bar");
  EXPECT_EQ(find(*r, "FOO.bar", 1), i);
  EXPECT_NE(find(*r, "foo.bar", 2), i);
  EXPECT_GE(find(*r, "foo.bar", 2), 0);
  EXPECT_EQ(find(*r, "foo.baz", 1), -1);
  EXPECT_TRUE(dns::dns_in_memory(*r, U("foo.BAR"), 7, 2));
  EXPECT_TRUE(dns::slot_name_eq(r->slots[i], U("FoO.bAr"), 7));
  EXPECT_FALSE(dns::slot_name_eq(r->slots[i], U("foo.ba"), 6));
}

TEST(DnsCache, LifetimesAreClampedAndExpire) {
  auto r = fresh_resolver();
  const uint64_t t = 100000;
  dns::resolver_set_now(*r, t);
  put(*r, "short.example", 1, {"203.0.113.1"}, 1);
  put(*r, "long.example", 1, {"203.0.113.2"}, 100000);
  put(*r, "thirty.example", 1, {"203.0.113.3"}, 30);
  EXPECT_EQ(r->slots[find(*r, "short.example", 1)].expiry, t + 5);
  EXPECT_EQ(r->slots[find(*r, "long.example", 1)].expiry, t + 86400);
  dns::resolver_set_now(*r, t + 29);
  EXPECT_GE(find(*r, "thirty.example", 1), 0);
  DnsAnswer a;
  dns::answer_new(a);
  uint32_t ttl = 0;
  uint32_t status = 0;
  EXPECT_EQ(dns::off_memory(*r, U("thirty.example"), 14, 1, a, ttl, status), 1);
  EXPECT_EQ(ttl, 1u);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.3"}));
  dns::resolver_set_now(*r, t + 30);
  uint64_t used = dns::dns_cache_used(*r);
  EXPECT_EQ(find(*r, "thirty.example", 1), -1);
  EXPECT_EQ(dns::dns_cache_used(*r), used - 1);  // the lookup freed the slot
}

TEST(DnsCache, EvictsLeastRecentlyUsed) {
  auto r = fresh_resolver();
  dns::resolver_set_now(*r, 7000);
  for (int i = 0; i < 64; ++i)
    put(*r, "n" + std::to_string(i) + ".example", 1, {"203.0.113.9"}, 600);
  EXPECT_EQ(dns::dns_cache_used(*r), 64u);
  EXPECT_GE(find(*r, "n0.example", 1), 0);  // n0 is now recently used
  put(*r, "new.example", 1, {"203.0.113.10"}, 600);
  EXPECT_GE(find(*r, "n0.example", 1), 0);
  EXPECT_EQ(find(*r, "n1.example", 1), -1);  // the least recently used went
  EXPECT_GE(find(*r, "new.example", 1), 0);

  // Expired slots are taken before live ones.
  dns::resolver_set_now(*r, 7000 + 600);
  EXPECT_EQ(dns::cache_slot(*r), 0u);

  dns::resolver_clear_cache(*r);
  EXPECT_EQ(dns::dns_cache_used(*r), 0u);
  EXPECT_EQ(find(*r, "n0.example", 1), -1);
}

TEST(DnsCache, NamesTooLongAndSwitchedOff) {
  auto r = fresh_resolver();
  std::string n129(129, 'a');
  std::string n128(128, 'a');
  put(*r, n129, 1, {"203.0.113.1"}, 60);
  EXPECT_EQ(dns::dns_cache_used(*r), 0u);
  EXPECT_EQ(find(*r, n129, 1), -1);
  put(*r, n128, 1, {"203.0.113.1"}, 60);
  EXPECT_GE(find(*r, n128, 1), 0);
  dns::resolver_set_cache_on(*r, false);
  EXPECT_EQ(find(*r, n128, 1), -1);
  put(*r, "off.example", 1, {"203.0.113.1"}, 60);
  EXPECT_EQ(dns::dns_cache_used(*r), 1u);
}

TEST(DnsCache, NegativeEntriesAndCounters) {
  auto r = fresh_resolver();
  DnsAnswer none;
  dns::answer_new(none);
  dns::cache_put(*r, U("gone.example"), 12, 1, none, 30, true, false);
  dns::cache_put(*r, U("gone.example"), 12, 2, none, 30, false, true);
  DnsAnswer a;
  dns::answer_new(a);
  uint32_t ttl = 0;
  uint32_t status = 0;
  EXPECT_EQ(dns::off_memory(*r, U("gone.example"), 12, 1, a, ttl, status), -1);
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(dns::off_memory(*r, U("gone.example"), 12, 2, a, ttl, status), -1);
  EXPECT_EQ(status, 3u);
  EXPECT_EQ(dns::off_memory(*r, U("other.example"), 13, 2, a, ttl, status), 0);
  EXPECT_EQ(dns::dns_cache_hits(*r), 2u);
  EXPECT_EQ(dns::dns_neg_hits(*r), 2u);
  EXPECT_EQ(dns::dns_cache_misses(*r), 1u);
  EXPECT_EQ(dns::answer_count(a), 0u);
}

TEST(DnsCache, FillingFromOutside) {
  auto r = fresh_resolver();
  DnsAnswer a = answer_of({"10.1.2.3", "2001:db8::1", "203.0.113.4"});
  EXPECT_TRUE(dns::dns_set_memory(*r, U("Outside.Example."), 16, a, 120));
  EXPECT_EQ(dns::dns_refused_rebind(*r), 1u);
  int64_t v4 = find(*r, "outside.example", 1);
  int64_t v6 = find(*r, "outside.example", 2);
  ASSERT_GE(v4, 0);
  ASSERT_GE(v6, 0);
  EXPECT_EQ(r->slots[v4].count, 1u);  // only the public IPv4 address
  EXPECT_EQ(ip_text(r->slots[v6].addrs[0]), "2001:db8::1");

  DnsAnswer priv = answer_of({"10.1.2.3"});
  EXPECT_FALSE(dns::dns_set_memory(*r, U("private.example"), 15, priv, 120));
  EXPECT_FALSE(dns::dns_set_memory(*r, U("bad name"), 8, a, 120));
  EXPECT_FALSE(dns::dns_set_memory(*r, U(""), 0, a, 120));

  rt::RtBuf out{nullptr, 0, 0};
  EXPECT_TRUE(dns::dns_name_ascii(U("B\xC3\xBC"
                                    "cher.Example."),
                                  15, &out));
  EXPECT_EQ(dns_support::str(out), "xn--bcher-kva.example");
  rt::buf_free(&out);
}

// ---------------------------------------------------------------------------
// Address policy
// ---------------------------------------------------------------------------

TEST(DnsPolicy, PrivateRanges) {
  for (const char* s : {"0.1.2.3",
                        "10.255.0.1",
                        "127.0.0.2",
                        "169.254.9.9",
                        "172.16.0.1",
                        "172.31.255.255",
                        "192.168.0.1",
                        "100.64.0.1",
                        "100.127.255.255",
                        "192.0.0.8",
                        "198.18.0.1",
                        "198.19.0.1",
                        "224.0.0.1",
                        "255.255.255.255",
                        "::",
                        "::1",
                        "::ffff:192.168.1.1",
                        "fd12::1",
                        "fc00::1",
                        "fe80::1",
                        "febf::1",
                        "ff02::1"}) {
    EXPECT_TRUE(dns::is_private(ip(s))) << s;
  }
  for (const char* s :
       {"172.15.0.1", "172.32.0.1", "100.63.0.1", "100.128.0.1", "192.0.2.1", "198.20.0.1",
        "203.0.113.9", "8.8.8.8", "::ffff:203.0.113.9", "fec0::1", "2001:db8::1", "::1:0"}) {
    EXPECT_FALSE(dns::is_private(ip(s))) << s;
  }
}

TEST(DnsPolicy, AllowList) {
  auto r = fresh_resolver();
  EXPECT_TRUE(dns::resolver_allow_private(*r, U("Intranet.Example"), 16));
  EXPECT_TRUE(dns::is_allowed(*r, U("intranet.example"), 16));
  EXPECT_TRUE(dns::is_allowed(*r, U("INTRANET.example"), 16));
  EXPECT_FALSE(dns::is_allowed(*r, U("sub.intranet.example"), 20));
  EXPECT_FALSE(dns::resolver_allow_private(*r, U(""), 0));
  std::string n256(256, 'n');
  EXPECT_FALSE(dns::resolver_allow_private(*r, U(n256), 256));

  auto full = fresh_resolver();
  for (int i = 0; i < 8; ++i) {
    std::string n = "h" + std::to_string(i);
    EXPECT_TRUE(dns::resolver_allow_private(*full, U(n), n.size()));
  }
  EXPECT_FALSE(dns::resolver_allow_private(*full, U("ninth"), 5));

  auto room = fresh_resolver();
  std::string n150(150, 'a');
  for (int i = 0; i < 3; ++i) dns::resolver_allow_private(*room, U(n150), 150);  // 450 bytes
  std::string n100(100, 'b');
  EXPECT_FALSE(dns::resolver_allow_private(*room, U(n100), 100));
  EXPECT_TRUE(dns::resolver_allow_private(*room, U(n100), 62));
}

TEST(DnsPolicy, RouteTestRunsOnce) {
  auto r = fresh_resolver();
  bool first = dns::has_ipv6_route(*r);
  EXPECT_TRUE(r->v6_tested);
  EXPECT_EQ(r->v6_route, first);
  r->v6_route = !first;  // the stored result is what later calls see
  EXPECT_EQ(dns::dns_has_ipv6_route(*r), !first);
}

// ---------------------------------------------------------------------------
// Response evaluation
// ---------------------------------------------------------------------------

// A response to a question for `name` with the answer records the caller adds.
Msg response(const std::string& name, uint32_t type, uint32_t rcode, uint32_t ancount) {
  Msg m;
  m.header(1, 0x8180 | rcode, 1, ancount).question(name, type);
  return m;
}

DnsResult take(Resolver& r, const std::string& name, uint32_t kind, const Msg& m, DnsAnswer& a) {
  dns::answer_new(a);
  return dns::dns_uebernimm(r, U(name), name.size(), kind, m.data(), m.size(), a);
}

TEST(DnsEval, AddressesAndLifetimes) {
  auto r = fresh_resolver();
  dns::resolver_set_now(*r, 50000);
  Msg m = response("a.example", 1, 0, 3);
  m.cname("A.Example", 300, "b.example");
  m.a("a.example", 200, {203, 0, 113, 1});
  m.aaaa("a.example", 10, ip("2001:db8::1"));  // another type: ignored
  DnsAnswer a;
  DnsResult res = take(*r, "a.example", 1, m, a);
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.1"}));
  EXPECT_EQ(dns::answer_ttl(a), 200u);  // the CNAME's 300 s do not lower it below 200
  EXPECT_EQ(dns::answer_source(a), 4u);
  int64_t slot = find(*r, "a.example", 1);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(r->slots[slot].expiry, 50000u + 200);
}

TEST(DnsEval, FollowsCnameChains) {
  auto r = fresh_resolver();
  Msg m = response("a.example", 1, 0, 3);
  m.a("c.example", 500, {203, 0, 113, 7});  // order in the section does not matter
  m.cname("b.example", 40, "C.example");
  m.cname("a.example", 90, "b.example");
  DnsAnswer a;
  ASSERT_TRUE(take(*r, "a.example", 1, m, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.7"}));
  EXPECT_EQ(dns::answer_ttl(a), 40u);

  auto chain = [&](int cnames) {
    Msg c = response("n0.example", 1, 0, static_cast<uint32_t>(cnames + 1));
    for (int i = 0; i < cnames; ++i)
      c.cname("n" + std::to_string(i) + ".example", 60, "n" + std::to_string(i + 1) + ".example");
    c.a("n" + std::to_string(cnames) + ".example", 60, {203, 0, 113, 8});
    return c;
  };
  EXPECT_TRUE(take(*r, "n0.example", 1, chain(7), a).ok);
  DnsResult res = take(*r, "n0.example", 1, chain(8), a);
  EXPECT_EQ(res.code, 10);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 9u);

  Msg loop = response("x.example", 1, 0, 2);
  loop.cname("x.example", 60, "y.example").cname("y.example", 60, "x.example");
  auto fresh = fresh_resolver();
  EXPECT_EQ(take(*fresh, "x.example", 1, loop, a).code, 10);
  EXPECT_EQ(dns::dns_cache_used(*fresh), 0u);
}

TEST(DnsEval, NegativeAnswers) {
  auto r = fresh_resolver();
  DnsAnswer a;
  Msg nx = response("gone.example", 1, 3, 0);
  EXPECT_EQ(take(*r, "gone.example", 1, nx, a).code, 2);
  int64_t slot = find(*r, "gone.example", 1);
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(r->slots[slot].nxdomain);

  Msg nodata = response("v6only.example", 1, 0, 1);
  nodata.aaaa("v6only.example", 60, ip("2001:db8::2"));
  EXPECT_EQ(take(*r, "v6only.example", 1, nodata, a).code, 3);
  slot = find(*r, "v6only.example", 1);
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(r->slots[slot].nodata);

  uint64_t used = dns::dns_cache_used(*r);
  for (uint32_t rcode : {2u, 5u}) {
    EXPECT_EQ(take(*r, "fail.example", 1, response("fail.example", 1, rcode, 0), a).code, 7);
  }
  EXPECT_EQ(take(*r, "fail.example", 1, response("fail.example", 1, 4, 0), a).code, 6);
  EXPECT_EQ(dns::dns_cache_used(*r), used);  // failures are not cached

  Msg tiny;
  tiny.header(1, 0x8180, 0, 0);
  tiny.b.pop_back();
  EXPECT_EQ(take(*r, "x", 1, tiny, a).code, 6);
}

TEST(DnsEval, RebindingGuard) {
  auto r = fresh_resolver();
  DnsAnswer a;
  Msg mixed = response("mixed.example", 1, 0, 2);
  mixed.a("mixed.example", 60, {10, 0, 0, 1}).a("mixed.example", 60, {203, 0, 113, 7});
  ASSERT_TRUE(take(*r, "mixed.example", 1, mixed, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.7"}));
  EXPECT_EQ(dns::dns_refused_rebind(*r), 1u);

  Msg priv = response("lan.example", 1, 0, 1);
  priv.a("lan.example", 60, {192, 168, 1, 1});
  EXPECT_EQ(take(*r, "lan.example", 1, priv, a).code, 9);
  EXPECT_EQ(find(*r, "lan.example", 1), -1);  // nothing cached: the next lookup asks again

  dns::resolver_allow_private(*r, U("lan.example"), 11);
  ASSERT_TRUE(take(*r, "lan.example", 1, priv, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"192.168.1.1"}));
}

TEST(DnsEval, ZeroTtlAndHostileRecords) {
  auto r = fresh_resolver();
  dns::resolver_set_now(*r, 60000);
  DnsAnswer a;
  Msg zero = response("z.example", 28, 0, 1);
  zero.aaaa("z.example", 0, ip("2001:db8::9"));
  ASSERT_TRUE(take(*r, "z.example", 2, zero, a).ok);
  EXPECT_EQ(dns::answer_ttl(a), 0u);
  EXPECT_EQ(r->slots[find(*r, "z.example", 2)].expiry, 60005u);

  // Counts larger than the message, records running past it, pointer loops.
  Msg overcount = response("o.example", 1, 0, 40);
  overcount.a("o.example", 60, {203, 0, 113, 1});
  EXPECT_EQ(take(*r, "o.example", 1, overcount, a).code, 10);
  Msg qd_over;
  qd_over.header(1, 0x8180, 9, 0).question("q.example", 1);
  EXPECT_EQ(take(*r, "q.example", 1, qd_over, a).code, 6);
  Msg loop = response("l.example", 1, 0, 1);
  uint64_t here = loop.size();
  loop.ptr(static_cast<uint32_t>(here)).rr_tail(1, 60, {203, 0, 113, 1});
  EXPECT_EQ(take(*r, "l.example", 1, loop, a).code, 10);
  Msg bad_cname = response("c.example", 1, 0, 1);
  bad_cname.name("c.example").rr_tail(5, 60, {0xC0});  // target pointer cut off
  EXPECT_EQ(take(*r, "c.example", 1, bad_cname, a).code, 10);
  Msg wrong_len = response("w.example", 1, 0, 1);
  wrong_len.name("w.example").rr_tail(1, 60, {1, 2, 3, 4, 5});
  EXPECT_EQ(take(*r, "w.example", 1, wrong_len, a).code, 3);
  Msg chaos = response("k.example", 1, 0, 1);
  chaos.name("k.example").rr_tail(1, 60, {203, 0, 113, 1}, 3);
  EXPECT_EQ(take(*r, "k.example", 1, chaos, a).code, 3);
}

// ---------------------------------------------------------------------------
// Resolving without name servers
// ---------------------------------------------------------------------------

TEST(DnsResolve, Literals) {
  auto r = fresh_resolver();
  DnsAnswer a;
  DnsResult res = resolve(*r, "127.0.0.1", 2, a);  // the mask is not consulted
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"127.0.0.1"}));
  EXPECT_EQ(dns::answer_source(a), 0u);
  EXPECT_EQ(dns::answer_ttl(a), 86400u);
  ASSERT_TRUE(resolve(*r, "::1", 1, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"::1"}));
  EXPECT_EQ(dns::dns_queries_sent(*r), 0u);
}

TEST(DnsResolve, LocalhostNames) {
  auto r = fresh_resolver();
  set_route(*r, false);
  DnsAnswer a;
  for (const char* n : {"localhost", "LocalHost.", "a.b.localhost", "x.LOCALHOST"}) {
    ASSERT_TRUE(resolve(*r, n, 3, a).ok) << n;
    EXPECT_EQ(addrs(a), (std::vector<std::string>{"127.0.0.1"})) << n;
    EXPECT_EQ(dns::answer_source(a), 1u);
  }
  DnsResult res = resolve(*r, "localhost", 2, a);
  EXPECT_EQ(res.code, 3);
  EXPECT_EQ(dns::answer_count(a), 0u);
  EXPECT_EQ(dns::answer_ttl(a), 0u);
  set_route(*r, true);
  ASSERT_TRUE(resolve(*r, "localhost", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"::1", "127.0.0.1"}));
  EXPECT_FALSE(dns::ist_localhost(U(".localhost"), 10));
  EXPECT_FALSE(dns::ist_localhost(U("xlocalhost"), 10));
  EXPECT_TRUE(dns::ist_localhost(U("a.localhost"), 11));
}

TEST(DnsResolve, NameChecks) {
  auto r = fresh_resolver();
  set_route(*r, false);
  DnsAnswer a;
  EXPECT_EQ(resolve(*r, "", 3, a).code, 6);
  EXPECT_EQ(resolve(*r, "...", 3, a).code, 8);
  EXPECT_EQ(resolve(*r, ".", 3, a).code, 8);
  std::string l63(63, 'a');
  std::string n253 = l63 + "." + l63 + "." + l63 + "." + std::string(61, 'b');
  std::string n254 = n253 + "b";
  EXPECT_EQ(resolve(*r, n253, 3, a).code, 1);  // a good name: no servers
  EXPECT_EQ(resolve(*r, n253 + ".", 3, a).code, 1);
  EXPECT_EQ(resolve(*r, n254, 3, a).code, 8);
  EXPECT_EQ(resolve(*r, "bad name.example", 3, a).code, 11);
  EXPECT_EQ(resolve(*r, "\xff.example", 3, a).code, 11);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 0u);
}

TEST(DnsResolve, WithoutServersOrFamilies) {
  auto r = fresh_resolver();
  set_route(*r, false);
  DnsAnswer a;
  DnsResult res = resolve(*r, "host.example", 3, a);
  EXPECT_EQ(res.code, 1);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 1u);
  EXPECT_EQ(resolve(*r, "host.example", 0, a).code, 3);
  EXPECT_EQ(dns::dns_queries_sent(*r), 0u);

  // The cache alone: source 3, lifetime from the entry.
  dns::resolver_set_now(*r, 90000);
  put(*r, "cached.example", 1, {"203.0.113.5"}, 120);
  put(*r, "cached.example", 2, {"2001:db8::5"}, 60);
  ASSERT_TRUE(resolve(*r, "Cached.Example", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.5", "2001:db8::5"}));
  EXPECT_EQ(dns::answer_source(a), 3u);
  EXPECT_EQ(dns::answer_ttl(a), 60u);
  set_route(*r, true);
  ASSERT_TRUE(resolve(*r, "cached.example", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"2001:db8::5", "203.0.113.5"}));

  // A negative entry for one family and a positive one for the other.
  DnsAnswer none;
  dns::answer_new(none);
  dns::cache_put(*r, U("half.example"), 12, 2, none, 30, false, true);
  put(*r, "half.example", 1, {"203.0.113.6"}, 30);
  ASSERT_TRUE(resolve(*r, "half.example", 3, a).ok);
  EXPECT_EQ(addrs(a), (std::vector<std::string>{"203.0.113.6"}));
  dns::cache_put(*r, U("nx.example"), 10, 1, none, 30, true, false);
  EXPECT_EQ(resolve(*r, "nx.example", 1, a).code, 2);
  EXPECT_EQ(dns::dns_last_error_detail(*r), 2u);
}

TEST(DnsResolve, ShortEntryPoints) {
  auto r = fresh_resolver();
  udp::IpAddr out{};
  ASSERT_TRUE(dns::resolve_one(*r, U("203.0.113.77"), 12, 1, out).ok);
  EXPECT_EQ(ip_text(out), "203.0.113.77");
  EXPECT_EQ(dns::resolve_one(*r, U("x.example"), 9, 0, out).code, 3);
  uint32_t v4 = 0;
  ASSERT_TRUE(dns::resolve_a(U("192.0.2.44"), 10, v4).ok);
  EXPECT_EQ(v4, 0xC000022Cu);
  EXPECT_EQ(dns::resolve_a(U("::1"), 3, v4).code, 3);
}

TEST(DnsExchange, DrawsIdsAndAcceptsOnlyExactEchoes) {
  uint32_t id = 0;
  uint64_t mask = 0;
  dns::wuerfel(id, mask);
  EXPECT_LE(id, 0xFFFFu);
  dns::Question q = dns::question_new(1);
  q.id = 0x4242;
  ASSERT_TRUE(dnswire::query_build(&q.query, 0x4242, U("Mixed.Case"), 10, 1, 0, false));
  auto reply = [](uint32_t rid, uint32_t flags, uint32_t qd, const std::string& name) {
    Msg m;
    m.header(rid, flags, qd, 0).question(name, 1);
    return m;
  };
  Msg good = reply(0x4242, 0x8180, 1, "Mixed.Case");
  EXPECT_TRUE(dns::answer_real(q, good.data(), good.size()));
  Msg m = reply(0x4243, 0x8180, 1, "Mixed.Case");
  EXPECT_FALSE(dns::answer_real(q, m.data(), m.size()));
  m = reply(0x4242, 0x0180, 1, "Mixed.Case");
  EXPECT_FALSE(dns::answer_real(q, m.data(), m.size()));
  m = reply(0x4242, 0x8180, 2, "Mixed.Case");
  EXPECT_FALSE(dns::answer_real(q, m.data(), m.size()));
  m = reply(0x4242, 0x8180, 1, "mixed.case");
  EXPECT_FALSE(dns::answer_real(q, m.data(), m.size()));
  EXPECT_FALSE(dns::answer_real(q, good.data(), 11));
  dns::question_free(q);

  dns::StepResult step{false, 0};
  EXPECT_EQ(dns::sock_fail(step).fd, -1);
  EXPECT_TRUE(step.failed);
  step = {false, 0};
  EXPECT_EQ(dns::conn_fail(step).fd, -1);
  EXPECT_EQ(dns::recv_fail(step) + dns::netz_fail(step) + dns::collect_fail(step), 0u);
  EXPECT_EQ(step.status, 0u);
  EXPECT_EQ(dns::get_fail(step), 0u);
  EXPECT_EQ(step.status, 5u);
  step.status = 4;
  dns::get_fail(step);
  EXPECT_EQ(step.status, 4u);
}

}  // namespace
