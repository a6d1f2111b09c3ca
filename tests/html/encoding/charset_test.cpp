// Labels, names, decoders and encoders of the WHATWG encodings.
#include "html/encoding/charset.h"
#include "html/encoding/charset_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Cps = std::vector<uint32_t>;

// "E2 82 AC" -> the three bytes.
std::string hex(const char* s) {
  std::string out;
  while (*s) {
    if (*s == ' ') {
      s++;
      continue;
    }
    out.push_back(char(std::stoi(std::string(s, 2), nullptr, 16)));
    s += 2;
  }
  return out;
}

Cps decode(uint32_t id, const std::string& bytes, bool bom, bool* ok) {
  mem::CpBuf b;
  mem::cp_new(&b);
  *ok = charset::encoding_decode(id, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bom, &b);
  Cps out(b.data, b.data + b.len);
  mem::cp_free(&b);
  return out;
}

uint32_t label(const std::string& s) {
  return charset::encoding_from_label(reinterpret_cast<const uint8_t*>(s.data()), 0, s.size());
}

std::string name(uint32_t id) {
  std::string s;
  for (uint32_t i = 0; i < charset::encoding_name_len(id); i++) s.push_back(char(charset::encoding_name_at(id, i)));
  return s;
}

std::string encode(uint32_t id, uint32_t cp) {
  uint8_t buf[8] = {};
  uint32_t n = charset::encoding_encode_char(id, cp, buf);
  return std::string(reinterpret_cast<char*>(buf), n);
}

TEST(Charset, Labels) {
  struct Case {
    std::string text;
    uint32_t id;
  } cases[] = {
      {" latin1 ", 22},
      {"UTF8", 1},
      {"unicode", 2},
      {"x-user-defined", 38},
      {"replacement", 39},
      {"866", 4},
      {"x-x-big5", 31},
      {"logical", 40},
      {"hz-gb-2312", 39},
      {"\t\n\f\rShift_JIS \n", 34},
      {"ISO-IR-101", 10},
      {"l\xC4\xB1tin1", 0},  // a non-ASCII letter never matches
      {"utf-8\v", 0},         // vertical tab is no whitespace here
      {std::string("utf-8\0", 6), 0},
      {"utf 8", 0},
      {"utf-", 0},
      {"x-x-big5x", 0},
      {"", 0},
      {"   ", 0},
      {"0", 0},
      {"zzz", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(label(c.text), c.id) << "label " << c.text;
  // A range with end before start is empty.
  const uint8_t* p = reinterpret_cast<const uint8_t*>("utf-8");
  EXPECT_EQ(charset::encoding_from_label(p, 4, 2), 0u);
  EXPECT_EQ(charset::encoding_from_label(p, 1, 5), 0u);
}

TEST(Charset, LabelCompareOrdersByLoweredBytes) {
  // Label 0 is "866", the last is "x-x-big5".
  const uint8_t* p = reinterpret_cast<const uint8_t*>("866 X-X-BIG5 86 8660");
  EXPECT_EQ(charset::label_compare(p, 0, 3, 0), 0);
  EXPECT_EQ(charset::label_compare(p, 4, 12, charset::kLabelCount - 1), 0);
  EXPECT_EQ(charset::label_compare(p, 13, 15, 0), -1);  // a prefix sorts first
  EXPECT_EQ(charset::label_compare(p, 16, 20, 0), 1);
  EXPECT_EQ(charset::label_compare(p, 0, 3, 1), -1);
}

TEST(Charset, NamesAndSupport) {
  EXPECT_EQ(name(1), "UTF-8");
  EXPECT_EQ(name(22), "windows-1252");
  EXPECT_EQ(name(34), "Shift_JIS");
  EXPECT_EQ(name(40), "ISO-8859-8-I");
  EXPECT_EQ(charset::encoding_name_len(0), 0u);
  EXPECT_EQ(charset::encoding_name_len(41), 0u);
  EXPECT_EQ(charset::encoding_name_at(0, 0), 0);
  EXPECT_EQ(charset::encoding_name_at(41, 0), 0);
  EXPECT_EQ(charset::encoding_name_at(1, 5), 0);
  for (uint32_t id = 0; id <= 42; id++) {
    bool supported = id >= 1 && id <= 40 && id != 39;
    EXPECT_EQ(charset::encoding_supported(id), supported) << id;
    bool single = (id >= 4 && id <= 30) || id == 40;
    EXPECT_EQ(charset::encoding_is_single_byte(id), single) << id;
  }
}

struct DecodeCase {
  uint32_t id;
  const char* bytes;
  bool bom;
  Cps want;
  bool ok;
};

void check(const DecodeCase* cases, size_t n) {
  for (size_t k = 0; k < n; k++) {
    const DecodeCase& c = cases[k];
    bool ok = false;
    EXPECT_EQ(decode(c.id, hex(c.bytes), c.bom, &ok), c.want) << "id " << c.id << " bytes " << c.bytes;
    EXPECT_EQ(ok, c.ok) << "id " << c.id << " bytes " << c.bytes;
  }
}

TEST(Charset, ByteOrderMarkBelongsToTheEncoding) {
  const DecodeCase cases[] = {
      {1, "EF BB BF 41", true, {0x41}, true},
      {1, "EF BB BF 41", false, {0xFEFF, 0x41}, true},
      {22, "EF BB BF 41", true, {0xEF, 0xBB, 0xBF, 0x41}, true},
      {3, "FF FE 00 41", true, {0xFFFE, 0x41}, true},
      {2, "FF FE 41 00", true, {0x41}, true},
      {3, "FE FF 00 41", true, {0x41}, true},
      {2, "FF FE", true, {}, true},
      {1, "EF BB", true, {0xFFFD, 0xFFFD}, false},
  };
  check(cases, std::size(cases));
}

TEST(Charset, Utf8) {
  const DecodeCase cases[] = {
      {1, "E2 82 AC", false, {0x20AC}, true},
      {1, "F0 9F 98 80 C2 A9 7F", false, {0x1F600, 0xA9, 0x7F}, true},
      {1, "E2 82", false, {0xFFFD, 0xFFFD}, false},
      {1, "E2 82 41", false, {0xFFFD, 0xFFFD, 0x41}, false},
      {1, "F0 9F 98", false, {0xFFFD, 0xFFFD, 0xFFFD}, false},
      {1, "C0 80", false, {0xFFFD, 0xFFFD}, false},
      {1, "E0 80 80", false, {0xFFFD, 0xFFFD, 0xFFFD}, false},
      {1, "ED A0 80 41", false, {0xFFFD, 0xFFFD, 0xFFFD, 0x41}, false},
      {1, "F4 90 80 80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, false},
      {1, "F4 8F BF BF", false, {0x10FFFF}, true},
      {1, "80 BF FE FF F5", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, false},
      {1, "C2", false, {0xFFFD}, false},
      // Long ASCII runs around a multi-byte sequence (the eight-byte path).
      {1, "41 42 43 44 45 46 47 48 49 C3 A9 4A 4B 4C 4D 4E 4F 50 51", false,
       {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51},
       true},
      // Ids that cannot be decoded fall back to UTF-8.
      {39, "E2 82 AC", false, {0x20AC}, true},
      {0, "C3 A9", false, {0xE9}, true},
      {41, "C3 A9", false, {0xE9}, true},
  };
  check(cases, std::size(cases));
}

TEST(Charset, Utf16Surrogates) {
  const DecodeCase cases[] = {
      {3, "D8 3D DE 00", false, {0x1F600}, true},
      {2, "3D D8 00 DE", false, {0x1F600}, true},
      {2, "00 DC", false, {0xFFFD}, false},
      {2, "3D D8", false, {0xFFFD}, false},
      {2, "3D D8 41 00", false, {0xFFFD, 0x41}, false},
      {2, "3D D8 3D D8 00 DE", false, {0xFFFD, 0x1F600}, false},
      {3, "DC 00 D8 3D DE 00", false, {0xFFFD, 0x1F600}, false},
      {2, "41 00 42", false, {0x41, 0xFFFD}, false},
      {2, "3D D8 00", false, {0xFFFD, 0xFFFD}, false},
      {3, "FF FF", false, {0xFFFF}, true},
  };
  check(cases, std::size(cases));
}

TEST(Charset, SingleByteAndUserDefined) {
  const DecodeCase cases[] = {
      {22, "80 81 9F E4", false, {0x20AC, 0x81, 0x178, 0xE4}, true},
      {4, "80 FF", false, {0x410, 0xA0}, true},
      {17, "C1", false, {0x430}, true},
      {14, "41 A1 C1", false, {0x41, 0xFFFD, 0x621}, false},  // ISO-8859-6 leaves A1 empty
      {29, "DB A1", false, {0xFFFD, 0xE01}, false},
      {16, "E0", false, {0x5D0}, true},
      {40, "E0", false, {0x5D0}, true},  // ISO-8859-8-I shares ISO-8859-8's table
      {38, "41 80 FF", false, {0x41, 0xF780, 0xF7FF}, true},
  };
  check(cases, std::size(cases));
  EXPECT_EQ(charset::onebyte_char(22, 0x80), 0x20ACu);
  EXPECT_EQ(charset::onebyte_char(22, 0x41), 0x41u);
  EXPECT_EQ(charset::onebyte_char(14, 0xA1), 0xFFFDu);
  EXPECT_EQ(charset::onebyte_char(31, 0xA1), 0xFFFDu);  // Big5 has no table
  EXPECT_EQ(charset::onebyte_char(0, 0x41), 0x41u);
}

TEST(Charset, Gb18030) {
  const DecodeCase cases[] = {
      {37, "80", false, {0x20AC}, true},
      {37, "81 30 81 30", false, {0x80}, true},
      {37, "84 31 A4 39", false, {0xFFFF}, true},
      {37, "84 31 A5 30 41", false, {0xFFFD, 0x41}, false},
      {37, "90 30 81 30", false, {0x10000}, true},
      {36, "90 30 81 30", false, {0x10000}, true},
      {37, "E3 32 9A 35", false, {0x10FFFF}, true},
      {37, "E3 32 9A 36", false, {0xFFFD}, false},
      {37, "81 35 F4 37", false, {0xE7C7}, true},
      {37, "A8 BC A1 A1 81 40", false, {0x1E3F, 0x3000, 0x4E02}, true},
      {37, "FF", false, {0xFFFD}, false},
      {37, "81", false, {0xFFFD}, false},
      {37, "81 30", false, {0xFFFD}, false},
      {37, "81 30 81", false, {0xFFFD}, false},
      {37, "81 30 41", false, {0xFFFD, 0x30, 0x41}, false},
      {37, "81 30 81 40", false, {0xFFFD, 0x30, 0x4E02}, false},
      {37, "81 7F", false, {0xFFFD, 0x7F}, false},
      {37, "81 FF 41", false, {0xFFFD, 0x41}, false},
  };
  check(cases, std::size(cases));
}

TEST(Charset, Big5) {
  const DecodeCase cases[] = {
      {31, "88 62 88 64 88 A3 88 A5", false, {0xCA, 0x304, 0xCA, 0x30C, 0xEA, 0x304, 0xEA, 0x30C}, true},
      {31, "A4 40 87 45 C8 7A", false, {0x4E00, 0x27267, 0x200CC}, true},
      {31, "80", false, {0xFFFD}, false},
      {31, "A4", false, {0xFFFD}, false},
      {31, "A4 3F", false, {0xFFFD, 0x3F}, false},
      {31, "A4 FF 41", false, {0xFFFD, 0x41}, false},
      // An empty pointer takes its ASCII trail byte with it.
      {31, "81 40 41", false, {0xFFFD, 0x41}, false},
  };
  check(cases, std::size(cases));
  EXPECT_EQ(charset::big5_ptr(0x88, 0x62), 1133u);
  EXPECT_EQ(charset::big5_ptr(0x88, 0x80), charset::kNone);
  EXPECT_EQ(charset::big5_ptr(0x80, 0x40), charset::kNone);
  EXPECT_EQ(charset::big5_char(0xA4, 0x40), 0x4E00u);
  EXPECT_EQ(charset::big5_char(0x81, 0x40), 0xFFFDu);
}

TEST(Charset, ShiftJis) {
  const DecodeCase cases[] = {
      {34, "F0 40 F9 FC", false, {0xE000, 0xE000 + 10715 - 8836}, true},
      {34, "80 A1 DF 5C 7E", false, {0x80, 0xFF61, 0xFF9F, 0x5C, 0x7E}, true},
      {34, "82 A0 FA 40 81 7C", false, {0x3042, 0x2170, 0xFF0D}, true},
      {34, "A0 FD FE FF", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, false},
      {34, "81", false, {0xFFFD}, false},
      {34, "81 20", false, {0xFFFD, 0x20}, false},
      {34, "81 FD 41", false, {0xFFFD, 0x41}, false},
      {34, "85 40 41", false, {0xFFFD, 0x41}, false},  // empty pointer: both bytes go
  };
  check(cases, std::size(cases));
  EXPECT_EQ(charset::sjis_char(0x82, 0xA0), 0x3042u);
  EXPECT_EQ(charset::sjis_char(0xF0, 0x40), 0xE000u);
  EXPECT_EQ(charset::sjis_char(0xA0, 0x40), 0xFFFDu);
  EXPECT_EQ(charset::sjis_char(0x82, 0x7F), 0xFFFDu);
}

TEST(Charset, EucKrAndEucJp) {
  const DecodeCase cases[] = {
      {33, "B0 A1 81 41", false, {0xAC00, 0xAC02}, true},
      {33, "80 FF", false, {0xFFFD, 0xFFFD}, false},
      {33, "81", false, {0xFFFD}, false},
      {33, "81 40", false, {0xFFFD, 0x40}, false},
      {33, "81 5B", false, {0xFFFD, 0x5B}, false},  // empty pointer, ASCII trail decoded again
      {33, "81 80 41", false, {0xFFFD, 0x41}, false},
      {32, "8E A1 A4 A2 8F B0 A1", false, {0xFF61, 0x3042, 0x4E02}, true},
      {32, "5C 7E", false, {0x5C, 0x7E}, true},
      {32, "8E", false, {0xFFFD}, false},
      {32, "8E E0", false, {0xFFFD}, false},
      {32, "8E 41", false, {0xFFFD, 0x41}, false},
      {32, "8F A1", false, {0xFFFD, 0xFFFD}, false},
      {32, "8F 41 41", false, {0xFFFD, 0x41, 0x41}, false},
      {32, "8F A1 41 42", false, {0xFFFD, 0x42}, false},  // the third byte goes with the error
      {32, "A1 41", false, {0xFFFD, 0x41}, false},
      {32, "A1 FF 41", false, {0xFFFD, 0x41}, false},
      {32, "A1", false, {0xFFFD}, false},
      {32, "A9 A1 41", false, {0xFFFD, 0x41}, false},
      {32, "80 FF", false, {0xFFFD, 0xFFFD}, false},
  };
  check(cases, std::size(cases));
  EXPECT_EQ(charset::euckr_char(0xB0, 0xA1), 0xAC00u);
  EXPECT_EQ(charset::euckr_char(0x81, 0x5B), 0xFFFDu);
  EXPECT_EQ(charset::eucjp_char(0xA4, 0xA2, 0, false), 0x3042u);
  EXPECT_EQ(charset::eucjp_char(0x8F, 0xB0, 0xA1, true), 0x4E02u);
  EXPECT_EQ(charset::eucjp_char(0x8F, 0xB0, 0x41, true), 0xFFFDu);
}

TEST(Charset, Iso2022Jp) {
  const DecodeCase cases[] = {
      {35, "1B 28 4A 5C 7E 41", false, {0xA5, 0x203E, 0x41}, true},
      {35, "5C 7E", false, {0x5C, 0x7E}, true},
      {35, "1B", false, {0xFFFD}, false},
      {35, "1B 28", false, {0xFFFD, 0x28}, false},
      {35, "1B 28 43 41", false, {0xFFFD, 0x28, 0x43, 0x41}, false},
      {35, "1B 24 42 30 21 1B 28 42", false, {0x4E9C}, true},
      {35, "1B 24 40 30 21", false, {0x4E9C}, true},
      {35, "1B 24 42 30", false, {0xFFFD}, false},
      {35, "1B 24 42 30 0A 41", false, {0xFFFD, 0xFFFD}, false},  // 41 is a lead left pending
      {35, "1B 24 42 30 1B 28 42 41", false, {0x41}, true},  // the pending lead is dropped
      {35, "1B 24 42 1B 28 42", false, {}, true},            // no output flag
      {35, "1B 24 42 0A 41", false, {0x0A, 0x41}, true},     // LF returns to ASCII
      {35, "1B 24 42 20", false, {0xFFFD}, false},
      {35, "1B 28 49 21 5F 60 0D 41", false, {0xFF61, 0xFF9F, 0xFFFD, 0x0D, 0x41}, false},
      {35, "80 0E 0F", false, {0xFFFD, 0xFFFD, 0xFFFD}, false},
      {35, "1B 24 42 22 2F", false, {0xFFFD}, false},  // empty pointer
  };
  check(cases, std::size(cases));
}

TEST(Charset, Encoders) {
  struct Case {
    uint32_t id;
    uint32_t cp;
    const char* bytes;
  } cases[] = {
      {1, 0x41, "41"},
      {1, 0xE9, "C3 A9"},
      {1, 0x20AC, "E2 82 AC"},
      {1, 0x1F600, "F0 9F 98 80"},
      {1, 0xD800, "ED A0 80"},
      {1, 0x10FFFF, "F4 8F BF BF"},
      {22, 0x20AC, "80"},
      {22, 0x81, "81"},
      {22, 0xE4, "E4"},
      {22, 0x100, ""},
      {22, 0x41, "41"},
      {14, 0xA1, ""},
      {4, 0x410, "80"},
      {34, 0xA5, "5C"},
      {34, 0x203E, "7E"},
      {34, 0x80, "80"},
      {34, 0xFF61, "A1"},
      {34, 0x2212, "81 7C"},
      {34, 0x3042, "82 A0"},
      {34, 0x2170, "FA 40"},
      {34, 0xE000, ""},
      {34, 0x5C, "5C"},
      {32, 0xFF61, "8E A1"},
      {32, 0x3042, "A4 A2"},
      {32, 0x2170, "FC F1"},
      {32, 0xA5, "5C"},
      {32, 0x2212, "A1 DD"},
      {32, 0x4E02, ""},  // jis0212 is never used for encoding
      {33, 0xAC00, "B0 A1"},
      {33, 0xAC02, "81 41"},
      {31, 0x4E00, "A4 40"},
      {31, 0x200CC, "C8 7A"},
      {31, 0x27267, ""},  // only at a pointer below 5024
      {31, 0xCA, ""},
      {38, 0xF780, "80"},
      {38, 0xF7FF, "FF"},
      {38, 0x80, ""},
      {37, 0x4E2D, ""},
      {36, 0x4E2D, ""},
      {37, 0x41, "41"},
      {35, 0x3042, ""},
      {35, 0x41, "41"},
      {2, 0xE9, ""},
      {3, 0x41, "41"},
      {39, 0xE9, ""},
      {0, 0xE9, ""},
      {41, 0xE9, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.id, c.cp), hex(c.bytes)) << "id " << c.id << " cp " << std::hex << c.cp;
}

TEST(Charset, Big5EncodesDuplicatesWithTheLowestPointer) {
  // These six appear twice at pointers 5024 and above; the lower one is used.
  struct Case {
    uint32_t cp, pointer;
  } cases[] = {{0x2550, 5247}, {0x255E, 5248}, {0x2561, 5250}, {0x256A, 5249}, {0x5341, 5287}, {0x5345, 5289}};
  for (const auto& c : cases) {
    EXPECT_EQ(charset::back_ptr(31, c.cp), c.pointer) << std::hex << c.cp;
    uint8_t b[4];
    ASSERT_EQ(charset::encoding_encode_char(31, c.cp, b), 2u);
    EXPECT_EQ(charset::big5_char(b[0], b[1]), c.cp);
  }
  EXPECT_EQ(encode(31, 0x2550), hex("A2 A4"));
}

TEST(Charset, ReverseLookups) {
  EXPECT_EQ(charset::back_ptr(34, 0x2170), 10716u);
  EXPECT_EQ(charset::back_ptr(32, 0x2170), 8634u);
  EXPECT_EQ(charset::back_ptr(33, 0xAC00), (0xB0u - 0x81) * 190 + (0xA1 - 0x41));
  EXPECT_EQ(charset::back_ptr(31, 0x4E00), (0xA4u - 0x81) * 157);
  EXPECT_EQ(charset::back_ptr(22, 0x20AC), charset::kNone);
  EXPECT_EQ(charset::back_ptr(34, 0x41), charset::kNone);
  EXPECT_EQ(charset::back_ptr(34, 0xFFFFFFFF), charset::kNone);
  EXPECT_EQ(charset::onebyte_back(22, 0x20AC), 0x80u);
  EXPECT_EQ(charset::onebyte_back(22, 0x41), 0x41u);
  EXPECT_EQ(charset::onebyte_back(22, 0x3042), charset::kNone);
  EXPECT_EQ(charset::onebyte_back(31, 0x41), charset::kNone);
  EXPECT_EQ(charset::onebyte_back(0, 0x41), charset::kNone);
}

TEST(Charset, DecodeReusesTheBuffer) {
  mem::CpBuf b;
  mem::cp_new(&b);
  std::string big(5000, 'x');
  ASSERT_TRUE(charset::encoding_decode(1, reinterpret_cast<const uint8_t*>(big.data()), big.size(), false, &b));
  EXPECT_EQ(b.len, 5000u);
  uint32_t* data = b.data;
  std::string small = hex("C3 A9");
  ASSERT_TRUE(charset::encoding_decode(22, reinterpret_cast<const uint8_t*>(small.data()), small.size(), false, &b));
  EXPECT_EQ(b.data, data);
  EXPECT_EQ(Cps(b.data, b.data + b.len), (Cps{0xC3, 0xA9}));
  ASSERT_TRUE(charset::encoding_decode(34, nullptr, 0, true, &b));
  EXPECT_EQ(b.len, 0u);
  mem::cp_free(&b);
}

}  // namespace
