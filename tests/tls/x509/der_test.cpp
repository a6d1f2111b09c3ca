// The DER reader: header forms that are accepted and refused, the sticky
// failure, entering and small integers.
#include "tls/x509/der.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using der::DerReader;

std::vector<uint8_t> B(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

TEST(DerRead, HeaderForms) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    uint32_t tag;
    uint64_t start;
    uint64_t len;
  };
  std::vector<uint8_t> long1 = B({0x04, 0x81, 0x80});
  long1.resize(3 + 0x80);
  std::vector<uint8_t> long2 = B({0x04, 0x82, 0x01, 0x00});
  long2.resize(4 + 256);
  const Case cases[] = {
      {"short form", B({0x02, 0x01, 0x05}), true, 0x02, 2, 1},
      {"empty contents", B({0x05, 0x00}), true, 0x05, 2, 0},
      {"one length byte", long1, true, 0x04, 3, 128},
      {"two length bytes", long2, true, 0x04, 4, 256},
      {"context tag", B({0xA3, 0x00}), true, 0xA3, 2, 0},
      {"indefinite length", B({0x30, 0x80, 0x00, 0x00}), false, 0, 0, 0},
      {"five length bytes", B({0x04, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}), false, 0, 0, 0},
      {"non-minimal one byte", B({0x04, 0x81, 0x7F}), false, 0, 0, 0},
      {"leading zero", B({0x04, 0x82, 0x00, 0x80}), false, 0, 0, 0},
      {"high tag number", B({0x1F, 0x01, 0x00}), false, 0, 0, 0},
      {"high tag number, context class", B({0xBF, 0x01, 0x00}), false, 0, 0, 0},
      {"contents past the end", B({0x04, 0x03, 0x01, 0x02}), false, 0, 0, 0},
      {"length bytes past the end", B({0x04, 0x82, 0x01}), false, 0, 0, 0},
      {"one byte only", B({0x04}), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DerReader r = der::der_open(c.bytes.data(), 0, c.bytes.size());
    uint32_t tag = 99;
    uint64_t start = 99;
    uint64_t len = 99;
    EXPECT_EQ(der::der_read(r, &tag, &start, &len), c.ok) << c.what;
    EXPECT_EQ(r.ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(tag, c.tag) << c.what;
      EXPECT_EQ(start, c.start) << c.what;
      EXPECT_EQ(len, c.len) << c.what;
      EXPECT_EQ(r.pos, c.start + c.len) << c.what;
    } else {
      EXPECT_EQ(tag, 99u) << c.what << ": outputs stay unwritten";
      // The failure is sticky even for a well-formed element.
      EXPECT_FALSE(der::der_skip(r)) << c.what;
      EXPECT_EQ(der::der_peek(r), 0u) << c.what;
    }
  }
}

TEST(DerRead, RangeLimitsTheReader) {
  // The element fits the buffer but not the reader's range.
  std::vector<uint8_t> b = B({0x30, 0x02, 0x05, 0x00, 0x04, 0x00});
  DerReader r = der::der_open(b.data(), 0, 3);
  EXPECT_FALSE(der::der_skip(r));
  DerReader whole = der::der_open(b.data(), 0, b.size());
  EXPECT_EQ(der::der_rest(whole), 6u);
  EXPECT_TRUE(der::der_skip(whole));
  EXPECT_EQ(der::der_peek(whole), 0x04u);
  EXPECT_TRUE(der::der_skip(whole));
  EXPECT_TRUE(der::der_done(whole));
  EXPECT_EQ(der::der_rest(whole), 0u);
  EXPECT_EQ(der::der_peek(whole), 0u);
}

TEST(DerEnter, ChildReaderAndWrongTag) {
  std::vector<uint8_t> b = B({0x30, 0x03, 0x02, 0x01, 0x07, 0x31, 0x00});
  DerReader r = der::der_open(b.data(), 0, b.size());
  DerReader child;
  ASSERT_TRUE(der::der_enter(r, 0x30, &child));
  EXPECT_EQ(child.pos, 2u);
  EXPECT_EQ(child.end, 5u);
  uint64_t v = 0;
  EXPECT_TRUE(der::der_uint(child, &v));
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(der::der_done(child));
  // The SET is not the SEQUENCE asked for: the parent fails for good.
  EXPECT_FALSE(der::der_enter(r, 0x30, &child));
  EXPECT_FALSE(r.ok);
}

TEST(DerUint, Values) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool ok;
    uint64_t value;
    bool reader_ok;
  };
  const Case cases[] = {
      {B({0x02, 0x01, 0x00}), true, 0, true},
      {B({0x02, 0x02, 0x00, 0x80}), true, 128, true},
      {B({0x02, 0x08, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), true, 0x7FFFFFFFFFFFFFFF,
       true},
      {B({0x02, 0x01, 0x80}), false, 0, true},                          // negative
      {B({0x02, 0x00}), false, 0, true},                                // no bytes
      {B({0x02, 0x09, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}), false, 0, true},  // nine bytes
      {B({0x04, 0x01, 0x01}), false, 0, true},                          // not an INTEGER
      {B({0x02, 0x05, 0x01}), false, 0, false},                         // malformed
  };
  for (const Case& c : cases) {
    DerReader r = der::der_open(c.bytes.data(), 0, c.bytes.size());
    uint64_t v = 12345;
    EXPECT_EQ(der::der_uint(r, &v), c.ok);
    EXPECT_EQ(r.ok, c.reader_ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

}  // namespace
