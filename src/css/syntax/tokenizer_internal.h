// The steps of the CSS tokenizer (css/syntax/tokenizer.cpp): the consume
// algorithms and code point tests of CSS Syntax Level 3, preprocessing and
// the value pool. Exposed for the tokenizer's tests; other modules use
// tokenizer.h.
#pragma once

#include <array>
#include <cstdint>

#include "css/syntax/tokenizer.h"

namespace tok {

// Appends to the pool; the code point is dropped when the pool cannot grow.
void pool_push(Tokens* t, uint32_t cp);
uint64_t pool_length(const Tokens* t);
// Pool gets cp, then a delim token whose value is that code point.
void emit_delim(Tokens* t, uint32_t cp);
// A token with value, unit and flags all 0.
void emit_plain(Tokens* t, uint32_t kind);
inline constexpr bool is_digit(uint32_t c) {
  return c - '0' < 10;
}
inline bool is_hex_digit(uint32_t c) {
  return c - '0' < 10 || (c | 0x20) - 'a' < 6;
}
inline constexpr bool is_letter(uint32_t c) {
  return (c | 0x20) - 'a' < 26;
}
// Name classes of the ASCII code points, so that the name loops test a code
// point with one table load instead of a chain of comparisons.
inline constexpr uint8_t kNameBit = 1;       // letter, "_", digit or "-"
inline constexpr uint8_t kNameStartBit = 2;  // letter or "_"
inline constexpr std::array<uint8_t, 128> kAsciiNames = [] {
  std::array<uint8_t, 128> t{};
  for (uint32_t c = 0; c < 128; ++c) {
    bool start = is_letter(c) || c == '_';
    t[c] = static_cast<uint8_t>((start ? kNameStartBit : 0) |
                                (start || is_digit(c) || c == '-' ? kNameBit : 0));
  }
  return t;
}();
// Name-start code point: a letter, "_", or anything from U+0080 (not the end marker).
inline bool is_ident_start(uint32_t c) {
  return c < 0x80 ? (kAsciiNames[c] & kNameStartBit) != 0 : c != kEof;
}
inline bool is_ident_char(uint32_t c) {
  return c < 0x80 ? (kAsciiNames[c] & kNameBit) != 0 : c != kEof;
}
inline bool is_non_printable(uint32_t c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}
inline uint32_t ahead(const TokCursor* c, uint64_t k) {
  return at(c, c->pos + k);
}
inline bool valid_escape(uint32_t c1, uint32_t c2) {
  return c1 == '\\' && c2 != 0x0A;
}
bool would_start_ident(uint32_t c1, uint32_t c2, uint32_t c3);
bool would_start_number(uint32_t c1, uint32_t c2, uint32_t c3);
// Just after a backslash that starts a valid escape; the escaped code point.
uint32_t consume_escape(TokCursor* c);
// Names and escapes into the pool; the number of code points appended.
uint64_t consume_name(TokCursor* c, Tokens* t);
// Just after the opening quote: a string (then kind 7 at the end of input)
// or a bad-string token.
void consume_string(TokCursor* c, Tokens* t, uint32_t ending);
void consume_bad_url_remnants(TokCursor* c);
// Just after "url(" and its whitespace: a url (maybe then kind 10) or a bad-url.
void consume_url(TokCursor* c, Tokens* t);
bool is_url_name(const Tokens* t, uint64_t offset, uint64_t length);
// At a name (or valid escape): ident, function, url or bad-url.
void consume_ident_like(TokCursor* c, Tokens* t);
// The number's text into the pool; its length, and whether it is of integer type.
uint64_t consume_number(TokCursor* c, Tokens* t, bool* is_integer);
// Number, percentage or dimension.
void consume_numeric(TokCursor* c, Tokens* t);
// At the "u" of "u+" followed by a hex digit or "?".
void consume_unicode_range(TokCursor* c, Tokens* t);
// Skips any run of comments; an unclosed one runs to the end.
void consume_comments(TokCursor* c);
// source = the input with CR LF, CR and FF turned into LF and U+0000 into U+FFFD.
void preprocess(Tokens* t, const uint32_t* cps, uint64_t count);
// Skips comments, then appends the token at the cursor (nothing at the end).
void consume_token(TokCursor* c, Tokens* t);

}  // namespace tok
