// The gb18030 four-byte ranges and the decoder's start position.
#include "html/encoding/gb18030.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Gb18030, RangesLookup) {
  struct Case {
    uint32_t pointer, cp;
  } cases[] = {
      {0, 0x80},
      {35, 0xA3},
      {36, 0xA5},
      {7456, 0x1E3E},
      {7457, 0xE7C7},
      {39419, 0xFFFF},
      {39420, 0xFFFFFFFF},
      {188999, 0xFFFFFFFF},
      {189000, 0x10000},
      {1237575, 0x10FFFF},
      {1237576, 0xFFFFFFFF},
      {0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(gb18030::gb18030_range_cp(c.pointer), c.cp) << c.pointer;
}

TEST(Gb18030, DecodesFromTheStartAndAppends) {
  const uint8_t bytes[] = {0xFF, 0x41, 0x81, 0x30, 0x81, 0x30, 0x80};
  mem::CpBuf b;
  mem::cp_new(&b);
  mem::cp_grow(&b, 1);
  b.data[0] = 7;
  b.len = 1;
  EXPECT_TRUE(gb18030::gb18030_decode(bytes, sizeof bytes, 1, &b));
  EXPECT_EQ(std::vector<uint32_t>(b.data, b.data + b.len),
            (std::vector<uint32_t>{7, 0x41, 0x80, 0x20AC}));
  b.len = 0;
  EXPECT_FALSE(gb18030::gb18030_decode(bytes, sizeof bytes, 0, &b));
  EXPECT_EQ(b.len, 4u);
  EXPECT_EQ(b.data[0], 0xFFFDu);
  b.len = 0;
  EXPECT_TRUE(gb18030::gb18030_decode(bytes, sizeof bytes, sizeof bytes, &b));
  EXPECT_EQ(b.len, 0u);
  mem::cp_free(&b);
}

TEST(Gb18030, ByteClasses) {
  EXPECT_EQ(gb18030::byte_at(reinterpret_cast<const uint8_t*>("ab"), 2, 1), uint32_t('b'));
  EXPECT_EQ(gb18030::byte_at(reinterpret_cast<const uint8_t*>("ab"), 2, 2), 0xFFFFFFFFu);
  EXPECT_TRUE(gb18030::is_digit_byte(0x30) && gb18030::is_digit_byte(0x39));
  EXPECT_FALSE(gb18030::is_digit_byte(0x2F) || gb18030::is_digit_byte(0x3A) ||
               gb18030::is_digit_byte(0xFFFFFFFF));
  EXPECT_TRUE(gb18030::is_lead_byte(0x81) && gb18030::is_lead_byte(0xFE));
  EXPECT_FALSE(gb18030::is_lead_byte(0x80) || gb18030::is_lead_byte(0xFF) ||
               gb18030::is_lead_byte(0xFFFFFFFF));
}

}  // namespace
