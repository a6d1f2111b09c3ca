// The HTML parser's own encoding layer: eight encodings, the byte-order-mark
// check, the `meta` prescan over the first 1024 bytes, the Content-Type
// charset search, and decoding into code points with the HTML newline
// normalisation (CR LF and lone CR become LF).
//
// Parser encoding ids (0 = none): 1 UTF-8, 2 UTF-16LE, 3 UTF-16BE,
// 4 windows-1252, 5 windows-1251, 6 ISO-8859-2, 7 ISO-8859-5, 8 ISO-8859-15.
// They are not the ids of html/charset, with which they agree only on 1-3.
//
// Byte ranges are a data pointer with start and end indices (end exclusive)
// or with a length. Nothing here keeps state between calls.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace encoding {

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

constexpr uint64_t kPrescanWindow = 1024;
constexpr uint32_t kEnd = 0xFFFFFFFF;  // what a read past the end gives

// The byte at index, or kEnd at or past length.
inline uint32_t byte_at(const uint8_t* data, uint64_t length, uint64_t index) {
  return index < length ? data[index] : kEnd;
}
inline uint32_t lower(uint32_t c) { return c - 'A' < 26 ? c + 32 : c; }
// The five ASCII whitespace bytes 09, 0A, 0C, 0D and 20.
inline bool is_ws(uint32_t c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D; }
inline bool is_alpha(uint32_t c) { return (c | 0x20) - 'a' < 26; }

// True when data[start, end), ASCII letters lowered, equals the lower-case
// word; false when end < start.
bool range_is(const uint8_t* data, uint64_t start, uint64_t end, const char* word, uint64_t word_len);
// Parser encoding id of the label in data[start, end) (whitespace around it
// ignored), or 0.
uint32_t encoding_from_label(const uint8_t* data, uint64_t start, uint64_t end);
// Length of the id's name ("none" for ids outside 1-8).
uint32_t encoding_name_length(uint32_t id);
// Byte of the id's name at index (0 past the name).
uint8_t encoding_name_at(uint32_t id, uint64_t index);
// 1 for EF BB BF, 2 for FF FE, 3 for FE FF at the start; else 0.
uint32_t bom_encoding(const uint8_t* data, uint64_t length);
// 3 for a UTF-8 mark, 2 for either UTF-16 mark, else 0.
uint32_t bom_length(const uint8_t* data, uint64_t length);

// The byte at position + offset, or kEnd at or past the scanner's length.
inline uint32_t scan_at(const AttrScanner* s, uint64_t offset) {
  return byte_at(s->data, s->length, s->position + offset);
}
// Moves the position past whitespace.
void scan_ws(AttrScanner* s);
// The HTML standard's "get an attribute": true with the name and value ranges
// set, false (position on the ">" or at the end) when no attribute follows.
bool scan_attribute(AttrScanner* s);

// Parser encoding id named by a charset= in the content value data[start,
// end), or 0.
uint32_t charset_in_content(const uint8_t* data, uint64_t start, uint64_t end);
// The label range of a charset= in the content value; true when non-empty.
bool charset_label_in_content(const uint8_t* data, uint64_t start, uint64_t end, uint64_t* out_start,
                              uint64_t* out_end);
// Parser encoding id declared by a `meta` element within the first 1024
// bytes (UTF-16 declarations give UTF-8), or 0.
uint32_t prescan_meta(const uint8_t* data, uint64_t length);
// The byte range of the label a `meta` element declares within the first
// 1024 bytes, any label of the WHATWG table (html/charset) counting; true
// when found. Both outputs are set to 0 first.
bool prescan_meta_label_range(const uint8_t* data, uint64_t length, uint64_t* out_start, uint64_t* out_end);
// The byte range of a Content-Type value's charset parameter; true when
// non-empty. Both outputs are set to 0 first.
bool header_label_range(const uint8_t* data, uint64_t length, uint64_t* out_start, uint64_t* out_end);
// UTF-16 declared in a page's own bytes means UTF-8: 1 for ids 2 and 3.
inline uint32_t meta_fix(uint32_t id) { return id == 2 || id == 3 ? 1 : id; }
// The encoding to decode with: byte-order mark, else the transport label,
// else the `meta` prescan, else windows-1252. Never 0.
uint32_t encoding_sniff(const uint8_t* data, uint64_t length, const uint8_t* label, uint64_t label_length);

// Code point of a byte in single-byte encoding 4-8; the byte itself for any
// other id.
uint32_t single_byte(uint32_t id, uint32_t byte);
// Appends cp with newline normalisation; *cr carries "the last code point
// was a carriage return" from one call to the next.
void push_norm(mem::CpBuf* out, uint32_t cp, bool* cr);
// Decodes data[0, length) with parser encoding id into out (emptied first,
// storage kept), skipping a leading byte-order mark of any kind.
void decode_into(uint32_t id, const uint8_t* data, uint64_t length, mem::CpBuf* out);

}  // namespace encoding
