#include "net/ws/wsframe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/crypto/sha1.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

Bytes take(rt::RtBuf* b) {
  Bytes v(b->data, b->data + b->len);
  rt::buf_free(b);
  return v;
}

Bytes frame(uint32_t op, bool fin, const Bytes& payload, const uint8_t* key) {
  rt::RtBuf out{};
  wsframe::write_frame(&out, op, fin, payload.data(), payload.size(), key);
  return take(&out);
}

std::string str(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

Bytes hello() {
  return Bytes{'H', 'e', 'l', 'l', 'o'};
}

// The examples of RFC 6455 section 5.7, written and read back.
TEST(WsFrame, Rfc6455Examples) {
  const uint8_t key[4] = {0x37, 0xfa, 0x21, 0x3d};
  EXPECT_EQ(frame(1, true, hello(), nullptr), (Bytes{0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}));
  Bytes masked{0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58};
  EXPECT_EQ(frame(1, true, hello(), key), masked);
  EXPECT_EQ(frame(1, false, Bytes{'H', 'e', 'l'}, nullptr), (Bytes{0x01, 0x03, 0x48, 0x65, 0x6c}));
  EXPECT_EQ(frame(0, true, Bytes{'l', 'o'}, nullptr), (Bytes{0x80, 0x02, 0x6c, 0x6f}));
  EXPECT_EQ(frame(9, true, hello(), nullptr), (Bytes{0x89, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}));
  EXPECT_EQ(frame(10, true, hello(), key),
            (Bytes{0x8a, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}));

  // Reading the masked one back and unmasking its payload in two pieces.
  wsframe::WsFrame f;
  wsframe::frame_new(&f);
  ASSERT_EQ(wsframe::parse_frame(masked.data(), masked.size(), &f), 1);
  EXPECT_EQ(f.fin, 1);
  EXPECT_EQ(f.opcode, 1u);
  EXPECT_EQ(f.masked, 1);
  EXPECT_EQ(f.header_len, 6u);
  EXPECT_EQ(f.payload_len, 5u);
  Bytes p(masked.begin() + 6, masked.end());
  wsframe::unmask(p.data(), 2, f.mask_key, 0);
  wsframe::unmask(p.data() + 2, 3, f.mask_key, 2);
  EXPECT_EQ(p, hello());

  Bytes b256(256, 0xAB), b64k(65536, 0xCD);
  Bytes w = frame(2, true, b256, nullptr);
  EXPECT_EQ(Bytes(w.begin(), w.begin() + 4), (Bytes{0x82, 0x7E, 0x01, 0x00}));
  EXPECT_EQ(w.size(), 260u);
  w = frame(2, true, b64k, nullptr);
  EXPECT_EQ(Bytes(w.begin(), w.begin() + 10),
            (Bytes{0x82, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(w.size(), 65546u);
  ASSERT_EQ(wsframe::parse_frame(w.data(), w.size(), &f), 1);
  EXPECT_EQ(f.header_len, 10u);
  EXPECT_EQ(f.payload_len, 65536u);
}

TEST(WsFrame, LengthForms) {
  struct Case {
    size_t n;
    Bytes head;  // without a key
  } cases[] = {
      {0, {0x82, 0x00}},
      {125, {0x82, 0x7D}},
      {126, {0x82, 0x7E, 0x00, 0x7E}},
      {65535, {0x82, 0x7E, 0xFF, 0xFF}},
      {65536, {0x82, 0x7F, 0, 0, 0, 0, 0, 1, 0, 0}},
  };
  const uint8_t key[4] = {1, 2, 3, 4};
  for (const auto& c : cases) {
    Bytes payload(c.n, 0x5A);
    Bytes w = frame(2, true, payload, nullptr);
    EXPECT_EQ(Bytes(w.begin(), w.begin() + c.head.size()), c.head) << c.n;
    w = frame(2, true, payload, key);
    Bytes masked_head = c.head;
    masked_head[1] |= 0x80;
    masked_head.insert(masked_head.end(), key, key + 4);
    ASSERT_EQ(w.size(), masked_head.size() + c.n);
    EXPECT_EQ(Bytes(w.begin(), w.begin() + masked_head.size()), masked_head) << c.n;
    wsframe::WsFrame f;
    wsframe::frame_new(&f);
    ASSERT_EQ(wsframe::parse_frame(w.data(), w.size(), &f), 1);
    EXPECT_EQ(f.payload_len, c.n);
    EXPECT_EQ(f.header_len, masked_head.size());
    Bytes p(w.begin() + f.header_len, w.end());
    wsframe::unmask(p.data(), p.size(), f.mask_key, 0);
    EXPECT_EQ(p, payload) << c.n;
  }
  // A longer length form than needed is accepted.
  Bytes longer{0x82, 0x7F, 0, 0, 0, 0, 0, 0, 0, 5};
  wsframe::WsFrame f;
  EXPECT_EQ(wsframe::parse_frame(longer.data(), longer.size(), &f), 1);
  EXPECT_EQ(f.payload_len, 5u);
}

TEST(WsFrame, ParseResults) {
  struct Case {
    Bytes in;
    int64_t result;
  } cases[] = {
      {{}, 0},
      {{0x81}, 0},
      {{0x81, 0x05, 'a', 'b', 'c', 'd', 'e'}, 1},
      {{0x81, 0x05}, 1},  // the payload itself is not needed
      {{0x82, 0x7E, 0x01}, 0},
      {{0x82, 0x7F, 0, 0, 0, 0, 0}, 0},
      {{0x82, 0x7F, 0x80, 0, 0, 0, 0, 0, 0, 0}, -1},
      {{0x82, 0x85, 1, 2, 3}, 0},  // mask key not all there
      {{0x82, 0xFE, 0, 1, 1, 2, 3}, 0},
      {{0xC1, 0x00}, -1},  // RSV1
      {{0xA1, 0x00}, -1},  // RSV2
      {{0x91, 0x00}, -1},  // RSV3
      {{0x83, 0x00}, -1},
      {{0x87, 0x00}, -1},
      {{0x8B, 0x00}, -1},
      {{0x8F, 0x00}, -1},
      {{0x09, 0x00}, -1},  // ping without FIN
      {{0x88, 0x7E, 0x00, 0x7E}, -1},
      {{0x89, 0x7D}, 1},  // ping of 125 bytes
      {{0x8A, 0x7E, 0x00, 0x7D}, 1},
      {{0x00, 0x00}, 1},
      {{0x88, 0x02, 0x03, 0xE8}, 1},
  };
  for (const auto& c : cases) {
    wsframe::WsFrame f;
    wsframe::frame_new(&f);
    int64_t r = wsframe::parse_frame(c.in.data(), c.in.size(), &f);
    EXPECT_EQ(r, c.result) << ::testing::PrintToString(c.in);
    EXPECT_EQ(f.close_code, r < 0 ? 1002u : 0u);
  }
  wsframe::WsFrame f;
  Bytes m{0x82, 0xFE, 0x00, 0x80, 9, 8, 7, 6};
  ASSERT_EQ(wsframe::parse_frame(m.data(), m.size(), &f), 1);
  EXPECT_EQ(f.header_len, 8u);
  EXPECT_EQ(f.payload_len, 128u);
  EXPECT_EQ(f.mask_key[0], 9);
  EXPECT_EQ(f.mask_key[3], 6);
}

TEST(WsFrame, Base64AndAcceptKey) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    rt::RtBuf out{};
    std::string in = c.in;
    wsframe::b64_encode(u8(in), in.size(), &out);
    EXPECT_EQ(str(take(&out)), c.out) << c.in;
  }
  rt::RtBuf out{};
  std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  wsframe::accept_key(u8(key), key.size(), &out);
  EXPECT_EQ(str(take(&out)), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  std::string spaced = " " + key;  // not trimmed
  wsframe::accept_key(u8(spaced), spaced.size(), &out);
  Bytes other = take(&out);
  EXPECT_EQ(other.size(), 28u);
  EXPECT_NE(str(other), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WsFrame, Sha1OfTheAcceptKeyInput) {
  auto hex = [](const std::string& in, size_t repeat) {
    sha1::Sha1 s;
    sha1::sha1_new(&s);
    for (size_t i = 0; i < repeat; i++) sha1::sha1_update(&s, u8(in), in.size());
    uint8_t d[20];
    sha1::sha1_final(&s, d);
    std::string h;
    for (uint8_t b : d) h += "0123456789abcdef"[b >> 4], h += "0123456789abcdef"[b & 15];
    return h;
  };
  EXPECT_EQ(hex("", 1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(hex("abc", 1), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(hex("a", 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(WsFrame, CloseCodes) {
  for (uint32_t c : {1000u, 1001u, 1002u, 1003u, 1007u, 1011u, 3000u, 4999u})
    EXPECT_TRUE(wsframe::close_code_ok(c)) << c;
  for (uint32_t c : {0u, 999u, 1004u, 1005u, 1006u, 1012u, 1015u, 2999u, 5000u, 65535u})
    EXPECT_FALSE(wsframe::close_code_ok(c)) << c;
}

TEST(WsFrame, Utf8) {
  wsframe::Utf8State s;
  wsframe::utf8_new(&s);
  EXPECT_EQ(s.need, 0u);
  EXPECT_EQ(s.lo, 0x80u);
  EXPECT_EQ(s.hi, 0xBFu);
  const uint8_t euro1[] = {0xE2, 0x82}, euro2[] = {0xAC};
  EXPECT_TRUE(wsframe::utf8_feed(&s, euro1, 2));
  EXPECT_FALSE(wsframe::utf8_complete(&s));
  EXPECT_TRUE(wsframe::utf8_feed(&s, euro2, 1));
  EXPECT_EQ(s.need, 0u);

  struct Case {
    Bytes in;
    bool valid;
  } cases[] = {
      {{}, true},
      {{'a', 'b'}, true},
      {{0xC2, 0x80}, true},
      {{0xDF, 0xBF}, true},
      {{0xE0, 0xA0, 0x80}, true},
      {{0xED, 0x9F, 0xBF}, true},
      {{0xF0, 0x90, 0x80, 0x80}, true},
      {{0xF4, 0x8F, 0xBF, 0xBF}, true},
      {{0xC0, 0x80}, false},
      {{0xC1, 0xBF}, false},
      {{0xE0, 0x80, 0x80}, false},
      {{0xED, 0xA0, 0x80}, false},  // surrogate
      {{0xF4, 0x90, 0x80, 0x80}, false},
      {{0xF5, 0x80, 0x80, 0x80}, false},
      {{0x80}, false},
      {{0xC2, 'a'}, false},
      {{0xF0, 0x9F, 0x98}, false},  // cut short
      {{0xFF}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wsframe::utf8_valid(c.in.data(), c.in.size()), c.valid)
        << ::testing::PrintToString(c.in);
  Bytes partial{0xF0, 0x9F, 0x98};
  wsframe::utf8_new(&s);
  EXPECT_TRUE(wsframe::utf8_feed(&s, partial.data(), partial.size()));
  EXPECT_FALSE(wsframe::utf8_complete(&s));
}

}  // namespace
