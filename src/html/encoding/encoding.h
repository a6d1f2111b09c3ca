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

// Bytes that the `meta` prescan looks at.
constexpr uint64_t kPrescanWindow = 1024;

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

// Parser encoding id named by a charset= in the content value data[start,
// end), or 0.
uint32_t charset_in_content(const uint8_t* data, uint64_t start, uint64_t end);
// The label range of a charset= in the content value; true when non-empty.
bool charset_label_in_content(const uint8_t* data, uint64_t start, uint64_t end,
                              uint64_t* out_start, uint64_t* out_end);
// Parser encoding id declared by a `meta` element within the first 1024
// bytes (UTF-16 declarations give UTF-8), or 0.
uint32_t prescan_meta(const uint8_t* data, uint64_t length);
// The byte range of the label a `meta` element declares within the first
// 1024 bytes, any label of the WHATWG table (html/charset) counting; true
// when found. Both outputs are set to 0 first.
bool prescan_meta_label_range(const uint8_t* data, uint64_t length, uint64_t* out_start,
                              uint64_t* out_end);
// The byte range of a Content-Type value's charset parameter; true when
// non-empty. Both outputs are set to 0 first.
bool header_label_range(const uint8_t* data, uint64_t length, uint64_t* out_start,
                        uint64_t* out_end);
// UTF-16 declared in a page's own bytes means UTF-8: 1 for ids 2 and 3.
inline uint32_t meta_fix(uint32_t id) {
  return id == 2 || id == 3 ? 1 : id;
}
// The encoding to decode with: byte-order mark, else the transport label,
// else the `meta` prescan, else windows-1252. Never 0.
uint32_t encoding_sniff(const uint8_t* data, uint64_t length, const uint8_t* label,
                        uint64_t label_length);

// Decodes data[0, length) with parser encoding id into out (emptied first,
// storage kept), skipping a leading byte-order mark of any kind.
void decode_into(uint32_t id, const uint8_t* data, uint64_t length, mem::CpBuf* out);

}  // namespace encoding
