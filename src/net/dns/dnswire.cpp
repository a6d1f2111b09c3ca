// Building DNS queries and walking DNS responses (RFC 1035 section 4.1,
// name compression section 4.1.4). Every reader checks its bounds before it
// touches a byte; compression pointers must point backwards, so no walk can
// loop.
#include "net/dns/dnswire.h"

namespace dnswire {

namespace {

constexpr uint64_t kMaxSteps = 512;
constexpr uint64_t kMaxJumps = 16;
constexpr uint64_t kMaxNameText = 255;
constexpr uint64_t kMaxQuestionSteps = 263;

// Walks the name at pos, handing every label (offset of its first byte and
// its length) to on_label, which may stop the walk by returning false.
template <typename OnLabel>
bool walk(const uint8_t* msg, uint64_t len, uint64_t pos, uint64_t& next, OnLabel on_label) {
  uint64_t steps = 0;
  uint64_t jumps = 0;
  bool jumped = false;
  uint64_t after = 0;
  for (;;) {
    if (pos >= len) return false;
    if (++steps > kMaxSteps) return false;
    uint8_t b = msg[pos];
    uint8_t top = b & 0xC0;
    if (top == 0xC0) {
      if (pos + 1 >= len) return false;
      if (!jumped) {
        after = pos + 2;
        jumped = true;
      }
      uint64_t target = (uint64_t{b & 0x3Fu} << 8) | msg[pos + 1];
      if (target >= pos) return false;
      if (++jumps > kMaxJumps) return false;
      pos = target;
      continue;
    }
    if (top != 0) return false;
    if (b == 0) {
      if (!jumped) after = pos + 1;
      next = after;
      return true;
    }
    if (pos + 1 + b > len) return false;
    if (!on_label(pos + 1, uint64_t{b})) return false;
    pos += 1 + b;
  }
}

}  // namespace

uint32_t be16at(const uint8_t* msg, uint64_t off) {
  return (uint32_t{msg[off]} << 8) | msg[off + 1];
}

uint32_t be32at(const uint8_t* msg, uint64_t off) {
  return (uint32_t{msg[off]} << 24) | (uint32_t{msg[off + 1]} << 16) |
         (uint32_t{msg[off + 2]} << 8) | msg[off + 3];
}

uint32_t hdr_id(const uint8_t* msg) {
  return be16at(msg, 0);
}
uint32_t hdr_flags(const uint8_t* msg) {
  return be16at(msg, 2);
}
uint32_t hdr_qd(const uint8_t* msg) {
  return be16at(msg, 4);
}
uint32_t hdr_an(const uint8_t* msg) {
  return be16at(msg, 6);
}
uint32_t hdr_ns(const uint8_t* msg) {
  return be16at(msg, 8);
}
uint32_t hdr_ar(const uint8_t* msg) {
  return be16at(msg, 10);
}
uint32_t rcode_of(const uint8_t* msg) {
  return hdr_flags(msg) & 0x000F;
}
bool is_truncated(const uint8_t* msg) {
  return (hdr_flags(msg) & 0x0200) != 0;
}
bool is_response(const uint8_t* msg) {
  return (hdr_flags(msg) & 0x8000) != 0;
}

uint8_t lower(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}
bool is_letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uint64_t qname_len_of(const uint8_t* name, uint64_t n) {
  if (n < 1 || n > 255) return 0;
  uint64_t encoded = 1;
  uint64_t start = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    if (i < n && name[i] != '.') continue;
    uint64_t label = i - start;
    if (i == n && label == 0) break;  // the name ended with its one trailing dot
    if (label < 1 || label > 63) return 0;
    encoded += 1 + label;
    if (encoded > 255) return 0;
    start = i + 1;
  }
  return encoded;
}

bool qname_push(rt::RtBuf* b, const uint8_t* name, uint64_t n, uint64_t case_bits, bool randomise) {
  if (qname_len_of(name, n) == 0) return false;
  uint64_t letter = 0;
  uint64_t start = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    if (i < n && name[i] != '.') continue;
    uint64_t label = i - start;
    if (label == 0) break;
    rt::buf_push(b, static_cast<uint8_t>(label));
    for (uint64_t j = start; j < i; ++j) {
      uint8_t c = name[j];
      if (randomise && is_letter(c)) {
        c = lower(c);
        if (letter < 64 && ((case_bits >> letter) & 1) != 0) c = static_cast<uint8_t>(c - 32);
        ++letter;
      }
      rt::buf_push(b, c);
    }
    start = i + 1;
  }
  rt::buf_push(b, 0);
  return true;
}

bool query_build(rt::RtBuf* b, uint16_t id, const uint8_t* name, uint64_t n, uint16_t qtype,
                 uint64_t case_bits, bool randomise) {
  b->len = 0;
  const uint8_t header[12] = {static_cast<uint8_t>(id >> 8),
                              static_cast<uint8_t>(id),
                              0x01,
                              0x00,
                              0x00,
                              0x01,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0};
  for (uint8_t c : header) rt::buf_push(b, c);
  if (!qname_push(b, name, n, case_bits, randomise)) return false;
  rt::buf_push(b, static_cast<uint8_t>(qtype >> 8));
  rt::buf_push(b, static_cast<uint8_t>(qtype));
  rt::buf_push(b, 0x00);
  rt::buf_push(b, 0x01);
  return true;
}

bool name_skip(const uint8_t* msg, uint64_t len, uint64_t pos, uint64_t& next) {
  return walk(msg, len, pos, next, [](uint64_t, uint64_t) { return true; });
}

bool name_read(const uint8_t* msg, uint64_t len, uint64_t pos, rt::RtBuf* out, uint64_t& next) {
  out->len = 0;
  uint64_t text = 0;
  bool first = true;
  return walk(msg, len, pos, next, [&](uint64_t at, uint64_t n) {
    uint64_t add = n + (first ? 0 : 1);
    if (text + add > kMaxNameText) return false;
    if (!first) rt::buf_push(out, '.');
    for (uint64_t i = 0; i < n; ++i) rt::buf_push(out, lower(msg[at + i]));
    text += add;
    first = false;
    return true;
  });
}

bool name_eq_ci(const uint8_t* msg, uint64_t len, uint64_t pos, const uint8_t* want,
                uint64_t want_len) {
  while (want_len > 0 && want[want_len - 1] == '.') --want_len;
  // Compared in place as the name is read, with the reader's limits: text
  // longer than 255 bytes is a failed read.
  uint64_t text = 0;
  bool first = true;
  bool same = true;
  uint64_t next = 0;
  bool ok = walk(msg, len, pos, next, [&](uint64_t at, uint64_t n) {
    uint64_t add = n + (first ? 0 : 1);
    if (text + add > kMaxNameText) return false;
    if (same && !first) same = text < want_len && want[text] == '.';
    uint64_t base = text + (first ? 0 : 1);
    for (uint64_t i = 0; same && i < n; ++i)
      same = base + i < want_len && lower(msg[at + i]) == lower(want[base + i]);
    text += add;
    first = false;
    return true;
  });
  return ok && same && text == want_len;
}

bool question_same(const uint8_t* a, uint64_t a_len, uint64_t a_pos, const uint8_t* b,
                   uint64_t b_len, uint64_t b_pos, uint64_t& a_end) {
  for (uint64_t steps = 0; steps < kMaxQuestionSteps; ++steps) {
    if (a_pos >= a_len || b_pos >= b_len) return false;
    uint8_t la = a[a_pos];
    if (la != b[b_pos] || (la & 0xC0) != 0) return false;
    if (la == 0) {
      if (a_pos + 5 > a_len || b_pos + 5 > b_len) return false;
      for (uint64_t i = 1; i <= 4; ++i)
        if (a[a_pos + i] != b[b_pos + i]) return false;
      a_end = a_pos + 5;
      return true;
    }
    if (a_pos + 1 + la > a_len || b_pos + 1 + la > b_len) return false;
    for (uint64_t i = 1; i <= la; ++i)
      if (a[a_pos + i] != b[b_pos + i]) return false;
    a_pos += 1 + la;
    b_pos += 1 + la;
  }
  return false;
}

bool questions_skip(const uint8_t* msg, uint64_t len, uint32_t count, uint64_t pos, uint64_t& end) {
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t next = 0;
    if (!name_skip(msg, len, pos, next)) return false;
    if (next + 4 > len) return false;
    pos = next + 4;
  }
  end = pos;
  return true;
}

DnsRr& rr_zero(DnsRr& rr) {
  rr = DnsRr{0, 0, 0, 0, 0, 0};
  return rr;
}

bool rr_read(const uint8_t* msg, uint64_t len, uint64_t pos, DnsRr& rr, uint64_t& next) {
  uint64_t p = 0;
  if (!name_skip(msg, len, pos, p)) return false;
  if (p + 10 > len) return false;
  rr.name_off = pos;
  rr.type = be16at(msg, p);
  rr.class_ = be16at(msg, p + 2);
  rr.ttl = be32at(msg, p + 4);
  uint64_t rdlen = be16at(msg, p + 8);
  uint64_t rdata = p + 10;
  if (rdata + rdlen > len) return false;
  rr.rdata_off = rdata;
  rr.rdata_len = rdlen;
  next = rdata + rdlen;
  return true;
}

}  // namespace dnswire
