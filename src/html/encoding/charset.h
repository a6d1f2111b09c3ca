// The WHATWG encodings: the 40 encodings' names and labels, one-shot decoders
// from bytes to code points, and per-code-point encoders for URL queries.
//
// Encoding ids (0 = none or unknown):
//    1 UTF-8          2 UTF-16LE       3 UTF-16BE       4 IBM866
//    5 ISO-8859-10    6 ISO-8859-13    7 ISO-8859-14    8 ISO-8859-15
//    9 ISO-8859-16   10 ISO-8859-2    11 ISO-8859-3    12 ISO-8859-4
//   13 ISO-8859-5    14 ISO-8859-6    15 ISO-8859-7    16 ISO-8859-8
//   17 KOI8-R        18 KOI8-U        19 macintosh     20-28 windows-1250..1258
//   29 windows-874   30 x-mac-cyrillic 31 Big5         32 EUC-JP
//   33 EUC-KR        34 Shift_JIS     35 ISO-2022-JP   36 GBK
//   37 gb18030       38 x-user-defined 39 replacement  40 ISO-8859-8-I
// These are not the parser's own encoding ids (html/encoding); the two agree
// only on 1, 2 and 3.
//
// Decoding never fails: every malformed sequence becomes U+FFFD and decoding
// goes on. The tables are read-only once built; any thread may decode or
// encode at once into its own buffers.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace charset {

constexpr uint32_t kEncodingCount = 40;
constexpr uint32_t kLabelCount = 228;
constexpr uint32_t kNone = 0xFFFFFFFF;

// ASCII A-Z to a-z, every other value unchanged.
inline uint32_t less(uint32_t c) { return c - 'A' < 26 ? c + 32 : c; }
// The five ASCII whitespace bytes 09, 0A, 0C, 0D and 20.
inline bool ist_ws(uint32_t c) {
  return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
}

// ---- Labels and names ------------------------------------------------------

// The encoding id of the label in data[start, end) (ASCII whitespace around
// it ignored, ASCII letters compared case-insensitively), or 0.
uint32_t encoding_from_label(const uint8_t* data, uint64_t start, uint64_t end);
// The range (A-Z lowered) against label i of the sorted label table: -1, 0, 1.
int label_compare(const uint8_t* data, uint64_t start, uint64_t end, uint32_t label_index);
// Length of the id's name; 0 for id 0 or above 40.
uint32_t encoding_name_len(uint32_t id);
// Byte of the id's name at index; 0 for id 0 or above 40, or past the name.
uint8_t encoding_name_at(uint32_t id, uint64_t index);
bool encoding_is_single_byte(uint32_t id);
// True for the ids that encoding_decode can decode (all but 0, 39, 41+).
bool encoding_supported(uint32_t id);

// ---- Decoding --------------------------------------------------------------

// Byte of a single-byte encoding: itself below 0x80, else the table's code
// point; U+FFFD for an empty entry or an id without a table.
uint32_t onebyte_char(uint32_t id, uint32_t byte);
// EUC-JP pair (lead, second) from index jis0208, or with the three-byte flag
// the pair (second, third) after 0x8F from index jis0212; U+FFFD when not
// mapped.
uint32_t eucjp_char(uint32_t lead, uint32_t second, uint32_t third, bool three_byte);
uint32_t euckr_char(uint32_t lead, uint32_t trail);
// The Big5 pointer of a lead and trail byte, or kNone when they are no pair.
uint32_t big5_ptr(uint32_t lead, uint32_t trail);
// The index Big5 entry of the pair, or U+FFFD.
uint32_t big5_char(uint32_t lead, uint32_t trail);
// Shift_JIS pair to its code point (user-defined area included), or U+FFFD.
uint32_t sjis_char(uint32_t lead, uint32_t trail);

// Decodes the whole of data[0, length) with encoding id into out (emptied
// first, storage kept). With bom set, a byte-order mark of the requested
// encoding (only 1, 2 or 3) is skipped. An unsupported id decodes as UTF-8.
// True when no decoding error occurred.
bool encoding_decode(uint32_t id, const uint8_t* data, uint64_t length, bool bom, mem::CpBuf* out);

// ---- Encoding --------------------------------------------------------------

// The UTF-8 bytes of one code point into out (room for 4) and their number.
// Each code point is encoded by itself: a surrogate takes the three-byte form
// (WTF-8 style). Code points are at most 0x10FFFF.
inline uint32_t utf8_put(uint32_t cp, uint8_t* out) {
  if (cp < 0x80) {
    out[0] = uint8_t(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = uint8_t(0xC0 | cp >> 6);
    out[1] = uint8_t(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = uint8_t(0xE0 | cp >> 12);
    out[1] = uint8_t(0x80 | (cp >> 6 & 0x3F));
    out[2] = uint8_t(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = uint8_t(0xF0 | cp >> 18);
  out[1] = uint8_t(0x80 | (cp >> 12 & 0x3F));
  out[2] = uint8_t(0x80 | (cp >> 6 & 0x3F));
  out[3] = uint8_t(0x80 | (cp & 0x3F));
  return 4;
}

// Writes the bytes of code point cp in encoding id into out (room for at
// least 4 bytes) and returns their number, 1 to 4; 0 when the encoding cannot
// represent cp (nothing written).
uint32_t encoding_encode_char(uint32_t id, uint32_t cp, uint8_t* out);
// The pointer that encodes cp in Shift_JIS (34), EUC-JP (32), EUC-KR (33) or
// Big5 (31); kNone when absent or for any other id.
uint32_t back_ptr(uint32_t id, uint32_t cp);
// The byte that encodes cp in a single-byte encoding (the first table entry
// equal to it); kNone when none or when the id has no table.
uint32_t onebyte_back(uint32_t id, uint32_t cp);

// Sizes of the reverse maps (distinct code points an encoder can reach).
constexpr uint32_t kSjisReverse = 7326;
constexpr uint32_t kJis0208Reverse = 7326;
constexpr uint32_t kEuckrReverse = 17048;
constexpr uint32_t kBig5Reverse = 14653;

// ---- Indexes ---------------------------------------------------------------

// Sizes of the double-byte indexes in pointers.
constexpr uint32_t kJis0208Size = 11280;
constexpr uint32_t kJis0212Size = 8836;
constexpr uint32_t kEuckrSize = 23940;
constexpr uint32_t kBig5Size = 19782;
constexpr uint32_t kGb18030Size = 23940;
constexpr uint32_t kGbRanges = 206;  // ranges below pointer 189000

// The double-byte indexes, indexed by pointer; 0 marks an empty pointer.
// Each is unpacked from the generated data on its first use (thread-safe).
const uint16_t* jis0208_index();
const uint16_t* jis0212_index();
const uint16_t* euckr_index();
const uint32_t* big5_index();
const uint16_t* gb18030_index();

// Generated tables (charset_data.cpp).
extern const char name_bytes[];
extern const uint16_t name_start[kEncodingCount];
extern const uint8_t name_len[kEncodingCount];
extern const char label_bytes[];
extern const uint16_t label_start[kLabelCount];
extern const uint8_t label_len[kLabelCount];
extern const uint8_t label_enc[kLabelCount];  // id - 1
// Single-byte table number of each id - 1, 0xFF for none.
extern const uint8_t onebyte_table_of[kEncodingCount];
// Code point of byte 0x80 + k; 0 for an empty entry.
extern const uint16_t onebyte_tables[27][128];
extern const uint8_t jis0208_packed[];
extern const uint32_t jis0208_packed_len;
extern const uint8_t jis0212_packed[];
extern const uint32_t jis0212_packed_len;
extern const uint8_t euckr_packed[];
extern const uint32_t euckr_packed_len;
extern const uint8_t big5_packed[];
extern const uint32_t big5_packed_len;
extern const uint8_t gb18030_packed[];
extern const uint32_t gb18030_packed_len;
extern const uint16_t gb_range_ptr[kGbRanges];
extern const uint16_t gb_range_cp[kGbRanges];

}  // namespace charset
