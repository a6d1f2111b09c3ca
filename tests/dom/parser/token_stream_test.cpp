#include "dom/parser/token_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace token_stream;

namespace {

// Builds token records in the little-endian word format.
struct Records {
  std::vector<uint8_t> bytes;
  void word(uint32_t w) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  void str(const char* s) {
    uint32_t n = 0;
    while (s[n] != 0) ++n;
    word(n);
    for (uint32_t i = 0; i < n; ++i) word(static_cast<uint8_t>(s[i]));
  }
  void header(uint32_t kind, uint32_t flags, uint32_t pos, uint32_t count) {
    word(kind), word(flags), word(pos), word(count);
  }
};

std::vector<uint32_t> read_str(const TokenStream* r, uint64_t off) {
  std::vector<uint32_t> out;
  uint32_t n = chain_length(r, off);
  for (uint32_t i = 0; i < n; ++i) out.push_back(chain_cp(r, off, i));
  return out;
}

std::vector<uint32_t> cps(const char* s) {
  std::vector<uint32_t> out;
  for (; *s; ++s) out.push_back(static_cast<uint8_t>(*s));
  return out;
}

}  // namespace

TEST(TokenStream, EmptyBufferEndsAtOnce) {
  TokenStream r;
  stream_new(&r);
  stream_set(&r, nullptr, 0);
  EXPECT_TRUE(stream_am_end(&r));
  EXPECT_FALSE(stream_next(&r));
}

TEST(TokenStream, ReadsEveryKindInOrder) {
  Records b;
  b.header(1, 1, 7, 2);  // <a href=x id=""/>
  b.str("a");
  b.str("href");
  b.str("x");
  b.str("id");
  b.str("");
  b.header(5, 0, 9, 0);
  b.str("hi");
  b.header(4, 0x2 | 0x4 | 0x10, 30, 0);
  b.str("html");
  b.str("");
  b.str("about:legacy-compat");
  b.header(2, 0, 34, 0);
  b.str("a");
  b.header(3, 0x20, 40, 0);
  b.str("t");

  TokenStream r;
  stream_new(&r);
  stream_set(&r, b.bytes.data(), b.bytes.size());

  ASSERT_TRUE(stream_next(&r));
  EXPECT_EQ(stream_kind(&r), 1u);
  EXPECT_EQ(stream_flags(&r), 1u);
  EXPECT_EQ(stream_pos(&r), 7u);
  EXPECT_EQ(stream_nattr(&r), 2u);
  EXPECT_EQ(read_str(&r, stream_name(&r)), cps("a"));
  uint64_t a1 = stream_attr_first(&r);
  EXPECT_EQ(read_str(&r, a1), cps("href"));
  EXPECT_EQ(read_str(&r, chain_end(&r, a1)), cps("x"));
  uint64_t a2 = chain_end(&r, chain_end(&r, a1));
  EXPECT_EQ(read_str(&r, a2), cps("id"));
  // The position after a start tag is the end of its last attribute value.
  EXPECT_EQ(r.position, chain_end(&r, chain_end(&r, a2)));

  ASSERT_TRUE(stream_next(&r));
  EXPECT_EQ(stream_kind(&r), 5u);
  EXPECT_EQ(read_str(&r, stream_data(&r)), cps("hi"));

  ASSERT_TRUE(stream_next(&r));
  EXPECT_EQ(stream_kind(&r), 4u);
  EXPECT_EQ(read_str(&r, stream_name(&r)), cps("html"));
  EXPECT_EQ(read_str(&r, stream_doctype_pubid(&r)), cps(""));
  EXPECT_EQ(read_str(&r, stream_doctype_sysid(&r)), cps("about:legacy-compat"));

  ASSERT_TRUE(stream_next(&r));
  EXPECT_EQ(stream_kind(&r), 2u);
  // Reading the same record again after stream_back.
  stream_back(&r);
  ASSERT_TRUE(stream_next(&r));
  EXPECT_EQ(stream_kind(&r), 2u);
  EXPECT_EQ(stream_pos(&r), 34u);

  ASSERT_TRUE(stream_next(&r));
  EXPECT_EQ(stream_kind(&r), 3u);
  EXPECT_EQ(stream_flags(&r), 0x20u);
  EXPECT_TRUE(stream_am_end(&r));
  EXPECT_FALSE(stream_next(&r));
  EXPECT_EQ(stream_kind(&r), 3u);  // unchanged at the end
}

TEST(TokenStream, FifteenTrailingBytesAreNoRecord) {
  Records b;
  b.header(5, 0, 1, 0);
  b.str("x");
  for (int i = 0; i < 15; ++i) b.bytes.push_back(0xAB);
  TokenStream r;
  stream_new(&r);
  stream_set(&r, b.bytes.data(), b.bytes.size());
  ASSERT_TRUE(stream_next(&r));
  EXPECT_FALSE(stream_next(&r));
}

TEST(TokenStream, CutRecordReadsZerosThenEnds) {
  Records b;
  b.header(1, 0, 3, 1);
  b.str("div");
  b.word(5);  // attribute name of 5 code points, only two present
  b.word('c');
  b.word('l');
  TokenStream r;
  stream_new(&r);
  stream_set(&r, b.bytes.data(), b.bytes.size());
  ASSERT_TRUE(stream_next(&r));
  uint64_t a = stream_attr_first(&r);
  EXPECT_EQ(chain_length(&r, a), 5u);
  EXPECT_EQ(chain_cp(&r, a, 1), 'l');
  EXPECT_EQ(chain_cp(&r, a, 2), 0u);
  EXPECT_EQ(chain_cp(&r, a, UINT64_MAX), 0u);
  EXPECT_EQ(u32_at(&r, UINT64_MAX - 2), 0u);
  EXPECT_FALSE(stream_next(&r));
}

TEST(TokenStream, HugeAttributeCountInDamagedHeaderDoesNotHang) {
  Records b;
  b.header(1, 0, 0, 0xFFFFFFFFu);
  b.str("p");
  TokenStream r;
  stream_new(&r);
  stream_set(&r, b.bytes.data(), b.bytes.size());
  ASSERT_TRUE(stream_next(&r));
  EXPECT_TRUE(stream_am_end(&r));
  EXPECT_FALSE(stream_next(&r));
}
