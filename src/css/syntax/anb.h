// The An+B microsyntax (CSS Syntax Level 3) of :nth-child() and its
// relatives: reading an argument from a CSS token store, and testing a
// 1-based position against the result.
#pragma once

#include <cstdint>

#include "css/syntax/tokenizer.h"

namespace anb {

struct AnB {
  int64_t a;
  int64_t b;
  uint8_t ok;  // 1 once a complete valid argument was read
};

// Read position over a whole token store.
struct AnbCursor {
  const tok::Tokens* toks;
  uint64_t pos;
  uint64_t end;  // token count; pos never passes it
};

// Shapes of a name that may carry the n of An+B (only the n is compared
// ASCII case-insensitively).
enum Shape : int32_t {
  kShapeNone = 0,
  kShapeN = 1,            // n
  kShapeMinusN = 2,       // -n
  kShapeNDash = 3,        // n-
  kShapeMinusNDash = 4,   // -n-
  kShapeNDashDigits = 5,  // n-123
  kShapeMinusNDashDigits = 6,
};

AnB* anb_new(AnB* r);
// True (and ok = 1) when the whole store is one valid An+B.
bool anb_parse(const tok::Tokens* toks, AnB* r);
// Some n >= 0 gives a*n + b = position.
bool anb_matches(int64_t a, int64_t b, int64_t position);

bool is_integer_number(const tok::Tokens* toks, uint64_t i);
bool is_signed_integer(const tok::Tokens* toks, uint64_t i);
bool is_signless_integer(const tok::Tokens* toks, uint64_t i);
bool is_delim(const tok::Tokens* toks, uint64_t i, uint32_t cp);
// Shape of the pool range [start, start + length); the value of the digits of
// shapes 5 and 6 goes to *digits (0 otherwise).
int32_t name_shape(const tok::Tokens* toks, uint64_t start, uint64_t length, int64_t* digits);
bool ident_equals(const tok::Tokens* toks, uint64_t i, const char* word);

void skip_ws(AnbCursor* c);
inline bool done(const AnbCursor* c) {
  return c->pos >= c->end;
}
bool read_b(AnbCursor* c, AnB* r);
bool read_b_after_dash(AnbCursor* c, AnB* r);
bool from_ident(AnbCursor* c, AnB* r);

}  // namespace anb
