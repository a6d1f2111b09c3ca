// The DNS message format (RFC 1035 section 4.1): queries with letter-case
// randomisation of the name (0x20), and safe readers of compressed names,
// questions and resource records. No input or output and no state.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace dnswire {

// One resource record located in a message.
struct DnsRr {
  uint64_t name_off;   // owner name (possibly compressed)
  uint32_t type;       // TYPE
  uint32_t class_;     // CLASS
  uint32_t ttl;        // seconds
  uint64_t rdata_off;  // first RDATA byte
  uint64_t rdata_len;  // RDLENGTH
};

// Header and integer accessors: the caller makes sure the bytes exist (a
// message of at least 12 bytes for the header).
uint32_t be16at(const uint8_t* msg, uint64_t off);
uint32_t be32at(const uint8_t* msg, uint64_t off);
uint32_t hdr_id(const uint8_t* msg);
uint32_t hdr_flags(const uint8_t* msg);
uint32_t hdr_qd(const uint8_t* msg);
uint32_t hdr_an(const uint8_t* msg);
uint32_t hdr_ns(const uint8_t* msg);
uint32_t hdr_ar(const uint8_t* msg);
uint32_t rcode_of(const uint8_t* msg);
bool is_truncated(const uint8_t* msg);
bool is_response(const uint8_t* msg);

uint8_t lower(uint8_t c);
bool is_letter(uint8_t c);

// Encoded length of a dotted name (labels 1..63 bytes, one trailing dot
// allowed, at most 255 encoded bytes), or 0 when it cannot be encoded.
uint64_t qname_len_of(const uint8_t* name, uint64_t n);
// Appends the encoded name; with randomise, letters are lower-cased and
// letter k (k < 64, counting letters only) is upper-cased when bit k of
// case_bits is set. False, with nothing appended, when it cannot be encoded.
bool qname_push(rt::RtBuf* b, const uint8_t* name, uint64_t n, uint64_t case_bits, bool randomise);
// Empties the buffer and writes a recursive query with one question of
// class IN. False when the name cannot be encoded.
bool query_build(rt::RtBuf* b, uint16_t id, const uint8_t* name, uint64_t n, uint16_t qtype,
                 uint64_t case_bits, bool randomise);

// Walks the name at pos (following backward compression pointers only, at
// most 16 of them and 512 steps); next is the offset just after the name in
// its place.
bool name_skip(const uint8_t* msg, uint64_t len, uint64_t pos, uint64_t& next);
// The same walk, writing the name as lower-case dotted text (at most 255
// bytes, no trailing dot; the root name gives the empty text).
bool name_read(const uint8_t* msg, uint64_t len, uint64_t pos, rt::RtBuf* out, uint64_t& next);
// The name at pos equals the wanted name, ignoring ASCII case and trailing
// dots of the wanted name.
bool name_eq_ci(const uint8_t* msg, uint64_t len, uint64_t pos, const uint8_t* want,
                uint64_t want_len);
// The questions at a_pos and b_pos are equal byte for byte (uncompressed
// names, same letter case, same QTYPE and QCLASS); a_end is the offset just
// after the question in a.
bool question_same(const uint8_t* a, uint64_t a_len, uint64_t a_pos, const uint8_t* b,
                   uint64_t b_len, uint64_t b_pos, uint64_t& a_end);
bool questions_skip(const uint8_t* msg, uint64_t len, uint32_t count, uint64_t pos, uint64_t& end);

DnsRr& rr_zero(DnsRr& rr);
// Reads one resource record at pos; next is the end of its RDATA.
bool rr_read(const uint8_t* msg, uint64_t len, uint64_t pos, DnsRr& rr, uint64_t& next);

}  // namespace dnswire
