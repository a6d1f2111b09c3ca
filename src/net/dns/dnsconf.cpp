// Resolver configuration record, the resolv.conf reader and the host-file
// lookup. Malformed entries are skipped silently.
#include "net/dns/dnsconf.h"

namespace dnsconf {

namespace {

bool contains_colon(const uint8_t* buf, uint64_t start, uint64_t end) {
  for (uint64_t i = start; i < end; ++i)
    if (buf[i] == ':') return true;
  return false;
}

// An address word: IPv6 rules when it holds a colon, else IPv4 rules.
bool parse_addr(const uint8_t* buf, uint64_t start, uint64_t end, IpAddr& out) {
  if (contains_colon(buf, start, end)) return udp::ip_parse6(buf + start, end - start, out);
  return udp::ip_parse4(buf + start, end - start, out);
}

// End of line from pos (the line feed or the end of the buffer).
uint64_t line_end_of(const uint8_t* buf, uint64_t len, uint64_t pos) {
  while (pos < len && buf[pos] != '\n') ++pos;
  return pos;
}

// End of the usable part of the line: its first comment byte.
uint64_t usable_end_of(const uint8_t* buf, uint64_t pos, uint64_t line_end, bool semicolon) {
  for (uint64_t i = pos; i < line_end; ++i)
    if (buf[i] == '#' || (semicolon && buf[i] == ';')) return i;
  return line_end;
}

void read_options(DnsConf& c, const uint8_t* buf, uint64_t pos, uint64_t end) {
  for (;;) {
    uint64_t we = 0;
    uint64_t ws = next_word(buf, end, pos, we);
    if (ws == end) return;
    pos = we;
    int64_t v = opt_val(buf, ws, we, "ndots", 5);
    if (v >= 0) {
      c.ndots = v > 15 ? 15 : static_cast<uint64_t>(v);
      continue;
    }
    v = opt_val(buf, ws, we, "timeout", 7);
    if (v >= 1) {
      c.timeout_ms = 1000 * (v > 30 ? 30 : static_cast<uint64_t>(v));
      continue;
    }
    v = opt_val(buf, ws, we, "attempts", 8);
    if (v >= 1) c.attempts = v > 5 ? 5 : static_cast<uint64_t>(v);
  }
}

void read_resolv_line(DnsConf& c, const uint8_t* buf, uint64_t pos, uint64_t end) {
  uint64_t ke = 0;
  uint64_t ks = next_word(buf, end, pos, ke);
  if (ks == end) return;
  if (word_is(buf, ks, ke, "nameserver", 10)) {
    uint64_t ae = 0;
    uint64_t as = next_word(buf, end, ke, ae);
    if (as == end) return;
    IpAddr ip;
    if (parse_addr(buf, as, ae, ip)) conf_add_ns(c, ip);
  } else if (word_is(buf, ks, ke, "search", 6) || word_is(buf, ks, ke, "domain", 6)) {
    c.search_count = 0;
    c.search_used = 0;
    uint64_t p = ke;
    for (;;) {
      uint64_t we = 0;
      uint64_t ws = next_word(buf, end, p, we);
      if (ws == end) break;
      add_search(c, buf + ws, we - ws);
      p = we;
    }
  } else if (word_is(buf, ks, ke, "options", 7)) {
    read_options(c, buf, ke, end);
  }
}

}  // namespace

DnsConf& conf_new(DnsConf& c) {
  c = DnsConf{};
  c.ndots = 1;
  c.timeout_ms = 2000;
  c.attempts = 2;
  c.source = kSourceNone;
  return c;
}

uint64_t conf_ns_count(const DnsConf& c) {
  return c.ns_count;
}

IpAddr conf_ns(const DnsConf& c, uint64_t i) {
  if (i >= c.ns_count) return IpAddr{};
  return c.ns[i];
}

uint64_t conf_ndots(const DnsConf& c) {
  return c.ndots;
}
uint64_t conf_timeout_ms(const DnsConf& c) {
  return c.timeout_ms;
}
uint64_t conf_attempts(const DnsConf& c) {
  return c.attempts;
}
uint32_t conf_source(const DnsConf& c) {
  return c.source;
}
void conf_set_source(DnsConf& c, uint32_t source) {
  c.source = source;
}
uint64_t conf_search_count(const DnsConf& c) {
  return c.search_count;
}

const uint8_t* conf_search_ptr(const DnsConf& c, uint64_t i) {
  if (i >= c.search_count) return nullptr;
  return c.search_text + c.search_off[i];
}

uint64_t conf_search_len(const DnsConf& c, uint64_t i) {
  return i < c.search_count ? c.search_len[i] : 0;
}

bool conf_add_ns(DnsConf& c, const IpAddr& ip) {
  if (c.ns_count >= 4) return false;
  if (udp::ip_is_unspecified(ip)) return false;
  for (uint64_t i = 0; i < c.ns_count; ++i)
    if (udp::ip_eq(c.ns[i], ip)) return false;
  c.ns[c.ns_count++] = ip;
  return true;
}

bool add_search(DnsConf& c, const uint8_t* text, uint64_t n) {
  if (c.search_count >= 6 || n == 0 || n > 255) return false;
  if (c.search_used + n + 1 > sizeof(c.search_text)) return false;
  uint64_t off = c.search_used;
  for (uint64_t i = 0; i < n; ++i) c.search_text[off + i] = text[i];
  c.search_text[off + n] = 0;
  c.search_off[c.search_count] = off;
  c.search_len[c.search_count] = n;
  c.search_used += n + 1;
  ++c.search_count;
  return true;
}

uint64_t conf_read_resolv(DnsConf& c) {
  return conf_read_resolv_from(c, "/etc/resolv.conf");
}

uint64_t conf_read_resolv_from(DnsConf& c, const char* path) {
  rt::RtBuf file{nullptr, 0, 0};
  if (!rt::read_file(path, &file)) {
    rt::buf_free(&file);
    return 0;
  }
  const uint8_t* buf = file.data;
  uint64_t len = file.len;
  for (uint64_t pos = 0; pos < len;) {
    uint64_t le = line_end_of(buf, len, pos);
    read_resolv_line(c, buf, pos, usable_end_of(buf, pos, le, true));
    pos = le + 1;
  }
  rt::buf_free(&file);
  if (c.ns_count > 0) c.source = kSourceResolvConf;
  return c.ns_count;
}

bool hosts_lookup(const uint8_t* name, uint64_t n, uint8_t family, IpAddr& out) {
  return hosts_lookup_in("/etc/hosts", name, n, family, out);
}

bool hosts_lookup_in(const char* path, const uint8_t* name, uint64_t n, uint8_t family,
                     IpAddr& out) {
  rt::RtBuf file{nullptr, 0, 0};
  if (!rt::read_file(path, &file)) {
    rt::buf_free(&file);
    return false;
  }
  const uint8_t* buf = file.data;
  uint64_t len = file.len;
  bool found = false;
  for (uint64_t pos = 0; pos < len && !found;) {
    uint64_t le = line_end_of(buf, len, pos);
    uint64_t end = usable_end_of(buf, pos, le, false);
    uint64_t ae = 0;
    uint64_t as = next_word(buf, end, pos, ae);
    pos = le + 1;
    IpAddr ip;
    if (as == end || !parse_addr(buf, as, ae, ip) || ip.is_v6 != family) continue;
    for (uint64_t p = ae;;) {
      uint64_t we = 0;
      uint64_t ws = next_word(buf, end, p, we);
      if (ws == end) break;
      if (name_same(buf, ws, we, name, n)) {
        out = ip;
        found = true;
        break;
      }
      p = we;
    }
  }
  rt::buf_free(&file);
  return found;
}

bool is_space(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r';
}

uint64_t next_word(const uint8_t* buf, uint64_t end, uint64_t pos, uint64_t& word_end) {
  while (pos < end && is_space(buf[pos])) ++pos;
  uint64_t start = pos;
  while (pos < end && !is_space(buf[pos])) ++pos;
  word_end = pos;
  return start;
}

bool word_is(const uint8_t* buf, uint64_t start, uint64_t end, const char* lit, uint64_t lit_len) {
  if (end - start != lit_len) return false;
  for (uint64_t i = 0; i < lit_len; ++i)
    if (lower(buf[start + i]) != static_cast<uint8_t>(lit[i])) return false;
  return true;
}

int64_t dec_of(const uint8_t* buf, uint64_t start, uint64_t end) {
  if (start >= end) return -1;
  int64_t v = 0;
  for (uint64_t i = start; i < end; ++i) {
    uint8_t c = buf[i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    if (v > 1000000) return -1;
  }
  return v;
}

int64_t opt_val(const uint8_t* buf, uint64_t start, uint64_t end, const char* name,
                uint64_t name_len) {
  if (end - start < name_len + 2) return -1;
  if (!word_is(buf, start, start + name_len, name, name_len)) return -1;
  if (buf[start + name_len] != ':') return -1;
  return dec_of(buf, start + name_len + 1, end);
}

uint8_t lower(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

bool name_same(const uint8_t* buf, uint64_t start, uint64_t end, const uint8_t* name,
               uint64_t name_len) {
  while (name_len > 0 && name[name_len - 1] == '.') --name_len;
  if (end - start != name_len) return false;
  for (uint64_t i = 0; i < name_len; ++i)
    if (lower(buf[start + i]) != lower(name[i])) return false;
  return true;
}

}  // namespace dnsconf
