// Character references: named and numeric decoding, the attribute-value
// rule, parse errors, and the per-sink table.
#include "html/tokenizer/entities.h"
#include "html/tokenizer/entities_internal.h"

// Before the test headers: they may bring the C library's system-call macros.
#include "html/tokenizer/tokenizer.h"
#include "lib/gc/rt.h"
#include "support/sink_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using mem::CpBuf;
using tokens::Sink;
using namespace sink_support;

std::u32string text_of(const CpBuf& b) { return std::u32string(b.data, b.data + b.len); }

struct Result {
  std::u32string out;
  uint64_t next;
  std::vector<uint32_t> errors;  // code, position (column - 1 on line 1)
};

// Decodes the reference after the "&" at the start of `input` (the "&" is
// position 0), in text or in an attribute value.
Result decode(Sink* s, const std::u32string& input, bool attribute) {
  CpBuf in = view(input);
  tokens::sink_begin(s);
  tokens::tok_start(s, tokens::kStartTag);
  if (attribute) tokens::tok_attr_start(s);
  Result r;
  r.next = entities::reference(&in, 1, attribute, s, attribute);
  r.out = attribute ? text_of(s->attrs[0].value) : text_of(s->chars);
  for (uint64_t i = 0; i + 2 < s->errors.len; i += 3) {
    r.errors.push_back(s->errors.data[i]);
    r.errors.push_back(s->errors.data[i + 2] - 1);
  }
  return r;
}

TEST(Entities, Decoding) {
  struct Case {
    const char32_t* input;
    bool attribute;
    const char32_t* out;
    uint64_t next;
    std::vector<uint32_t> errors;
  } cases[] = {
      {U"&", false, U"&", 1, {}},
      {U"& x", false, U"&", 1, {}},
      {U"&<", false, U"&", 1, {}},
      {U"&;", false, U"&", 1, {}},
      {U"&amp;", false, U"&", 5, {}},
      {U"&amp x", false, U"&", 4, {29, 4}},
      {U"&ampx", false, U"&", 4, {29, 4}},
      {U"&ampx", true, U"&amp", 4, {}},
      {U"&amp=", true, U"&amp", 4, {}},
      {U"&amp;x", true, U"&", 5, {}},
      {U"&notit;", false, U"\u00ac", 4, {29, 4}},
      {U"&notin;", false, U"\u2209", 7, {}},
      {U"&xyz;", false, U"&xyz", 4, {48, 4}},
      {U"&xyz ", false, U"&xyz", 4, {}},
      {U"&NotEqualTilde;", false, U"\u2242\u0338", 15, {}},
      {U"&CounterClockwiseContourIntegral;", false, U"\u2233", 33, {}},
      {U"&AElig", false, U"\u00c6", 6, {29, 6}},
      {U"&#", false, U"&#", 2, {4, 2}},
      {U"&#;", false, U"&#", 2, {4, 2}},
      {U"&#X;", false, U"&#X", 3, {4, 3}},
      {U"&#65", false, U"A", 4, {29, 4}},
      {U"&#x41;", false, U"A", 6, {}},
      {U"&#X41;", false, U"A", 6, {}},
      {U"&#0;", false, U"\ufffd", 4, {38, 4}},
      {U"&#x110000;", false, U"\ufffd", 10, {6, 10}},
      {U"&#99999999999999999999;", false, U"\ufffd", 23, {6, 23}},
      {U"&#xD800;", false, U"\ufffd", 8, {39, 8}},
      {U"&#xFFFF;", false, U"\uffff", 8, {36, 8}},
      {U"&#x1FFFE;", false, U"\U0001fffe", 9, {36, 9}},
      {U"&#x80;", false, U"\u20ac", 6, {8, 6}},
      {U"&#x81;", false, U"\u0081", 6, {8, 6}},
      {U"&#x9F;", false, U"\u0178", 6, {8, 6}},
      {U"&#13;", false, U"\r", 5, {8, 5}},
      {U"&#9;", false, U"\t", 4, {}},
      {U"&#10;", false, U"\n", 5, {}},
      {U"&#32;", false, U" ", 5, {}},
      {U"&#127;", false, U"\u007f", 6, {8, 6}},
      {U"&#0", false, U"\ufffd", 3, {29, 3, 38, 3}},
      {U"&#x10FFFF;", true, U"\U0010ffff", 10, {36, 10}},
  };
  for (const Case& c : cases) {
    SinkHolder h;
    Result r = decode(&h.s, c.input, c.attribute);
    std::string label(c.input, c.input + std::u32string(c.input).size());
    EXPECT_EQ(r.out, c.out) << label;
    EXPECT_EQ(r.next, c.next) << label;
    EXPECT_EQ(r.errors, c.errors) << label;
  }
}

TEST(Entities, LongUnknownRunIsCopiedWhole) {
  SinkHolder h;
  std::u32string input = U"&" + std::u32string(40, U'q') + U";";
  Result r = decode(&h.s, input, false);
  EXPECT_EQ(r.out, U"&" + std::u32string(40, U'q'));
  EXPECT_EQ(r.next, 41u);
  EXPECT_EQ(r.errors, (std::vector<uint32_t>{48, 41}));
}

TEST(Entities, OutputForARefusedAttributeIsDropped) {
  SinkHolder h;
  std::u32string input = U"&amp;";
  CpBuf in = view(input);
  tokens::sink_begin(&h.s);
  tokens::tok_start(&h.s, tokens::kStartTag);
  EXPECT_EQ(entities::reference(&in, 1, 1, &h.s, 1), 5u);  // no attribute begun
  EXPECT_EQ(h.s.chars.len, 0u);
}

TEST(Entities, TableLayoutAndLookup) {
  uint8_t* t = entities::table_build();
  ASSERT_NE(t, nullptr);
  uint64_t tag;
  std::memcpy(&tag, t, 8);
  EXPECT_EQ(tag, entities::kTag);
  // Sorted, prefix first: AElig, AElig;, AMP, AMP; ...
  EXPECT_EQ(entities::name_length(t, 0), 5);
  EXPECT_EQ(entities::name_length(t, 1), 6);
  EXPECT_EQ(entities::name_byte(t, 2, 1), 'M');
  uint32_t total = entities::name_pos(t, entities::kCount - 1) + entities::name_length(t, entities::kCount - 1);
  EXPECT_EQ(total, 16641u);
  for (uint32_t i = 1; i < entities::kCount; i++) {
    std::vector<uint32_t> name;
    for (uint32_t k = 0; k < entities::name_length(t, i); k++) name.push_back(entities::name_byte(t, i, k));
    ASSERT_EQ(entities::compare(t, i - 1, name.data(), name.size()), -1) << i;
    ASSERT_EQ(entities::lookup(t, name.data(), name.size()), i + 1) << i;
  }
  const uint32_t zwnj[] = {'z', 'w', 'n', 'j', ';'};
  uint32_t e = entities::lookup(t, zwnj, 5);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(entities::value(t, e - 1), 0x200Cu);
  const uint32_t wide[] = {0x100};
  EXPECT_EQ(entities::lookup(t, wide, 1), 0u);
  EXPECT_EQ(entities::lookup(t, zwnj, 0), 0u);
  EXPECT_EQ(entities::lookup(nullptr, zwnj, 5), 0u);
  rt::heap_free(t, entities::kBlockSize);
}

TEST(Entities, EachSinkBuildsItsTableOnceAndAFailedBuildIsFinal) {
  SinkHolder a, b;
  const uint8_t* ta = entities::table(&a.s);
  ASSERT_NE(ta, nullptr);
  EXPECT_EQ(entities::table(&a.s), ta);
  const uint8_t* tb = entities::table(&b.s);
  EXPECT_NE(tb, ta);

  // A sink whose build was tried and failed: named references fail the
  // tokenizer call, nothing is appended; numeric ones still work.
  SinkHolder f;
  f.s.entities_tries = 1;
  std::u32string input = U"x&amp;y";
  CpBuf in = view(input);
  tokens::sink_begin(&f.s);
  EXPECT_EQ(entities::reference(&in, 2, 0, &f.s, 0), ~uint64_t{0});
  EXPECT_EQ(tokenizer::tokenize(&in, 0, &f.s), 0u);
  EXPECT_EQ(text_of(f.s.chars), U"x");
  std::u32string numeric = U"&#65;";
  CpBuf num = view(numeric);
  tokens::sink_begin(&f.s);
  EXPECT_EQ(tokenizer::tokenize(&num, 0, &f.s), 1u);
  EXPECT_EQ(text_of(f.s.chars), U"A");
}

TEST(Entities, CharacterTests) {
  EXPECT_EQ(entities::hex_value('f'), 15);
  EXPECT_EQ(entities::hex_value('G'), -1);
  EXPECT_TRUE(entities::is_non_char(0xFDD0));
  EXPECT_TRUE(entities::is_non_char(0x10FFFF));
  EXPECT_FALSE(entities::is_non_char(0xFDF0));
  EXPECT_EQ(entities::numeric_map(0x8D), 0x8Du);
  EXPECT_EQ(entities::numeric_map(0x8E), 0x17Du);
  EXPECT_EQ(entities::numeric_map(0x01), 0x01u);
  EXPECT_EQ(entities::numeric_map(0xDFFF), 0xFFFDu);
}

}  // namespace
