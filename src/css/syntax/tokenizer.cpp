// The CSS tokenizer (CSS Syntax Level 3) filling a token store.
#include "css/syntax/tokenizer.h"

#include "breath/breath.h"
#include "css/syntax/tokenizer_internal.h"

namespace tok {

namespace {

constexpr uint32_t kBreathSite = 17;

// Offsets and lengths are 32-bit; the pool never holds more code points than
// the preprocessed input, so capping the input keeps every range storable.
constexpr uint64_t kMaxInput = 0xFFFFFFFFull;

// Makes room for one more element; false when the buffer cannot grow.
inline bool room1(mem::CpBuf* b) {
  if (b->len < b->cap) return true;
  mem::cp_grow(b, b->len + 1);
  return b->len < b->cap;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

Tokens* tokens_new(Tokens* t) {
  mem::cp_new(&t->kinds);
  mem::cp_new(&t->value_offs);
  mem::cp_new(&t->value_lens);
  mem::cp_new(&t->unit_offs);
  mem::cp_new(&t->unit_lens);
  mem::cp_new(&t->flags);
  mem::cp_new(&t->pool);
  mem::cp_new(&t->source);
  return t;
}

void tokens_init(Tokens* t) {
  tokens_new(t);
}

void tokens_clear(Tokens* t) {
  t->kinds.len = 0;
  t->value_offs.len = 0;
  t->value_lens.len = 0;
  t->unit_offs.len = 0;
  t->unit_lens.len = 0;
  t->flags.len = 0;
  t->pool.len = 0;
  t->source.len = 0;
}

void tokens_free(Tokens* t) {
  mem::cp_free(&t->kinds);
  mem::cp_free(&t->value_offs);
  mem::cp_free(&t->value_lens);
  mem::cp_free(&t->unit_offs);
  mem::cp_free(&t->unit_lens);
  mem::cp_free(&t->flags);
  mem::cp_free(&t->pool);
  mem::cp_free(&t->source);
  tokens_new(t);
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

namespace {

bool value_equals(const Tokens* t, uint64_t i, const void* bytes, uint64_t n, bool fold) {
  if (tok_value_len(t, i) != n) return false;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  uint64_t off = tok_value_off(t, i);
  for (uint64_t j = 0; j < n; ++j) {
    uint32_t c = tok_pool_at(t, off + j);
    if (fold) c = ascii_lower(c);
    if (c != b[j]) return false;
  }
  return true;
}

}  // namespace

bool tok_value_equals_ascii(const Tokens* t, uint64_t i, const void* bytes, uint64_t n) {
  return value_equals(t, i, bytes, n, false);
}

bool tok_value_equals_ascii_lower(const Tokens* t, uint64_t i, const void* bytes, uint64_t n) {
  return value_equals(t, i, bytes, n, true);
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

void pool_push(Tokens* t, uint32_t cp) {
  if (room1(&t->pool)) t->pool.data[t->pool.len++] = cp;
}

uint64_t pool_length(const Tokens* t) {
  return t->pool.len;
}

namespace {

// Grows the six per-token buffers for one more token; false when one of
// them cannot grow.
__attribute__((noinline)) bool token_room(Tokens* t) {
  return room1(&t->kinds) && room1(&t->value_offs) && room1(&t->value_lens) &&
         room1(&t->unit_offs) && room1(&t->unit_lens) && room1(&t->flags);
}

// The body of emit, which the consumers below call directly so that it is
// inlined into them: as the six buffers have one length and grow together,
// a token is six capacity tests that pass at once (but for the few tokens
// that start a growth) and six stores.
inline void append_token(Tokens* t, uint32_t kind, uint64_t value_off, uint64_t value_len,
                         uint32_t unit_off, uint32_t unit_len, uint32_t flags) {
  uint64_t n = t->kinds.len;
  bool room = n < t->kinds.cap && n < t->value_offs.cap && n < t->value_lens.cap &&
              n < t->unit_offs.cap && n < t->unit_lens.cap && n < t->flags.cap;
  if (!room && !token_room(t)) return;
  t->kinds.data[n] = kind;
  t->value_offs.data[n] = static_cast<uint32_t>(value_off);
  t->value_lens.data[n] = static_cast<uint32_t>(value_len);
  t->unit_offs.data[n] = unit_off;
  t->unit_lens.data[n] = unit_len;
  t->flags.data[n] = flags;
  t->kinds.len = t->value_offs.len = t->value_lens.len = n + 1;
  t->unit_offs.len = t->unit_lens.len = t->flags.len = n + 1;
}

// A token without value, unit or flags.
inline void append_plain(Tokens* t, uint32_t kind) {
  append_token(t, kind, 0, 0, 0, 0, 0);
}

}  // namespace

void emit(Tokens* t, uint32_t kind, uint64_t value_off, uint64_t value_len, uint32_t unit_off,
          uint32_t unit_len, uint32_t flags) {
  append_token(t, kind, value_off, value_len, unit_off, unit_len, flags);
}

void emit_delim(Tokens* t, uint32_t cp) {
  uint64_t off = t->pool.len;
  pool_push(t, cp);
  append_token(t, kDelim, off, t->pool.len - off, 0, 0, 0);
}

void emit_plain(Tokens* t, uint32_t kind) {
  append_token(t, kind, 0, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Three-code-point checks
// ---------------------------------------------------------------------------

bool would_start_ident(uint32_t c1, uint32_t c2, uint32_t c3) {
  if (c1 == '-') return is_ident_start(c2) || c2 == '-' || valid_escape(c2, c3);
  if (is_ident_start(c1)) return true;
  if (c1 == '\\') return c2 != 0x0A;
  return false;
}

bool would_start_number(uint32_t c1, uint32_t c2, uint32_t c3) {
  if (c1 == '+' || c1 == '-') return is_digit(c2) || (c2 == '.' && is_digit(c3));
  if (c1 == '.') return is_digit(c2);
  return is_digit(c1);
}

// ---------------------------------------------------------------------------
// Consumers
// ---------------------------------------------------------------------------

uint32_t consume_escape(TokCursor* c) {
  uint32_t ch = cur(c);
  if (ch == kEof) return 0xFFFD;
  ++c->pos;
  if (!is_hex_digit(ch)) return ch;
  uint32_t value = hex_value(ch);
  for (int digits = 1; digits < 6 && is_hex_digit(cur(c)); ++digits) {
    value = value * 16 + hex_value(cur(c));
    ++c->pos;
  }
  if (is_whitespace(cur(c))) ++c->pos;
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0xFFFD;
  return value;
}

namespace {

// The end of the run of name code points that starts at index i: one table
// test per ASCII code point (nearly all of a style sheet's names), a single
// comparison with the end marker above.
inline uint64_t name_run_end(const uint32_t* data, uint64_t i, uint64_t len) {
  for (; i < len; ++i) {
    uint32_t ch = data[i];
    if (ch < 0x80) {
      if ((kAsciiNames[ch] & kNameBit) == 0) break;
    } else if (ch == kEof) {
      break;
    }
  }
  return i;
}

}  // namespace

uint64_t consume_name(TokCursor* c, Tokens* t) {
  uint64_t start = t->pool.len;
  for (;;) {
    uint64_t end = name_run_end(c->data, c->pos, c->len);
    uint64_t run = end - c->pos;
    if (run != 0) {
      mem::CpBuf* p = &t->pool;
      if (p->cap < p->len + run) mem::cp_grow(p, p->len + run);
      // A pool that cannot grow drops the run; the input is still consumed.
      if (p->cap >= p->len + run) {
        const uint32_t* src = c->data + c->pos;
        uint32_t* dst = p->data + p->len;
        for (uint64_t k = 0; k < run; ++k) dst[k] = src[k];
        p->len += run;
      }
      c->pos = end;
    }
    if (!valid_escape(cur(c), ahead(c, 1))) break;
    ++c->pos;
    pool_push(t, consume_escape(c));
  }
  return t->pool.len - start;
}

void consume_string(TokCursor* c, Tokens* t, uint32_t ending) {
  uint64_t start = t->pool.len;
  for (;;) {
    uint32_t ch = cur(c);
    if (ch == kEof) {
      append_token(t, kString, start, t->pool.len - start, 0, 0, 0);
      append_plain(t, kEofInString);
      return;
    }
    if (ch == ending) {
      ++c->pos;
      append_token(t, kString, start, t->pool.len - start, 0, 0, 0);
      return;
    }
    if (ch == 0x0A) {
      t->pool.len = start;
      append_plain(t, kBadString);
      return;
    }
    if (ch == '\\') {
      uint32_t n = ahead(c, 1);
      if (n == kEof) {
        ++c->pos;
      } else if (n == 0x0A) {
        c->pos += 2;
      } else {
        ++c->pos;
        pool_push(t, consume_escape(c));
      }
      continue;
    }
    ++c->pos;
    pool_push(t, ch);
  }
}

void consume_bad_url_remnants(TokCursor* c) {
  for (;;) {
    uint32_t ch = cur(c);
    if (ch == kEof) return;
    if (ch == ')') {
      ++c->pos;
      return;
    }
    if (valid_escape(ch, ahead(c, 1))) {
      ++c->pos;
      consume_escape(c);
    } else {
      ++c->pos;
    }
  }
}

void consume_url(TokCursor* c, Tokens* t) {
  while (is_whitespace(cur(c))) ++c->pos;
  uint64_t start = t->pool.len;
  for (;;) {
    uint32_t ch = cur(c);
    if (ch == ')') {
      ++c->pos;
      append_token(t, kUrl, start, t->pool.len - start, 0, 0, 0);
      return;
    }
    if (ch == kEof) {
      append_token(t, kUrl, start, t->pool.len - start, 0, 0, 0);
      append_plain(t, kEofInUrl);
      return;
    }
    if (is_whitespace(ch)) {
      while (is_whitespace(cur(c))) ++c->pos;
      if (cur(c) == ')') {
        ++c->pos;
        append_token(t, kUrl, start, t->pool.len - start, 0, 0, 0);
        return;
      }
      if (cur(c) == kEof) {
        append_token(t, kUrl, start, t->pool.len - start, 0, 0, 0);
        append_plain(t, kEofInUrl);
        return;
      }
      break;
    }
    if (ch == '"' || ch == '\'' || ch == '(' || is_non_printable(ch)) break;
    if (ch == '\\') {
      if (!valid_escape(ch, ahead(c, 1))) break;
      ++c->pos;
      pool_push(t, consume_escape(c));
      continue;
    }
    ++c->pos;
    pool_push(t, ch);
  }
  // Bad url: skip to its ")" and take back what the body had appended.
  consume_bad_url_remnants(c);
  t->pool.len = start;
  append_plain(t, kBadUrl);
}

bool is_url_name(const Tokens* t, uint64_t offset, uint64_t length) {
  return length == 3 && ascii_lower(tok_pool_at(t, offset)) == 'u' &&
         ascii_lower(tok_pool_at(t, offset + 1)) == 'r' &&
         ascii_lower(tok_pool_at(t, offset + 2)) == 'l';
}

void consume_ident_like(TokCursor* c, Tokens* t) {
  uint64_t start = t->pool.len;
  uint64_t count = consume_name(c, t);
  if (cur(c) != '(') {
    append_token(t, kIdent, start, count, 0, 0, 0);
    return;
  }
  ++c->pos;
  if (!is_url_name(t, start, count)) {
    append_token(t, kFunction, start, count, 0, 0, 0);
    return;
  }
  while (is_whitespace(cur(c)) && is_whitespace(ahead(c, 1))) ++c->pos;
  uint32_t ch = cur(c);
  uint32_t next = ahead(c, 1);
  bool quote = ch == '"' || ch == '\'';
  if (quote || (is_whitespace(ch) && (next == '"' || next == '\''))) {
    append_token(t, kFunction, start, count, 0, 0, 0);
    return;
  }
  consume_url(c, t);
}

uint64_t consume_number(TokCursor* c, Tokens* t, bool* is_integer) {
  uint64_t start = t->pool.len;
  *is_integer = true;
  uint32_t ch = cur(c);
  if (ch == '+' || ch == '-') {
    pool_push(t, ch);
    ++c->pos;
  }
  while (is_digit(cur(c))) {
    pool_push(t, cur(c));
    ++c->pos;
  }
  if (cur(c) == '.' && is_digit(ahead(c, 1))) {
    *is_integer = false;
    pool_push(t, '.');
    ++c->pos;
    while (is_digit(cur(c))) {
      pool_push(t, cur(c));
      ++c->pos;
    }
  }
  ch = cur(c);
  uint32_t n1 = ahead(c, 1);
  if ((ch == 'e' || ch == 'E') &&
      (is_digit(n1) || ((n1 == '+' || n1 == '-') && is_digit(ahead(c, 2))))) {
    *is_integer = false;
    pool_push(t, ch);
    ++c->pos;
    if (cur(c) == '+' || cur(c) == '-') {
      pool_push(t, cur(c));
      ++c->pos;
    }
    while (is_digit(cur(c))) {
      pool_push(t, cur(c));
      ++c->pos;
    }
  }
  return t->pool.len - start;
}

void consume_numeric(TokCursor* c, Tokens* t) {
  uint64_t start = t->pool.len;
  bool is_integer = true;
  uint64_t count = consume_number(c, t, &is_integer);
  uint32_t flags = is_integer ? kFlagInteger : 0;
  if (would_start_ident(cur(c), ahead(c, 1), ahead(c, 2))) {
    uint64_t unit_start = t->pool.len;
    uint64_t unit_count = consume_name(c, t);
    append_token(t, kDimension, start, count, static_cast<uint32_t>(unit_start),
                 static_cast<uint32_t>(unit_count), flags);
    return;
  }
  if (cur(c) == '%') {
    ++c->pos;
    append_token(t, kPercentage, start, count, 0, 0, flags);
    return;
  }
  append_token(t, kNumber, start, count, 0, 0, flags);
}

void consume_unicode_range(TokCursor* c, Tokens* t) {
  c->pos += 2;
  uint32_t v = 0;
  uint32_t d = 0;
  while (d < 6 && is_hex_digit(cur(c))) {
    v = v * 16 + hex_value(cur(c));
    ++c->pos;
    ++d;
  }
  uint32_t q = 0;
  while (d + q < 6 && cur(c) == '?') {
    ++q;
    ++c->pos;
  }
  uint32_t start;
  uint32_t end;
  if (q > 0) {
    uint32_t scale = 1u << (4 * q);
    start = v * scale;
    end = v * scale + scale - 1;
  } else if (cur(c) == '-' && is_hex_digit(ahead(c, 1))) {
    ++c->pos;
    end = 0;
    for (uint32_t k = 0; k < 6 && is_hex_digit(cur(c)); ++k) {
      end = end * 16 + hex_value(cur(c));
      ++c->pos;
    }
    start = v;
  } else {
    start = end = v;
  }
  append_token(t, kUnicodeRange, 0, 0, start, end, 0);
}

namespace {

// consume_comments where a comment can start: a test of one code point
// inline, the call only at a "/".
inline void skip_comments(TokCursor* c) {
  if (c->pos < c->len && c->data[c->pos] == '/') consume_comments(c);
}

}  // namespace

void consume_comments(TokCursor* c) {
  while (cur(c) == '/' && ahead(c, 1) == '*') {
    c->pos += 2;
    for (;;) {
      if (c->pos >= c->len) return;
      if (c->data[c->pos] == '*' && ahead(c, 1) == '/') {
        c->pos += 2;
        break;
      }
      ++c->pos;
    }
  }
}

// ---------------------------------------------------------------------------
// The tokenizer
// ---------------------------------------------------------------------------

namespace {

// Copies the n code points and tells whether any of them is one that
// preprocessing changes (NUL, FF, CR). Nearly every style sheet has none, so
// for most texts this is all of preprocessing: a plain copy and three
// comparisons per code point, in one branch-free loop over two arrays that
// do not overlap, which the compiler vectorises.
bool copy_finding_special(const uint32_t* __restrict in, uint32_t* __restrict out, uint64_t n) {
  uint32_t special = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t ch = in[i];
    special |= (ch == 0) | (ch == 0x0C) | (ch == 0x0D);
    out[i] = ch;
  }
  return special != 0;
}

}  // namespace

void preprocess(Tokens* t, const uint32_t* cps, uint64_t count) {
  mem::CpBuf* s = &t->source;
  s->len = 0;
  if (count > kMaxInput) count = kMaxInput;
  if (s->cap < count + 1) mem::cp_grow(s, count + 1);
  // Preprocessing never lengthens the text; a source that could not grow
  // takes as much of the input as fits.
  uint64_t room = s->cap;
  uint32_t* out = s->data;
  uint64_t limit = count < room ? count : room;
  uint64_t n = limit;
  if (copy_finding_special(cps, out, limit)) {
    // From the first code point that changes on, CR LF and CR become one
    // LF, FF becomes LF, NUL becomes U+FFFD, and the rest of the text moves
    // down behind each shortened CR LF.
    uint64_t i = 0;
    while (cps[i] != 0 && cps[i] != 0x0C && cps[i] != 0x0D) ++i;
    for (n = i; i < count && n < room; ++i) {
      uint32_t ch = cps[i];
      if (ch == 0x0D) {
        if (i + 1 < count && cps[i + 1] == 0x0A) ++i;
        ch = 0x0A;
      } else if (ch == 0x0C) {
        ch = 0x0A;
      } else if (ch == 0) {
        ch = 0xFFFD;
      }
      out[n++] = ch;
    }
  }
  s->len = n;
}

void consume_token(TokCursor* c, Tokens* t) {
  skip_comments(c);
  uint32_t ch = cur(c);
  if (ch == kEof) return;
  uint32_t c1 = ahead(c, 1);
  switch (ch) {
    case ' ':
    case '\t':
    case '\n':
      while (is_whitespace(cur(c))) ++c->pos;
      append_plain(t, kWhitespace);
      return;
    case '"':
    case '\'':
      ++c->pos;
      consume_string(c, t, ch);
      return;
    case '#':
      if (is_ident_char(c1) || valid_escape(c1, ahead(c, 2))) {
        uint32_t flags = would_start_ident(c1, ahead(c, 2), ahead(c, 3)) ? kFlagId : 0;
        ++c->pos;
        uint64_t off = t->pool.len;
        uint64_t n = consume_name(c, t);
        append_token(t, kHash, off, n, 0, 0, flags);
        return;
      }
      break;
    case '(':
      ++c->pos;
      append_plain(t, kOpenParen);
      return;
    case ')':
      ++c->pos;
      append_plain(t, kCloseParen);
      return;
    case '+':
      if (would_start_number(ch, c1, ahead(c, 2))) {
        consume_numeric(c, t);
        return;
      }
      break;
    case ',':
      ++c->pos;
      append_plain(t, kComma);
      return;
    case '-':
      if (would_start_number(ch, c1, ahead(c, 2))) {
        consume_numeric(c, t);
        return;
      }
      if (c1 == '-' && ahead(c, 2) == '>') {
        c->pos += 3;
        append_plain(t, kCdc);
        return;
      }
      if (would_start_ident(ch, c1, ahead(c, 2))) {
        consume_ident_like(c, t);
        return;
      }
      break;
    case '.':
      if (would_start_number(ch, c1, ahead(c, 2))) {
        consume_numeric(c, t);
        return;
      }
      break;
    case ':':
      ++c->pos;
      append_plain(t, kColon);
      return;
    case ';':
      ++c->pos;
      append_plain(t, kSemicolon);
      return;
    case '<':
      if (c1 == '!' && ahead(c, 2) == '-' && ahead(c, 3) == '-') {
        c->pos += 4;
        append_plain(t, kCdo);
        return;
      }
      if (c1 == '!' && ahead(c, 2) == '[' && ahead(c, 3) == 'C' && ahead(c, 4) == 'D' &&
          ahead(c, 5) == 'A' && ahead(c, 6) == 'T' && ahead(c, 7) == 'A' && ahead(c, 8) == '[') {
        c->pos += 9;
        append_plain(t, kCdo);
        return;
      }
      break;
    case '@':
      if (would_start_ident(c1, ahead(c, 2), ahead(c, 3))) {
        ++c->pos;
        uint64_t off = t->pool.len;
        uint64_t n = consume_name(c, t);
        append_token(t, kAtKeyword, off, n, 0, 0, 0);
        return;
      }
      break;
    case '[':
      ++c->pos;
      append_plain(t, kOpenSquare);
      return;
    case '\\':
      if (c1 != 0x0A) {
        consume_ident_like(c, t);
        return;
      }
      break;
    case ']':
      if (c1 == ']' && ahead(c, 2) == '>') {
        c->pos += 3;
        append_plain(t, kCdc);
        return;
      }
      ++c->pos;
      append_plain(t, kCloseSquare);
      return;
    case '{':
      ++c->pos;
      append_plain(t, kOpenCurly);
      return;
    case '}':
      ++c->pos;
      append_plain(t, kCloseCurly);
      return;
    case '~':
      if (c1 == '=') {
        c->pos += 2;
        append_plain(t, kIncludeMatch);
        return;
      }
      break;
    case '|':
      if (c1 == '=') {
        c->pos += 2;
        append_plain(t, kDashMatch);
        return;
      }
      if (c1 == '|') {
        c->pos += 2;
        append_plain(t, kColumn);
        return;
      }
      break;
    case '^':
      if (c1 == '=') {
        c->pos += 2;
        append_plain(t, kPrefixMatch);
        return;
      }
      break;
    case '$':
      if (c1 == '=') {
        c->pos += 2;
        append_plain(t, kSuffixMatch);
        return;
      }
      break;
    case '*':
      if (c1 == '=') {
        c->pos += 2;
        append_plain(t, kSubstringMatch);
        return;
      }
      break;
    case 'u':
    case 'U':
      if (c1 == '+' && (is_hex_digit(ahead(c, 2)) || ahead(c, 2) == '?')) {
        consume_unicode_range(c, t);
        return;
      }
      consume_ident_like(c, t);
      return;
    default:
      if (is_digit(ch)) {
        consume_numeric(c, t);
        return;
      }
      if (is_ident_start(ch)) {
        consume_ident_like(c, t);
        return;
      }
      break;
  }
  ++c->pos;
  emit_delim(t, ch);
}

namespace {

// The token kind of each ASCII code point that is a whole token by itself,
// whatever follows it; 0 for the others.
constexpr std::array<uint8_t, 128> kSingleTokens = [] {
  std::array<uint8_t, 128> k{};
  k['('] = kOpenParen;
  k[')'] = kCloseParen;
  k[','] = kComma;
  k[':'] = kColon;
  k[';'] = kSemicolon;
  k['['] = kOpenSquare;
  k['{'] = kOpenCurly;
  k['}'] = kCloseCurly;
  return k;
}();

}  // namespace

void tokenize_ptr(Tokens* t, const uint32_t* cps, uint64_t count) {
  tokens_clear(t);
  preprocess(t, cps, count);
  TokCursor c{t->source.data, t->source.len, 0};
  for (;;) {
    breath::breath_tick_s(kBreathSite);
    skip_comments(&c);
    if (c.pos >= c.len) return;
    // Half of a style sheet's tokens are one punctuation code point or a
    // run of whitespace. They are read here, as consume_token reads them,
    // without the call into that large function and its register saves.
    uint32_t ch = c.data[c.pos];
    if (ch < 0x80 && kSingleTokens[ch] != 0) {
      ++c.pos;
      append_plain(t, kSingleTokens[ch]);
      continue;
    }
    if (is_whitespace(ch)) {
      while (is_whitespace(cur(&c))) ++c.pos;
      append_plain(t, kWhitespace);
      continue;
    }
    uint64_t before = c.pos;
    consume_token(&c, t);
    if (c.pos == before) ++c.pos;
  }
}

void tokenize(Tokens* t, const mem::CpBuf* text) {
  if (text == nullptr) {
    tokenize_ptr(t, nullptr, 0);
    return;
  }
  tokenize_ptr(t, text->data, text->len);
}

// ---------------------------------------------------------------------------
// Numeric values
// ---------------------------------------------------------------------------

namespace {

// The value range of token i, or an empty one past the end.
void value_range(const Tokens* t, uint64_t i, uint64_t* off, uint64_t* len) {
  if (i >= tok_count(t)) {
    *off = 0, *len = 0;
  } else {
    *off = tok_value_off(t, i), *len = tok_value_len(t, i);
  }
}

}  // namespace

double tok_number_value(const Tokens* t, uint64_t i) {
  uint64_t off, len;
  value_range(t, i, &off, &len);
  auto at_p = [&](uint64_t p) { return tok_pool_at(t, off + p); };
  uint64_t p = 0;
  double sign = 1.0;
  if (len != 0 && at_p(0) == '-') {
    sign = -1.0;
    p = 1;
  } else if (len != 0 && at_p(0) == '+') {
    p = 1;
  }
  double m = 0.0;
  while (p < len && is_digit(at_p(p))) {
    m = m * 10.0 + static_cast<double>(at_p(p) - '0');
    ++p;
  }
  if (p < len && at_p(p) == '.') {
    ++p;
    double scale = 0.1;
    while (p < len && is_digit(at_p(p))) {
      m = m + static_cast<double>(at_p(p) - '0') * scale;
      scale = scale * 0.1;
      ++p;
    }
  }
  double v = sign * m;
  if (p >= len || (at_p(p) != 'e' && at_p(p) != 'E')) return v;
  bool negative = false;
  if (p + 1 < len && at_p(p + 1) == '-') {
    negative = true;
    p += 2;
  } else if (p + 1 < len && at_p(p + 1) == '+') {
    p += 2;
  } else {
    p += 1;
  }
  int64_t e = 0;
  for (; p < len && is_digit(at_p(p)); ++p)
    if (e < 1000) e = e * 10 + (at_p(p) - '0');
  for (int64_t k = 0; k < e; ++k) v = negative ? v / 10.0 : v * 10.0;
  return v;
}

int64_t tok_number_integer(const Tokens* t, uint64_t i) {
  uint64_t off, len;
  value_range(t, i, &off, &len);
  uint64_t p = 0;
  int64_t sign = 1;
  if (len != 0 && tok_pool_at(t, off) == '-') {
    sign = -1;
    p = 1;
  } else if (len != 0 && tok_pool_at(t, off) == '+') {
    p = 1;
  }
  int64_t n = 0;
  for (; p < len && is_digit(tok_pool_at(t, off + p)); ++p)
    if (n < 1000000000) n = n * 10 + (tok_pool_at(t, off + p) - '0');
  return sign * n;
}

}  // namespace tok
