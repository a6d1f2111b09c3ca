// International host names: the conversion of a UTF-8 host name to the
// ASCII form that goes into DNS (a reduced IDNA ToASCII: four full stops,
// simple lower-case mapping, ID_Continue check, Punycode of RFC 3492), the
// Punycode coder and UTF-8 steps, and the display checks that decide whether
// "xn--" labels may be shown decoded.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace idna {

// Longest label held as code points.
inline constexpr uint64_t kMaxLabelPoints = 128;

// Host name to ASCII. Empties the buffer first; true when it holds the
// 1..253-byte result. On false the buffer may hold a partial result.
bool to_ascii(const uint8_t* name, uint64_t n, rt::RtBuf* out);
// The conversion of a name with at least one byte >= 0x80 (appends).
bool to_ascii_uni(const uint8_t* name, uint64_t n, rt::RtBuf* out);
// Appends one converted label of count code points (table: the Unicode
// character table, or null, which refuses every non-ASCII code point).
bool ein_label(const uint8_t* table, const uint32_t* cps, uint64_t count, rt::RtBuf* out);
// Appends the ASCII label name[start, end), checked and lower-cased.
bool ascii_label(const uint8_t* name, uint64_t start, uint64_t end, rt::RtBuf* out);

// Punycode (RFC 3492). The encoder empties the buffer first.
bool punycode_encode(const uint32_t* cps, uint64_t count, rt::RtBuf* out);
// Decodes into out (capacity cap); count is stored on success only.
bool punycode_decode(const uint8_t* in, uint64_t n, uint32_t* out, uint64_t cap, uint64_t& count);
uint32_t adapt(uint32_t delta, uint32_t numpoints, bool first_time);
// The threshold t(k).
uint32_t schwelle(uint32_t k, uint32_t bias);
uint8_t digit_char(uint32_t d);
// 0..25 for a-z and A-Z, 26..35 for 0-9, -1 otherwise.
int64_t char_digit(uint8_t c);

// Reads one UTF-8 code point at pos and returns the next position. Invalid
// sequences (overlong, surrogates, past U+10FFFF, cut off, bad lead byte)
// leave valid false and advance one byte; at the end pos comes back
// unchanged with valid false.
uint64_t utf8_next(const uint8_t* s, uint64_t n, uint64_t pos, uint32_t& cp, bool& valid);
void utf8_push(rt::RtBuf* b, uint32_t cp);

// U+002E, U+3002, U+FF0E and U+FF61 separate labels.
bool is_dot(uint32_t cp);
bool is_ascii_letter(uint8_t c);
bool is_ascii_digit(uint8_t c);
uint8_t lower_ascii(uint8_t c);

// ---------------------------------------------------------------------------
// Display checks
// ---------------------------------------------------------------------------

// Script numbers named by the display rules.
enum Script : uint8_t {
  kScriptNone = 0,
  kScriptCommon = 1,
  kScriptInherited = 2,
  kScriptLatin = 3,
  kScriptGreek = 4,
  kScriptCyrillic = 5,
  kScriptHan = 6,
  kScriptHiragana = 7,
  kScriptKatakana = 8,
  kScriptHangul = 9,
  kScriptBopomofo = 10,
};

// The display form: "xn--" labels decoded to UTF-8 when display_ok holds
// (true), else the name copied unchanged (false). Empties the buffer first.
bool to_unicode(const uint8_t* name, uint64_t n, rt::RtBuf* out);
// Every "xn--" label of the name may be shown decoded.
bool display_ok(const uint8_t* name, uint64_t n);
bool label_display_ok(const uint64_t* scripts, const uint8_t* table, const uint8_t* name,
                      uint64_t start, uint64_t end);
// The label is at least 5 bytes and begins with "xn--" in any case.
bool hat_vorsilbe(const uint8_t* name, uint64_t start, uint64_t end);
// Script number of the code point; 0 for a null table or no range.
uint8_t script_of(const uint64_t* scripts, uint32_t cp);
// The script range table in fresh pages, or null when they cannot be had.
uint64_t* skripte_map();
void skripte_free(uint64_t* scripts);

}  // namespace idna
