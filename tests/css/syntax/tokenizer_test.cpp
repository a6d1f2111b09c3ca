#include "css/syntax/tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "css/syntax/tokenizer_internal.h"

using namespace tok;

namespace {

// A store that frees itself; tokens are plain words, so a fixture-free local
// is fine.
struct Store {
  Tokens t;
  Store() { tokens_new(&t); }
  ~Store() { tokens_free(&t); }
};

void run(Tokens* t, const std::u32string& s) {
  tokenize_ptr(t, reinterpret_cast<const uint32_t*>(s.data()), s.size());
}

std::u32string u32(const std::string& s) {
  return std::u32string(s.begin(), s.end());
}

std::string text(const Tokens* t, uint64_t off, uint64_t len) {
  std::string out;
  for (uint64_t j = 0; j < len; ++j) {
    uint32_t c = tok_pool_at(t, off + j);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[16];
      snprintf(buf, sizeof buf, "\\u{%X}", c);
      out += buf;
    }
  }
  return out;
}

// The tokens as one line: "ident(a) : ident(b)".
std::string describe(const Tokens* t) {
  static const char* plain[] = {
      nullptr, nullptr,   nullptr,      nullptr, nullptr, nullptr, "bad-string", "eof-in-string",
      nullptr, "bad-url", "eof-in-url", nullptr, nullptr, nullptr, nullptr,      nullptr,
      "~=",    "|=",      "^=",         "$=",    "*=",    "||",    "ws",         "CDO",
      "CDC",   ":",       ";",          ",",     "[",     "]",     "(",          ")",
      "{",     "}"};
  std::string out;
  for (uint64_t i = 0; i < tok_count(t); ++i) {
    if (i != 0) out += ' ';
    uint32_t k = tok_kind(t, i);
    std::string v = text(t, tok_value_off(t, i), tok_value_len(t, i));
    std::string f = tok_flags(t, i) != 0 ? ";" + std::to_string(tok_flags(t, i)) : "";
    switch (k) {
      case kIdent:
        out += "ident(" + v + ")";
        break;
      case kFunction:
        out += "fn(" + v + ")";
        break;
      case kAtKeyword:
        out += "at(" + v + ")";
        break;
      case kHash:
        out += "hash(" + v + f + ")";
        break;
      case kString:
        out += "str(" + v + ")";
        break;
      case kUrl:
        out += "url(" + v + ")";
        break;
      case kDelim:
        out += "delim(" + v + ")";
        break;
      case kNumber:
        out += "num(" + v + f + ")";
        break;
      case kPercentage:
        out += "pct(" + v + f + ")";
        break;
      case kDimension:
        out += "dim(" + v + "," + text(t, tok_unit_off(t, i), tok_unit_len(t, i)) + f + ")";
        break;
      case kUnicodeRange: {
        char buf[64];
        snprintf(buf, sizeof buf, "urange(%X-%X)", tok_range_start(t, i), tok_range_end(t, i));
        out += buf;
        break;
      }
      default:
        out += (k < 34 && plain[k] != nullptr) ? plain[k] : "?" + std::to_string(k);
    }
  }
  return out;
}

std::string tokens_of(const std::u32string& s) {
  Store st;
  run(&st.t, s);
  // Invariant of every run: the six per-token buffers have equal lengths.
  uint64_t n = st.t.kinds.len;
  EXPECT_TRUE(st.t.value_offs.len == n && st.t.value_lens.len == n && st.t.unit_offs.len == n &&
              st.t.unit_lens.len == n && st.t.flags.len == n);
  return describe(&st.t);
}

std::string tokens_of(const std::string& s) {
  return tokens_of(u32(s));
}

}  // namespace

TEST(CssTokenizer, TokenTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"/* only */", ""},
      {"/* never closed", ""},
      {"a:b", "ident(a) : ident(b)"},
      {"a/**/b", "ident(a) ident(b)"},
      {"a /**/ b", "ident(a) ws ws ident(b)"},
      {"/* a */x", "ident(x)"},
      {"<![CDATA[", "CDO"},
      {"]]>", "CDC"},
      {"<![cdata[", "delim(<) delim(!) [ ident(cdata) ["},
      {"]]", "] ]"},
      {"<!-", "delim(<) delim(!) delim(-)"},
      {"<!--", "CDO"},
      {"-->", "CDC"},
      {"->", "delim(-) delim(>)"},
      {"--x", "ident(--x)"},
      {"-5", "num(-5;1)"},
      {"#a1", "hash(a1;2)"},
      {"#1a", "hash(1a)"},
      {"#x", "hash(x;2)"},
      {"#1", "hash(1)"},
      {"#", "delim(#)"},
      {"#-", "hash(-)"},
      {"@media", "at(media)"},
      {"@1", "delim(@) num(1;1)"},
      {"~= |= ^= $= *= ||", "~= ws |= ws ^= ws $= ws *= ws ||"},
      {"~ | ^ $ *", "delim(~) ws delim(|) ws delim(^) ws delim($) ws delim(*)"},
      {"|||", "|| delim(|)"},
      {"u+1F600", "urange(1F600-1F600)"},
      {"U+??", "urange(0-FF)"},
      {"U+26-2B", "urange(26-2B)"},
      {"U+1??", "urange(100-1FF)"},
      {"u+??????", "urange(0-FFFFFF)"},
      {"u+7-3", "urange(7-3)"},
      {"u+x", "ident(u) delim(+) ident(x)"},
      {"'abc", "str(abc) eof-in-string"},
      {"'a\nb'", "bad-string ws ident(b) str() eof-in-string"},
      {"'a\\\nb'", "str(ab)"},
      {"'ab\\", "str(ab) eof-in-string"},
      {"''", "str()"},
      {"12", "num(12;1)"},
      {"12%", "pct(12;1)"},
      {"12px", "dim(12,px;1)"},
      {"1.5e3px", "dim(1.5e3,px)"},
      {"12.5e3px", "dim(12.5e3,px)"},
      {"1e", "dim(1,e;1)"},
      {"1e3", "num(1e3)"},
      {"1e+3", "num(1e+3)"},
      {"+.5", "num(+.5)"},
      {"3.", "num(3;1) delim(.)"},
      {"12\\%", "dim(12,%;1)"},
      {"url( x )", "url(x)"},
      {"url(a b)", "bad-url"},
      {"url(a b) c", "bad-url ws ident(c)"},
      {"url('x')", "fn(url) str(x) )"},
      {"url(  'x')", "fn(url) ws str(x) )"},
      {"url(   ", "url() eof-in-url"},
      {"url(", "url() eof-in-url"},
      {"URL(a\\)b)", "url(a)b)"},
      {"url(a\"b)", "bad-url"},
      {"\\41 B", "ident(AB)"},
      {"\\0", "ident(\\u{FFFD})"},
      {"\\D800", "ident(\\u{FFFD})"},
      {"\\110000", "ident(\\u{FFFD})"},
      {"\\1234567", "ident(\\u{FFFD}7)"},
      {"a\\", "ident(a\\u{FFFD})"},
      {"\\\n", "delim(\\) ws"},
      {"a(", "fn(a)"},
      {"[]{}();,:", "[ ] { } ( ) ; , :"},
      {"!", "delim(!)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokens_of(std::string(c.in)), c.out) << "input: " << c.in;
  }
}

TEST(CssTokenizer, PreprocessingNewlinesAndNul) {
  for (const std::u32string& s :
       {std::u32string(U"a\r\nb"), std::u32string(U"a\rb"), std::u32string(U"a\fb")})
    EXPECT_EQ(tokens_of(s), "ident(a) ws ident(b)");
  EXPECT_EQ(tokens_of(std::u32string(U"a\r\rb")), "ident(a) ws ident(b)");
  Store st;
  run(&st.t, U"x\r\ny");
  EXPECT_EQ(tok_source_length(&st.t), 3u);
  // NUL becomes U+FFFD, a name-start code point.
  std::u32string nul(1, U'\0');
  EXPECT_EQ(tokens_of(nul), "ident(\\u{FFFD})");
  // Surrogates and values past U+10FFFF pass through as name code points.
  EXPECT_EQ(tokens_of(std::u32string{0xD800, 0x110000}), "ident(\\u{D800}\\u{110000})");
}

TEST(CssTokenizer, PoolRangesAndReuse) {
  Store st;
  Tokens* t = &st.t;
  run(t, U"a:b");
  EXPECT_EQ(t->pool.len, 2u);
  EXPECT_EQ(tok_value_off(t, 2), 1u);
  EXPECT_EQ(tok_kind(t, 3), 0u);  // past the end
  EXPECT_EQ(tok_value_len(t, 99), 0u);
  EXPECT_EQ(tok_pool_at(t, 2), 0u);

  // A bad string and a bad url leave nothing in the pool.
  run(t, U"'ab\n");
  EXPECT_EQ(t->pool.len, 0u);
  run(t, U"url(ab cd)");
  EXPECT_EQ(describe(t), "bad-url");
  EXPECT_EQ(t->pool.len, 3u);  // only the name "url"

  // The second text replaces the first; its first value starts at 0.
  run(t, U"first second third");
  run(t, U"zz");
  EXPECT_EQ(tok_count(t), 1u);
  EXPECT_EQ(tok_value_off(t, 0), 0u);
  uint32_t* kinds_storage = t->kinds.data;
  run(t, U"y");
  EXPECT_EQ(t->kinds.data, kinds_storage);  // storage kept across runs

  // Freed, then used like a new store.
  tokens_free(t);
  EXPECT_EQ(t->pool.data, nullptr);
  EXPECT_EQ(tok_count(t), 0u);
  run(t, U"@x");
  EXPECT_EQ(describe(t), "at(x)");
}

TEST(CssTokenizer, ValueComparisons) {
  Store st;
  Tokens* t = &st.t;
  run(t, U"ODD Even");
  EXPECT_TRUE(tok_value_equals_ascii_lower(t, 0, "odd", 3));
  EXPECT_FALSE(tok_value_equals_ascii(t, 0, "odd", 3));
  EXPECT_TRUE(tok_value_equals_ascii(t, 0, "ODD", 3));
  EXPECT_TRUE(tok_value_equals_ascii_lower(t, 2, "even", 4));
  EXPECT_FALSE(tok_value_equals_ascii_lower(t, 2, "eve", 3));
  // Past the end the value is empty.
  EXPECT_TRUE(tok_value_equals_ascii(t, 9, "", 0));
  EXPECT_FALSE(tok_value_equals_ascii_lower(t, 9, "a", 1));
  // Only ASCII letters fold: U+0130 is not "i".
  run(t, U"\u0130");
  EXPECT_FALSE(tok_value_equals_ascii_lower(t, 0, "i", 1));
}

TEST(CssTokenizer, NumberValues) {
  struct Case {
    const char* in;
    double value;
    int64_t integer;
  } cases[] = {
      {"12.5e3px", 12500.0, 12},
      {"-12", -12.0, -12},
      {"+7", 7.0, 7},
      {"2.5", 2.5, 2},
      {"1e3", 1000.0, 1},
      {"1e-1", 0.1, 1},
      {".5", 0.5, 0},
      {"12345678901234", 12345678901234.0, 1234567890},
      {"50%", 50.0, 50},
  };
  for (const Case& c : cases) {
    Store st;
    run(&st.t, u32(c.in));
    EXPECT_DOUBLE_EQ(tok_number_value(&st.t, 0), c.value) << c.in;
    EXPECT_EQ(tok_number_integer(&st.t, 0), c.integer) << c.in;
  }
  Store st;
  Tokens* t = &st.t;
  // Digit by digit in doubles: 0.3 is 3 x 0.1.
  run(t, U"0.3");
  EXPECT_EQ(tok_number_value(t, 0), 3 * 0.1);
  run(t, U"1e9999 1e-400 -0");
  EXPECT_TRUE(std::isinf(tok_number_value(t, 0)));
  EXPECT_EQ(tok_number_value(t, 2), 0.0);
  EXPECT_TRUE(std::signbit(tok_number_value(t, 4)));
  EXPECT_EQ(tok_number_value(t, 99), 0.0);
  EXPECT_EQ(tok_number_integer(t, 99), 0);
}

TEST(CssTokenizer, LongNameIsOneToken) {
  std::u32string s(100000, U'a');
  Store st;
  run(&st.t, s);
  ASSERT_EQ(tok_count(&st.t), 1u);
  EXPECT_EQ(tok_value_len(&st.t, 0), 100000u);
  EXPECT_EQ(st.t.pool.len, 100000u);
}

TEST(CssTokenizer, CharacterClassesAndChecks) {
  EXPECT_FALSE(is_ident_start(kEof));
  EXPECT_TRUE(is_ident_start(0x80));
  EXPECT_FALSE(is_ident_start('-'));
  EXPECT_TRUE(is_ident_char('-'));
  EXPECT_FALSE(is_hex_digit('g'));
  EXPECT_EQ(hex_value('f'), 15u);
  EXPECT_EQ(hex_value('B'), 11u);
  EXPECT_TRUE(is_non_printable(0x7F));
  EXPECT_FALSE(is_non_printable(kEof));
  EXPECT_EQ(ascii_lower('Q'), static_cast<uint32_t>('q'));
  EXPECT_EQ(ascii_lower(0xC0), 0xC0u);
  EXPECT_TRUE(would_start_ident('-', '\\', 'x'));
  EXPECT_FALSE(would_start_ident('-', '\\', '\n'));
  EXPECT_TRUE(would_start_ident('\\', kEof, kEof));
  EXPECT_TRUE(would_start_number('-', '.', '5'));
  EXPECT_FALSE(would_start_number('+', '.', 'x'));
}
