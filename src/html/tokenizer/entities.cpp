// Character references (WHATWG HTML, "character reference state" and its
// sub-states), each reference decoded in one call.
#include "html/tokenizer/entities.h"

#include <cstring>

#include "html/tokenizer/entities_internal.h"
#include "lib/gc/rt.h"

namespace entities {

namespace {

constexpr uint32_t kEof = 0xFFFFFFFF;

inline uint32_t at(const CpBuf* input, uint64_t i) { return i < input->len ? input->data[i] : kEof; }

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store_u32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Where the output of a reference goes: the sink's characters, or the value
// of the current attribute (dropped when there is none).
inline CpBuf* target(tokens::Sink* sink, uint8_t to_attribute) {
  if (!to_attribute) return &sink->chars;
  tokens::AttrSlot* a = tokens::attr_current(sink);
  return a ? &a->value : nullptr;
}

inline void put(CpBuf* dst, uint32_t c) {
  if (dst) tokens::cp_put(dst, c);
}

// Values 0x80-0x9F of a numeric reference (windows-1252 meanings); 0 keeps
// the value.
const uint16_t kC1Map[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

// ---------------------------------------------------------------------------
// Character tests
// ---------------------------------------------------------------------------

bool is_alnum(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int32_t hex_value(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int32_t>(c - 'A' + 10);
  return -1;
}

bool is_non_char(uint32_t c) {
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFF) == 0xFFFE || (c & 0xFFFF) == 0xFFFF;
}

bool is_control_char_ref(uint32_t c) {
  if (c == 0) return false;
  if (c == 0x0D) return true;
  if (c == 0x09 || c == 0x0A || c == 0x0C || c == 0x20) return false;
  if (c < 0x20) return true;
  return c >= 0x7F && c <= 0x9F;
}

uint32_t numeric_map(uint32_t v) {
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
  if (v >= 0x80 && v <= 0x9F && kC1Map[v - 0x80]) return kC1Map[v - 0x80];
  return v;
}

uint32_t char_at(const CpBuf* input, uint64_t position) { return at(input, position); }

void out(tokens::Sink* sink, uint32_t c, uint8_t to_attribute) {
  put(target(sink, to_attribute), c);
}

// ---------------------------------------------------------------------------
// The named reference table
// ---------------------------------------------------------------------------

uint8_t* table_build() {
  uint8_t* block = static_cast<uint8_t*>(rt::heap_alloc(kBlockSize));
  if (!block) return nullptr;
  entities_data::fill(block);
  uint32_t start = 0;
  for (uint32_t i = 0; i < kCount; i++) {
    store_u32(block + kStartsOff + 4 * i, start);
    start += block[kLengthsOff + i];
  }
  uint8_t* buckets = block + kBucketsOff;
  std::memset(buckets, 0, 256 * 8);
  for (uint32_t i = 0; i < kCount; i++) {
    uint8_t first = block[kNamesOff + load_u32(block + kStartsOff + 4 * i)];
    uint8_t* b = buckets + 8 * first;
    if (load_u32(b) == load_u32(b + 4)) store_u32(b, i);
    store_u32(b + 4, i + 1);
  }
  uint64_t tag = kTag;
  std::memcpy(block, &tag, 8);
  return block;
}

const uint8_t* table(tokens::Sink* sink) {
  if (sink->entity_table) return sink->entity_table;
  if (sink->entities_tries) return nullptr;
  sink->entities_tries = 1;
  uint8_t* block = table_build();
  if (!block) return nullptr;
  uint64_t tag;
  std::memcpy(&tag, block, 8);
  if (tag != kTag) {
    rt::heap_free(block, kBlockSize);
    return nullptr;
  }
  sink->entity_table = block;
  return block;
}

uint8_t name_length(const uint8_t* t, uint32_t entry) { return t[kLengthsOff + entry]; }

uint32_t name_pos(const uint8_t* t, uint32_t entry) { return load_u32(t + kStartsOff + 4 * entry); }

uint8_t name_byte(const uint8_t* t, uint32_t entry, uint32_t i) {
  return t[kNamesOff + name_pos(t, entry) + i];
}

uint64_t value(const uint8_t* t, uint32_t entry) {
  uint64_t v;
  std::memcpy(&v, t + kValuesOff + 8 * entry, 8);
  return v;
}

int32_t compare(const uint8_t* t, uint32_t entry, const uint32_t* name, uint64_t n) {
  uint64_t len = name_length(t, entry);
  const uint8_t* bytes = t + kNamesOff + name_pos(t, entry);
  for (uint64_t i = 0; i < len && i < n; i++) {
    if (bytes[i] < name[i]) return -1;
    if (bytes[i] > name[i]) return 1;
  }
  if (len < n) return -1;
  if (len > n) return 1;
  return 0;
}

uint32_t lookup(const uint8_t* t, const uint32_t* name, uint64_t n) {
  if (!t || n == 0 || name[0] >= 256) return 0;
  const uint8_t* b = t + kBucketsOff + 8 * name[0];
  uint32_t low = load_u32(b), high = load_u32(b + 4);
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    int32_t order = compare(t, middle, name, n);
    if (order == 0) return middle + 1;
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

uint64_t numeric_reference(const CpBuf* input, uint64_t p, tokens::Sink* sink, uint8_t to_attribute) {
  CpBuf* dst = target(sink, to_attribute);
  uint32_t x = at(input, p + 1);
  bool hex = x == 'x' || x == 'X';
  uint64_t d = hex ? p + 2 : p + 1;
  uint32_t base = hex ? 16 : 10;
  auto digit = [&](uint32_t c) -> int32_t {
    if (hex) return hex_value(c);
    return (c >= '0' && c <= '9') ? static_cast<int32_t>(c - '0') : -1;
  };
  if (digit(at(input, d)) < 0) {
    tokens::sink_error_at(sink, error_codes::kAbsenceOfDigitsInNumericCharacterReference, input, d);
    put(dst, '&');
    put(dst, '#');
    if (hex) put(dst, x);
    return d;
  }
  uint32_t v = 0;
  uint64_t e = d;
  for (int32_t k; (k = digit(at(input, e))) >= 0; e++) {
    if (v <= 0x10FFFF) {
      v = v * base + static_cast<uint32_t>(k);
      if (v > 0x10FFFF) v = 0x110000;
    }
  }
  if (at(input, e) == ';')
    e++;
  else
    tokens::sink_error_at(sink, error_codes::kMissingSemicolonAfterCharacterReference, input, e);
  uint32_t code = 0;
  if (v == 0)
    code = error_codes::kNullCharacterReference;
  else if (v > 0x10FFFF)
    code = error_codes::kCharacterReferenceOutsideUnicodeRange;
  else if (v >= 0xD800 && v <= 0xDFFF)
    code = error_codes::kSurrogateCharacterReference;
  else if (is_non_char(v))
    code = error_codes::kNoncharacterCharacterReference;
  else if (is_control_char_ref(v))
    code = error_codes::kControlCharacterReference;
  if (code) tokens::sink_error_at(sink, code, input, e);
  put(dst, numeric_map(v));
  return e;
}

uint64_t reference(const CpBuf* input, uint64_t p, uint8_t in_attribute, tokens::Sink* sink,
                   uint8_t to_attribute) {
  uint32_t c = at(input, p);
  if (c == '#') return numeric_reference(input, p, sink, to_attribute);
  CpBuf* dst = target(sink, to_attribute);
  if (!is_alnum(c)) {
    put(dst, '&');
    return p;
  }
  // Collect the candidate name: alphanumerics, ended by a ";" (taken) or by
  // anything else, at most 32 code points (the longest name).
  uint32_t name[32];
  uint64_t k = 0;
  while (k < 32) {
    uint32_t x = at(input, p + k);
    if (is_alnum(x)) {
      name[k++] = x;
    } else {
      if (x == ';') name[k++] = x;
      break;
    }
  }
  const uint8_t* t = table(sink);
  if (!t) return ~uint64_t{0};
  uint64_t n = k;
  uint32_t entry = 0;
  for (; n >= 1; n--)
    if ((entry = lookup(t, name, n)) != 0) break;
  if (entry == 0) {
    put(dst, '&');
    uint64_t j = p;
    for (uint32_t x; is_alnum(x = at(input, j)); j++) put(dst, x);
    if (at(input, j) == ';')
      tokens::sink_error_at(sink, error_codes::kUnknownNamedCharacterReference, input, j);
    return j;
  }
  bool semicolon = name[n - 1] == ';';
  if (in_attribute && !semicolon) {
    uint32_t after = at(input, p + n);
    if (after == '=' || is_alnum(after)) {
      put(dst, '&');
      for (uint64_t i = 0; i < n; i++) put(dst, name[i]);
      return p + n;
    }
  }
  if (!semicolon)
    tokens::sink_error_at(sink, error_codes::kMissingSemicolonAfterCharacterReference, input, p + n);
  uint64_t v = value(t, entry - 1);
  put(dst, static_cast<uint32_t>(v));
  if (v >> 32) put(dst, static_cast<uint32_t>(v >> 32));
  return p + n;
}

uint64_t char_ref(const CpBuf* input, uint64_t position, uint8_t flag, tokens::Sink* sink) {
  return reference(input, position, flag, sink, flag);
}

uint64_t char_ref_out(const CpBuf* input, uint64_t position, uint8_t in_attribute,
                      tokens::Sink* sink, int32_t output_mode) {
  return reference(input, position, in_attribute, sink, output_mode != 0 ? 1 : 0);
}

}  // namespace entities
