// The resolver's records and their simple operations, and dns::resolve: IP
// literals, "localhost", the hosts file, the cache and the name servers, in
// that order, with the result ordered by the family the machine can reach.
#include "net/dns/dns.h"

#include "net/idna/idna.h"

namespace dns {

namespace {

struct TimeSpec {
  int64_t sec;
  int64_t nsec;
};

TimeSpec clock_of(uint64_t id) {
  TimeSpec ts{0, 0};
  rt::win_syscall(rt::SYS_clock_gettime, id, reinterpret_cast<uint64_t>(&ts));
  return ts;
}

bool contains(const uint8_t* s, uint64_t n, uint8_t c) {
  for (uint64_t i = 0; i < n; ++i)
    if (s[i] == c) return true;
  return false;
}

bool all_dots(const uint8_t* s, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (s[i] != '.') return false;
  return true;
}

bool eq_ci(const uint8_t* a, const char* lit, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (lower(a[i]) != static_cast<uint8_t>(lit[i])) return false;
  return true;
}

// The buffer of the ASCII name. Mapping and unmapping pages for every call
// would cost more than a cached lookup itself, so each thread keeps one
// buffer for its calls; a call made while another is in progress on the
// same thread (from a breathing hook) takes a buffer of its own.
struct NameScratch {
  rt::RtBuf buf{nullptr, 0, 0};
  bool busy = false;
  ~NameScratch() { rt::buf_free(&buf); }
};
thread_local NameScratch t_name;

rt::RtBuf* name_buffer_take(rt::RtBuf* own) {
  if (t_name.busy) return own;
  t_name.busy = true;
  t_name.buf.len = 0;
  return &t_name.buf;
}

void name_buffer_give_back(rt::RtBuf* b) {
  if (b == &t_name.buf) {
    t_name.busy = false;
    return;
  }
  rt::buf_free(b);
}

DnsResult ok_result() {
  return DnsResult{kErrNone, true};
}
DnsResult fail(int32_t code) {
  return DnsResult{code, false};
}

// What the cache and the network said for one family.
struct Family {
  bool asked;
  bool settled;   // the cache answered it, positively or negatively
  bool produced;  // addresses came from the cache or the network
  uint32_t status;
  uint32_t ttl;
};

// Resolution from the cache and the network (steps after the hosts file).
DnsResult resolve_net(Resolver& r, const uint8_t* name, uint64_t n, uint64_t mask, DnsAnswer& ans) {
  bool prefer_v6 = has_ipv6_route(r);
  DnsAnswer tmp;
  answer_new(tmp);
  Family fam[2] = {{(mask & kMaskV4) != 0, false, false, 0, kDayS},
                   {(mask & kMaskV6) != 0, false, false, 0, kDayS}};
  for (uint32_t k = 0; k < 2; ++k) {
    if (!fam[k].asked) continue;
    uint32_t ttl = 0;
    uint32_t status = 0;
    int64_t hit = off_memory(r, name, n, k + 1, tmp, ttl, status);
    if (hit > 0) {
      fam[k].settled = fam[k].produced = true;
      fam[k].ttl = ttl;
    } else if (hit < 0) {
      fam[k].settled = true;
      fam[k].status = status;
    }
  }
  bool from_net = false;
  auto ask_one = [&](uint32_t k) {
    uint32_t ttl = kDayS;
    uint32_t status = 0;
    if (netz(r, name, n, k + 1, tmp, ttl, status).ok) {
      fam[k].produced = from_net = true;
      fam[k].ttl = ttl;
    } else {
      fam[k].status = status;
    }
  };
  if (r.conf.ns_count == 0) {
    for (Family& f : fam)
      if (f.asked && !f.settled) f.status = kDetNoServers;
  } else if (fam[0].asked && fam[1].asked && !fam[0].settled && !fam[1].settled) {
    uint32_t ttl = kDayS;
    uint32_t s4 = 0;
    uint32_t s6 = 0;
    if (netz_beide(r, name, n, tmp, ttl, s4, s6).ok) {
      fam[0].status = s4;
      fam[1].status = s6;
      for (Family& f : fam) {
        if (f.status != kDetNone) continue;
        f.produced = from_net = true;
        f.ttl = ttl;
      }
    } else if (s4 == kDetNoAnswer && s6 == kDetNoAnswer) {
      ask_one(0);
      ask_one(1);
    } else {
      fam[0].status = s4;
      fam[1].status = s6;
    }
  } else {
    for (uint32_t k = 0; k < 2; ++k)
      if (fam[k].asked && !fam[k].settled) ask_one(k);
  }
  uint32_t ttl = kDayS;
  for (const Family& f : fam)
    if (f.produced && f.ttl < ttl) ttl = f.ttl;
  if (!fam[0].produced && !fam[1].produced) {
    uint32_t detail = kDetNoAddress;
    for (const Family& f : fam) {
      if (f.status != kDetNone && f.status != kDetNoAddress) {
        detail = f.status;
        break;
      }
    }
    r.last_error_detail = detail;
    return code_to_error(detail);
  }
  for (int pass = 0; pass < 2; ++pass) {
    bool want_v6 = (pass == 0) == prefer_v6;
    for (uint64_t i = 0; i < tmp.count; ++i)
      if ((tmp.addrs[i].is_v6 != 0) == want_v6) answer_push(ans, tmp.addrs[i]);
  }
  ans.ttl = ttl;
  ans.source = from_net ? kFromNetwork : kFromCache;
  return ok_result();
}

}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

Resolver& resolver_new(Resolver& r) {
  dnsconf::conf_new(r.conf);
  for (Slot& s : r.slots) s = slot_zero();
  r.lru_clock = 0;
  r.port = 53;
  r.now_override = 0;
  r.use_0x20 = true;
  r.use_hosts = true;
  r.cache_on = true;
  r.rebind_guard = true;
  r.v6_tested = false;
  r.v6_route = false;
  for (uint8_t& b : r.allow_text) b = 0;
  for (uint64_t i = 0; i < kMaxAllow; ++i) r.allow_off[i] = r.allow_len[i] = 0;
  r.allow_count = r.allow_used = 0;
  r.queries_sent = r.cache_hits = r.cache_misses = r.neg_hits = 0;
  r.tcp_switches = r.retries = r.refused_rebind = r.refused_answer = 0;
  r.last_error_detail = 0;
  return r;
}

uint64_t resolver_init_env(Resolver& r) {
  return dnsconf::conf_read_resolv(r.conf);
}
void resolver_set_conf(Resolver& r, const DnsConf& c) {
  r.conf = c;
}
DnsConf& resolver_conf(Resolver& r) {
  return r.conf;
}
void resolver_set_port(Resolver& r, uint16_t port) {
  r.port = port;
}
void resolver_set_now(Resolver& r, uint64_t seconds) {
  r.now_override = seconds;
}
void resolver_set_0x20(Resolver& r, bool on) {
  r.use_0x20 = on;
}
void resolver_set_hosts(Resolver& r, bool on) {
  r.use_hosts = on;
}
void resolver_set_cache_on(Resolver& r, bool on) {
  r.cache_on = on;
}
void resolver_set_rebind_guard(Resolver& r, bool on) {
  r.rebind_guard = on;
}

DnsResult code_to_error(uint32_t detail) {
  static const int32_t kMap[10] = {kErrNoServers, kErrNoServers, kErrNxDomain,  kErrNoAddress,
                                   kErrNoAnswer,  kErrReserved,  kErrMalformed, kErrServerFailure,
                                   kErrRebind,    kErrCname};
  return fail(detail < 10 ? kMap[detail] : kErrNoServers);
}

DnsAnswer& answer_new(DnsAnswer& a) {
  a = DnsAnswer{};
  a.source = kFromNetwork;
  return a;
}

uint64_t answer_count(const DnsAnswer& a) {
  return a.count;
}
uint32_t answer_ttl(const DnsAnswer& a) {
  return a.ttl;
}
uint32_t answer_source(const DnsAnswer& a) {
  return a.source;
}

IpAddr answer_at(const DnsAnswer& a, uint64_t i) {
  return i < a.count ? a.addrs[i] : IpAddr{};
}

void answer_push(DnsAnswer& a, const IpAddr& ip) {
  if (a.count >= kMaxAnswer) return;
  for (uint64_t i = 0; i < a.count; ++i)
    if (udp::ip_eq(a.addrs[i], ip)) return;
  a.addrs[a.count++] = ip;
}

void answer_push_pub(DnsAnswer& a, const IpAddr& ip) {
  answer_push(a, ip);
}

uint64_t dns_queries_sent(const Resolver& r) {
  return r.queries_sent;
}
uint64_t dns_cache_hits(const Resolver& r) {
  return r.cache_hits;
}
uint64_t dns_cache_misses(const Resolver& r) {
  return r.cache_misses;
}
uint64_t dns_neg_hits(const Resolver& r) {
  return r.neg_hits;
}
uint64_t dns_tcp_switches(const Resolver& r) {
  return r.tcp_switches;
}
uint64_t dns_retries(const Resolver& r) {
  return r.retries;
}
uint64_t dns_refused_rebind(const Resolver& r) {
  return r.refused_rebind;
}
uint64_t dns_refused_answer(const Resolver& r) {
  return r.refused_answer;
}
uint32_t dns_last_error_detail(const Resolver& r) {
  return r.last_error_detail;
}

uint64_t now_unix(const Resolver& r) {
  if (r.now_override != 0) return r.now_override;
  return static_cast<uint64_t>(clock_of(0 /*CLOCK_REALTIME*/).sec);
}

uint64_t now_ms() {
  return udp::yield_now_ms();
}

uint8_t lower(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

Slot slot_zero() {
  return Slot{};
}

Question question_new(uint32_t qtype) {
  Question q{};
  q.qoff = 12;
  q.qtype = qtype;
  return q;
}

void question_free(Question& q) {
  rt::buf_free(&q.query);
  rt::buf_free(&q.resp);
}

// ---------------------------------------------------------------------------
// Resolving
// ---------------------------------------------------------------------------

bool ist_localhost(const uint8_t* name, uint64_t n) {
  if (n == 9 && eq_ci(name, "localhost", 9)) return true;
  return n >= 11 && eq_ci(name + n - 10, ".localhost", 10);
}

DnsResult resolve(Resolver& r, const uint8_t* name, uint64_t n, uint64_t mask, DnsAnswer& ans) {
  ans.count = 0;
  ans.ttl = 0;
  r.last_error_detail = 0;
  if (n == 0) return fail(kErrMalformed);

  IpAddr lit;
  bool is_literal =
      contains(name, n, ':') ? udp::ip_parse6(name, n, lit) : udp::ip_parse4(name, n, lit);
  if (is_literal) {
    answer_push(ans, lit);
    ans.source = kFromLiteral;
    ans.ttl = kDayS;
    return ok_result();
  }

  rt::RtBuf own{nullptr, 0, 0};
  rt::RtBuf* ascii = name_buffer_take(&own);
  if (!idna::to_ascii(name, n, ascii)) {
    // A name of dots only, or one whose converted form is too long, is a
    // bad name rather than one that cannot be converted.
    bool too_long = ascii->len > 253;
    name_buffer_give_back(ascii);
    return fail(all_dots(name, n) || too_long ? kErrBadName : kErrIdna);
  }
  uint64_t len = ascii->len;
  while (len > 0 && ascii->data[len - 1] == '.') --len;
  DnsResult res = ok_result();
  const uint8_t* host = ascii->data;
  if (len == 0 || len > 253) {
    res = fail(kErrBadName);
  } else if (ist_localhost(host, len)) {
    if ((mask & kMaskV6) != 0 && has_ipv6_route(r)) {
      IpAddr one = udp::ip6_zero();
      one.addr[15] = 1;
      answer_push(ans, one);
    }
    if ((mask & kMaskV4) != 0) answer_push(ans, udp::ip4(127, 0, 0, 1));
    if (ans.count == 0) {
      res = fail(kErrNoAddress);
    } else {
      ans.source = kFromLocalhost;
      ans.ttl = kDayS;
    }
  } else {
    bool from_hosts = false;
    if (r.use_hosts) {
      IpAddr ip;
      if ((mask & kMaskV6) != 0 && dnsconf::hosts_lookup(host, len, 1, ip)) {
        answer_push(ans, ip);
        from_hosts = true;
      }
      if ((mask & kMaskV4) != 0 && dnsconf::hosts_lookup(host, len, 0, ip)) {
        answer_push(ans, ip);
        from_hosts = true;
      }
    }
    if (from_hosts) {
      ans.source = kFromHosts;
      ans.ttl = kDayS;
    } else {
      res = resolve_net(r, host, len, mask, ans);
    }
  }
  name_buffer_give_back(ascii);
  if (!res.ok) {
    ans.count = 0;
    ans.ttl = 0;
  }
  return res;
}

DnsResult resolve_one(Resolver& r, const uint8_t* name, uint64_t n, uint64_t mask, IpAddr& out) {
  DnsAnswer a;
  answer_new(a);
  DnsResult res = resolve(r, name, n, mask, a);
  if (!res.ok) return res;
  if (a.count == 0) return fail(kErrNoAddress);
  out = a.addrs[0];
  return res;
}

DnsResult resolve_a(const uint8_t* name, uint64_t n, uint32_t& out) {
  static thread_local Resolver r;  // too large for a comfortable stack frame
  resolver_new(r);
  resolver_init_env(r);
  IpAddr ip;
  DnsResult res = resolve_one(r, name, n, kMaskV4, ip);
  if (!res.ok) return res;
  if (ip.is_v6) return fail(kErrNoAddress);
  out = udp::ip4_octets(ip);
  return res;
}

}  // namespace dns
