// The resolver's conversation with name servers: queries over UDP from a
// random port with a random id and letter case, servers asked in turn with
// retries, responses accepted only when they echo the question exactly, and
// truncated answers repeated over TCP (RFC 1035 section 4.2.2 framing).
#include "net/dns/dns.h"
#include "net/dns/dnswire.h"
#include "std/crypto/random.h"

namespace dns {

namespace {

constexpr uint64_t kRecvBuf = 4096;
constexpr int kMaxRecvCalls = 8;
constexpr uint64_t kSecondAnswerMs = 50;

uint32_t type_of_kind(uint32_t kind) {
  return kind == kKindV6 ? kTypeAaaa : kTypeA;
}

void accept_response(Question& q, const uint8_t* msg, uint64_t len, bool truncated) {
  q.resp.len = 0;
  rt::buf_push_bytes(&q.resp, msg, len);
  q.resp_len = q.resp.len;
  q.answered = true;
  q.truncated = truncated;
}

bool build_query(const Resolver& r, Question& q, const uint8_t* name, uint64_t n) {
  return dnswire::query_build(&q.query, static_cast<uint16_t>(q.id), name, n,
                              static_cast<uint16_t>(q.qtype), q.case_mask, r.use_0x20);
}

bool send_query(Resolver& r, udp::UdpSock& s, const IpAddr& server, const Question& q) {
  udp::UdpIoResult w = udp::udp_send(s, server, r.port, q.query.data, q.query.len);
  if (w.code != udp::UdpErr::Ok || w.count == 0) return false;
  ++r.queries_sent;
  return true;
}

// Reads until `have` reaches `want`; false on a failed read or the end of the stream.
bool read_until(net::NetConn* c, uint8_t* buf, uint64_t& have, uint64_t want) {
  while (have < want) {
    net::NetResult rd = net::read(c, buf + have, kRecvBuf - have);
    if (rd.status != 0 || rd.count == 0) return false;
    have += rd.count;
  }
  return true;
}

}  // namespace

void wuerfel(uint32_t& id, uint64_t& case_mask) {
  uint8_t b[10];
  if (rnd::random_source(b, sizeof(b)) == 0) {
    id = 0x1337;
    case_mask = 0;
    return;
  }
  id = (uint32_t{b[0]} << 8) | b[1];
  uint64_t m = 0;
  for (int i = 9; i >= 2; --i) m = (m << 8) | b[i];
  case_mask = m;
}

bool answer_real(const Question& q, const uint8_t* msg, uint64_t len) {
  if (len < 12) return false;
  if (!dnswire::is_response(msg)) return false;
  if (dnswire::hdr_id(msg) != q.id) return false;
  if (dnswire::hdr_qd(msg) != 1) return false;
  uint64_t end = 0;
  return dnswire::question_same(msg, len, 12, q.query.data, q.query.len, q.qoff, end);
}

bool frag_udp(Resolver& r, const IpAddr& server, const uint8_t*, uint64_t, Question& q1,
              Question& q2, bool both) {
  StepResult step{false, 0};
  udp::UdpOpenResult o = udp::udp_open(server.is_v6 != 0);
  udp::UdpSock s = o.code == udp::UdpErr::Ok ? o.sock : sock_fail(step);
  if (step.failed) return false;
  uint64_t timeout = r.conf.timeout_ms;
  udp::udp_set_timeout(s, timeout);
  if (!send_query(r, s, server, q1)) {
    udp::udp_close(s);
    return false;
  }
  uint64_t expected = 1;
  if (both && send_query(r, s, server, q2)) expected = 2;
  rt::RtBuf buf{nullptr, 0, 0};
  rt::buf_grow(&buf, kRecvBuf);
  uint64_t start = now_ms();
  uint64_t accepted = 0;
  for (int calls = 0; buf.cap >= kRecvBuf && calls < kMaxRecvCalls && accepted < expected;
       ++calls) {
    IpAddr from{};
    uint16_t from_port = 0;
    udp::UdpIoResult rd = udp::udp_recv(s, buf.data, kRecvBuf, from, from_port);
    uint64_t len = rd.code == udp::UdpErr::Ok ? static_cast<uint64_t>(rd.count) : recv_fail(step);
    if (step.failed) break;
    if (!udp::ip_eq(from, server) || from_port != r.port) {
      ++r.refused_answer;
      continue;
    }
    bool trunc = len >= 12 && dnswire::is_truncated(buf.data);
    if (!q1.answered && answer_real(q1, buf.data, len)) {
      accept_response(q1, buf.data, len, trunc);
    } else if (both && !q2.answered && answer_real(q2, buf.data, len)) {
      accept_response(q2, buf.data, len, trunc);
    } else {
      ++r.refused_answer;
      continue;
    }
    if (++accepted == 1 && expected == 2) udp::udp_set_timeout(s, kSecondAnswerMs);
    if (now_ms() - start > timeout + kSecondAnswerMs) break;
  }
  rt::buf_free(&buf);
  udp::udp_close(s);
  return q1.answered || (both && q2.answered);
}

bool frag_tcp(Resolver& r, const IpAddr& server, Question& q) {
  if (server.is_v6) return false;
  StepResult step{false, 0};
  net::ConnResult cr = net::connect_tcp_err(udp::ip4_octets(server), r.port, nullptr);
  net::NetConn c = cr.status == 0 ? cr.conn : conn_fail(step);
  if (step.failed) return false;
  net::set_timeout(&c, r.conf.timeout_ms);
  rt::RtBuf buf{nullptr, 0, 0};
  bool ok = false;
  uint64_t have = 0;
  uint64_t want = 0;
  uint8_t prefix[2] = {static_cast<uint8_t>(q.query.len >> 8), static_cast<uint8_t>(q.query.len)};
  if (net::write_all(&c, prefix, 2).status == 0 &&
      net::write_all(&c, q.query.data, q.query.len).status == 0) {
    ++r.queries_sent;
    ++r.tcp_switches;
    rt::buf_grow(&buf, kRecvBuf);
    if (buf.cap >= kRecvBuf && read_until(&c, buf.data, have, 2)) {
      want = 2 + dnswire::be16at(buf.data, 0);
      ok = want <= kRecvBuf && read_until(&c, buf.data, have, want);
    }
  }
  net::close(&c);
  if (ok && !answer_real(q, buf.data + 2, want - 2)) {
    ++r.refused_answer;
    ok = false;
  }
  if (ok) accept_response(q, buf.data + 2, want - 2, false);
  rt::buf_free(&buf);
  return ok;
}

DnsResult netz(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind, DnsAnswer& ans,
               uint32_t& ttl, uint32_t& status) {
  uint32_t type = type_of_kind(kind);
  uint64_t servers = r.conf.ns_count;
  uint64_t tries = r.conf.attempts * servers;
  uint32_t remembered = kDetNoAnswer;
  for (uint64_t i = 0; i < tries; ++i) {
    if (i > 0) ++r.retries;
    IpAddr server = r.conf.ns[i % servers];
    Question q = question_new(type);
    wuerfel(q.id, q.case_mask);
    if (!build_query(r, q, name, n)) {
      question_free(q);
      status = kDetMalformed;
      return code_to_error(status);
    }
    Question unused = question_new(type);
    bool answered = frag_udp(r, server, name, n, q, unused, false);
    question_free(unused);
    if (answered && q.truncated) answered = frag_tcp(r, server, q);
    if (!answered) {
      remembered = kDetNoAnswer;
      question_free(q);
      continue;
    }
    uint32_t st = 0;
    bool ok = verwerte(r, q, name, n, kind, type, ans, ttl, st);
    question_free(q);
    if (ok) return DnsResult{kErrNone, true};
    if (st == kDetNxDomain || st == kDetNoAddress || st == kDetRebind) {
      status = st;
      return code_to_error(st);
    }
    remembered = st;
  }
  status = remembered;
  return code_to_error(remembered);
}

DnsResult netz_beide(Resolver& r, const uint8_t* name, uint64_t n, DnsAnswer& ans, uint32_t& ttl,
                     uint32_t& status4, uint32_t& status6) {
  if (r.conf.ns_count == 0) {
    status4 = status6 = kDetNoServers;
    return code_to_error(kDetNoServers);
  }
  IpAddr server = r.conf.ns[0];
  Question qa = question_new(kTypeA);
  Question qb = question_new(kTypeAaaa);
  wuerfel(qa.id, qa.case_mask);
  wuerfel(qb.id, qb.case_mask);
  if (qa.id == qb.id) qb.id ^= 1;
  if (!build_query(r, qa, name, n) || !build_query(r, qb, name, n)) {
    question_free(qa);
    question_free(qb);
    status4 = status6 = kDetMalformed;
    return code_to_error(kDetMalformed);
  }
  frag_udp(r, server, name, n, qa, qb, true);
  // A failed repeat leaves the truncated UDP response to be evaluated.
  if (qa.answered && qa.truncated) frag_tcp(r, server, qa);
  if (qb.answered && qb.truncated) frag_tcp(r, server, qb);
  uint32_t ttl4 = kDayS;
  uint32_t ttl6 = kDayS;
  status4 = status6 = 0;
  bool ok4 = false;
  bool ok6 = false;
  bool v6_first = has_ipv6_route(r);
  for (int pass = 0; pass < 2; ++pass) {
    bool v6 = (pass == 0) == v6_first;
    Question& q = v6 ? qb : qa;
    uint32_t& st = v6 ? status6 : status4;
    if (!q.answered) {
      st = kDetNoAnswer;
      continue;
    }
    bool ok = verwerte(r, q, name, n, v6 ? kKindV6 : kKindV4, q.qtype, ans, v6 ? ttl6 : ttl4, st);
    (v6 ? ok6 : ok4) = ok;
  }
  question_free(qa);
  question_free(qb);
  uint32_t life = ok4 && ttl4 < kDayS ? ttl4 : kDayS;
  if (ok6 && ttl6 < life) life = ttl6;
  ttl = life;
  if (ok4 || ok6) return DnsResult{kErrNone, true};
  return code_to_error(status4 != kDetNone ? status4 : status6);
}

// ---------------------------------------------------------------------------
// Error paths
// ---------------------------------------------------------------------------

udp::UdpSock sock_fail(StepResult& s) {
  s.failed = true;
  return udp::UdpSock{-1, 0, 0, 0};
}

uint64_t recv_fail(StepResult& s) {
  s.failed = true;
  return 0;
}

net::NetConn conn_fail(StepResult& s) {
  s.failed = true;
  return net::NetConn{-1, 0, 0, 0};
}

uint64_t netz_fail(StepResult& s) {
  s.failed = true;
  return 0;
}

uint64_t collect_fail(StepResult& s) {
  s.failed = true;
  return 0;
}

uint64_t get_fail(StepResult& s) {
  s.failed = true;
  if (s.status == 0) s.status = kDetReserved;
  return 0;
}

}  // namespace dns
