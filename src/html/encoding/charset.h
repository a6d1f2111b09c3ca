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

// ---- Labels and names ------------------------------------------------------

// The encoding id of the label in data[start, end) (ASCII whitespace around
// it ignored, ASCII letters compared case-insensitively), or 0.
uint32_t encoding_from_label(const uint8_t* data, uint64_t start, uint64_t end);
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

// Sizes of the reverse maps (distinct code points an encoder can reach).
constexpr uint32_t kSjisReverse = 7326;
constexpr uint32_t kJis0208Reverse = 7326;
constexpr uint32_t kEuckrReverse = 17048;
constexpr uint32_t kBig5Reverse = 14653;


}  // namespace charset
