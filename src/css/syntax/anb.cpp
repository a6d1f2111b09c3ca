// An+B: reading the argument of the nth pseudo-classes and testing positions.
#include "css/syntax/anb.h"

#include <cstring>

#include "lib/gc/rt.h"

namespace anb {

namespace {

uint32_t kind_at(const AnbCursor* c) {
  return c->pos < c->end ? tok::tok_kind(c->toks, c->pos) : 0;
}

// Values that tokens can produce stay far from the limits; an overflow here
// would be a fault of the arithmetic above, not of the input.
int64_t checked_sub(int64_t x, int64_t y) {
  int64_t r;
  if (__builtin_sub_overflow(x, y, &r)) rt::panic("An+B arithmetic overflow");
  return r;
}

int64_t checked_neg(int64_t x) {
  return checked_sub(0, x);
}

// The integer value of token i, negated.
int64_t minus_value(const tok::Tokens* toks, uint64_t i) {
  return checked_neg(tok::tok_number_integer(toks, i));
}

int32_t value_shape(const tok::Tokens* toks, uint64_t i, int64_t* digits) {
  return name_shape(toks, tok::tok_value_off(toks, i), tok::tok_value_len(toks, i), digits);
}

// After a name ending in "n-": an unsigned integer whose negation is B.
bool required_negated_b(AnbCursor* c, AnB* r) {
  skip_ws(c);
  if (done(c)) return false;
  if (!is_signless_integer(c->toks, c->pos)) return false;
  r->b = minus_value(c->toks, c->pos);
  ++c->pos;
  return true;
}

}  // namespace

AnB* anb_new(AnB* r) {
  r->a = 0;
  r->b = 0;
  r->ok = 0;
  return r;
}

bool is_integer_number(const tok::Tokens* toks, uint64_t i) {
  return tok::tok_kind(toks, i) == tok::kNumber &&
         (tok::tok_flags(toks, i) & tok::kFlagInteger) != 0;
}

bool is_signed_integer(const tok::Tokens* toks, uint64_t i) {
  if (!is_integer_number(toks, i) || tok::tok_value_len(toks, i) == 0) return false;
  uint32_t first = tok::tok_pool_at(toks, tok::tok_value_off(toks, i));
  return first == '+' || first == '-';
}

bool is_signless_integer(const tok::Tokens* toks, uint64_t i) {
  if (!is_integer_number(toks, i) || tok::tok_value_len(toks, i) == 0) return false;
  uint32_t first = tok::tok_pool_at(toks, tok::tok_value_off(toks, i));
  return first >= '0' && first <= '9';
}

bool is_delim(const tok::Tokens* toks, uint64_t i, uint32_t cp) {
  return tok::tok_kind(toks, i) == tok::kDelim && tok::tok_value_len(toks, i) == 1 &&
         tok::tok_pool_at(toks, tok::tok_value_off(toks, i)) == cp;
}

int32_t name_shape(const tok::Tokens* toks, uint64_t start, uint64_t length, int64_t* digits) {
  *digits = 0;
  if (length == 0) return kShapeNone;
  uint64_t i = 0;
  bool negative = false;
  if (tok::tok_pool_at(toks, start) == '-') {
    negative = true;
    i = 1;
  }
  if (i >= length) return kShapeNone;
  if (tok::ascii_lower(tok::tok_pool_at(toks, start + i)) != 'n') return kShapeNone;
  if (++i == length) return negative ? kShapeMinusN : kShapeN;
  if (tok::tok_pool_at(toks, start + i) != '-') return kShapeNone;
  if (++i == length) return negative ? kShapeMinusNDash : kShapeNDash;
  int64_t value = 0;
  for (; i < length; ++i) {
    uint32_t cp = tok::tok_pool_at(toks, start + i);
    if (cp < '0' || cp > '9') return kShapeNone;
    // Digits past the tenth still have to be digits but are not added.
    if (value < 1000000000) value = value * 10 + (cp - '0');
  }
  *digits = value;
  return negative ? kShapeMinusNDashDigits : kShapeNDashDigits;
}

bool ident_equals(const tok::Tokens* toks, uint64_t i, const char* word) {
  return tok::tok_value_equals_ascii_lower(toks, i, word, std::strlen(word));
}

void skip_ws(AnbCursor* c) {
  while (c->pos < c->end && tok::tok_kind(c->toks, c->pos) == tok::kWhitespace) ++c->pos;
}

bool read_b(AnbCursor* c, AnB* r) {
  skip_ws(c);
  if (done(c)) {
    r->b = 0;
    return true;
  }
  if (is_signed_integer(c->toks, c->pos)) {
    r->b = tok::tok_number_integer(c->toks, c->pos);
    ++c->pos;
    return true;
  }
  int64_t sign;
  if (is_delim(c->toks, c->pos, '+')) {
    sign = 1;
  } else if (is_delim(c->toks, c->pos, '-')) {
    sign = -1;
  } else {
    return false;
  }
  ++c->pos;
  skip_ws(c);
  if (done(c) || !is_signless_integer(c->toks, c->pos)) return false;
  int64_t v = tok::tok_number_integer(c->toks, c->pos);
  r->b = sign < 0 ? checked_neg(v) : v;
  ++c->pos;
  return true;
}

bool read_b_after_dash(AnbCursor* c, AnB* r) {
  return required_negated_b(c, r);
}

bool from_ident(AnbCursor* c, AnB* r) {
  const tok::Tokens* t = c->toks;
  if (ident_equals(t, c->pos, "odd")) {
    r->a = 2, r->b = 1;
    ++c->pos;
    return true;
  }
  if (ident_equals(t, c->pos, "even")) {
    r->a = 2, r->b = 0;
    ++c->pos;
    return true;
  }
  int64_t digits = 0;
  int32_t shape = value_shape(t, c->pos, &digits);
  if (shape == kShapeNone) return false;
  ++c->pos;
  switch (shape) {
    case kShapeN:
      r->a = 1;
      return read_b(c, r);
    case kShapeMinusN:
      r->a = -1;
      return read_b(c, r);
    case kShapeNDash:
      r->a = 1;
      return read_b_after_dash(c, r);
    case kShapeMinusNDash:
      r->a = -1;
      return read_b_after_dash(c, r);
    case kShapeNDashDigits:
      r->a = 1, r->b = checked_neg(digits);
      return true;
    default:  // kShapeMinusNDashDigits
      r->a = -1, r->b = checked_neg(digits);
      return true;
  }
}

bool anb_parse(const tok::Tokens* toks, AnB* r) {
  anb_new(r);
  AnbCursor c{toks, 0, tok::tok_count(toks)};
  skip_ws(&c);
  if (done(&c)) return false;
  switch (kind_at(&c)) {
    case tok::kIdent:
      if (!from_ident(&c, r)) return false;
      break;
    case tok::kDelim: {
      if (!is_delim(toks, c.pos, '+')) return false;
      ++c.pos;
      // "+" binds to the name right after it: no whitespace between.
      if (kind_at(&c) != tok::kIdent) return false;
      if (ident_equals(toks, c.pos, "odd") || ident_equals(toks, c.pos, "even")) return false;
      int64_t digits = 0;
      int32_t shape = value_shape(toks, c.pos, &digits);
      if (shape == kShapeMinusN || shape == kShapeMinusNDash || shape == kShapeMinusNDashDigits)
        return false;
      if (!from_ident(&c, r)) return false;
      break;
    }
    case tok::kDimension: {
      if ((tok::tok_flags(toks, c.pos) & tok::kFlagInteger) == 0) return false;
      int64_t digits = 0;
      int32_t shape =
          name_shape(toks, tok::tok_unit_off(toks, c.pos), tok::tok_unit_len(toks, c.pos), &digits);
      int64_t a = tok::tok_number_integer(toks, c.pos);
      if (shape == kShapeN) {
        r->a = a;
        ++c.pos;
        if (!read_b(&c, r)) return false;
      } else if (shape == kShapeNDash) {
        r->a = a;
        ++c.pos;
        if (!required_negated_b(&c, r)) return false;
      } else if (shape == kShapeNDashDigits) {
        r->a = a, r->b = checked_neg(digits);
        ++c.pos;
      } else {
        return false;
      }
      break;
    }
    case tok::kNumber:
      if (!is_integer_number(toks, c.pos)) return false;
      r->a = 0;
      r->b = tok::tok_number_integer(toks, c.pos);
      ++c.pos;
      break;
    default:
      return false;
  }
  skip_ws(&c);
  if (!done(&c)) return false;
  r->ok = 1;
  return true;
}

bool anb_matches(int64_t a, int64_t b, int64_t position) {
  if (a == 0) return position == b;
  int64_t d = checked_sub(position, b);
  if (a > 0) return d >= 0 && d % a == 0;
  if (d > 0) return false;
  return checked_neg(d) % checked_neg(a) == 0;
}

}  // namespace anb
