// The CSS tokenizer (CSS Syntax Level 3) and the token store it fills.
//
// A store holds the tokens of one CSS text as six parallel arrays of 32-bit
// words (kind, value range, unit range, flags), one shared code-point pool
// with the text of every value and unit, and the preprocessed input. Numbers
// stay text; tok_number_value and tok_number_integer convert on demand.
// The store is a plain record owned by its maker (tokens_new or tokens_init,
// then tokens_free); tokenizing into it again replaces its contents and keeps
// its storage. Main thread only (the breath checkpoint may run the
// application's between-callback in the middle of a run).
//
// The token set is that of the 2014 Candidate Recommendation: match tokens,
// the column token and unicode-range tokens exist, every code point from
// U+0080 up is a name code point, "<![CDATA[" is a CDO and "]]>" a CDC, and a
// string or url cut off by the end of input is followed by a marker token.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace tok {

// Token kinds as stored in `kinds`. 0 is what the accessors give past the end.
enum Kind : int32_t {
  kIdent = 1,
  kFunction = 2,
  kAtKeyword = 3,
  kHash = 4,
  kString = 5,
  kBadString = 6,
  kEofInString = 7,  // follows a string token ended by the end of input
  kUrl = 8,
  kBadUrl = 9,
  kEofInUrl = 10,  // follows a url token ended by the end of input
  kDelim = 11,
  kNumber = 12,
  kPercentage = 13,
  kDimension = 14,
  kUnicodeRange = 15,
  kIncludeMatch = 16,    // ~=
  kDashMatch = 17,       // |=
  kPrefixMatch = 18,     // ^=
  kSuffixMatch = 19,     // $=
  kSubstringMatch = 20,  // *=
  kColumn = 21,          // ||
  kWhitespace = 22,
  kCdo = 23,
  kCdc = 24,
  kColon = 25,
  kSemicolon = 26,
  kComma = 27,
  kOpenSquare = 28,
  kCloseSquare = 29,
  kOpenParen = 30,
  kCloseParen = 31,
  kOpenCurly = 32,
  kCloseCurly = 33,
};

// Flag bits.
inline constexpr uint32_t kFlagInteger = 1;  // number, percentage, dimension of integer type
inline constexpr uint32_t kFlagId = 2;       // hash of type id

// The end-of-input marker that every read past the input gives.
inline constexpr uint32_t kEof = 0xFFFFFFFF;

// The CSS token store. Buffers 1-6 always have the same length (the token
// count); value and unit ranges index `pool`, never `source`. For a
// unicode-range token the unit fields hold the range's first and last code
// point instead.
struct Tokens {
  mem::CpBuf kinds;
  mem::CpBuf value_offs;
  mem::CpBuf value_lens;
  mem::CpBuf unit_offs;
  mem::CpBuf unit_lens;
  mem::CpBuf flags;
  mem::CpBuf pool;    // every value and unit, in token order
  mem::CpBuf source;  // the preprocessed input
};

// Read state of one tokenizing run over the store's source.
struct TokCursor {
  const uint32_t* data;
  uint64_t len;
  uint64_t pos;  // next code point; only moves forwards
};

// ---- Life cycle ----
// Sets every buffer empty without freeing anything; returns the store.
Tokens* tokens_new(Tokens* t);
void tokens_init(Tokens* t);
// Every length to 0, storage kept.
void tokens_clear(Tokens* t);
// Returns all storage to the page heap; the store is then as new.
void tokens_free(Tokens* t);

// ---- Reading (0 for an index at or past the end) ----
// Inline: the parser and the selector and value readers call them once per
// token and field.
inline uint64_t tok_count(const Tokens* t) {
  return t->kinds.len;
}
inline uint32_t tok_kind(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->kinds, i);
}
inline uint32_t tok_value_off(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->value_offs, i);
}
inline uint32_t tok_value_len(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->value_lens, i);
}
inline uint32_t tok_unit_off(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->unit_offs, i);
}
inline uint32_t tok_unit_len(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->unit_lens, i);
}
inline uint32_t tok_flags(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->flags, i);
}
inline uint32_t tok_range_start(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->unit_offs, i);
}
inline uint32_t tok_range_end(const Tokens* t, uint64_t i) {
  return mem::cp_at(&t->unit_lens, i);
}
inline uint32_t tok_pool_at(const Tokens* t, uint64_t j) {
  return mem::cp_at(&t->pool, j);
}
// Valid until the next append, clear or free.
inline const uint32_t* tok_pool_ptr(const Tokens* t) {
  return t->pool.data;
}
inline uint64_t tok_source_length(const Tokens* t) {
  return t->source.len;
}
// Token i's value equals the n ASCII bytes exactly / with A-Z of the value
// folded to a-z (the caller passes lower-case bytes).
bool tok_value_equals_ascii(const Tokens* t, uint64_t i, const void* bytes, uint64_t n);
bool tok_value_equals_ascii_lower(const Tokens* t, uint64_t i, const void* bytes, uint64_t n);

// ---- Writing (the tokenizer's own) ----
// Appends one token to the six per-token buffers. When memory runs out the
// token is dropped whole, so the six lengths stay equal.
void emit(Tokens* t, uint32_t kind, uint64_t value_off, uint64_t value_len, uint32_t unit_off,
          uint32_t unit_len, uint32_t flags);

// ---- Character classes ----
inline bool is_whitespace(uint32_t c) {
  return c == 0x20 || c == 0x0A || c == 0x09;
}
// Defined for hex digits only.
inline uint32_t hex_value(uint32_t c) {
  return c <= '9' ? c - 0x30 : c <= 'F' ? c - 0x37 : c - 0x57;
}
inline uint32_t ascii_lower(uint32_t c) {
  return c - 'A' < 26 ? c + 0x20 : c;
}

// ---- Cursor reads ----
inline uint32_t at(const TokCursor* c, uint64_t i) {
  return i < c->len ? c->data[i] : kEof;
}
inline uint32_t cur(const TokCursor* c) {
  return at(c, c->pos);
}

// ---- Three-code-point checks ----

// ---- Consumers ----

// ---- The tokenizer ----
// Replaces the store's contents with the tokens of the count code points.
void tokenize_ptr(Tokens* t, const uint32_t* cps, uint64_t count);
void tokenize(Tokens* t, const mem::CpBuf* text);

// Numeric value of token i's text (number, percentage, dimension), computed
// digit by digit in double precision; 0 past the end.
double tok_number_value(const Tokens* t, uint64_t i);
// The leading integer digits with sign; digits past 1,000,000,000 are
// skipped; 0 past the end.
int64_t tok_number_integer(const Tokens* t, uint64_t i);

}  // namespace tok
