// Internals of the parser's encoding layer: byte reading helpers, the
// attribute scanner of the `meta` prescan, and the pieces of decoding.
#pragma once

#include <cstdint>

#include "html/encoding/encoding.h"
#include "std/text/mem.h"

namespace encoding {

constexpr uint32_t kEnd = 0xFFFFFFFF;  // what a read past the end gives

// The byte at index, or kEnd at or past length.
inline uint32_t byte_at(const uint8_t* data, uint64_t length, uint64_t index) {
  return index < length ? data[index] : kEnd;
}
inline uint32_t lower(uint32_t c) {
  return c - 'A' < 26 ? c + 32 : c;
}
// The five ASCII whitespace bytes 09, 0A, 0C, 0D and 20.
inline bool is_ws(uint32_t c) {
  return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
}
inline bool is_alpha(uint32_t c) {
  return (c | 0x20) - 'a' < 26;
}

// True when data[start, end), ASCII letters lowered, equals the lower-case
// word; false when end < start.
bool range_is(const uint8_t* data, uint64_t start, uint64_t end, const char* word,
              uint64_t word_len);

// The cursor of the `meta` prescan: the bytes, how many of them may be looked
// at, the next position, and the name and value ranges of the attribute that
// scan_attribute found last.
struct AttrScanner {
  const uint8_t* data;
  uint64_t length;
  uint64_t position;
  uint64_t name_start;
  uint64_t name_end;
  uint64_t value_start;
  uint64_t value_end;
};
static_assert(sizeof(AttrScanner) == 56);

// The byte at position + offset, or kEnd at or past the scanner's length.
inline uint32_t scan_at(const AttrScanner* s, uint64_t offset) {
  return byte_at(s->data, s->length, s->position + offset);
}
// Moves the position past whitespace.
void scan_ws(AttrScanner* s);
// The HTML standard's "get an attribute": true with the name and value ranges
// set, false (position on the ">" or at the end) when no attribute follows.
bool scan_attribute(AttrScanner* s);

// Code point of a byte in single-byte encoding 4-8; the byte itself for any
// other id.
uint32_t single_byte(uint32_t id, uint32_t byte);
// Appends cp with newline normalisation; *cr carries "the last code point
// was a carriage return" from one call to the next.
void push_norm(mem::CpBuf* out, uint32_t cp, bool* cr);

}  // namespace encoding
