// Evaluation of an accepted DNS response: the response code, the addresses
// of the asked type for the name through at most 7 CNAME steps, negative
// cache entries, and the rebinding guard.
#include "net/dns/dns.h"
#include "net/dns/dnswire.h"

namespace dns {

namespace {

constexpr uint32_t kNegativeTtl = 30;
constexpr uint64_t kMaxCnameSteps = 8;
constexpr uint64_t kMaxRecordedName = 255;
constexpr uint32_t kClassIn = 1;

// The visited names of a CNAME walk: a length byte and the name's bytes each.
bool visited_has(const rt::RtBuf& v, const uint8_t* name, uint64_t n) {
  for (uint64_t p = 0; p < v.len;) {
    uint64_t len = v.data[p];
    if (len == n && rt::mem_eq(v.data + p + 1, name, n)) return true;
    p += 1 + len;
  }
  return false;
}

}  // namespace

DnsResult collect(const uint8_t* msg, uint64_t len, const uint8_t* name, uint64_t n, uint32_t type,
                  DnsAnswer& scratch, uint32_t& ttl, bool& broken) {
  if (len < 12) return DnsResult{kErrMalformed, false};
  uint32_t an = dnswire::hdr_an(msg);
  uint64_t answers = 0;
  if (!dnswire::questions_skip(msg, len, dnswire::hdr_qd(msg), 12, answers))
    return DnsResult{kErrMalformed, false};
  rt::RtBuf target{nullptr, 0, 0};
  rt::RtBuf visited{nullptr, 0, 0};
  while (n > 0 && name[n - 1] == '.') --n;
  for (uint64_t i = 0; i < n; ++i) rt::buf_push(&target, lower(name[i]));
  uint64_t steps = 0;
  uint32_t min_ttl = 0xFFFFFFFFu;
  bool done = false;
  bool chain_broken = false;
  while (!done && steps < kMaxCnameSteps) {
    if (visited_has(visited, target.data, target.len)) {
      chain_broken = true;
      break;
    }
    if (target.len <= kMaxRecordedName) {
      rt::buf_push(&visited, static_cast<uint8_t>(target.len));
      rt::buf_push_bytes(&visited, target.data, target.len);
    }
    bool found = false;
    bool have_cname = false;
    uint64_t cname_off = 0;
    uint64_t p = answers;
    for (uint32_t k = 0; k < an; ++k) {
      dnswire::DnsRr rr;
      dnswire::rr_zero(rr);
      uint64_t next = 0;
      if (!dnswire::rr_read(msg, len, p, rr, next)) {
        chain_broken = true;
        break;
      }
      p = next;
      if (rr.class_ != kClassIn ||
          !dnswire::name_eq_ci(msg, len, rr.name_off, target.data, target.len))
        continue;
      bool addr_a = type == kTypeA && rr.type == kTypeA && rr.rdata_len == 4;
      bool addr_aaaa = type == kTypeAaaa && rr.type == kTypeAaaa && rr.rdata_len == 16;
      if (addr_a || addr_aaaa) {
        IpAddr ip = addr_a ? udp::ip4(0, 0, 0, 0) : udp::ip6_zero();
        for (uint64_t b = 0; b < rr.rdata_len; ++b) ip.addr[b] = msg[rr.rdata_off + b];
        answer_push(scratch, ip);
        found = true;
        if (rr.ttl < min_ttl) min_ttl = rr.ttl;
      } else if (rr.type == kTypeCname && !have_cname) {
        have_cname = true;
        cname_off = rr.rdata_off;
        if (rr.ttl < min_ttl) min_ttl = rr.ttl;
      }
    }
    if (chain_broken) break;
    if (found || !have_cname) {
      done = true;
      break;
    }
    uint64_t next = 0;
    if (!dnswire::name_read(msg, len, cname_off, &target, next)) {
      chain_broken = true;
      break;
    }
    ++steps;
  }
  rt::buf_free(&target);
  rt::buf_free(&visited);
  if (chain_broken || !done) {
    broken = true;
    return DnsResult{kErrCname, false};
  }
  ttl = min_ttl == 0xFFFFFFFFu ? 0 : min_ttl;
  return DnsResult{kErrNone, true};
}

bool verwerte(Resolver& r, const Question& q, const uint8_t* name, uint64_t n, uint32_t kind,
              uint32_t type, DnsAnswer& ans, uint32_t& ttl, uint32_t& status) {
  const uint8_t* msg = q.resp.data;
  uint64_t len = q.resp_len;
  if (len < 12 || msg == nullptr) {
    status = kDetMalformed;
    return false;
  }
  DnsAnswer empty;
  answer_new(empty);
  uint32_t rcode = msg[3] & 0x0F;
  if (rcode == 3) {
    cache_put(r, name, n, kind, empty, kNegativeTtl, true, false);
    status = kDetNxDomain;
    return false;
  }
  if (rcode == 2 || rcode == 5) {
    status = kDetServerFailure;
    return false;
  }
  if (rcode != 0) {
    status = kDetMalformed;
    return false;
  }
  DnsAnswer scratch;
  answer_new(scratch);
  uint32_t life = 0;
  bool broken = false;
  if (!collect(msg, len, name, n, type, scratch, life, broken).ok) {
    status = broken ? kDetCname : kDetMalformed;
    return false;
  }
  if (scratch.count == 0) {
    cache_put(r, name, n, kind, empty, kNegativeTtl, false, true);
    status = kDetNoAddress;
    return false;
  }
  bool guard = r.rebind_guard && !is_allowed(r, name, n);
  DnsAnswer kept;
  answer_new(kept);
  for (uint64_t i = 0; i < scratch.count; ++i) {
    if (guard && is_private(scratch.addrs[i])) {
      ++r.refused_rebind;
      continue;
    }
    answer_push(kept, scratch.addrs[i]);
  }
  if (kept.count == 0) {
    status = kDetRebind;
    return false;
  }
  cache_put(r, name, n, kind, kept, life, false, false);
  for (uint64_t i = 0; i < kept.count; ++i) answer_push(ans, kept.addrs[i]);
  ans.source = kFromNetwork;
  ttl = life;
  return true;
}

DnsResult dns_uebernimm(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind,
                        const uint8_t* msg, uint64_t len, DnsAnswer& ans) {
  if (len < 12) return DnsResult{kErrMalformed, false};
  uint32_t type = kind == kKindV6 ? kTypeAaaa : kTypeA;
  Question q = question_new(type);
  if (!rt::buf_push_bytes(&q.resp, msg, len)) {
    question_free(q);
    r.last_error_detail = kDetMalformed;
    return code_to_error(kDetMalformed);
  }
  q.resp_len = len;
  q.answered = true;
  uint32_t ttl = kDayS;
  uint32_t status = 0;
  bool ok = verwerte(r, q, name, n, kind, type, ans, ttl, status);
  question_free(q);
  r.last_error_detail = status;
  if (!ok) return code_to_error(status);
  ans.ttl = ttl;
  ans.source = kFromNetwork;
  return DnsResult{kErrNone, true};
}

}  // namespace dns
