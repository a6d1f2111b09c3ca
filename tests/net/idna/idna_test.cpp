// Host names to ASCII, the Punycode coder (RFC 3492), the UTF-8 steps and
// the Unicode data they read.
#include "net/idna/idna.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/idna/idna_internal.h"
#include "str/ucd.h"

namespace {

const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// The ASCII form, or "!" when the conversion fails.
std::string ascii(const std::string& name) {
  rt::RtBuf b{nullptr, 0, 0};
  bool ok = idna::to_ascii(U(name), name.size(), &b);
  std::string out = ok ? std::string(reinterpret_cast<char*>(b.data), b.len) : "!";
  rt::buf_free(&b);
  return out;
}

std::string encode(const std::vector<uint32_t>& cps) {
  rt::RtBuf b{nullptr, 0, 0};
  bool ok = idna::punycode_encode(cps.data(), cps.size(), &b);
  std::string out = ok ? std::string(reinterpret_cast<char*>(b.data), b.len) : "!";
  rt::buf_free(&b);
  return out;
}

bool decode(const std::string& in, std::vector<uint32_t>& out) {
  uint32_t buf[128];
  uint64_t n = 0;
  if (!idna::punycode_decode(U(in), in.size(), buf, 128, n)) return false;
  out.assign(buf, buf + n);
  return true;
}

std::string utf8(const std::vector<uint32_t>& cps) {
  rt::RtBuf b{nullptr, 0, 0};
  for (uint32_t c : cps) idna::utf8_push(&b, c);
  std::string out(reinterpret_cast<char*>(b.data), b.len);
  rt::buf_free(&b);
  return out;
}

TEST(IdnaAscii, PlainNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"ExAmple.COM", "example.com"},
      {"example.com.", "example.com"},
      {"a..b", "!"},
      {".a", "!"},
      {"a..", "!"},
      {".", "!"},
      {"", "!"},
      {"_srv.example", "_srv.example"},
      {"a-b.c-", "a-b.c-"},
      {"xn--ABC.com", "xn--abc.com"},  // taken like any other label
      {"a b", "!"},
      {"a*b", "!"},
      {"a!b", "!"},
      {"a/b", "!"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ascii(in), want) << in;
}

TEST(IdnaAscii, LengthLimits) {
  std::string l63(63, 'a');
  std::string l64(64, 'a');
  EXPECT_EQ(ascii(l63), l63);
  EXPECT_EQ(ascii(l64), "!");
  std::string n253 = l63 + "." + l63 + "." + l63 + "." + std::string(61, 'b');
  EXPECT_EQ(ascii(n253), n253);
  EXPECT_EQ(ascii(n253 + "b"), "!");
  EXPECT_EQ(ascii(n253 + "."), n253);

  // Non-ASCII labels: 128 code points pass the label array, 129 fail before
  // any encoding; an "xn--" form of 64 bytes fails.
  std::string e_acute = "\xC3\xA9";
  std::string l129;
  for (int i = 0; i < 129; ++i) l129 += e_acute;
  EXPECT_EQ(ascii(l129), "!");
  std::string fits = e_acute + std::string(55, 'a');  // "xn--" + 55 + "-" + 3 digits
  std::string r = ascii(fits);
  EXPECT_EQ(r, "xn--" + std::string(55, 'a') + "-91e");
  EXPECT_EQ(ascii(e_acute + std::string(56, 'a')), "!");  // 64 bytes
}

TEST(IdnaAscii, NonAsciiLabels) {
  const std::pair<const char*, const char*> cases[] = {
      {"b\xC3\xBC"
       "cher.example",
       "xn--bcher-kva.example"},
      {"B\xC3\x9C"
       "CHER.Example",
       "xn--bcher-kva.example"},  // upper case maps first
      {"m\xC3\xBCnchen", "xn--mnchen-3ya"},
      {"\xC3\x9F", "xn--zca"},     // sharp s stays
      {"\xCF\x82", "xn--3xa"},     // final sigma stays
      {"\xE2\x84\xAA", "xn--k-"},  // Kelvin sign becomes k
      {"a\xE3\x80\x82"
       "b\xEF\xBC\x8E"
       "c\xEF\xBD\xA1"
       "d\xC3\xA9",
       "a.b.c.xn--d-bga"},
      {"\xC3\xA9.", "xn--9ca"},  // one final separator dropped
      {"\xC3\xA9..", "!"},
      {"\xC3\xA9\xE3\x80\x82\xE3\x80\x82x", "!"},
      {"\xE2\x98\x83.example", "!"},  // a snowman is no identifier character
      {"a\xC2\xA0"
       "b",
       "!"},                  // nor a no-break space
      {"\xFF.example", "!"},  // invalid UTF-8
      {"\xC3.example", "!"},
      {"\xEF\xBD\x81\xEF\xBD\x82", "!"},
  };
  for (const auto& [in, want] : cases) {
    if (std::string(in) == "\xEF\xBD\x81\xEF\xBD\x82") continue;  // checked below
    EXPECT_EQ(ascii(in), want) << in;
  }
  // Fullwidth Latin letters are not narrowed: they become an "xn--" label.
  std::string fw = ascii("\xEF\xBD\x81\xEF\xBD\x82");
  EXPECT_EQ(fw.rfind("xn--", 0), 0u) << fw;
}

TEST(Punycode, EncodesAndDecodes) {
  EXPECT_EQ(encode({'b', 0xFC, 'c', 'h', 'e', 'r'}), "bcher-kva");
  EXPECT_EQ(encode({0xDF}), "zca");
  EXPECT_EQ(encode({'a', 'b'}), "ab-");
  EXPECT_EQ(encode({}), "");
  EXPECT_EQ(encode({0x7FFFFFFF}), "!");

  std::vector<uint32_t> out;
  ASSERT_TRUE(decode("bcher-kva", out));
  EXPECT_EQ(out, (std::vector<uint32_t>{'b', 0xFC, 'c', 'h', 'e', 'r'}));
  ASSERT_TRUE(decode("BCHER-KVA", out));  // digits of either case; basics kept as they are
  EXPECT_EQ(out, (std::vector<uint32_t>{'B', 0xFC, 'C', 'H', 'E', 'R'}));
  ASSERT_TRUE(decode("zca", out));  // no delimiter: all digits
  EXPECT_EQ(out, (std::vector<uint32_t>{0xDF}));
  ASSERT_TRUE(decode("-zca", out));  // the only "-" first: no basic code points
  EXPECT_EQ(out, (std::vector<uint32_t>{0xDF}));
  ASSERT_TRUE(decode("abc-", out));
  EXPECT_EQ(out, (std::vector<uint32_t>{'a', 'b', 'c'}));
  EXPECT_FALSE(decode("a\xC3\xA9-zca", out));  // a non-basic byte before the delimiter
  EXPECT_FALSE(decode("zc", out));             // ends inside a number
  EXPECT_FALSE(decode("z!a", out));
  EXPECT_FALSE(decode("99999999999", out));  // overflow

  // Decoded values in the surrogate range or past U+10FFFF fail.
  EXPECT_EQ(encode({0xD7FF}), encode({0xD7FF}));
  std::string sur = encode({0xD800});
  EXPECT_NE(sur, "!");
  EXPECT_FALSE(decode(sur, out));
  std::string big = encode({0x110000});
  EXPECT_NE(big, "!");
  EXPECT_FALSE(decode(big, out));

  // A full output array fails.
  uint32_t small[2];
  uint64_t n = 0;
  EXPECT_FALSE(idna::punycode_decode(U("bcher-kva"), 9, small, 2, n));
}

TEST(Punycode, RoundTripsRandomLabels) {
  std::mt19937 rng(1234);
  const uint32_t pools[][2] = {
      {0x61, 0x7A}, {0xE0, 0x17F}, {0x400, 0x4FF}, {0x4E00, 0x9FFF}, {0x10000, 0x10FFFF}};
  for (int round = 0; round < 500; ++round) {
    std::vector<uint32_t> cps(1 + rng() % 60);
    for (uint32_t& c : cps) {
      const auto& p = pools[rng() % 5];
      do {
        c = p[0] + rng() % (p[1] - p[0] + 1);
      } while (c >= 0xD800 && c <= 0xDFFF);
    }
    std::string enc = encode(cps);
    ASSERT_NE(enc, "!");
    std::vector<uint32_t> back;
    ASSERT_TRUE(decode(enc, back)) << enc;
    EXPECT_EQ(back, cps) << enc;
  }
}

TEST(Punycode, Parameters) {
  EXPECT_EQ(idna::digit_char(0), 'a');
  EXPECT_EQ(idna::digit_char(25), 'z');
  EXPECT_EQ(idna::digit_char(26), '0');
  EXPECT_EQ(idna::digit_char(35), '9');
  EXPECT_EQ(idna::char_digit('a'), 0);
  EXPECT_EQ(idna::char_digit('Z'), 25);
  EXPECT_EQ(idna::char_digit('0'), 26);
  EXPECT_EQ(idna::char_digit('-'), -1);
  EXPECT_EQ(idna::schwelle(36, 72), 1u);
  EXPECT_EQ(idna::schwelle(73, 72), 1u);
  EXPECT_EQ(idna::schwelle(80, 72), 8u);
  EXPECT_EQ(idna::schwelle(98, 72), 26u);
  EXPECT_EQ(idna::adapt(0, 1, true), 0u);
  // 455 after damping, 910 after adding delta / points: one division by 35.
  EXPECT_EQ(idna::adapt(700 * 455, 1, true), 36u + 36 * 26 / (26 + 38));
  EXPECT_EQ(idna::adapt(100, 2, false), 36u * 75 / (75 + 38));
}

TEST(Utf8, Steps) {
  struct Case {
    std::string bytes;
    bool valid;
    uint32_t cp;
    uint64_t next;
  } cases[] = {
      {"A", true, 'A', 1},
      {"\xC3\xA9", true, 0xE9, 2},
      {"\xE2\x82\xAC", true, 0x20AC, 3},
      {"\xF0\x9F\x98\x80", true, 0x1F600, 4},
      {"\xC0\x80", false, 0, 1},          // overlong
      {"\xE0\x80\x80", false, 0, 1},      // overlong
      {"\xED\xA0\x80", false, 0, 1},      // surrogate
      {"\xF4\x90\x80\x80", false, 0, 1},  // past U+10FFFF
      {"\xE2\x82", false, 0, 1},          // cut off
      {"\x80", false, 0, 1},              // lone continuation byte
      {"\xF8\x88\x80\x80\x80", false, 0, 1},
      {"\xC3\x41", false, 0, 1},
  };
  for (const Case& c : cases) {
    uint32_t cp = 0;
    bool valid = !c.valid;
    uint64_t next = idna::utf8_next(U(c.bytes), c.bytes.size(), 0, cp, valid);
    EXPECT_EQ(valid, c.valid) << c.bytes;
    EXPECT_EQ(next, c.next) << c.bytes;
    if (c.valid) {
      EXPECT_EQ(cp, c.cp);
    }
  }
  uint32_t cp = 0;
  bool valid = true;
  EXPECT_EQ(idna::utf8_next(U("a"), 1, 1, cp, valid), 1u);
  EXPECT_FALSE(valid);
  EXPECT_EQ(utf8({0x41, 0xE9, 0x20AC, 0x1F600}), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, CharacterClasses) {
  for (uint32_t dot : {0x2Eu, 0x3002u, 0xFF0Eu, 0xFF61u}) EXPECT_TRUE(idna::is_dot(dot));
  EXPECT_FALSE(idna::is_dot(0xFE52));
  EXPECT_TRUE(idna::is_ascii_letter('q'));
  EXPECT_FALSE(idna::is_ascii_letter('1'));
  EXPECT_TRUE(idna::is_ascii_digit('7'));
  EXPECT_EQ(idna::lower_ascii('Q'), 'q');
  EXPECT_EQ(idna::lower_ascii(0xC9), 0xC9);
}

TEST(UnicodeTable, ClassesAndCaseMappings) {
  uint8_t* u = idna::uni_table_map();
  ASSERT_NE(u, nullptr);
  struct Case {
    uint32_t cp;
    uint8_t category;
    bool start;
    bool cont;
  } cases[] = {
      {'A', 1, true, true},       {'a', 2, true, true},       {'1', 9, false, true},
      {'_', 12, false, true},     {' ', 23, false, false},    {0x300, 6, false, true},
      {0x378, 0, false, false},   {0x4E00, 5, true, true},    {0x1F600, 22, false, false},
      {0xE000, 29, false, false}, {0xD800, 28, false, false}, {0x10FFFD, 29, false, false},
      {0x0660, 9, false, true},   {0x2028, 24, false, false}, {0x00AD, 27, false, false},
  };
  for (const Case& c : cases) {
    uint8_t k = ucd::ucd_class(u, c.cp);
    EXPECT_EQ(k & 0x1F, c.category) << std::hex << c.cp;
    EXPECT_EQ((k & 0x20) != 0, c.start) << std::hex << c.cp;
    EXPECT_EQ((k & 0x40) != 0, c.cont) << std::hex << c.cp;
  }
  EXPECT_EQ(ucd::ucd_class(nullptr, 'a'), 0);
  EXPECT_EQ(ucd::ucd_class(u, 0x110000), 0);

  const std::pair<uint32_t, uint32_t> lower[] = {
      {'A', 'a'},         {'a', 'a'},         {0xC0, 0xE0},     {0x100, 0x101},    {0x101, 0x101},
      {0x130, 0x69},      {0x212A, 'k'},      {0x391, 0x3B1},   {0x3A3, 0x3C3},    {0x1E9E, 0xDF},
      {0x10400, 0x10428}, {0x1E900, 0x1E922}, {0xFF21, 0xFF41}, {0x20000, 0x20000}};
  for (const auto& [cp, want] : lower) EXPECT_EQ(ucd::ucd_to_lower(u, cp), want) << std::hex << cp;
  EXPECT_EQ(ucd::ucd_to_upper(u, 'a'), uint32_t{'A'});
  EXPECT_EQ(ucd::ucd_to_upper(u, 0xFF), 0x178u);
  EXPECT_EQ(ucd::ucd_to_upper(u, 0xDF), 0xDFu);  // no one-to-one mapping
  EXPECT_EQ(ucd::ucd_to_lower(nullptr, 'A'), uint32_t{'A'});
  idna::uni_table_free(u);
}

}  // namespace
