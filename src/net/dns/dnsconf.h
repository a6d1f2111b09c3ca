// The resolver configuration: name servers, search list, ndots, time-out
// and attempts, filled from resolv.conf; and host-file lookups. No global
// state: every operation works on the caller's record or buffer.
#pragma once

#include <cstdint>

#include "net/dns/udp.h"

namespace dnsconf {

using udp::IpAddr;

// A flat record without pointers, copied whole between its users.
struct DnsConf {
  IpAddr ns[4];              // name servers in the order added; first ns_count valid
  uint64_t ns_count;         // 0..4
  uint8_t search_text[512];  // search domains packed, each followed by a NUL
  uint64_t search_off[6];
  uint64_t search_len[6];
  uint64_t search_count;  // 0..6
  uint64_t search_used;   // bytes of search_text in use, NULs included
  uint64_t ndots;         // 0..15
  uint64_t timeout_ms;    // time-out of one exchange
  uint64_t attempts;
  uint32_t source;  // 0 none, 1 resolv.conf, 4 given by hand, 6 Windows
};

// Values of `source`.
inline constexpr uint32_t kSourceNone = 0;
inline constexpr uint32_t kSourceResolvConf = 1;
inline constexpr uint32_t kSourceHand = 4;
inline constexpr uint32_t kSourceWindows = 6;

DnsConf& conf_new(DnsConf& c);
uint64_t conf_ns_count(const DnsConf& c);
// Entry i, or the all-zero address when i >= ns_count.
IpAddr conf_ns(const DnsConf& c, uint64_t i);
uint64_t conf_ndots(const DnsConf& c);
uint64_t conf_timeout_ms(const DnsConf& c);
uint64_t conf_attempts(const DnsConf& c);
uint32_t conf_source(const DnsConf& c);
void conf_set_source(DnsConf& c, uint32_t source);
uint64_t conf_search_count(const DnsConf& c);
// NUL-terminated search domain i; null when i >= search_count.
const uint8_t* conf_search_ptr(const DnsConf& c, uint64_t i);
uint64_t conf_search_len(const DnsConf& c, uint64_t i);

// Refuses (false, record unchanged) a fifth server, the unspecified address
// and a server already listed.
bool conf_add_ns(DnsConf& c, const IpAddr& ip);
// Refuses a seventh domain, an empty one, one over 255 bytes and one that
// does not fit the 512-byte text.
bool add_search(DnsConf& c, const uint8_t* text, uint64_t n);

// Reads "/etc/resolv.conf" (or the path) into the record; returns ns_count
// afterwards, 0 when the file cannot be read (record unchanged).
uint64_t conf_read_resolv(DnsConf& c);
uint64_t conf_read_resolv_from(DnsConf& c, const char* path);

// Looks the name up in "/etc/hosts" (or the file at path); family 0 asks for
// an IPv4 address, 1 for IPv6. out is written only on success.
bool hosts_lookup(const uint8_t* name, uint64_t n, uint8_t family, IpAddr& out);
bool hosts_lookup_in(const char* path, const uint8_t* name, uint64_t n, uint8_t family,
                     IpAddr& out);

// Text helpers of the two file readers, over a buffer and byte positions.
// Space, tab and carriage return (line feed ends the line).
bool is_space(uint8_t c);
// Skips blanks from pos; returns the start of the next word (end when there
// is none) and stores the position after its last byte in word_end.
uint64_t next_word(const uint8_t* buf, uint64_t end, uint64_t pos, uint64_t& word_end);
// The word equals the lower-case literal after folding A-Z of the word.
bool word_is(const uint8_t* buf, uint64_t start, uint64_t end, const char* lit, uint64_t lit_len);
// Decimal value, or -1 for an empty range, a non-digit or a value past 1,000,000.
int64_t dec_of(const uint8_t* buf, uint64_t start, uint64_t end);
// The value of "name:digits", or -1.
int64_t opt_val(const uint8_t* buf, uint64_t start, uint64_t end, const char* name,
                uint64_t name_len);
uint8_t lower(uint8_t c);
// The word equals the name (all trailing dots of the name dropped), ASCII
// case ignored on both sides.
bool name_same(const uint8_t* buf, uint64_t start, uint64_t end, const uint8_t* name,
               uint64_t name_len);

}  // namespace dnsconf
