// An+B: the argument reader over token stores, name shapes, and position
// tests; conformance against the CSS parsing tests' An+B cases.
#include "css/syntax/anb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "css/selectors/sel_support.h"
#include "support/expectations.h"
#include "support/shared_data.h"

namespace {

struct Store {
  tok::Tokens t;
  explicit Store(const std::u32string& s) {
    tok::tokens_new(&t);
    tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(s.data()), s.size());
  }
  explicit Store(const std::string& s) : Store(seltest::utf8_decode(s)) {}
  ~Store() { tok::tokens_free(&t); }
};

// "a,b" for a valid argument, "fail" otherwise.
std::string read(const std::string& text) {
  Store s(text);
  anb::AnB r;
  if (!anb::anb_parse(&s.t, &r)) {
    EXPECT_EQ(r.ok, 0) << text;
    return "fail";
  }
  EXPECT_EQ(r.ok, 1) << text;
  return std::to_string(r.a) + "," + std::to_string(r.b);
}

TEST(Anb, ParseTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"odd", "2,1"},       {"EVEN", "2,0"},       {"+odd", "fail"},     {"-odd", "fail"},
      {"+even", "fail"},    {"n", "1,0"},          {"-n", "-1,0"},       {"+n", "1,0"},
      {"N+5", "1,5"},       {"n + 5", "1,5"},      {"n +5", "1,5"},      {"n + +5", "fail"},
      {"n - -5", "fail"},   {"n-3", "1,-3"},       {"n- 3", "1,-3"},     {"n -3", "1,-3"},
      {"n - 3", "1,-3"},    {"-n-3", "-1,-3"},     {"n-", "fail"},       {"n-a", "fail"},
      {"2n+1", "2,1"},      {"2n-1", "2,-1"},      {"2n- 1", "2,-1"},    {"-2n+3", "-2,3"},
      {"2N", "2,0"},        {"2.0n", "fail"},      {"2n-1-", "fail"},    {"3-n", "fail"},
      {"5", "0,5"},         {"+5", "0,5"},         {"-5", "0,-5"},       {"5.5", "fail"},
      {"5 6", "fail"},      {"  2n+1  ", "2,1"},   {"   ", "fail"},       {"", "fail"},
      {"+ n", "fail"},      {"+-n", "fail"},       {"+N+2", "1,2"},      {"+n-3", "1,-3"},
      {"2n-", "fail"},      {"2n- -1", "fail"},    {"2n -+1", "fail"},   {"-n- 4", "-1,-4"},
      {"n-12345678901", "1,-1234567890"},            {"2n+", "fail"},      {"- n", "fail"},
      {"3 n", "fail"},      {"'2n'", "fail"},      {"+5n", "5,0"},       {"1e1n", "fail"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.in), c.out) << "'" << c.in << "'";
}

TEST(Anb, Matching) {
  auto positions = [](int64_t a, int64_t b) {
    std::string out;
    for (int64_t p = 1; p <= 10; ++p)
      if (anb::anb_matches(a, b, p)) out += std::to_string(p) + " ";
    return out;
  };
  EXPECT_EQ(positions(2, 1), "1 3 5 7 9 ");
  EXPECT_EQ(positions(0, 0), "");
  EXPECT_EQ(positions(0, 3), "3 ");
  EXPECT_EQ(positions(0, -3), "");
  EXPECT_EQ(positions(-1, 3), "1 2 3 ");
  EXPECT_EQ(positions(3, -2), "1 4 7 10 ");
  EXPECT_EQ(positions(-2, -1), "");
  EXPECT_EQ(positions(1, 0), "1 2 3 4 5 6 7 8 9 10 ");
  EXPECT_EQ(positions(-2, 5), "1 3 5 ");
  EXPECT_TRUE(anb::anb_matches(1, -1234567890, 1));
  EXPECT_FALSE(anb::anb_matches(-1, -1234567890, 1));
}

TEST(Anb, NameShapes) {
  Store s("n -n n- -n- n-42 -N-7 nn n-4a - x");
  const struct {
    int32_t shape;
    int64_t digits;
  } want[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 42}, {6, 7}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  uint64_t w = 0;
  for (uint64_t i = 0; i < tok::tok_count(&s.t); ++i) {
    if (tok::tok_kind(&s.t, i) == tok::kWhitespace) continue;
    int64_t digits = -1;
    int32_t shape = anb::name_shape(&s.t, tok::tok_value_off(&s.t, i), tok::tok_value_len(&s.t, i), &digits);
    ASSERT_LT(w, sizeof want / sizeof want[0]);
    EXPECT_EQ(shape, want[w].shape) << "token " << i;
    EXPECT_EQ(digits, want[w].digits) << "token " << i;
    ++w;
  }
  EXPECT_EQ(w, sizeof want / sizeof want[0]);
  int64_t digits = -1;
  EXPECT_EQ(anb::name_shape(&s.t, 0, 0, &digits), 0);
  EXPECT_EQ(digits, 0);
}

TEST(Anb, TokenPredicates) {
  Store s("+5 -5 5 5.0 + x");
  EXPECT_TRUE(anb::is_signed_integer(&s.t, 0));
  EXPECT_FALSE(anb::is_signless_integer(&s.t, 0));
  EXPECT_TRUE(anb::is_signed_integer(&s.t, 2));
  EXPECT_TRUE(anb::is_signless_integer(&s.t, 4));
  EXPECT_FALSE(anb::is_integer_number(&s.t, 6));
  EXPECT_TRUE(anb::is_delim(&s.t, 8, '+'));
  EXPECT_FALSE(anb::is_delim(&s.t, 8, '-'));
  EXPECT_TRUE(anb::ident_equals(&s.t, 10, "x"));
  EXPECT_FALSE(anb::is_integer_number(&s.t, 99));
  anb::AnB r{5, 6, 1};
  anb::anb_new(&r);
  EXPECT_EQ(r.a, 0);
  EXPECT_EQ(r.b, 0);
  EXPECT_EQ(r.ok, 0);
}

// ---------------------------------------------------------------------------
// Conformance: An+B.json is a flat array of (input string, [a, b] or null).
// ---------------------------------------------------------------------------

struct JsonReader {
  const std::string& s;
  size_t i = 0;
  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  bool string(std::u32string* out) {
    ws();
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    std::string bytes;
    while (i < s.size() && s[i] != '"') {
      if (s[i] != '\\') {
        bytes += s[i++];
        continue;
      }
      ++i;
      if (i >= s.size()) return false;
      char e = s[i++];
      uint32_t cp = 0;
      switch (e) {
        case 'n': cp = '\n'; break;
        case 't': cp = '\t'; break;
        case 'r': cp = '\r'; break;
        case 'f': cp = '\f'; break;
        case 'b': cp = '\b'; break;
        case 'u':
          if (i + 4 > s.size()) return false;
          cp = std::stoul(s.substr(i, 4), nullptr, 16);
          i += 4;
          break;
        default: cp = static_cast<unsigned char>(e); break;
      }
      // Re-encode as UTF-8 so the whole string decodes in one go.
      if (cp < 0x80) {
        bytes += static_cast<char>(cp);
      } else if (cp < 0x800) {
        bytes += static_cast<char>(0xC0 | (cp >> 6));
        bytes += static_cast<char>(0x80 | (cp & 63));
      } else {
        bytes += static_cast<char>(0xE0 | (cp >> 12));
        bytes += static_cast<char>(0x80 | ((cp >> 6) & 63));
        bytes += static_cast<char>(0x80 | (cp & 63));
      }
    }
    ++i;
    *out = seltest::utf8_decode(bytes);
    return true;
  }
  // null, or [a, b]; false on anything else.
  bool expected(bool* valid, long long* a, long long* b) {
    ws();
    if (s.compare(i, 4, "null") == 0) {
      i += 4;
      *valid = false;
      return true;
    }
    if (i >= s.size() || s[i] != '[') return false;
    ++i;
    char* end = nullptr;
    *a = std::strtoll(s.c_str() + i, &end, 10);
    i = end - s.c_str();
    ws();
    if (s[i] != ',') return false;
    ++i;
    *b = std::strtoll(s.c_str() + i, &end, 10);
    i = end - s.c_str();
    ws();
    if (s[i] != ']') return false;
    ++i;
    *valid = true;
    return true;
  }
  bool comma_or_end() {
    ws();
    if (i < s.size() && s[i] == ',') {
      ++i;
      return true;
    }
    return false;
  }
};

TEST(AnbConformance, CssParsingTests) {
  SKIP_WITHOUT_SHARED_DATA("css-parsing-tests/An+B.json");
  std::ifstream f(testdata::path("css-parsing-tests/An+B.json"));
  std::stringstream buf;
  buf << f.rdbuf();
  std::string text = buf.str();
  JsonReader r{text};
  r.ws();
  ASSERT_EQ(text[r.i], '[');
  ++r.i;
  // Known failures are listed in expected/css-parsing.txt.
  expectations::Suite suite("css/syntax/expected/css-parsing.txt", "An+B.json:", "An+B.json");
  for (int number = 1;; ++number) {
    std::u32string input;
    if (!r.string(&input)) break;
    ASSERT_TRUE(r.comma_or_end());
    bool valid = false;
    long long a = 0, b = 0;
    ASSERT_TRUE(r.expected(&valid, &a, &b));
    Store s(input);
    anb::AnB got;
    bool ok = anb::anb_parse(&s.t, &got);
    bool same = ok == valid && (!ok || (got.a == a && got.b == b));
    suite.check("An+B.json:" + std::to_string(number), same,
                valid ? "expected valid" : "expected null");
    if (!r.comma_or_end()) break;
  }
  suite.finish();
  EXPECT_GT(suite.passed(), 100);
}

}  // namespace
