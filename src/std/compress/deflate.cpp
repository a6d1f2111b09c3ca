// DEFLATE codec: checksums, the bit reader, canonical Huffman decoding, the
// block decoder and the zlib and gzip readers; then the hash-chain
// compressor, its length-limited Huffman codes, the block writer and the
// zlib and gzip writers.
#include "std/compress/deflate.h"

#include <algorithm>
#include <cstring>

namespace deflate {

namespace {

inline uint64_t load_le64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;  // x86-64 is little-endian
}

inline uint32_t load_le32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;  // x86-64 is little-endian
}

inline uint32_t load_be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Room for n more bytes in the buffer; grows it only when it is too small.
inline bool reserve(rt::RtBuf* b, uint64_t n) {
  if (b->cap - b->len >= n) return true;
  if (n > (uint64_t{1} << 62) - b->len) return false;
  rt::buf_grow(b, b->len + n);
  return b->cap - b->len >= n;
}

inline uint32_t crc_bytes(const CrcTable& t, uint32_t c, const uint8_t* p, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}

// Order in which a dynamic block header lists the code-length code lengths.
constexpr uint8_t kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

uint32_t adler32_more(uint32_t adler, const uint8_t* data, uint64_t len) {
  uint64_t s1 = adler & 0xFFFF;
  uint64_t s2 = adler >> 16;
  while (len > 0) {
    uint64_t n = len < 5552 ? len : 5552;
    len -= n;
    for (uint64_t i = 0; i < n; ++i) {
      s1 += data[i];
      s2 += s1;
    }
    data += n;
    s1 %= 65521;
    s2 %= 65521;
  }
  return static_cast<uint32_t>(s2 * 65536 + s1);
}

uint32_t adler32(const uint8_t* data, uint64_t len) {
  return adler32_more(1, data, len);
}

CrcTable crc_table() {
  CrcTable t;
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

uint32_t crc32_more(const CrcTable& table, uint32_t crc, const uint8_t* data, uint64_t len) {
  return crc_bytes(table, crc ^ 0xFFFFFFFFu, data, len) ^ 0xFFFFFFFFu;
}

uint32_t crc32(const uint8_t* data, uint64_t len) {
  CrcTable t = crc_table();
  if (len < 2048) return crc_bytes(t, 0xFFFFFFFFu, data, len) ^ 0xFFFFFFFFu;
  return crc32_slice8(t, data, len);
}

uint32_t crc32_slice8(const CrcTable& table, const uint8_t* data, uint64_t len) {
  uint32_t s[2048];
  for (int i = 0; i < 256; ++i) s[i] = table[i];
  for (int i = 256; i < 2048; ++i) s[i] = (s[i - 256] >> 8) ^ table[s[i - 256] & 0xFF];
  uint32_t c = 0xFFFFFFFFu;
  while (len >= 8) {
    uint64_t w = load_le64(data);
    uint32_t lo = static_cast<uint32_t>(w) ^ c;
    uint32_t hi = static_cast<uint32_t>(w >> 32);
    c = s[7 * 256 + (lo & 0xFF)] ^ s[6 * 256 + ((lo >> 8) & 0xFF)] ^
        s[5 * 256 + ((lo >> 16) & 0xFF)] ^ s[4 * 256 + (lo >> 24)] ^ s[3 * 256 + (hi & 0xFF)] ^
        s[2 * 256 + ((hi >> 8) & 0xFF)] ^ s[1 * 256 + ((hi >> 16) & 0xFF)] ^ s[hi >> 24];
    data += 8;
    len -= 8;
  }
  return crc_bytes(table, c, data, len) ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

CodeTables codes_new() {
  CodeTables c{};
  // RFC 1951 section 3.2.5.
  static constexpr uint16_t lbase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr uint8_t lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr uint16_t dbase[30] = {
      1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr uint8_t dextra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  for (int i = 0; i < 29; ++i) {
    c.length_base[i] = lbase[i];
    c.length_extra[i] = lextra[i];
  }
  for (int i = 0; i < 30; ++i) {
    c.dist_base[i] = dbase[i];
    c.dist_extra[i] = dextra[i];
  }
  int code = 0;
  for (int len = 3; len <= 258; ++len) {
    while (code < 28 && c.length_base[code + 1] <= len) ++code;
    c.length_code[len] = static_cast<uint8_t>(code);
  }
  return c;
}

uint64_t dist_code(const CodeTables& codes, uint64_t dist) {
  (void)codes;
  // The largest symbol whose base is at most dist: symbols come in pairs per
  // power of two above 4, split by the bit below the top bit of dist - 1.
  if (dist <= 4) return dist == 0 ? 0 : dist - 1;
  if (dist >= 24577) return 29;
  uint64_t t = dist - 1;
  uint64_t top = 63 - static_cast<uint64_t>(__builtin_clzll(t));
  return 2 * top + ((t >> (top - 1)) & 1);
}

// ---------------------------------------------------------------------------
// Bit reader
// ---------------------------------------------------------------------------

void fill_bits(Inflater* in) {
  uint64_t left = in->input_len - in->position;
  if (left >= 8) {
    if (in->bit_count >= 56) return;  // no whole byte would fit
    uint64_t w = load_le64(in->input + in->position);
    in->bits |= w << in->bit_count;
    uint64_t k = (63 - in->bit_count) / 8;
    in->position += k;
    in->bit_count += 8 * k;
    return;
  }
  while (in->bit_count <= 56 && in->position < in->input_len) {
    in->bits |= uint64_t{in->input[in->position++]} << in->bit_count;
    in->bit_count += 8;
  }
}

namespace {

// Discards n buffered bits (n <= 32); past the end of the input this sets
// the overrun flag and empties the buffer.
inline void consume(Inflater* in, uint64_t n) {
  if (n > in->bit_count) {
    in->overrun = 1;
    in->bits = 0;
    in->bit_count = 0;
    return;
  }
  in->bits >>= n;
  in->bit_count -= n;
}

}  // namespace

void drop_bits(Inflater* in, uint64_t n) {
  if (n == 0) return;
  if (in->bit_count < n) fill_bits(in);
  consume(in, n);
}

uint32_t get_bits(Inflater* in, uint64_t n) {
  if (n == 0) return 0;
  if (n > 32) n = 32;
  if (in->bit_count < n) fill_bits(in);
  auto v = static_cast<uint32_t>(in->bits & ((uint64_t{1} << n) - 1));
  consume(in, n);
  return v;
}

uint64_t get_bit(Inflater* in) {
  return get_bits(in, 1);
}

// ---------------------------------------------------------------------------
// Huffman decoding
// ---------------------------------------------------------------------------

bool huff_build(HuffTable* table, const uint8_t* lengths, uint64_t n) {
  std::memset(table->count, 0, sizeof table->count);
  std::memset(table->fast, 0, sizeof table->fast);
  if (n > 288) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (lengths[i] > 15) return false;
    table->count[lengths[i]]++;
  }
  if (table->count[0] == n) return true;
  int64_t left = 1;
  for (int len = 1; len <= 15; ++len) {
    left = 2 * left - table->count[len];
    if (left < 0) return false;
  }
  uint16_t offset[17];
  offset[1] = 0;
  for (int len = 1; len < 16; ++len) offset[len + 1] = offset[len] + table->count[len];
  for (uint64_t sym = 0; sym < n; ++sym) {
    if (lengths[sym] != 0) table->symbol[offset[lengths[sym]]++] = static_cast<uint16_t>(sym);
  }
  // Canonical codes in the order of `symbol`; the stream sends each code's
  // first bit first, so the fast index is the code reversed.
  uint32_t code = 0;
  uint32_t index = 0;
  for (uint32_t len = 1; len <= 10; ++len) {
    for (uint32_t k = 0; k < table->count[len]; ++k, ++code, ++index) {
      uint32_t r = 0;
      for (uint32_t b = 0; b < len; ++b) r |= ((code >> b) & 1) << (len - 1 - b);
      auto entry = static_cast<uint16_t>(table->symbol[index] * 16 + len);
      for (uint32_t i = r; i < 1024; i += 1u << len) table->fast[i] = entry;
    }
    code <<= 1;
  }
  return true;
}

int32_t huff_decode_slow(Inflater* in, const HuffTable* table) {
  int32_t code = 0;
  int32_t first = 0;
  int32_t index = 0;
  for (int len = 1; len <= 15; ++len) {
    code |= static_cast<int32_t>((in->bits >> (len - 1)) & 1);
    int32_t count = table->count[len];
    if (code - count < first) {
      consume(in, len);
      return table->symbol[index + code - first];
    }
    index += count;
    first = (first + count) * 2;
    code *= 2;
  }
  consume(in, 15);
  return -1;
}

int32_t huff_decode(Inflater* in, const HuffTable* table) {
  if (in->bit_count < 15) fill_bits(in);
  uint32_t e = table->fast[in->bits & 0x3FF];
  if (e != 0) {
    consume(in, e & 15);
    return static_cast<int32_t>(e >> 4);
  }
  return huff_decode_slow(in, table);
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

bool out_push(Inflater* in, uint8_t byte) {
  rt::RtBuf* b = in->out;
  if (b->len >= b->cap) {
    rt::buf_grow(b, b->len + 1);
    if (b->len >= b->cap) return false;
  }
  b->data[b->len++] = byte;
  return true;
}

uint64_t out_len(const Inflater* in) {
  return in->out->len;
}

rt::RtBuf* out_buf(Inflater* in) {
  return in->out;
}

// ---------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------

FlateStatus inflate_stored(Inflater* in) {
  // Back to the byte boundary: whole bytes still buffered are given back.
  in->position -= in->bit_count / 8;
  in->bits = 0;
  in->bit_count = 0;
  if (in->input_len - in->position < 4) return FLATE_TRUNCATED;
  const uint8_t* p = in->input + in->position;
  uint32_t len = p[0] | uint32_t{p[1]} << 8;
  uint32_t nlen = p[2] | uint32_t{p[3]} << 8;
  in->position += 4;
  if (len != (nlen ^ 0xFFFF)) return FLATE_BAD_DATA;
  if (len > in->input_len - in->position) return FLATE_TRUNCATED;
  if (!reserve(in->out, len)) return FLATE_NO_MEMORY;
  if (len > 0) {
    std::memcpy(in->out->data + in->out->len, in->input + in->position, len);
    in->out->len += len;
  }
  in->position += len;
  return FLATE_OK;
}

namespace {

// The fast decoding loop works from two tables of 1024 u32 entries, indexed
// like HuffTable::fast by the next 10 bits, that say at once what a code
// means: bits 0-5 hold the bits to consume (code length plus extra bits),
// bits 8-11 the code length, bits 16-31 the value (a literal byte, or the
// base of a length or distance), and two flags:
constexpr uint32_t kFastLiteral = 0x1000;
// End of block, a code longer than 10 bits, or a symbol that is invalid: the
// careful path decodes it.
constexpr uint32_t kFastExit = 0x2000;

struct FastTables {
  uint32_t lit[1024];
  uint32_t dist[1024];
};

void fast_tables(FastTables* t, const HuffTable* lit, const HuffTable* dist,
                 const CodeTables& codes) {
  // Meaning of each symbol; the code length is added per entry.
  uint32_t lit_meaning[288];
  for (uint32_t s = 0; s < 256; ++s) lit_meaning[s] = s << 16 | kFastLiteral;
  lit_meaning[256] = lit_meaning[286] = lit_meaning[287] = kFastExit;
  for (uint32_t i = 0; i < 29; ++i) {
    lit_meaning[257 + i] = uint32_t{codes.length_base[i]} << 16 | codes.length_extra[i];
  }
  uint32_t dist_meaning[288];
  for (uint32_t s = 0; s < 288; ++s) dist_meaning[s] = kFastExit;
  for (uint32_t i = 0; i < 30; ++i) {
    dist_meaning[i] = uint32_t{codes.dist_base[i]} << 16 | codes.dist_extra[i];
  }
  for (uint32_t i = 0; i < 1024; ++i) {
    uint32_t e = lit->fast[i];
    uint32_t len = e & 15;
    t->lit[i] = e == 0 ? kFastExit : lit_meaning[e >> 4] + (len << 8 | len);
    e = dist->fast[i];
    len = e & 15;
    t->dist[i] = e == 0 ? kFastExit : dist_meaning[e >> 4] + (len << 8 | len);
  }
}

// Room the fast loop keeps free at the end of the output: the longest match
// plus the bytes a word-wise copy may write past its end.
constexpr uint64_t kOutSlack = 258 + 32;

// Copies a match of `length` bytes from `distance` bytes back. It may write
// up to 31 bytes past the end (the caller has room for them); those bytes
// are not part of the output. Most matches are short: the first words are
// copied without asking, so that their length costs no branch.
[[gnu::always_inline]] inline void copy_match(uint8_t* dst, uint64_t distance, uint64_t length) {
  const uint8_t* src = dst - distance;
  uint8_t* end = dst + length;
  if (distance >= 16) {
    // Each 16-byte word is read from bytes that are already final.
    std::memcpy(dst, src, 16);
    std::memcpy(dst + 16, src + 16, 16);
    while (dst + 32 < end) {
      dst += 16;
      src += 16;
      std::memcpy(dst + 16, src + 16, 16);
    }
  } else if (distance >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + 8, src + 8, 8);
    while (dst + 16 < end) {
      dst += 8;
      src += 8;
      std::memcpy(dst + 8, src + 8, 8);
    }
  } else if (distance == 1) {
    uint64_t word = 0x0101010101010101u * *src;
    do {
      std::memcpy(dst, &word, 8);
      dst += 8;
    } while (dst < end);
  } else {
    // Short periods repeat the bytes just written, one at a time.
    do {
      *dst++ = *src++;
    } while (dst < end);
  }
}

// The value of a length or distance entry: its base plus the extra bits
// that follow the code.
[[gnu::always_inline]] inline uint64_t entry_value(uint32_t e, uint64_t bits) {
  uint64_t taken = bits & ((uint64_t{1} << (e & 63)) - 1);
  return (e >> 16) + (taken >> ((e >> 8) & 15));
}

// Decodes literals and matches while at least 16 input bytes remain and the
// output has kOutSlack bytes of room, and stops at a symbol boundary on
// anything else. It runs the same steps as the careful loop in
// inflate_codes, only faster:
// - the bit reader lives in registers (output stores cannot alias it);
// - the 8-byte refill runs without a branch after every symbol, so that at
//   least 56 bits are buffered: enough for a length, a distance and their
//   extra bits (at most 48);
// - each code with its extra bits is one table lookup, and the next lookup
//   is issued before the refill and the match copy (a refill only adds bits
//   above the ones looked at);
// - the output needs no growth check.
[[gnu::always_inline]] inline void inflate_fast_body(Inflater* in, const FastTables& t) {
  rt::RtBuf* o = in->out;
  if (o->cap - o->len < kOutSlack || in->input_len - in->position < 16) return;
  const uint8_t* ip = in->input + in->position;
  const uint8_t* const ip_end = in->input + in->input_len - 16;
  uint64_t bits = in->bits;
  uint64_t count = in->bit_count;
  uint8_t* const out = o->data;
  uint8_t* op = out + o->len;
  uint8_t* const op_end = out + o->cap - kOutSlack;
  // fill_bits without a branch: it loads (63 - count) div 8 whole bytes.
  auto refill = [&] {
    bits |= load_le64(ip) << count;
    ip += (63 - count) >> 3;
    count |= 56;
  };
  refill();
  uint32_t e = t.lit[bits & 0x3FF];
  while (ip <= ip_end && op <= op_end) {
    if ((e & kFastLiteral) != 0) {
      bits >>= e & 63;
      count -= e & 63;
      *op++ = static_cast<uint8_t>(e >> 16);
      e = t.lit[bits & 0x3FF];  // at least 46 bits are left
      refill();
      continue;
    }
    if ((e & kFastExit) != 0) break;
    // A length, then a distance; nothing is consumed unless both are valid.
    uint64_t length = entry_value(e, bits);
    uint64_t rest = bits >> (e & 63);
    uint32_t d = t.dist[rest & 0x3FF];
    if ((d & kFastExit) != 0) break;
    uint64_t distance = entry_value(d, rest);
    if (distance > static_cast<uint64_t>(op - out)) break;
    bits = rest >> (d & 63);
    count -= (e & 63) + (d & 63);
    refill();
    e = t.lit[bits & 0x3FF];
    copy_match(op, distance, length);
    op += length;
  }
  in->position = static_cast<uint64_t>(ip - in->input);
  in->bits = bits;
  in->bit_count = count;
  o->len = static_cast<uint64_t>(op - out);
}

void inflate_fast_plain(Inflater* in, const FastTables& t) {
  inflate_fast_body(in, t);
}

// The same loop where the CPU has BMI2, whose shifts and bit extraction take
// their count from any register.
[[gnu::target("bmi2")]] void inflate_fast_bmi2(Inflater* in, const FastTables& t) {
  inflate_fast_body(in, t);
}

}  // namespace

FlateStatus inflate_codes(Inflater* in, const HuffTable* lit, const HuffTable* dist,
                          const CodeTables& codes) {
  FastTables fast;
  fast_tables(&fast, lit, dist, codes);
  auto inflate_fast = __builtin_cpu_supports("bmi2") ? inflate_fast_bmi2 : inflate_fast_plain;
  for (;;) {
    inflate_fast(in, fast);
    // One symbol the careful way: near the end of the input or of the
    // output's room, and for what the fast loop leaves alone.
    int32_t sym = huff_decode(in, lit);
    if (in->overrun) return FLATE_TRUNCATED;
    if (sym < 0) return FLATE_BAD_DATA;
    if (sym < 256) {
      if (!out_push(in, static_cast<uint8_t>(sym))) return FLATE_NO_MEMORY;
      continue;
    }
    if (sym == 256) return FLATE_OK;
    uint32_t li = static_cast<uint32_t>(sym) - 257;
    if (li >= 29) return FLATE_BAD_DATA;
    uint64_t length = codes.length_base[li] + get_bits(in, codes.length_extra[li]);
    int32_t dsym = huff_decode(in, dist);
    if (in->overrun) return FLATE_TRUNCATED;
    if (dsym < 0 || dsym >= 30) return FLATE_BAD_DATA;
    uint64_t distance = codes.dist_base[dsym] + get_bits(in, codes.dist_extra[dsym]);
    if (in->overrun) return FLATE_TRUNCATED;
    rt::RtBuf* o = in->out;
    if (distance > o->len) return FLATE_BAD_DATA;
    if (!reserve(o, length)) return FLATE_NO_MEMORY;
    uint8_t* dst = o->data + o->len;
    const uint8_t* src = dst - distance;
    if (distance >= length) {
      std::memcpy(dst, src, length);
    } else {
      for (uint64_t i = 0; i < length; ++i) dst[i] = src[i];
    }
    o->len += length;
  }
}

FlateStatus inflate_dynamic(Inflater* in, HuffTable* lit, HuffTable* dist, uint8_t* lengths) {
  uint64_t nlen = get_bits(in, 5) + 257;
  uint64_t ndist = get_bits(in, 5) + 1;
  uint64_t ncode = get_bits(in, 4) + 4;
  if (in->overrun) return FLATE_TRUNCATED;
  if (nlen > 286 || ndist > 30) return FLATE_BAD_DATA;
  uint8_t cl[19] = {};
  for (uint64_t i = 0; i < ncode; ++i) cl[kClOrder[i]] = static_cast<uint8_t>(get_bits(in, 3));
  if (in->overrun) return FLATE_TRUNCATED;
  HuffTable cltab;
  if (!huff_build(&cltab, cl, 19)) return FLATE_BAD_DATA;
  uint64_t total = nlen + ndist;
  uint64_t i = 0;
  while (i < total) {
    int32_t sym = huff_decode(in, &cltab);
    if (in->overrun) return FLATE_TRUNCATED;
    if (sym < 0) return FLATE_BAD_DATA;
    if (sym < 16) {
      lengths[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t value = 0;
    uint64_t repeat;
    if (sym == 16) {
      if (i == 0) return FLATE_BAD_DATA;
      value = lengths[i - 1];
      repeat = 3 + get_bits(in, 2);
    } else if (sym == 17) {
      repeat = 3 + get_bits(in, 3);
    } else {
      repeat = 11 + get_bits(in, 7);
    }
    if (repeat > total - i) return FLATE_BAD_DATA;
    for (uint64_t k = 0; k < repeat; ++k) lengths[i++] = value;
  }
  if (lengths[256] == 0) return FLATE_BAD_DATA;
  if (!huff_build(lit, lengths, nlen)) return FLATE_BAD_DATA;
  if (!huff_build(dist, lengths + nlen, ndist)) return FLATE_BAD_DATA;
  return FLATE_OK;
}

void fixed_lit_lengths(uint8_t* lengths) {
  for (int i = 0; i < 144; ++i) lengths[i] = 8;
  for (int i = 144; i < 256; ++i) lengths[i] = 9;
  for (int i = 256; i < 280; ++i) lengths[i] = 7;
  for (int i = 280; i < 288; ++i) lengths[i] = 8;
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

FlateResult inflate_into(const uint8_t* data, uint64_t len, rt::RtBuf* out) {
  Inflater in{data, len, 0, 0, 0, out, 0};
  CodeTables codes = codes_new();
  uint64_t start = out->len;
  uint8_t lengths[320] = {};
  HuffTable lit{};
  HuffTable dist{};
  for (;;) {
    uint64_t final = get_bits(&in, 1);
    uint64_t type = get_bits(&in, 2);
    if (in.overrun) return {FLATE_TRUNCATED, 0};
    FlateStatus st = FLATE_OK;
    if (type == 0) {
      st = inflate_stored(&in);
      if (st != FLATE_OK) return {st, 0};
    } else if (type == 3) {
      return {FLATE_BAD_DATA, 0};
    } else {
      if (type == 1) {
        fixed_lit_lengths(lengths);
        if (!huff_build(&lit, lengths, 288)) return {FLATE_BAD_DATA, 0};
        for (int i = 0; i < 30; ++i) lengths[i] = 5;
        if (!huff_build(&dist, lengths, 30)) return {FLATE_BAD_DATA, 0};
      } else {
        st = inflate_dynamic(&in, &lit, &dist, lengths);
        if (st != FLATE_OK) return {st, 0};
      }
      st = inflate_codes(&in, &lit, &dist, codes);
      if (st != FLATE_OK) return {st, 0};
    }
    if (final == 1) return {FLATE_OK, out->len - start};
  }
}

FlateResult inflate(const uint8_t* data, uint64_t len, rt::RtBuf* out) {
  return inflate_into(data, len, out);
}

FlateResult zlib_decompress(const uint8_t* data, uint64_t len, rt::RtBuf* out) {
  if (len < 6) return {FLATE_TRUNCATED, 0};
  uint32_t cmf = data[0];
  uint32_t flg = data[1];
  if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) {
    return {FLATE_BAD_HEADER, 0};
  }
  uint64_t start = out->len;
  FlateResult r = inflate_into(data + 2, len - 6, out);
  if (r.status != FLATE_OK) return r;
  uint32_t sum = adler32(out->data + start, out->len - start);
  if (sum != load_be32(data + len - 4)) return {FLATE_BAD_TRAILER, 0};
  return {FLATE_OK, out->len - start};
}

FlateResult gzip_decompress(const uint8_t* data, uint64_t len, rt::RtBuf* out) {
  if (len < 18) return {FLATE_TRUNCATED, 0};
  if (data[0] != 0x1F || data[1] != 0x8B || data[2] != 8 || (data[3] & 0xE0) != 0) {
    return {FLATE_BAD_HEADER, 0};
  }
  uint8_t flg = data[3];
  uint64_t pos = 10;
  if ((flg & 4) != 0) pos = 12 + (data[10] | uint64_t{data[11]} << 8);
  for (uint8_t field : {uint8_t{8}, uint8_t{16}}) {
    if ((flg & field) == 0) continue;
    while (pos < len && data[pos] != 0) ++pos;
    pos = pos < len ? pos + 1 : len + 1;  // no terminator: past the end
  }
  if ((flg & 2) != 0) pos += 2;
  if (pos + 8 > len) return {FLATE_TRUNCATED, 0};
  uint64_t start = out->len;
  FlateResult r = inflate_into(data + pos, len - 8 - pos, out);
  if (r.status != FLATE_OK) return r;
  uint64_t count = out->len - start;
  if (crc32(out->data + start, count) != load_le32(data + len - 8) ||
      static_cast<uint32_t>(count) != load_le32(data + len - 4)) {
    return {FLATE_BAD_TRAILER, 0};
  }
  return {FLATE_OK, count};
}

// ---------------------------------------------------------------------------
// Compressor
// ---------------------------------------------------------------------------

namespace {

struct LevelSpec {
  uint64_t chain_limit;
  uint8_t lazy;
  uint8_t zlib_flg;
  uint8_t gzip_xfl;
};

constexpr LevelSpec kLevels[10] = {
    {0, 0, 0x01, 4},    {8, 0, 0x01, 4},    {8, 0, 0x5E, 4},   {32, 0, 0x5E, 0},
    {32, 0, 0x5E, 0},   {128, 1, 0x5E, 0},  {128, 1, 0x9C, 0}, {1024, 1, 0x9C, 0},
    {1024, 1, 0x9C, 0}, {4096, 1, 0x9C, 2},
};

constexpr uint64_t kHashSize = 32768;
constexpr uint64_t kMaxTokens = 16384;
constexpr uint64_t kBlockTokens = 16382;
constexpr uint32_t kNoPos = 0xFFFFFFFFu;  // the empty slot of head and chain

// Work-area sizes in bytes.
constexpr uint64_t kHeadBytes = kHashSize * 4;
constexpr uint64_t kTokenBytes = kMaxTokens * 2;
constexpr uint64_t kLitFreqBytes = 288 * 4;
constexpr uint64_t kDistFreqBytes = 30 * 4;

void fixed_dist_lengths(uint8_t* lengths) {
  for (int i = 0; i < 30; ++i) lengths[i] = 5;
}

// Appends one framing byte; false when the buffer cannot grow.
bool frame_byte(rt::RtBuf* out, uint8_t byte) {
  return rt::buf_push_bytes(out, &byte, 1);
}

// One code-length symbol of a dynamic header with its extra value.
struct ClSym {
  uint8_t sym;
  uint8_t extra;
};

constexpr uint8_t kClExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

}  // namespace

uint64_t deflate_level_default() {
  return 6;
}

rt::RtBuf* d_out(Deflater* d) {
  return d->out;
}

void buf_push_u8(rt::RtBuf* b, uint8_t byte) {
  rt::buf_push(b, byte);
}

void put_bits(Deflater* d, uint32_t value, uint64_t n) {
  if (n < 32) value &= (uint32_t{1} << n) - 1;
  d->bit_buf |= value << d->bit_count;
  d->bit_count += n;
  rt::RtBuf* o = d->out;
  while (d->bit_count >= 8) {
    // After a failed growth the bytes are dropped: the call ends with 3.
    if (!d->oom && o->len >= o->cap) rt::buf_grow(o, o->len + 1);
    if (o->len >= o->cap) d->oom = 1;
    if (!d->oom) o->data[o->len++] = static_cast<uint8_t>(d->bit_buf);
    d->bit_buf >>= 8;
    d->bit_count -= 8;
  }
}

void flush_bits(Deflater* d) {
  if (d->bit_count > 0) put_bits(d, 0, 8 - d->bit_count);
}

uint32_t rev_bits(uint32_t code, uint64_t n) {
  uint32_t r = 0;
  for (uint64_t i = 0; i < n; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

void tokens_clear(Deflater* d) {
  d->token_count = 0;
  std::memset(d->lit_freq, 0, kLitFreqBytes);
  std::memset(d->dist_freq, 0, kDistFreqBytes);
  d->lit_freq[256] = 1;
}

void push_literal(Deflater* d, uint8_t byte) {
  d->token_values[d->token_count] = byte;
  d->token_dists[d->token_count] = 0;
  d->token_count++;
  d->lit_freq[byte]++;
}

void push_match(Deflater* d, const CodeTables& codes, uint64_t length, uint64_t distance) {
  d->token_values[d->token_count] = static_cast<uint16_t>(length - 3);
  d->token_dists[d->token_count] = static_cast<uint16_t>(distance);
  d->token_count++;
  d->lit_freq[257 + codes.length_code[length]]++;
  d->dist_freq[dist_code(codes, distance)]++;
}

uint32_t hash3(const Deflater* d, uint64_t pos) {
  const uint8_t* p = d->input + pos;
  return ((uint32_t{p[0]} << 10) ^ (uint32_t{p[1]} << 5) ^ p[2]) & 0x7FFF;
}

void insert_pos(Deflater* d, uint64_t pos) {
  if (pos + 3 > d->input_len) return;
  uint32_t h = hash3(d, pos);
  d->chain[pos & 0x7FFF] = d->head[h];
  d->head[h] = static_cast<uint32_t>(pos);
}

uint64_t ldu64(const uint8_t* p, uint64_t offset) {
  return load_le64(p + offset);
}

namespace {

// insert_pos for the positions from to to - 1, in order. The hash of the
// next position follows from the last one: shifting it by 5 pushes the
// oldest byte out of the 15 bits.
void insert_range(Deflater* d, uint64_t from, uint64_t to) {
  if (d->input_len < 3) return;
  to = std::min(to, d->input_len - 2);  // positions with three bytes
  if (from >= to) return;
  const uint8_t* in = d->input;
  uint32_t* head = d->head;
  uint32_t* chain = d->chain;
  uint64_t h = hash3(d, from);
  for (uint64_t p = from;;) {
    chain[p & 0x7FFF] = head[h];
    head[h] = static_cast<uint32_t>(p);
    if (++p == to) break;
    h = ((h << 5) ^ in[p + 2]) & 0x7FFF;
  }
}

inline uint32_t load_le16(const uint8_t* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}

// Length of the common run at a and b, at most limit: eight bytes a step,
// the last step on the final eight bytes before the limit (overlapping
// bytes already known to agree), byte by byte only when the limit is below
// eight. Kept out of line: the chain walks that call it rarely need their
// registers for it.
[[gnu::noinline]] uint64_t common_run(const uint8_t* a, const uint8_t* b, uint64_t limit) {
  uint64_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x = load_le64(a + n) ^ load_le64(b + n);
    if (x != 0) return n + static_cast<uint64_t>(__builtin_ctzll(x)) / 8;
    n += 8;
  }
  if (n == limit) return n;
  if (limit >= 8) {
    uint64_t x = load_le64(a + limit - 8) ^ load_le64(b + limit - 8);
    return x == 0 ? limit : limit - 8 + static_cast<uint64_t>(__builtin_ctzll(x)) / 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

uint64_t match_len(const Deflater* d, uint64_t a, uint64_t b, uint64_t limit) {
  return common_run(d->input + a, d->input + b, limit);
}

namespace {

// One walk of find_match along a hash chain, taken one candidate at a time
// so that two walks can be interleaved: each step waits on the load of the
// next chain entry, and two walks in one loop overlap those waits.
struct ChainWalk {
  const uint8_t* in;
  uint64_t pos;
  uint64_t limit;  // longest match here: min(bytes left, 258)
  uint64_t left;   // candidates the chain limit still allows
  uint64_t cand;
  uint64_t best = 0;
  uint64_t best_dist = 0;
  const uint8_t* probe = nullptr;  // in + best - 3, once best >= 3
  uint32_t want = 0;               // the 4 bytes here at offsets best - 3 to best

  ChainWalk(const Deflater* d, uint64_t at, uint64_t first)
      : in(d->input),
        pos(at),
        limit(std::min<uint64_t>(d->input_len - at, 258)),
        left(d->chain_limit),
        cand(first) {}

  // A candidate is usable while pos - 1 - cand < 32768: that one unsigned
  // test ends the walk at an empty slot (0xFFFFFFFF), at a candidate at or
  // after pos and at one more than 32768 bytes back.
  bool usable() const { return pos - 1 - cand < 32768; }
  // Measures the current candidate; false when it reaches the limit, which
  // ends the walk.
  bool measure() {
    uint64_t l = common_run(in + cand, in + pos, limit);
    if (l > best) {
      best = l;
      best_dist = pos - cand;
      if (l >= limit) return false;
      if (best >= 3) {
        probe = in + best - 3;
        want = load_le32(in + pos + best - 3);
      }
    }
    return true;
  }
  // The walk up to a best length of 3, as find_match takes it: every
  // candidate is measured until some byte matches, then those that agree
  // with the bytes here at offsets best - 1 and best. False when the walk
  // ended on the way.
  bool start(const uint32_t* chain) {
    while (best < 3) {
      if (left == 0 || !usable()) return false;
      if (best == 0 || load_le16(in + cand + best - 1) == load_le16(in + pos + best - 1)) {
        if (!measure()) return false;
      }
      next(chain);
    }
    return true;
  }
  // Examines the current candidate and moves on; false when the walk ends.
  // Only a candidate that agrees with all best + 1 bytes here can be longer.
  // find_match measures those that agree at offsets best - 1 and best; this
  // measures those that also agree at best - 3 and best - 2, which skips
  // only candidates that could not be longer, so the result is the same.
  // Most candidates are turned away by that one 32-bit compare, so this is
  // what the walk spends its time on.
  bool step(const uint32_t* chain) {
    if (!usable()) return false;
    if (load_le32(probe + cand) == want && !measure()) return false;
    next(chain);
    return true;
  }
  void next(const uint32_t* chain) {
    cand = chain[cand & 0x7FFF];
    --left;
  }
  Match result() const { return best >= 3 ? Match{best, best_dist} : Match{0, 0}; }
};

// Runs one walk to its end.
void walk(ChainWalk* w, const uint32_t* chain) {
  if (!w->start(chain)) return;
  while (w->left > 0 && w->step(chain)) {
  }
}

// find_match at pos and at pos + 1 as if pos had been inserted between the
// two (find_match (pos), insert_pos (pos), find_match (pos + 1)), with the
// two walks interleaved. pos is not inserted yet: the walk from pos + 1
// takes it as its newest candidate when the hashes agree, and then goes on
// from the head that pos will link to.
[[gnu::noinline]] void find_match_pair(const Deflater* d, uint64_t pos, Match* here, Match* next) {
  const uint64_t len = d->input_len;
  *here = *next = Match{0, 0};
  if (pos + 3 > len) return;
  const uint32_t* chain = d->chain;
  uint32_t h0 = hash3(d, pos);
  ChainWalk a(d, pos, d->head[h0]);
  if (pos + 4 > len) {
    walk(&a, chain);
    *here = a.result();
    return;
  }
  uint32_t h1 = hash3(d, pos + 1);
  ChainWalk b(d, pos + 1, h1 == h0 ? pos : d->head[h1]);
  bool b_on = true;
  if (h1 == h0) {
    b_on = b.usable() && b.measure();
    b.cand = d->head[h0];
    --b.left;
  }
  bool a_on = a.start(chain);
  b_on = b_on && b.start(chain);
  // Both walks step together while both go on and both may take another
  // candidate; then the one left runs alone. This loop keeps each walk's
  // candidate, probe and 4 bytes in locals, so that they stay in registers;
  // the walks' records are touched only when a candidate is measured.
  if (a_on && b_on) {
    const uint64_t steps = std::min(a.left, b.left);
    uint64_t i = 0;
    uint64_t ca = a.cand;
    uint64_t cb = b.cand;
    const uint8_t* pa = a.probe;
    const uint8_t* pb = b.probe;
    uint32_t wa = a.want;
    uint32_t wb = b.want;
    for (; i < steps; ++i) {
      if (pos - 1 - ca >= 32768) {
        a_on = false;
        break;
      }
      if (load_le32(pa + ca) == wa) {
        a.cand = ca;
        if (!a.measure()) {
          a_on = false;
          break;
        }
        pa = a.probe;
        wa = a.want;
      }
      ca = chain[ca & 0x7FFF];
      if (pos - cb >= 32768) {
        b_on = false;
        break;
      }
      if (load_le32(pb + cb) == wb) {
        b.cand = cb;
        if (!b.measure()) {
          b_on = false;
          break;
        }
        pb = b.probe;
        wb = b.want;
      }
      cb = chain[cb & 0x7FFF];
    }
    // i steps were taken by both, and one more by the first walk when the
    // second ended.
    a.cand = ca;
    b.cand = cb;
    a.left -= i + (a_on && !b_on ? 1 : 0);
    b.left -= i;
  }
  if (a_on) {
    while (a.left > 0 && a.step(chain)) {
    }
  }
  if (b_on) {
    while (b.left > 0 && b.step(chain)) {
    }
  }
  *here = a.result();
  *next = b.result();
}

}  // namespace

Match find_match(const Deflater* d, uint64_t pos) {
  if (pos + 3 > d->input_len) return {0, 0};
  ChainWalk w(d, pos, d->head[hash3(d, pos)]);
  walk(&w, d->chain);
  return w.result();
}

bool build_lengths(const uint32_t* freqs, uint64_t n, uint64_t limit, uint8_t* lengths) {
  if (n > 288 || limit == 0 || limit > 15) return false;
  for (uint64_t i = 0; i < n; ++i) lengths[i] = 0;
  uint16_t syms[288];
  uint64_t m = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (freqs[i] != 0) syms[m++] = static_cast<uint16_t>(i);
  }
  if (m == 0) return true;
  if (m == 1) {
    lengths[syms[0]] = 1;
    return true;
  }
  // Huffman tree over the listed symbols: leaves 0..m-1, merged nodes after.
  uint64_t weight[576];
  int32_t parent[576];
  bool live[576];
  for (uint64_t i = 0; i < m; ++i) {
    weight[i] = freqs[syms[i]];
    parent[i] = -1;
    live[i] = true;
  }
  uint64_t nodes = m;
  for (uint64_t step = 0; step + 1 < m; ++step) {
    int64_t lo = -1;
    int64_t lo2 = -1;
    for (uint64_t j = 0; j < nodes; ++j) {
      if (!live[j]) continue;
      if (lo < 0 || weight[j] < weight[lo]) {
        lo2 = lo;
        lo = static_cast<int64_t>(j);
      } else if (lo2 < 0 || weight[j] < weight[lo2]) {
        lo2 = static_cast<int64_t>(j);
      }
    }
    weight[nodes] = weight[lo] + weight[lo2];
    parent[nodes] = -1;
    live[nodes] = true;
    parent[lo] = static_cast<int32_t>(nodes);
    parent[lo2] = static_cast<int32_t>(nodes);
    live[lo] = false;
    live[lo2] = false;
    ++nodes;
  }
  int64_t root = static_cast<int64_t>(nodes) - 1;
  int64_t bl_count[16] = {};
  for (uint64_t i = 0; i < m; ++i) {
    uint64_t depth = 0;
    int64_t k = static_cast<int64_t>(i);
    while (k != root && k >= 0 && depth < 300) {
      k = parent[k];
      ++depth;
    }
    bl_count[depth > limit ? limit : depth]++;
  }
  // Leaves deeper than the limit were raised to it, which over-subscribes the
  // code. Each repair step moves a leaf from the deepest level below the
  // limit one level down and gives its sibling slot to a leaf from the limit
  // level, taking 2^-limit off the Kraft sum; repeat until the sum is 1
  // again. (Counting the raised leaves instead of the excess falls short once
  // four or more leaves hang below one node at the limit.)
  int64_t excess = -(int64_t{1} << limit);
  for (uint64_t len = 1; len <= limit; ++len) excess += bl_count[len] << (limit - len);
  while (excess > 0) {
    uint64_t bits = limit - 1;
    while (bits >= 1 && bl_count[bits] == 0) --bits;
    if (bits == 0) return false;
    bl_count[bits]--;
    bl_count[bits + 1] += 2;
    bl_count[limit]--;
    --excess;
  }
  // Shortest codes to the most frequent symbols; ties by lower symbol.
  std::sort(syms, syms + m, [freqs](uint16_t a, uint16_t b) {
    return freqs[a] != freqs[b] ? freqs[a] > freqs[b] : a < b;
  });
  uint64_t idx = 0;
  for (uint64_t len = 1; len <= limit; ++len) {
    if (bl_count[len] < 0) return false;
    for (int64_t c = 0; c < bl_count[len]; ++c) {
      if (idx >= m) return false;
      lengths[syms[idx++]] = static_cast<uint8_t>(len);
    }
  }
  if (idx != m) return false;
  uint64_t kraft = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (lengths[i] != 0) kraft += uint64_t{1} << (limit - lengths[i]);
  }
  return kraft == (uint64_t{1} << limit);
}

void build_codes(const uint8_t* lengths, uint64_t n, uint32_t* codes) {
  uint32_t count[16] = {};
  for (uint64_t i = 0; i < n; ++i) count[lengths[i] & 15]++;
  count[0] = 0;
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t len = lengths[i] & 15;
    codes[i] = len == 0 ? 0 : rev_bits(next[len]++, len);
  }
}

uint64_t block_bits(const Deflater* d, const CodeTables& codes, const uint8_t* lit_lengths,
                    const uint8_t* dist_lengths) {
  // Every token of one symbol adds the same bits, so the sum over the tokens
  // is taken over the symbol counts of the pending block, which hold the
  // end-of-block code once.
  uint64_t bits = 0;
  for (uint64_t s = 0; s <= 256; ++s) bits += uint64_t{d->lit_freq[s]} * lit_lengths[s];
  for (uint64_t i = 0; i < 29; ++i) {
    bits += uint64_t{d->lit_freq[257 + i]} * (lit_lengths[257 + i] + codes.length_extra[i]);
  }
  for (uint64_t i = 0; i < 30; ++i) {
    bits += uint64_t{d->dist_freq[i]} * (dist_lengths[i] + codes.dist_extra[i]);
  }
  return bits;
}

namespace {

// The bit writer of put_bits with its buffer widened to 64 bits and held in
// registers: a token's fields (at most 48 bits) are gathered, then whole
// bytes go out eight at a time while the output has room for eight; near
// the end of its capacity they go one at a time through put_bits' growth
// rule, so the buffer grows, and fails, exactly as byte-wise writing would.
struct WideBits {
  Deflater* d;
  uint64_t acc;
  uint64_t count;

  explicit WideBits(Deflater* deflater)
      : d(deflater), acc(deflater->bit_buf), count(deflater->bit_count) {}
  // The caller flushes before 64 bits could be held.
  void add(uint64_t value, uint64_t n) {
    acc |= value << count;
    count += n;
  }
  void flush() {
    rt::RtBuf* o = d->out;
    if (o->cap - o->len >= 8) {
      std::memcpy(o->data + o->len, &acc, 8);
      o->len += count >> 3;
      acc >>= count & ~uint64_t{7};
      count &= 7;
      return;
    }
    d->bit_buf = 0;
    d->bit_count = 0;
    while (count >= 8) {
      put_bits(d, static_cast<uint32_t>(acc & 0xFF), 8);
      acc >>= 8;
      count -= 8;
    }
  }
  // Leaves the fewer than 8 bits that remain with the deflater.
  void finish() {
    flush();
    d->bit_buf = static_cast<uint32_t>(acc);
    d->bit_count = count;
  }
};

}  // namespace

void write_tokens(Deflater* d, const CodeTables& codes, const uint8_t* lit_lengths,
                  const uint32_t* lit_codes, const uint8_t* dist_lengths,
                  const uint32_t* dist_codes) {
  WideBits w(d);
  for (uint64_t i = 0; i < d->token_count; ++i) {
    uint32_t v = d->token_values[i];
    uint32_t dist = d->token_dists[i];
    if (dist == 0) {
      w.add(lit_codes[v], lit_lengths[v]);
    } else {
      uint32_t length = v + 3;
      uint32_t li = codes.length_code[length];
      w.add(lit_codes[257 + li], lit_lengths[257 + li]);
      w.add(length - codes.length_base[li], codes.length_extra[li]);
      uint64_t ds = dist_code(codes, dist);
      w.add(dist_codes[ds], dist_lengths[ds]);
      w.add(dist - codes.dist_base[ds], codes.dist_extra[ds]);
    }
    w.flush();
  }
  w.add(lit_codes[256], lit_lengths[256]);
  w.finish();
}

void emit_stored(Deflater* d, uint64_t start, uint64_t end, bool final) {
  rt::RtBuf* o = d->out;
  if (start >= end) {
    put_bits(d, final ? 1 : 0, 1);
    put_bits(d, 0, 2);
    flush_bits(d);
    if (d->oom || !reserve(o, 4)) {
      d->oom = 1;
      return;
    }
    const uint8_t empty[4] = {0, 0, 0xFF, 0xFF};
    rt::mem_copy(o->data + o->len, empty, 4);
    o->len += 4;
    return;
  }
  for (uint64_t p = start; p < end;) {
    uint64_t n = std::min<uint64_t>(end - p, 65535);
    bool last = final && p + n == end;
    put_bits(d, last ? 1 : 0, 1);
    put_bits(d, 0, 2);
    flush_bits(d);
    if (d->oom || !reserve(o, n + 4)) {
      d->oom = 1;
      return;
    }
    uint8_t* w = o->data + o->len;
    w[0] = static_cast<uint8_t>(n);
    w[1] = static_cast<uint8_t>(n >> 8);
    w[2] = static_cast<uint8_t>(~n);
    w[3] = static_cast<uint8_t>(~n >> 8);
    rt::mem_copy(w + 4, d->input + p, n);
    o->len += n + 4;
    p += n;
  }
}

void emit_block(Deflater* d, const CodeTables& codes, uint64_t start, uint64_t end, bool final) {
  uint8_t fixed_lit[288];
  uint8_t fixed_dist[30];
  fixed_lit_lengths(fixed_lit);
  fixed_dist_lengths(fixed_dist);
  uint64_t fixed_cost = 3 + block_bits(d, codes, fixed_lit, fixed_dist);

  // Dynamic code and its header.
  uint8_t dyn_lit[288] = {};
  uint8_t dyn_dist[30] = {};
  bool dynamic =
      build_lengths(d->lit_freq, 286, 15, dyn_lit) && build_lengths(d->dist_freq, 30, 15, dyn_dist);
  uint64_t hlit = 286;
  uint64_t hdist = 30;
  uint64_t hclen = 19;
  ClSym seq[316];
  uint64_t nseq = 0;
  uint8_t cl_len[19] = {};
  uint32_t cl_code[19] = {};
  uint64_t dynamic_cost = 0;
  if (dynamic) {
    while (hlit > 257 && dyn_lit[hlit - 1] == 0) --hlit;
    while (hdist > 1 && dyn_dist[hdist - 1] == 0) --hdist;
    uint8_t all[316];
    for (uint64_t i = 0; i < hlit; ++i) all[i] = dyn_lit[i];
    for (uint64_t i = 0; i < hdist; ++i) all[hlit + i] = dyn_dist[i];
    uint64_t total = hlit + hdist;
    for (uint64_t i = 0; i < total;) {
      uint8_t v = all[i];
      uint64_t run = 1;
      while (i + run < total && all[i + run] == v) ++run;
      uint64_t r = run;
      if (v == 0) {
        while (r >= 11) {
          uint64_t piece = std::min<uint64_t>(r, 138);
          seq[nseq++] = {18, static_cast<uint8_t>(piece - 11)};
          r -= piece;
        }
        while (r >= 3) {
          uint64_t piece = std::min<uint64_t>(r, 10);
          seq[nseq++] = {17, static_cast<uint8_t>(piece - 3)};
          r -= piece;
        }
        while (r > 0) {
          seq[nseq++] = {0, 0};
          --r;
        }
      } else {
        seq[nseq++] = {v, 0};
        --r;
        while (r >= 3) {
          uint64_t piece = std::min<uint64_t>(r, 6);
          seq[nseq++] = {16, static_cast<uint8_t>(piece - 3)};
          r -= piece;
        }
        while (r > 0) {
          seq[nseq++] = {v, 0};
          --r;
        }
      }
      i += run;
    }
    uint32_t cl_freq[19] = {};
    for (uint64_t i = 0; i < nseq; ++i) cl_freq[seq[i].sym]++;
    dynamic = build_lengths(cl_freq, 19, 7, cl_len);
    if (dynamic) {
      build_codes(cl_len, 19, cl_code);
      while (hclen > 4 && cl_len[kClOrder[hclen - 1]] == 0) --hclen;
      dynamic_cost = 3 + 5 + 5 + 4 + 3 * hclen;
      for (uint64_t i = 0; i < nseq; ++i)
        dynamic_cost += cl_len[seq[i].sym] + kClExtraBits[seq[i].sym];
      dynamic_cost += block_bits(d, codes, dyn_lit, dyn_dist);
    }
  }

  uint64_t n = end - start;
  uint64_t stored_cost = n <= 65535 ? 42 + 8 * n : 3 + 42 * (n / 65535 + 1) + 8 * n;

  if (stored_cost <= fixed_cost && (!dynamic || stored_cost <= dynamic_cost)) {
    emit_stored(d, start, end, final);
    return;
  }
  uint32_t lit_codes[288];
  uint32_t dist_codes[30];
  if (dynamic && dynamic_cost < fixed_cost) {
    put_bits(d, final ? 1 : 0, 1);
    put_bits(d, 2, 2);
    put_bits(d, static_cast<uint32_t>(hlit - 257), 5);
    put_bits(d, static_cast<uint32_t>(hdist - 1), 5);
    put_bits(d, static_cast<uint32_t>(hclen - 4), 4);
    for (uint64_t i = 0; i < hclen; ++i) put_bits(d, cl_len[kClOrder[i]], 3);
    for (uint64_t i = 0; i < nseq; ++i) {
      uint8_t s = seq[i].sym;
      put_bits(d, cl_code[s], cl_len[s]);
      if (kClExtraBits[s] != 0) put_bits(d, seq[i].extra, kClExtraBits[s]);
    }
    build_codes(dyn_lit, 288, lit_codes);
    build_codes(dyn_dist, 30, dist_codes);
    write_tokens(d, codes, dyn_lit, lit_codes, dyn_dist, dist_codes);
    return;
  }
  put_bits(d, final ? 1 : 0, 1);
  put_bits(d, 1, 2);
  build_codes(fixed_lit, 288, lit_codes);
  build_codes(fixed_dist, 30, dist_codes);
  write_tokens(d, codes, fixed_lit, lit_codes, fixed_dist, dist_codes);
}

void deflater_free(Deflater* d) {
  rt::heap_free(d->head, kHeadBytes);
  rt::heap_free(d->chain, kHeadBytes);
  rt::heap_free(d->token_values, kTokenBytes);
  rt::heap_free(d->token_dists, kTokenBytes);
  rt::heap_free(d->lit_freq, kLitFreqBytes);
  rt::heap_free(d->dist_freq, kDistFreqBytes);
  d->head = d->chain = nullptr;
  d->token_values = d->token_dists = nullptr;
  d->lit_freq = d->dist_freq = nullptr;
}

FlateResult deflate(const uint8_t* data, uint64_t len, uint64_t level, rt::RtBuf* out) {
  if (level > 9) level = 9;
  uint64_t start = out->len;
  Deflater d{};
  d.input = data;
  d.input_len = len;
  d.out = out;
  CodeTables codes = codes_new();
  if (level == 0) {
    emit_stored(&d, 0, len, true);
    if (d.oom) return {FLATE_NO_MEMORY, 0};
    return {FLATE_OK, out->len - start};
  }
  // Positions are u32 with 0xFFFFFFFF as the empty marker: larger inputs
  // cannot be matched and are refused.
  if (len >= (uint64_t{1} << 32)) return {FLATE_NO_MEMORY, 0};
  d.chain_limit = kLevels[level].chain_limit;
  d.lazy = kLevels[level].lazy;
  d.head = static_cast<uint32_t*>(rt::heap_alloc(kHeadBytes));
  d.chain = static_cast<uint32_t*>(rt::heap_alloc(kHeadBytes));
  d.token_values = static_cast<uint16_t*>(rt::heap_alloc(kTokenBytes));
  d.token_dists = static_cast<uint16_t*>(rt::heap_alloc(kTokenBytes));
  d.lit_freq = static_cast<uint32_t*>(rt::heap_alloc(kLitFreqBytes));
  d.dist_freq = static_cast<uint32_t*>(rt::heap_alloc(kDistFreqBytes));
  if (d.head == nullptr || d.chain == nullptr || d.token_values == nullptr ||
      d.token_dists == nullptr || d.lit_freq == nullptr || d.dist_freq == nullptr) {
    deflater_free(&d);
    return {FLATE_NO_MEMORY, 0};
  }
  std::fill_n(d.head, kHashSize, kNoPos);
  std::fill_n(d.chain, kHashSize, kNoPos);
  tokens_clear(&d);

  uint64_t pos = 0;
  bool pending = false;  // next holds the match at pos, found one step early
  Match next{};
  while (pos < len) {
    Match m;
    Match later{};
    bool have_later = false;
    if (pending) {
      m = next;
      pending = false;
    } else if (d.lazy && pos + 1 < len) {
      // The lazy levels always need the match one position further too:
      // to compare with this one, or as the next position's match.
      find_match_pair(&d, pos, &m, &later);
      have_later = true;
    } else {
      m = find_match(&d, pos);
    }
    if (m.length >= 3 && d.lazy && pos + 1 < len) {
      insert_pos(&d, pos);
      if (!have_later) later = find_match(&d, pos + 1);
      if (later.length > m.length) {
        push_literal(&d, data[pos]);
        next = later;
        pending = true;
        pos += 1;
      } else {
        push_match(&d, codes, m.length, m.distance);
        insert_range(&d, pos + 1, pos + m.length);
        pos += m.length;
      }
    } else if (m.length >= 3) {
      push_match(&d, codes, m.length, m.distance);
      insert_range(&d, pos, pos + m.length);
      pos += m.length;
    } else {
      push_literal(&d, data[pos]);
      insert_pos(&d, pos);
      pos += 1;
      if (have_later) {
        next = later;
        pending = true;
      }
    }
    if (d.token_count >= kBlockTokens) {
      emit_block(&d, codes, d.block_start, pos, false);
      if (d.oom) {
        deflater_free(&d);
        return {FLATE_NO_MEMORY, 0};
      }
      d.block_start = pos;
      tokens_clear(&d);
    }
  }
  emit_block(&d, codes, d.block_start, len, true);
  flush_bits(&d);
  deflater_free(&d);
  if (d.oom) return {FLATE_NO_MEMORY, 0};
  return {FLATE_OK, out->len - start};
}

FlateResult zlib_compress(const uint8_t* data, uint64_t len, uint64_t level, rt::RtBuf* out) {
  if (level > 9) level = 9;
  uint64_t start = out->len;
  if (!frame_byte(out, 0x78) || !frame_byte(out, kLevels[level].zlib_flg)) {
    return {FLATE_NO_MEMORY, 0};
  }
  FlateResult r = deflate(data, len, level, out);
  if (r.status != FLATE_OK) return r;
  uint32_t sum = adler32(data, len);
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!frame_byte(out, static_cast<uint8_t>(sum >> shift))) return {FLATE_NO_MEMORY, 0};
  }
  return {FLATE_OK, out->len - start};
}

FlateResult gzip_compress(const uint8_t* data, uint64_t len, uint64_t level, rt::RtBuf* out) {
  if (level > 9) level = 9;
  uint64_t start = out->len;
  const uint8_t header[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, kLevels[level].gzip_xfl, 3};
  for (uint8_t b : header) {
    if (!frame_byte(out, b)) return {FLATE_NO_MEMORY, 0};
  }
  FlateResult r = deflate(data, len, level, out);
  if (r.status != FLATE_OK) return r;
  uint32_t crc = crc32(data, len);
  auto size = static_cast<uint32_t>(len);
  for (int shift = 0; shift < 32; shift += 8) {
    if (!frame_byte(out, static_cast<uint8_t>(crc >> shift))) return {FLATE_NO_MEMORY, 0};
  }
  for (int shift = 0; shift < 32; shift += 8) {
    if (!frame_byte(out, static_cast<uint8_t>(size >> shift))) return {FLATE_NO_MEMORY, 0};
  }
  return {FLATE_OK, out->len - start};
}

}  // namespace deflate
