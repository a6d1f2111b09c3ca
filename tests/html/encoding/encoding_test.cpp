// The parser's encoding detection: labels, byte-order marks, the meta
// prescan, the Content-Type charset search and decoding with newline
// normalisation.
#include "html/encoding/encoding.h"
#include "html/encoding/encoding_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cps = std::vector<uint32_t>;

const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

uint32_t label(const std::string& s) { return encoding::encoding_from_label(u8(s), 0, s.size()); }

std::string name(uint32_t id) {
  std::string s;
  for (uint32_t i = 0; i < encoding::encoding_name_length(id); i++) s.push_back(char(encoding::encoding_name_at(id, i)));
  return s;
}

Cps decode(uint32_t id, const std::string& bytes) {
  mem::CpBuf b;
  mem::cp_new(&b);
  encoding::decode_into(id, u8(bytes), bytes.size(), &b);
  Cps out(b.data, b.data + b.len);
  mem::cp_free(&b);
  return out;
}

// A string literal with its embedded NUL bytes.
template <size_t N>
std::string lit(const char (&s)[N]) {
  return std::string(s, N - 1);
}

Cps cps(const std::string& ascii) { return Cps(ascii.begin(), ascii.end()); }

// The label range a prescan or search found, "(none)" when it found none
// (checking that both outputs were then 0).
template <typename F>
std::string range_of(const std::string& s, F f) {
  uint64_t a = 99, z = 99;
  if (!f(u8(s), s.size(), &a, &z)) return a == 0 && z == 0 ? "(none)" : "(outputs not cleared)";
  return s.substr(a, z - a);
}

TEST(Encoding, Labels) {
  struct Case {
    const char* text;
    uint32_t id;
  } cases[] = {
      {" UTF8 ", 1},        {"utf-8", 1},       {"Latin-9", 8},      {"latin9", 8},    {"L9", 8},
      {"1252", 4},          {"US-ASCII", 4},    {"ansi_x3.4-1968", 4}, {"utf-16", 2},  {"UTF16BE", 3},
      {"x-cp1251", 5},      {"cyrillic", 7},    {"\t\n\f\r latin2", 6},
      {"utf_8", 0},         {"latin3", 0},      {"", 0},             {"  ", 0},        {"iso_8859-1", 0},
      {"l2", 0},            {"ucs-2", 0},       {"\vutf8", 0},       {"utf-8 x", 0},   {"koi8-r", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(label(c.text), c.id) << "label '" << c.text << "'";
  EXPECT_EQ(encoding::encoding_from_label(u8("utf8"), 3, 1), 0u);
  EXPECT_FALSE(encoding::range_is(u8("abc"), 2, 1, "", 0));
  EXPECT_TRUE(encoding::range_is(u8("aBc"), 0, 3, "abc", 3));
}

TEST(Encoding, Names) {
  const char* names[] = {"none",         "UTF-8",      "UTF-16LE",   "UTF-16BE",   "windows-1252",
                         "windows-1251", "ISO-8859-2", "ISO-8859-5", "ISO-8859-15"};
  for (uint32_t id = 0; id <= 8; id++) EXPECT_EQ(name(id), names[id]);
  EXPECT_EQ(name(9), "none");
  EXPECT_EQ(name(0xFFFFFFFF), "none");
}

TEST(Encoding, ByteOrderMarks) {
  struct Case {
    std::string bytes;
    uint32_t id, len;
  } cases[] = {
      {"\xEF\xBB\xBFx", 1, 3}, {"\xFF\xFEx", 2, 2}, {"\xFE\xFF", 3, 2}, {"\xEF\xBB", 0, 0},
      {"\xFF", 0, 0},          {"", 0, 0},          {"x\xFF\xFE", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoding::bom_encoding(u8(c.bytes), c.bytes.size()), c.id);
    EXPECT_EQ(encoding::bom_length(u8(c.bytes), c.bytes.size()), c.len);
  }
}

TEST(Encoding, ScanAttribute) {
  struct Case {
    std::string input;
    std::vector<std::string> want;  // name=value per attribute
    uint64_t end;                   // position after the last call
  } cases[] = {
      {" a=1 b='2 3' c=\"4\">", {"a=1", "b=2 3", "c=4"}, 18},
      {"/ /x y = z>", {"x=", "y=z"}, 10},
      {"=a=b>", {"=a=b"}, 4},
      {"a=>", {"a="}, 2},
      {"a='unclosed", {"a=unclosed"}, 11},
      {"a =", {"a="}, 3},
      {"A=B/>", {"A=B/"}, 4},
      {">", {}, 0},
      {"", {}, 0},
  };
  for (const auto& c : cases) {
    encoding::AttrScanner s = {u8(c.input), c.input.size(), 0, 0, 0, 0, 0};
    std::vector<std::string> got;
    while (encoding::scan_attribute(&s)) {
      got.push_back(c.input.substr(s.name_start, s.name_end - s.name_start) + "=" +
                    c.input.substr(s.value_start, s.value_end - s.value_start));
      ASSERT_LT(got.size(), 10u);
    }
    EXPECT_EQ(got, c.want) << c.input;
    EXPECT_EQ(s.position, c.end) << c.input;
  }
  std::string ws = " \t x";
  encoding::AttrScanner s = {u8(ws), 4, 0, 0, 0, 0, 0};
  encoding::scan_ws(&s);
  EXPECT_EQ(s.position, 3u);
  EXPECT_EQ(encoding::scan_at(&s, 0), uint32_t('x'));
  EXPECT_EQ(encoding::scan_at(&s, 1), encoding::kEnd);
}

TEST(Encoding, CharsetInContent) {
  struct Case {
    const char* content;
    uint32_t id;
    const char* label;
  } cases[] = {
      {"text/html; charset=latin2", 6, "latin2"},
      {"text/html;charset = \"utf-8\" ", 1, "utf-8"},
      {"CHARSET='iso-8859-5';x", 7, "iso-8859-5"},
      {"charsetx=utf-8; charset=latin2", 6, "latin2"},
      {"charset=koi8-r;", 0, "koi8-r"},
      {"charset='utf-8", 0, "(none)"},
      {"charset=''", 0, "(none)"},
      {"charset=", 0, "(none)"},
      {"text/html", 0, "(none)"},
      {"charse", 0, "(none)"},
  };
  for (const auto& c : cases) {
    std::string s = c.content;
    EXPECT_EQ(encoding::charset_in_content(u8(s), 0, s.size()), c.id) << s;
    EXPECT_EQ(range_of(s, [](const uint8_t* d, uint64_t n, uint64_t* a, uint64_t* z) {
                return encoding::charset_label_in_content(d, 0, n, a, z);
              }),
              c.label)
        << s;
  }
}

TEST(Encoding, HeaderLabelRange) {
  struct Case {
    const char* value;
    const char* label;
  } cases[] = {
      {"text/html; charset=utf-8", "utf-8"},
      {"text/html; charset=utf-8;foo=bar", "utf-8"},
      {"text/html; charset=\"utf-8", "utf-8"},  // an unclosed quote runs to the end
      {"text/html; charset='x' ", "x"},
      {"text/html; xcharset=koi8-r", "koi8-r"},
      {"charset = latin1 ; q=1", "latin1"},
      {"text/html", "(none)"},
      {"", "(none)"},
      {"charset=;", "(none)"},
      {"charset=\"", "(none)"},
      {"charset", "(none)"},
  };
  for (const auto& c : cases) EXPECT_EQ(range_of(c.value, encoding::header_label_range), c.label) << c.value;
}

TEST(Encoding, PrescanMeta) {
  std::string far = std::string(1024, ' ') + "<meta charset=utf-8>";
  std::string edge = std::string(1024 - 20, ' ') + "<meta charset=utf-8>";
  struct Case {
    std::string page;
    uint32_t id;
    const char* label;
  } cases[] = {
      {"<meta charset=\"utf-16\">", 1, "utf-16"},
      {"<META CHARSET=UTF-8>", 1, "UTF-8"},
      {"<meta/charset=latin2>", 6, "latin2"},
      {"<metacharset=utf-8>", 0, "(none)"},
      {far, 0, "(none)"},
      {edge, 1, "utf-8"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", 5, "windows-1251"},
      {"<meta content=\"text/html; charset=windows-1251\" HTTP-EQUIV=content-type>", 5, "windows-1251"},
      {"<meta content=\"text/html; charset=windows-1251\"><meta charset=latin2>", 6, "latin2"},
      {"<meta content='charset=iso-8859-5' http-equiv=content-type charset=latin2>", 6, "latin2"},
      {"<meta http-equiv=content-type content='charset=koi8-r'>", 0, "koi8-r"},
      {"<meta charset=koi8-r><meta charset=latin2>", 6, "koi8-r"},
      {"<meta charset=utf-8 charset=latin2>", 6, "latin2"},
      {"<meta charset=\"\"><meta charset=latin2>", 6, "latin2"},
      // A label no encoding has does not stop the search.
      {"<meta charset=bogus><meta charset=latin2>", 6, "latin2"},
      {"<meta http-equiv=content-type content='charset=bogus'><meta charset=koi8-r>", 0, "koi8-r"},
      {"<!--><meta charset=utf-8>--><meta charset=latin2>", 6, "latin2"},
      {"<!-- <meta charset=utf-8>", 0, "(none)"},
      {"<!-- -->", 0, "(none)"},
      {"<x a=\"<meta charset=utf-8>\"><meta charset=latin2>", 6, "latin2"},
      {"</p title=\">\"><meta charset=latin2>", 6, "latin2"},
      {"<?xml encoding=\"latin2\"?><meta charset=utf-8>", 1, "utf-8"},
      {"<!DOCTYPE html><meta charset=utf-8>", 1, "utf-8"},
      {"< meta charset=utf-8>", 0, "(none)"},  // not a tag: the "<" is stepped over
      {"<meta charset=utf-8", 1, "utf-8"},
      {"<meta", 0, "(none)"},
      {"", 0, "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoding::prescan_meta(u8(c.page), c.page.size()), c.id) << c.page;
    EXPECT_EQ(range_of(c.page, encoding::prescan_meta_label_range), c.label) << c.page;
  }
}

TEST(Encoding, Sniff) {
  struct Case {
    std::string page, label;
    uint32_t id;
  } cases[] = {
      {"\xFE\xFF<meta charset=latin2>", "utf-8", 3},
      {"<meta charset=latin2>", " utf-8 ", 1},
      {"<meta charset=latin2>", "koi8-r", 6},
      {"<meta charset=latin2>", "", 6},
      {"hello", "", 4},
      {"", "", 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoding::encoding_sniff(u8(c.page), c.page.size(), u8(c.label), c.label.size()), c.id) << c.page;
  }
  EXPECT_EQ(encoding::meta_fix(2), 1u);
  EXPECT_EQ(encoding::meta_fix(3), 1u);
  EXPECT_EQ(encoding::meta_fix(5), 5u);
}

TEST(Encoding, SingleByte) {
  struct Case {
    uint32_t id, byte, cp;
  } cases[] = {
      {4, 0x80, 0x20AC}, {4, 0x41, 0x41},   {5, 0xC0, 0x410},  {6, 0xA1, 0x104}, {7, 0xB0, 0x410},
      {8, 0xA4, 0x20AC}, {8, 0xFF, 0xFF},   {0, 0x80, 0x80},   {9, 0x80, 0x80},  {1, 0xE9, 0xE9},
  };
  for (const auto& c : cases) EXPECT_EQ(encoding::single_byte(c.id, c.byte), c.cp) << c.id << " " << c.byte;
}

TEST(Encoding, DecodeNormalisesNewlines) {
  struct Case {
    uint32_t id;
    std::string bytes;
    Cps want;
  } cases[] = {
      {1, "a\r\nb", cps("a\nb")},
      {1, "a\rb", cps("a\nb")},
      {1, "\r\r\n", cps("\n\n")},
      {1, "\n\r", cps("\n\n")},
      {1, "\r", cps("\n")},
      {1, "0123456\r\n89abcdef\r\nx", cps("0123456\n89abcdef\nx")},
      {1, "\r\xFF\n", {0x0A, 0xFFFD, 0x0A}},
      {4, "a\r\nb\x80", {'a', '\n', 'b', 0x20AC}},
      {2, lit("\r\0\n\0"), cps("\n")},
      {3, lit("\0\r\0\r"), cps("\n\n")},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.id, c.bytes), c.want) << c.bytes;
  mem::CpBuf b;
  mem::cp_new(&b);
  bool cr = false;
  encoding::push_norm(&b, '\r', &cr);
  EXPECT_TRUE(cr);
  encoding::push_norm(&b, '\n', &cr);
  EXPECT_FALSE(cr);
  encoding::push_norm(&b, '\n', &cr);
  EXPECT_EQ(Cps(b.data, b.data + b.len), cps("\n\n"));
  mem::cp_free(&b);
}

TEST(Encoding, DecodeBytes) {
  struct Case {
    uint32_t id;
    std::string bytes;
    Cps want;
  } cases[] = {
      {1, "\xE2\x82\xAC", {0x20AC}},
      {1, "\xE2\x82\x41", {0xFFFD, 0xFFFD, 'A'}},
      {1, "\xF0\x9F\x98", {0xFFFD, 0xFFFD, 0xFFFD}},
      {1, "\xC0\x80", {0xFFFD, 0xFFFD}},
      {1, "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {1, "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {1, "\xF0\x9F\x98\x80", {0x1F600}},
      {1, "\xEF\xBB\xBF" "a", {'a'}},
      {4, "\xEF\xBB\xBF" "a", {'a'}},                 // any mark is skipped, whatever the id
      {1, "\xFF\xFE" "a", {'a'}},
      {2, "\x3D\xD8", {0xD83D}},                       // unpaired surrogates pass through
      {2, lit("\x3D\xD8\x00\xDE"), {0x1F600}},
      {3, lit("\xDC\x00\x00\x41"), {0xDC00, 'A'}},
      {2, lit("A\0B"), {'A'}},                              // an odd final byte is dropped
      {99, "\xE9", {0xE9}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.id, c.bytes), c.want) << c.id << " " << c.bytes;
}

}  // namespace
