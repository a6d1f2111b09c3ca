#include <gtest/gtest.h>

#include <string>

#include "layout/build/build.h"
#include "support/layout_fixture.h"

namespace {

cv::Cv* token(int32_t kind, const std::string& text) {
  cv::Cv* v = cv::cv_new(kind).value;
  v->text = fixture::chain_of(text);
  return v;
}

cv::Cv* list(std::initializer_list<cv::Cv*> items) {
  cv::Cv* l = cv::cv_new(48).value;
  for (cv::Cv* i : items) cv::kids_append(l, i);
  return l;
}

cv::Cv* fn(const std::string& name, std::initializer_list<cv::Cv*> args) {
  cv::Cv* f = token(43, name);
  for (cv::Cv* a : args) cv::kids_append(f, a);
  return f;
}

std::string content(const cv::Cv* v, const node::Node* element) {
  build::Result<node::Chain> r = build::content_text(v, element, fixture::names_of());
  EXPECT_EQ(r.status, 0u);
  return fixture::text_of(r.value);
}

TEST(BuildGenerated, ContentText) {
  node::Document* doc = fixture::parse("<body><p data-x=7 data-\xC3\xA9=e>");
  node::Node* p = fixture::find(doc, "p");
  cv::Cv* ws = token(22, " ");
  EXPECT_EQ(content(nullptr, p), "");
  EXPECT_EQ(content(token(5, "one"), p), "one");
  EXPECT_EQ(content(list({token(5, "a"), ws, token(11, "/"), ws, token(5, "alt")}), p), "a");
  EXPECT_EQ(content(list({token(1, "open-quote"), token(5, "q"), token(1, "CLOSE-QUOTE"),
                          token(1, "no-open-quote")}),
                    p),
            "\xE2\x80\x9Cq\xE2\x80\x9D");
  EXPECT_EQ(content(fn("attr", {ws, token(1, "data-x")}), p), "7");
  EXPECT_EQ(content(fn("ATTR", {token(1, "DATA-X")}), p), "7");
  EXPECT_EQ(content(fn("attr", {token(5, "data-x")}), p), "");
  EXPECT_EQ(content(fn("attr", {token(1, "data-missing")}), p), "");
  EXPECT_EQ(content(fn("attr", {token(1, "data-x")}), nullptr), "");
  cv::Cv* wide = token(1, "data-");
  node::chain_push(wide->text, 0x101);  // above U+00FF: names no attribute
  EXPECT_EQ(content(fn("attr", {wide}), p), "");
  cv::Cv* long_name = token(1, std::string(64, 'a'));
  EXPECT_EQ(content(fn("attr", {long_name}), p), "");
  EXPECT_EQ(content(list({token(5, "n="), fn("attr", {token(1, "data-x")}), fn("counter", {})}), p),
            "n=7");
  EXPECT_EQ(build::first_ident_arg(fn("attr", {ws, token(5, "s"), token(27, ","), token(1, "id")}))
                ->length,
            2u);
  EXPECT_EQ(build::first_ident_arg(fn("attr", {ws})), nullptr);
}

TEST(BuildGenerated, AttrNamesAboveAscii) {
  // An identifier with a Latin-1 letter names the attribute interned in UTF-8.
  node::Document* doc = fixture::parse("<body><p data-\xC3\xA9=e>");
  node::Node* p = fixture::find(doc, "p");
  cv::Cv* ident = cv::cv_new(1).value;
  node::Chain* name = node::chain_new().value;
  for (char ch : std::string("data-")) node::chain_push(name, static_cast<unsigned char>(ch));
  node::chain_push(name, 0xE9);
  ident->text = name;
  EXPECT_EQ(content(fn("attr", {ident}), p), "e");
}

TEST(BuildGenerated, ChainAppend) {
  node::Chain* d = fixture::chain_of("ab");
  EXPECT_EQ(build::chain_append_chain(nullptr, d), 0u);
  EXPECT_EQ(build::chain_append_chain(fixture::chain_of("cdefghijklmnopqrstuvwxyz0123456789"), d),
            0u);
  EXPECT_EQ(fixture::text_of(d), "abcdefghijklmnopqrstuvwxyz0123456789");
}

std::string transformed(const std::string& utf8, uint32_t mode) {
  // Decode UTF-8 into a chain.
  node::Chain* c = node::chain_new().value;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = utf8[i];
    uint32_t cp;
    int n;
    if (b < 0x80)
      cp = b, n = 1;
    else if (b < 0xE0)
      cp = b & 0x1F, n = 2;
    else if (b < 0xF0)
      cp = b & 0x0F, n = 3;
    else
      cp = b & 0x07, n = 4;
    for (int k = 1; k < n; ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    node::chain_push(c, cp);
    i += n;
  }
  build::Result<node::Text> t = build::text_transformed(c, mode);
  EXPECT_EQ(t.status, 0u);
  EXPECT_EQ(node::chain_len(t.value->data), node::chain_len(c));
  return fixture::text_of(t.value->data);
}

TEST(BuildGenerated, TextTransform) {
  struct Case {
    const char* in;
    uint32_t mode;
    const char* out;
  } cases[] = {
      {"hello world-wide web", 3, "Hello World-Wide Web"},
      {"don't", 3, "Don't"},
      {"don\xE2\x80\x99t", 3, "Don\xE2\x80\x99T"},
      {"\xC3\x89"
       "COLE \xC3\xA9"
       "cole",
       3,
       "\xC3\x89"
       "COLE \xC3\x89"
       "cole"},
      {"mIXED", 3, "MIXED"},
      {"stra\xC3\x9F"
       "e",
       1,
       "STRA\xC3\x9F"
       "E"},
      {"\xC4\xB1i", 1, "\xC4\xB1I"},
      {"\xC4\xB0", 2, "\xC4\xB0"},
      {"\xD1\x91", 1, "\xD0\x81"},
      {"\xD0\x81", 2, "\xD1\x91"},
      {"\xCF\x82\xCF\x83", 1, "\xCF\x82\xCE\xA3"},
      {"\xC3\xBF", 1, "\xC5\xB8"},
      {"\xC5\xB8", 2, "\xC3\xBF"},
      {"MiXeD", 2, "mixed"},
      {"MiXeD", 7, "MiXeD"},
      {"", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(transformed(c.in, c.mode), c.out) << c.in << " mode " << c.mode;
}

TEST(BuildGenerated, CaseMappings) {
  struct Case {
    uint32_t c, up, low;
  } cases[] = {
      {'a', 'A', 'a'},       {'Z', 'Z', 'z'},          {0xE0, 0xC0, 0xE0},    {0xF7, 0xF7, 0xF7},
      {0xD7, 0xD7, 0xD7},    {0xDF, 0xDF, 0xDF},       {0x100, 0x100, 0x101}, {0x101, 0x100, 0x101},
      {0x139, 0x139, 0x13A}, {0x13A, 0x139, 0x13A},    {0x148, 0x147, 0x148}, {0x14A, 0x14A, 0x14B},
      {0x14B, 0x14A, 0x14B}, {0x130, 0x130, 0x130},    {0x131, 0x131, 0x131}, {0x138, 0x138, 0x138},
      {0x149, 0x149, 0x149}, {0x17F, 0x17F, 0x17F},    {0x17D, 0x17D, 0x17E}, {0x17E, 0x17D, 0x17E},
      {0x3B1, 0x391, 0x3B1}, {0x3A2, 0x3A2, 0x3A2},    {0x430, 0x410, 0x430}, {0x45F, 0x40F, 0x45F},
      {0x40F, 0x40F, 0x45F}, {0x4E00, 0x4E00, 0x4E00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build::tt_upper(c.c), c.up) << std::hex << c.c;
    EXPECT_EQ(build::tt_lower(c.c), c.low) << std::hex << c.c;
  }
  struct Letter {
    uint32_t c;
    bool letter;
  } letters[] = {{'a', true},     {'Q', true},    {'7', true},     {'_', false},
                 {0xAA, false},   {0xC0, true},   {0xD7, false},   {0xF7, false},
                 {0x2019, false}, {0x2070, true}, {0x3001, false}, {0x4E00, true}};
  for (const Letter& l : letters) EXPECT_EQ(build::tt_letter(l.c), l.letter) << std::hex << l.c;
}

}  // namespace
