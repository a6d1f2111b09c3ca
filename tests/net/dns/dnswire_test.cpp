// The DNS message format: query building with letter-case randomisation,
// and the name, question and record readers on well-formed and hostile
// messages.
#include "net/dns/dnswire.h"

#include "dns_test_support.h"

namespace {

using dns_support::Msg;
using dns_support::str;
using dns_support::U;

std::vector<uint8_t> bytes_of(const rt::RtBuf& b) {
  return std::vector<uint8_t>(b.data, b.data + b.len);
}

std::vector<uint8_t> encode(const std::string& name, uint64_t bits, bool randomise, bool* ok) {
  rt::RtBuf b{nullptr, 0, 0};
  *ok = dnswire::qname_push(&b, U(name), name.size(), bits, randomise);
  std::vector<uint8_t> v = bytes_of(b);
  rt::buf_free(&b);
  return v;
}

TEST(DnsWire, BuildsAQuery) {
  rt::RtBuf q{nullptr, 0, 0};
  ASSERT_TRUE(dnswire::query_build(&q, 0xBEEF, U("example.com"), 11, 1, 0, false));
  const std::vector<uint8_t> want = {0xBE, 0xEF, 0x01, 0x00, 0x00, 0x01, 0,    0,    0,   0,
                                     0,    0,    7,    'e',  'x',  'a',  'm',  'p',  'l', 'e',
                                     3,    'c',  'o',  'm',  0,    0x00, 0x01, 0x00, 0x01};
  EXPECT_EQ(bytes_of(q), want);
  EXPECT_EQ(q.len, 29u);
  EXPECT_EQ(dnswire::hdr_id(q.data), 0xBEEFu);
  EXPECT_EQ(dnswire::hdr_flags(q.data), 0x0100u);
  EXPECT_EQ(dnswire::hdr_qd(q.data), 1u);
  EXPECT_FALSE(dnswire::is_response(q.data));

  // A trailing dot changes nothing; building again replaces the old query.
  ASSERT_TRUE(dnswire::query_build(&q, 0xBEEF, U("example.com."), 12, 1, 0, false));
  EXPECT_EQ(bytes_of(q), want);
  EXPECT_FALSE(dnswire::query_build(&q, 1, U("a..b"), 4, 28, 0, false));
  EXPECT_EQ(q.len, 12u);  // the header stays
  rt::buf_free(&q);
}

TEST(DnsWire, RandomisesLetterCase) {
  bool ok = false;
  EXPECT_EQ(encode("ab.c", 5, true, &ok), (std::vector<uint8_t>{2, 'A', 'b', 1, 'C', 0}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(encode("AB-9.C", 0, true, &ok),
            (std::vector<uint8_t>{4, 'a', 'b', '-', '9', 1, 'c', 0}));
  EXPECT_EQ(encode("Ab.C", ~0ull, false, &ok), (std::vector<uint8_t>{2, 'A', 'b', 1, 'C', 0}));
  // Digits take no letter number: bit 1 is the second letter, 'b'.
  EXPECT_EQ(encode("a1b", 2, true, &ok), (std::vector<uint8_t>{3, 'a', '1', 'B', 0}));

  std::string seventy;
  for (int i = 0; i < 70; ++i) seventy += (i == 35 ? '.' : 'q');
  std::vector<uint8_t> v = encode(seventy, ~0ull, true, &ok);
  ASSERT_TRUE(ok);
  int upper = 0;
  int lower_after_64 = 0;
  int letter = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    uint8_t c = v[i];
    if (!dnswire::is_letter(c)) continue;
    if (c == 'Q') ++upper;
    if (letter >= 64 && c == 'q') ++lower_after_64;
    ++letter;
  }
  EXPECT_EQ(upper, 64);
  EXPECT_EQ(lower_after_64, 5);
}

TEST(DnsWire, NameEncodingLimits) {
  std::string l63(63, 'a');
  std::string l64(64, 'a');
  EXPECT_EQ(dnswire::qname_len_of(U(l63), 63), 65u);
  EXPECT_EQ(dnswire::qname_len_of(U(l64), 64), 0u);
  for (const char* bad : {"", ".", ".a", "a..b", "a.."}) {
    EXPECT_EQ(dnswire::qname_len_of(U(bad), std::string(bad).size()), 0u) << bad;
  }
  // 4 labels of 63 bytes and one of 1 byte: 4*64 + 2 + 1 = 259 bytes encoded.
  std::string name = l63 + "." + l63 + "." + l63 + "." + std::string(61, 'b');
  EXPECT_EQ(dnswire::qname_len_of(U(name), name.size()), 255u);
  std::string over = l63 + "." + l63 + "." + l63 + "." + std::string(62, 'b');
  EXPECT_EQ(dnswire::qname_len_of(U(over), over.size()), 0u);
  bool ok = true;
  EXPECT_TRUE(encode(over, 0, false, &ok).empty());
  EXPECT_FALSE(ok);
}

TEST(DnsWire, WalksCompressedNames) {
  Msg m;
  m.header(1, 0x8180, 0, 0);               // 12 bytes
  m.name("www.example.com");               // at 12, 17 bytes
  m.u8(3).bytes({'f', 'o', 'o'}).ptr(16);  // at 29: foo + pointer to example.com
  m.ptr(29);                               // at 35: a pointer to a pointer
  uint64_t next = 0;
  ASSERT_TRUE(dnswire::name_skip(m.data(), m.size(), 12, next));
  EXPECT_EQ(next, 29u);
  ASSERT_TRUE(dnswire::name_skip(m.data(), m.size(), 29, next));
  EXPECT_EQ(next, 35u);
  ASSERT_TRUE(dnswire::name_skip(m.data(), m.size(), 35, next));
  EXPECT_EQ(next, 37u);  // two bytes after the first pointer

  rt::RtBuf text{nullptr, 0, 0};
  ASSERT_TRUE(dnswire::name_read(m.data(), m.size(), 35, &text, next));
  EXPECT_EQ(str(text), "foo.example.com");
  EXPECT_TRUE(dnswire::name_eq_ci(m.data(), m.size(), 35, U("FOO.Example.com.."), 17));
  EXPECT_FALSE(dnswire::name_eq_ci(m.data(), m.size(), 35, U("foo.example.co"), 14));
  EXPECT_FALSE(dnswire::name_eq_ci(m.data(), m.size(), 35, U("foo.example.comm"), 16));
  EXPECT_FALSE(dnswire::name_eq_ci(m.data(), m.size(), 35, U("fooxexample.com"), 15));

  Msg root;
  root.header(1, 0, 0, 0).u8(0);
  ASSERT_TRUE(dnswire::name_read(root.data(), root.size(), 12, &text, next));
  EXPECT_EQ(text.len, 0u);
  EXPECT_EQ(next, 13u);
  EXPECT_TRUE(dnswire::name_eq_ci(root.data(), root.size(), 12, U("."), 1));

  Msg upper;
  upper.header(1, 0, 0, 0).name("WwW.Ex");
  ASSERT_TRUE(dnswire::name_read(upper.data(), upper.size(), 12, &text, next));
  EXPECT_EQ(str(text), "www.ex");
  rt::buf_free(&text);
}

TEST(DnsWire, RefusesHostileNames) {
  struct Case {
    const char* what;
    Msg m;
    uint64_t pos;
  };
  std::vector<Case> cases;
  {
    Msg m;
    m.header(1, 0, 0, 0).ptr(12);  // points at itself
    cases.push_back({"self pointer", m, 12});
  }
  {
    Msg m;
    m.header(1, 0, 0, 0).ptr(14).name("a");  // forward pointer
    cases.push_back({"forward pointer", m, 12});
  }
  {
    Msg m;
    m.header(1, 0, 0, 0).u8(3).bytes({'a', 'b'});  // label past the end
    cases.push_back({"label past the end", m, 12});
  }
  {
    Msg m;
    m.header(1, 0, 0, 0).u8(0xC0);  // pointer without its second byte
    cases.push_back({"cut pointer", m, 12});
  }
  for (uint8_t bad : {0x40, 0x80}) {
    Msg m;
    m.header(1, 0, 0, 0).u8(bad).u8(0);
    cases.push_back({"reserved length bits", m, 12});
  }
  {
    Msg m;
    m.header(1, 0, 0, 0);
    cases.push_back({"position at the end", m, 12});
  }
  {
    // Labels adding up to more than 255 bytes of text.
    Msg m;
    m.header(1, 0, 0, 0);
    for (int i = 0; i < 5; ++i) m.u8(60).bytes(std::vector<uint8_t>(60, 'x'));
    m.u8(0);
    cases.push_back({"text over 255 bytes", m, 12});
  }
  for (Case& c : cases) {
    uint64_t next = 777;
    rt::RtBuf text{nullptr, 0, 0};
    dnswire::DnsRr rr;
    dnswire::rr_zero(rr);
    if (std::string(c.what) != "text over 255 bytes") {
      EXPECT_FALSE(dnswire::name_skip(c.m.data(), c.m.size(), c.pos, next)) << c.what;
    }
    EXPECT_FALSE(dnswire::name_read(c.m.data(), c.m.size(), c.pos, &text, next)) << c.what;
    EXPECT_FALSE(dnswire::name_eq_ci(c.m.data(), c.m.size(), c.pos, U("x"), 1)) << c.what;
    EXPECT_FALSE(dnswire::rr_read(c.m.data(), c.m.size(), c.pos, rr, next)) << c.what;
    rt::buf_free(&text);
  }
}

TEST(DnsWire, PointerAndStepLimits) {
  // A chain of backward pointers: each points at the one before it.
  auto chain = [](int pointers) {
    Msg m;
    m.header(1, 0, 0, 0).name("a");  // 12..14
    uint64_t prev = 12;
    for (int i = 0; i < pointers; ++i) {
      uint64_t here = m.size();
      m.ptr(static_cast<uint32_t>(prev));
      prev = here;
    }
    return std::make_pair(m, prev);
  };
  uint64_t next = 0;
  auto [m16, start16] = chain(16);
  EXPECT_TRUE(dnswire::name_skip(m16.data(), m16.size(), start16, next));
  EXPECT_EQ(next, start16 + 2);
  auto [m17, start17] = chain(17);
  EXPECT_FALSE(dnswire::name_skip(m17.data(), m17.size(), start17, next));

  // 512 steps pass, a 513th fails: 511 one-byte labels and the root.
  Msg steps;
  steps.header(1, 0, 0, 0);
  for (int i = 0; i < 511; ++i) steps.u8(1).u8('z');
  steps.u8(0);
  EXPECT_TRUE(dnswire::name_skip(steps.data(), steps.size(), 12, next));
  Msg more;
  more.header(1, 0, 0, 0);
  for (int i = 0; i < 512; ++i) more.u8(1).u8('z');
  more.u8(0);
  EXPECT_FALSE(dnswire::name_skip(more.data(), more.size(), 12, next));
}

TEST(DnsWire, QuestionsAndRecords) {
  rt::RtBuf q{nullptr, 0, 0};
  ASSERT_TRUE(dnswire::query_build(&q, 7, U("Ab.Example"), 10, 28, 0, false));
  Msg same;
  same.header(7, 0x8180, 1, 0).question("Ab.Example", 28);
  uint64_t end = 0;
  ASSERT_TRUE(dnswire::question_same(same.data(), same.size(), 12, q.data, q.len, 12, end));
  EXPECT_EQ(end, same.size());

  Msg other_case;
  other_case.header(7, 0x8180, 1, 0).question("ab.example", 28);
  EXPECT_FALSE(
      dnswire::question_same(other_case.data(), other_case.size(), 12, q.data, q.len, 12, end));
  Msg other_type;
  other_type.header(7, 0x8180, 1, 0).question("Ab.Example", 1);
  EXPECT_FALSE(
      dnswire::question_same(other_type.data(), other_type.size(), 12, q.data, q.len, 12, end));
  Msg compressed;
  compressed.header(7, 0x8180, 1, 0).ptr(0).u16(28).u16(1);
  EXPECT_FALSE(
      dnswire::question_same(compressed.data(), compressed.size(), 12, q.data, q.len, 12, end));
  Msg cut;
  cut.header(7, 0x8180, 1, 0).name("Ab.Example").u16(28);
  EXPECT_FALSE(dnswire::question_same(cut.data(), cut.size(), 12, q.data, q.len, 12, end));
  rt::buf_free(&q);

  Msg m;
  m.header(9, 0x8180, 1, 2).question("x.test", 1);
  uint64_t answers = m.size();
  m.a("x.test", 300, {203, 0, 113, 5});
  m.ptr(12).rr_tail(5, 60, {0});  // CNAME to the root, owner compressed
  ASSERT_TRUE(dnswire::questions_skip(m.data(), m.size(), 1, 12, end));
  EXPECT_EQ(end, answers);
  EXPECT_FALSE(dnswire::questions_skip(m.data(), m.size(), 50, 12, end));
  dnswire::DnsRr rr;
  uint64_t next = 0;
  ASSERT_TRUE(dnswire::rr_read(m.data(), m.size(), answers, rr, next));
  EXPECT_EQ(rr.name_off, answers);
  EXPECT_EQ(rr.type, 1u);
  EXPECT_EQ(rr.class_, 1u);
  EXPECT_EQ(rr.ttl, 300u);
  EXPECT_EQ(rr.rdata_len, 4u);
  EXPECT_EQ(m.b[rr.rdata_off], 203);
  ASSERT_TRUE(dnswire::rr_read(m.data(), m.size(), next, rr, next));
  EXPECT_EQ(rr.type, 5u);
  EXPECT_EQ(next, m.size());  // RDATA ending exactly at the end is fine

  Msg past;
  past.header(9, 0x8180, 0, 1).name("x").u16(1).u16(1).u32(1).u16(5).bytes({1, 2, 3, 4});
  EXPECT_FALSE(dnswire::rr_read(past.data(), past.size(), 12, rr, next));
  EXPECT_EQ(rr.type, 1u);  // fields before RDATA may be filled on failure
  Msg short_fixed;
  short_fixed.header(9, 0x8180, 0, 1).name("x").u16(1).u16(1);
  EXPECT_FALSE(dnswire::rr_read(short_fixed.data(), short_fixed.size(), 12, rr, next));
}

TEST(DnsWire, HeaderAccessors) {
  Msg m;
  m.header(0x1234, 0x8283, 1, 2, 3, 4);
  EXPECT_EQ(dnswire::hdr_id(m.data()), 0x1234u);
  EXPECT_EQ(dnswire::rcode_of(m.data()), 3u);
  EXPECT_TRUE(dnswire::is_truncated(m.data()));
  EXPECT_TRUE(dnswire::is_response(m.data()));
  EXPECT_EQ(dnswire::hdr_an(m.data()), 2u);
  EXPECT_EQ(dnswire::hdr_ns(m.data()), 3u);
  EXPECT_EQ(dnswire::hdr_ar(m.data()), 4u);
  EXPECT_EQ(dnswire::be32at(m.data(), 4), 0x00010002u);
  EXPECT_EQ(dnswire::lower('Q'), 'q');
  EXPECT_EQ(dnswire::lower('['), '[');
  EXPECT_FALSE(dnswire::is_letter('@'));
}

}  // namespace
