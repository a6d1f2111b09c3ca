#include "net/h2/hpack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/h2/h2_support.h"

namespace {

using h2test::Bytes;
using h2test::unhex;

// Decodes one block with `d`; returns the header text, or "FAIL:" and the
// text decoded before the failure.
std::string decode(h2::HpackDec* d, const Bytes& block) {
  rt::RtBuf out{};
  bool ok = h2::h2_hpack_decode(d, block.data(), block.size(), &out);
  std::string s = h2test::text(out);
  rt::buf_free(&out);
  return ok ? s : "FAIL:" + s;
}

void check_invariants(const h2::HpackDec& d) {
  uint64_t sum = 0;
  for (uint64_t i = 0; i < d.entry_count; i++) {
    EXPECT_EQ(d.entry_off[i], sum);
    sum += d.entry_name_len[i] + d.entry_value_len[i];
  }
  EXPECT_EQ(d.storage_used, sum);
  EXPECT_EQ(d.table_size, sum + 32 * d.entry_count);
  EXPECT_LE(d.table_size, d.max_size);
}

// RFC 7541 Appendix C: each group shares one decoder; the table size after
// each block is checked as the RFC prints it.
struct Example {
  const char* wire;
  const char* text;
  uint64_t table_size;
};

void run_examples(const std::vector<Example>& blocks, const char* prefix = "") {
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  bool first = true;
  for (const Example& e : blocks) {
    std::string wire = (first ? std::string(prefix) : std::string()) + e.wire;
    first = false;
    EXPECT_EQ(decode(&d, unhex(wire)), e.text) << e.wire;
    EXPECT_EQ(d.table_size, e.table_size) << e.wire;
    check_invariants(d);
  }
}

TEST(Hpack, Rfc7541FieldExamples) {
  run_examples({{"400a637573746f6d2d6b65790d637573746f6d2d686561646572",
                 "custom-key: custom-header\r\n", 55}});
  run_examples({{"040c2f73616d706c652f70617468", ":path: /sample/path\r\n", 0}});
  run_examples({{"100870617373776f726406736563726574", "password: secret\r\n", 0}});
  run_examples({{"82", ":method: GET\r\n", 0}});
}

const char* kReq1 = ":method: GET\r\n:scheme: http\r\n:path: /\r\n:authority: www.example.com\r\n";
const char* kReq2 =
    ":method: GET\r\n:scheme: http\r\n:path: /\r\n:authority: www.example.com\r\n"
    "cache-control: no-cache\r\n";
const char* kReq3 =
    ":method: GET\r\n:scheme: https\r\n:path: /index.html\r\n:authority: www.example.com\r\n"
    "custom-key: custom-value\r\n";

TEST(Hpack, Rfc7541RequestExamples) {
  run_examples({{"828684410f7777772e6578616d706c652e636f6d", kReq1, 57},
                {"828684be58086e6f2d6361636865", kReq2, 110},
                {"828785bf400a637573746f6d2d6b65790c637573746f6d2d76616c7565", kReq3, 164}});
  run_examples({{"828684418cf1e3c2e5f23a6ba0ab90f4ff", kReq1, 57},
                {"828684be5886a8eb10649cbf", kReq2, 110},
                {"828785bf408825a849e95ba97d7f8925a849e95bb8e8b4bf", kReq3, 164}});
}

const char* kResp1 =
    ":status: 302\r\ncache-control: private\r\ndate: Mon, 21 Oct 2013 20:13:21 GMT\r\n"
    "location: https://www.example.com\r\n";
const char* kResp2 =
    ":status: 307\r\ncache-control: private\r\ndate: Mon, 21 Oct 2013 20:13:21 GMT\r\n"
    "location: https://www.example.com\r\n";
const char* kResp3 =
    ":status: 200\r\ncache-control: private\r\ndate: Mon, 21 Oct 2013 20:13:22 GMT\r\n"
    "location: https://www.example.com\r\ncontent-encoding: gzip\r\n"
    "set-cookie: foo=ASDJKHQKBZXOQWEOPIUAXQWEOIU; max-age=3600; version=1\r\n";

// The response examples run with a 256-byte table, so entries are evicted;
// the first block starts with a size update to 256 here.
TEST(Hpack, Rfc7541ResponseExamplesWithEviction) {
  run_examples(
      {{"4803333032580770726976617465611d4d6f6e2c203231204f637420323031332032303a31333a32312047"
        "4d546e1768747470733a2f2f7777772e6578616d706c652e636f6d",
        kResp1, 222},
       {"4803333037c1c0bf", kResp2, 222},
       {"88c1611d4d6f6e2c203231204f637420323031332032303a31333a323220474d54c05a04677a697077386"
        "66f6f3d4153444a4b48514b425a584f5157454f50495541585157454f49553b206d61782d6167653d3336"
        "30303b2076657273696f6e3d31",
        kResp3, 215}},
      "3fe101");
  run_examples({{"488264025885aec3771a4b6196d07abe941054d444a8200595040b8166e082a62d1bff6e919d29"
                 "ad171863c78f0b97c8e9ae82ae43d3",
                 kResp1, 222},
                {"4883640effc1c0bf", kResp2, 222},
                {"88c16196d07abe941054d444a8200595040b8166e084a62d1bffc05a839bd9ab77ad94e7821dd7f"
                 "2e6c7b335dfdfcd5b3960d5af27087f3672c1ab270fb5291f9587316065c003ed4ee5b1063d5007",
                 kResp3, 215}},
               "3fe101");
}

TEST(Hpack, BlockEdgeCases) {
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  EXPECT_EQ(decode(&d, {}), "");
  EXPECT_EQ(decode(&d, unhex("88")), ":status: 200\r\n");
  EXPECT_EQ(decode(&d, unhex("0003666f6f00")), "foo: \r\n");  // empty value
  EXPECT_EQ(decode(&d, unhex("80")), "FAIL:");                // index 0
  EXPECT_EQ(decode(&d, unhex("be")), "FAIL:");                // 62, table empty
  EXPECT_EQ(decode(&d, unhex("bf")), "FAIL:");
  // One entry: 62 names it, 63 is past the table.
  EXPECT_EQ(decode(&d, unhex("4003616263017a")), "abc: z\r\n");
  EXPECT_EQ(decode(&d, unhex("be")), "abc: z\r\n");
  EXPECT_EQ(decode(&d, unhex("bf")), "FAIL:");
  // The output keeps the lines decoded before a failure, and the entries
  // inserted before it stay.
  EXPECT_EQ(decode(&d, unhex("82 4003646566 0178 c0")), "FAIL::method: GET\r\ndef: x\r\n");
  EXPECT_EQ(d.entry_count, 2u);
  EXPECT_EQ(decode(&d, unhex("be")), "def: x\r\n");
  // Never indexed and without indexing: emitted, not inserted; a name by
  // index with a 4-bit prefix.
  EXPECT_EQ(decode(&d, unhex("1003616263 0131 0f1003 787878")), "abc: 1\r\ncontent-type: xxx\r\n");
  EXPECT_EQ(d.entry_count, 2u);
  // Truncated representations.
  for (const char* bad : {"0f", "00", "0003616263", "000361626302", "4003", "7f", "ff80"})
    EXPECT_EQ(decode(&d, unhex(bad)).substr(0, 5), "FAIL:") << bad;
}

TEST(Hpack, TableSizeUpdates) {
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  EXPECT_EQ(decode(&d, unhex("4001610162 4001630164")), "a: b\r\nc: d\r\n");
  EXPECT_EQ(d.entry_count, 2u);
  EXPECT_EQ(decode(&d, unhex("20 be")), "FAIL:");  // size 0 empties the table
  EXPECT_EQ(d.entry_count, 0u);
  EXPECT_EQ(d.table_size, 0u);
  // A size update anywhere in a block, any number of times.
  EXPECT_EQ(decode(&d, unhex("3fe11f 82 3fe11f 4001610162 be")),
            ":method: GET\r\na: b\r\na: b\r\n");
  EXPECT_EQ(decode(&d, unhex("3fe21f")), "FAIL:");  // 4097 > the limit
  h2::h2_dec_set_max(&d, 100);
  EXPECT_EQ(d.size_limit, 100u);
  EXPECT_EQ(d.max_size, 4096u);              // untouched until an update
  EXPECT_EQ(decode(&d, unhex("3f45")), "");  // exactly 100
  EXPECT_EQ(d.max_size, 100u);
  EXPECT_EQ(decode(&d, unhex("3f46")), "FAIL:");  // 101
  h2::h2_dec_set_max(&d, 1u << 20);
  EXPECT_EQ(d.size_limit, 4096u);
  // Shrinking evicts the oldest entries.
  EXPECT_EQ(decode(&d, unhex("3fe11f 4001610162 4001630164 4001650166")),
            "a: b\r\nc: d\r\ne: f\r\n");
  EXPECT_EQ(decode(&d, unhex("3f43")), "");  // 98: room for 2 entries of 34
  EXPECT_EQ(d.entry_count, 2u);
  EXPECT_EQ(decode(&d, unhex("be bf")), "e: f\r\nc: d\r\n");
  check_invariants(d);
}

TEST(Hpack, Eviction) {
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  h2::dec_insert(&d, h2test::u8("one"), 3, h2test::u8("1111"), 4);
  h2::dec_insert(&d, h2test::u8("two"), 3, h2test::u8("22"), 2);
  h2::dec_insert(&d, h2test::u8("three"), 5, h2test::u8("3"), 1);
  h2::dec_evict_oldest(&d);
  check_invariants(d);
  EXPECT_EQ(decode(&d, unhex("be bf")), "three: 3\r\ntwo: 22\r\n");
  h2::dec_evict_oldest(&d);
  h2::dec_evict_oldest(&d);
  h2::dec_evict_oldest(&d);  // nothing left: no effect
  EXPECT_EQ(d.entry_count, 0u);
  EXPECT_EQ(d.table_size, 0u);

  // An entry larger than the table empties it and is not added, but is
  // still emitted.
  h2::dec_insert(&d, h2test::u8("k"), 1, h2test::u8("v"), 1);
  std::string big =
      "40"
      "01"
      "78"
      "7f811f" +
      std::string(2 * 4096, '6');  // value of 4096 bytes
  std::string out = decode(&d, unhex(big));
  EXPECT_EQ(out.size(), 3 + 4096 + 2u);
  EXPECT_EQ(d.entry_count, 0u);
  // An entry of exactly 4096 fits alone and pushes everything else out.
  h2::dec_insert(&d, h2test::u8("k"), 1, h2test::u8("v"), 1);
  std::string name(1, 'n'), value(4096 - 32 - 1, 'w');
  h2::dec_insert(&d, h2test::u8(name), 1, h2test::u8(value), value.size());
  EXPECT_EQ(d.entry_count, 1u);
  EXPECT_EQ(d.table_size, 4096u);
  check_invariants(d);
  // Many small entries: at most 128 fit in 4096.
  h2::h2_dec_new(&d);
  for (int i = 0; i < 300; i++) h2::dec_insert(&d, nullptr, 0, nullptr, 0);
  EXPECT_EQ(d.entry_count, 128u);
  EXPECT_EQ(d.table_size, 4096u);
  check_invariants(d);
}

TEST(Hpack, Integers) {
  struct Case {
    const char* wire;
    uint32_t prefix;
    bool ok;
    uint64_t value;
    uint64_t end;
  } cases[] = {
      {"0a", 5, true, 10, 1},
      {"1f9a0a", 5, true, 1337, 3},  // RFC 7541 C.1.2
      {"2a", 8, true, 42, 1},        // C.1.3
      {"1f00", 5, true, 31, 2},
      {"1fffffffff0f", 5, true, 31 + 0xFFFFFFFFull, 6},  // five continuation bytes
      {"1fffffffffff01", 5, false, 0, 0},                // six
      {"1f", 5, false, 0, 0},
      {"1f80", 5, false, 0, 0},
      {"", 5, false, 0, 0},
  };
  for (const auto& c : cases) {
    Bytes b = unhex(c.wire);
    uint64_t pos = 0, v = 0;
    EXPECT_EQ(h2::hp_int(b.data(), b.size(), &pos, c.prefix, &v), c.ok) << c.wire;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.wire;
      EXPECT_EQ(pos, c.end) << c.wire;
    }
  }
  struct Put {
    uint8_t first;
    uint32_t prefix;
    uint64_t value;
    const char* wire;
  } puts[] = {
      {0x00, 4, 15, "0f00"}, {0x00, 4, 14, "0e"},    {0x00, 5, 1337, "1f9a0a"},
      {0x80, 7, 126, "fe"},  {0x80, 7, 127, "ff00"}, {0x40, 6, 1000000, "7f81843d"},
  };
  for (const auto& p : puts) {
    rt::RtBuf out{};
    h2::hp_put_int(&out, p.first, p.prefix, p.value);
    EXPECT_EQ(h2test::hex(h2test::bytes(out)), p.wire) << p.value;
    uint64_t pos = 0, v = 0;
    EXPECT_TRUE(h2::hp_int(out.data, out.len, &pos, p.prefix, &v));
    EXPECT_EQ(v, p.value);
    rt::buf_free(&out);
  }
}

TEST(Hpack, Huffman) {
  struct Case {
    const char* wire;
    bool ok;
    const char* text;
  } cases[] = {
      {"f1e3c2e5f23a6ba0ab90f4ff", true, "www.example.com"},
      {"a8eb10649cbf", true, "no-cache"},
      {"", true, ""},
      {"1f", true, "a"},        // 00011 + three one-bits of padding
      {"07", true, "0"},        // 00000 + 111
      {"00", false, ""},        // padding 000 is not all ones
      {"1fff", false, ""},      // 11 one-bits of padding
      {"ff", false, ""},        // 8 bits of padding
      {"fffffffc", false, ""},  // 30 one-bits: EOS
      {"fffffff0", false, ""},  // 28 ones, then padding with zeros
      {"1ffe", false, ""},      // a then 8-bit padding with a zero
  };
  for (const auto& c : cases) {
    Bytes b = unhex(c.wire);
    rt::RtBuf out{};
    EXPECT_EQ(h2::h2_huff_decode(b.data(), b.size(), &out), c.ok) << c.wire;
    if (c.ok) {
      EXPECT_EQ(h2test::text(out), c.text) << c.wire;
    }
    rt::buf_free(&out);
  }
  // A Huffman-coded empty value, and a Huffman string inside a literal.
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  EXPECT_EQ(decode(&d, unhex("0083f1e3c2 80")), "FAIL:");  // a 3-byte name cut out of a longer code
  EXPECT_EQ(decode(&d, unhex("0f2b 80")), "user-agent: \r\n");
  EXPECT_EQ(decode(&d, unhex("0f2b 81ff")), "FAIL:");
}

TEST(Hpack, HuffmanAllSymbolsThroughTheTestCases) {
  // Every byte value 0..255 in one literal: the raw value decodes as is.
  std::string all;
  for (int i = 0; i < 256; i++) all.push_back(static_cast<char>(i));
  rt::RtBuf block{};
  h2::h2_hpack_encode_lit(&block, h2test::u8("x"), 1, h2test::u8(all), all.size());
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  rt::RtBuf out{};
  EXPECT_TRUE(h2::h2_hpack_decode(&d, block.data, block.len, &out));
  EXPECT_EQ(h2test::text(out), "x: " + all + "\r\n");
  rt::buf_free(&block);
  rt::buf_free(&out);
}

TEST(Hpack, StaticNamesAndLiterals) {
  EXPECT_EQ(h2::hp_static_name(h2test::u8("accept-encoding"), 15), 16u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8("Accept-Encoding"), 15), 0u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8(":status"), 7), 8u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8(":method"), 7), 2u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8(":authority"), 10), 1u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8(":path"), 5), 4u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8(":scheme"), 7), 6u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8("www-authenticate"), 16), 61u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8("accept-encodin"), 14), 0u);
  EXPECT_EQ(h2::hp_static_name(h2test::u8(""), 0), 0u);

  rt::RtBuf out{};
  h2::h2_hpack_encode_lit(&out, h2test::u8(":method"), 7, h2test::u8("GET"), 3);
  EXPECT_EQ(h2test::hex(h2test::bytes(out)), "0203474554");
  out.len = 0;
  h2::h2_hpack_encode_lit(&out, h2test::u8("x-a"), 3, h2test::u8(""), 0);
  EXPECT_EQ(h2test::hex(h2test::bytes(out)), "0003782d6100");
  out.len = 0;
  std::string long_value(200, 'v');
  h2::h2_hpack_encode_lit(&out, h2test::u8("age"), 3, h2test::u8(long_value), 200);
  EXPECT_EQ(h2test::hex(Bytes(out.data, out.data + 3)), "0f067f");  // index 21: 15 + 6
  rt::buf_free(&out);

  rt::RtBuf name{}, value{};
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  EXPECT_TRUE(h2::dec_lookup(&d, 16, &name, &value, true));
  EXPECT_EQ(h2test::text(name), "accept-encoding");
  EXPECT_EQ(h2test::text(value), "gzip, deflate");
  EXPECT_TRUE(h2::dec_lookup(&d, 1, &name, &value, false));
  EXPECT_EQ(h2test::text(name), "accept-encoding:authority");
  EXPECT_FALSE(h2::dec_lookup(&d, 0, &name, &value, true));
  EXPECT_FALSE(h2::dec_lookup(&d, 62, &name, &value, true));
  rt::buf_free(&name);
  rt::buf_free(&value);

  uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  h2::h2_move(buf, buf + 2, 6);
  EXPECT_EQ(h2test::hex(buf, 8), "0304050607080708");
}

}  // namespace
