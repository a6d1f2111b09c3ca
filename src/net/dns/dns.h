// The stub resolver: host name to at most eight IP addresses. IP literals,
// "localhost" names, the hosts file, a per-resolver answer cache, and name
// servers asked over UDP (TCP for truncated answers) with random ids,
// source ports and letter case; CNAME chains; the rebinding guard that drops
// private addresses coming out of DNS; IPv6 first when the machine has an
// IPv6 route. Every record is a flat value without pointers (a Question's
// two byte buffers excepted); a Resolver belongs to one thread.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "net/dns/dnsconf.h"
#include "net/dns/udp.h"
#include "std/sys/net.h"

namespace dns {

using dnsconf::DnsConf;
using udp::IpAddr;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

inline constexpr uint64_t kMaxAnswer = 8;
inline constexpr uint64_t kSlots = 64;
inline constexpr uint64_t kSlotName = 128;
inline constexpr uint64_t kMaxAllow = 8;
inline constexpr uint32_t kDayS = 86400;

// `source` of a DnsAnswer.
enum AnswerSource : uint32_t {
  kFromLiteral = 0,
  kFromLocalhost = 1,
  kFromHosts = 2,
  kFromCache = 3,
  kFromNetwork = 4,
};

// Made by the caller, filled by the resolver.
struct DnsAnswer {
  IpAddr addrs[kMaxAnswer];  // in order of preference; first `count` valid
  uint64_t count;
  uint32_t ttl;  // seconds the answer may be reused
  uint32_t source;
};

// One entry of the answer cache: one name and family, positive or negative.
struct Slot {
  uint8_t name[kSlotName];  // lower case, not terminated
  uint64_t name_len;        // 1..128
  uint32_t kind;            // 1 IPv4, 2 IPv6
  IpAddr addrs[kMaxAnswer];
  uint64_t count;   // 0 for a negative entry
  uint64_t expiry;  // Unix seconds at which the entry dies
  bool nxdomain;    // negative: the name does not exist
  bool nodata;      // negative: no address of this family
  bool used;
  uint64_t last_use;  // lru_clock at the last store or hit
};

struct Resolver {
  DnsConf conf;
  Slot slots[kSlots];
  uint64_t lru_clock;
  uint16_t port;          // of the name servers, UDP and TCP
  uint64_t now_override;  // Unix seconds the cache uses instead of the clock; 0 = clock
  bool use_0x20;
  bool use_hosts;
  bool cache_on;
  bool rebind_guard;
  bool v6_tested;
  bool v6_route;
  uint8_t allow_text[512];  // names exempt from the rebinding guard, lower case, packed
  uint64_t allow_off[kMaxAllow];
  uint64_t allow_len[kMaxAllow];
  uint64_t allow_count;
  uint64_t allow_used;
  uint64_t queries_sent;
  uint64_t cache_hits;
  uint64_t cache_misses;
  uint64_t neg_hits;
  uint64_t tcp_switches;
  uint64_t retries;
  uint64_t refused_rebind;
  uint64_t refused_answer;
  uint32_t last_error_detail;
};

struct DnsResult {
  int32_t code;  // 0 when ok
  bool ok;
};

// Error codes (DnsResult::code).
enum DnsError : int32_t {
  kErrNone = 0,
  kErrNoServers = 1,
  kErrNxDomain = 2,
  kErrNoAddress = 3,
  kErrNoAnswer = 4,
  kErrReserved = 5,
  kErrMalformed = 6,
  kErrServerFailure = 7,
  kErrBadName = 8,
  kErrRebind = 9,
  kErrCname = 10,
  kErrIdna = 11,
};

// Detail codes (last_error_detail and the per-family statuses).
enum DnsDetail : uint32_t {
  kDetNone = 0,
  kDetNoServers = 1,
  kDetNxDomain = 2,
  kDetNoAddress = 3,
  kDetNoAnswer = 4,
  kDetReserved = 5,
  kDetMalformed = 6,
  kDetServerFailure = 7,
  kDetRebind = 8,
  kDetCname = 9,
};

// Family mask bits and kinds.
inline constexpr uint64_t kMaskV4 = 1;
inline constexpr uint64_t kMaskV6 = 2;
inline constexpr uint32_t kKindV4 = 1;
inline constexpr uint32_t kKindV6 = 2;
inline constexpr uint32_t kTypeA = 1;
inline constexpr uint32_t kTypeCname = 5;
inline constexpr uint32_t kTypeAaaa = 28;

// The state of one query; lives for one attempt and is released with
// question_free on every path.
struct Question {
  uint32_t id;         // 16-bit query id
  uint64_t case_mask;  // letter-case bits of the query name
  rt::RtBuf query;     // the query as sent
  uint64_t qoff;       // offset of its question section
  rt::RtBuf resp;      // the accepted response
  uint64_t resp_len;
  bool answered;
  bool truncated;  // the accepted UDP response had TC set
  uint32_t qtype;  // 1 A or 28 AAAA
};

Resolver& resolver_new(Resolver& r);
// Reads "/etc/resolv.conf" into the configuration; returns its result.
uint64_t resolver_init_env(Resolver& r);
void resolver_set_conf(Resolver& r, const DnsConf& c);
DnsConf& resolver_conf(Resolver& r);
void resolver_set_port(Resolver& r, uint16_t port);
void resolver_set_now(Resolver& r, uint64_t seconds);
void resolver_set_0x20(Resolver& r, bool on);
void resolver_set_hosts(Resolver& r, bool on);
void resolver_set_cache_on(Resolver& r, bool on);
void resolver_set_rebind_guard(Resolver& r, bool on);

DnsResult code_to_error(uint32_t detail);

DnsAnswer& answer_new(DnsAnswer& a);
uint64_t answer_count(const DnsAnswer& a);
uint32_t answer_ttl(const DnsAnswer& a);
uint32_t answer_source(const DnsAnswer& a);
// Entry i; the all-zero address when i >= count.
IpAddr answer_at(const DnsAnswer& a, uint64_t i);
// Appends unless the answer holds 8 or an equal address already.
void answer_push(DnsAnswer& a, const IpAddr& ip);
void answer_push_pub(DnsAnswer& a, const IpAddr& ip);

uint64_t dns_queries_sent(const Resolver& r);
uint64_t dns_cache_hits(const Resolver& r);
uint64_t dns_cache_misses(const Resolver& r);
uint64_t dns_neg_hits(const Resolver& r);
uint64_t dns_tcp_switches(const Resolver& r);
uint64_t dns_retries(const Resolver& r);
uint64_t dns_refused_rebind(const Resolver& r);
uint64_t dns_refused_answer(const Resolver& r);
uint32_t dns_last_error_detail(const Resolver& r);

// now_override when set, else the real-time clock in seconds.
uint64_t now_unix(const Resolver& r);
// Monotonic clock in milliseconds.
uint64_t now_ms();
uint8_t lower(uint8_t c);
Slot slot_zero();
Question question_new(uint32_t qtype);
void question_free(Question& q);

// ---------------------------------------------------------------------------
// Resolving
// ---------------------------------------------------------------------------

// Resolves the name for the families of the mask (bit 0 IPv4, bit 1 IPv6).
DnsResult resolve(Resolver& r, const uint8_t* name, uint64_t n, uint64_t mask, DnsAnswer& ans);
// The first address of a fresh answer; code 3 when it is empty.
DnsResult resolve_one(Resolver& r, const uint8_t* name, uint64_t n, uint64_t mask, IpAddr& out);
// An IPv4 address as a big-endian number, with a temporary resolver that
// reads "/etc/resolv.conf".
DnsResult resolve_a(const uint8_t* name, uint64_t n, uint32_t& out);
// "localhost", or a name of at least 11 bytes ending in ".localhost" (ASCII
// case ignored).
bool ist_localhost(const uint8_t* name, uint64_t n);

// ---------------------------------------------------------------------------
// Cache
// ---------------------------------------------------------------------------

// Index of the live entry for the key, or -1; frees an expired one.
int64_t cache_find(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind);
uint64_t cache_slot(const Resolver& r);
void cache_put(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind, const DnsAnswer& ans,
               uint32_t ttl, bool nxdomain, bool nodata);
bool slot_name_eq(const Slot& s, const uint8_t* name, uint64_t n);
// 1 positive hit (addresses appended, remaining lifetime in ttl), -1
// negative hit (status 2 or 3), 0 miss.
int64_t off_memory(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind, DnsAnswer& ans,
                   uint32_t& ttl, uint32_t& status);
bool dns_in_memory(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind);
// Stores addresses obtained elsewhere (after IDNA and the rebinding guard).
bool dns_set_memory(Resolver& r, const uint8_t* name, uint64_t n, const DnsAnswer& ans,
                    uint32_t ttl);
// ASCII form without trailing dots; true when it is 1..253 bytes.
bool dns_name_ascii(const uint8_t* name, uint64_t n, rt::RtBuf* out);
void resolver_clear_cache(Resolver& r);
uint64_t dns_cache_used(const Resolver& r);

// ---------------------------------------------------------------------------
// Address policy
// ---------------------------------------------------------------------------

// Private, loopback, link-local, shared, benchmark, multicast and other
// special ranges that must not come out of DNS.
bool is_private(const IpAddr& ip);
bool is_allowed(const Resolver& r, const uint8_t* name, uint64_t n);
bool resolver_allow_private(Resolver& r, const uint8_t* name, uint64_t n);
// Whether the machine routes to the public IPv6 internet; tested once.
bool has_ipv6_route(Resolver& r);
bool dns_has_ipv6_route(Resolver& r);

// ---------------------------------------------------------------------------
// Response evaluation
// ---------------------------------------------------------------------------

// Evaluates the question's response for the name and family: cache entries,
// addresses appended to the answer (true), or a status (false).
bool verwerte(Resolver& r, const Question& q, const uint8_t* name, uint64_t n, uint32_t kind,
              uint32_t type, DnsAnswer& ans, uint32_t& ttl, uint32_t& status);
// Gathers the addresses of the type for the name, following CNAMEs.
DnsResult collect(const uint8_t* msg, uint64_t len, const uint8_t* name, uint64_t n, uint32_t type,
                  DnsAnswer& scratch, uint32_t& ttl, bool& broken);
// Evaluates a response obtained elsewhere (no id, question or sender check).
DnsResult dns_uebernimm(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind,
                        const uint8_t* msg, uint64_t len, DnsAnswer& ans);

// ---------------------------------------------------------------------------
// Query exchange
// ---------------------------------------------------------------------------

// Asks the configured servers in turn for one family.
DnsResult netz(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind, DnsAnswer& ans,
               uint32_t& ttl, uint32_t& status);
// Asks the first server for A and AAAA at once.
DnsResult netz_beide(Resolver& r, const uint8_t* name, uint64_t n, DnsAnswer& ans, uint32_t& ttl,
                     uint32_t& status4, uint32_t& status6);
// One UDP exchange with one server for q1, or for q1 and q2 when both.
bool frag_udp(Resolver& r, const IpAddr& server, const uint8_t* name, uint64_t n, Question& q1,
              Question& q2, bool both);
// Repeats the question's query over TCP (IPv4 servers only).
bool frag_tcp(Resolver& r, const IpAddr& server, Question& q);
// The message is this question's answer (QR, id, one question equal to the
// query's byte for byte, letter case included).
bool answer_real(const Question& q, const uint8_t* msg, uint64_t len);
// Draws the query id and the letter-case mask (0x1337 and 0 without random bytes).
void wuerfel(uint32_t& id, uint64_t& case_mask);

// Error-path helpers: each marks the intermediate result failed and gives
// back an empty value; get_fail also sets status 5 when none is set yet.
struct StepResult {
  bool failed;
  uint32_t status;
};
udp::UdpSock sock_fail(StepResult& s);
uint64_t recv_fail(StepResult& s);
net::NetConn conn_fail(StepResult& s);
uint64_t netz_fail(StepResult& s);
uint64_t collect_fail(StepResult& s);
uint64_t get_fail(StepResult& s);

}  // namespace dns
