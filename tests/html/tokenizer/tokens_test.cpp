// Token sink: record format, JSON lines, attributes, parse-error positions,
// pausing and the life cycle.
#include "html/tokenizer/tokens.h"
#include "html/tokenizer/tokens_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "html/tokenizer/tokenizer.h"
#include "support/sink_support.h"

namespace {

using namespace std::string_literals;
using mem::CpBuf;
using tokens::Sink;
using namespace sink_support;

void push_all(CpBuf* b, const char* text) {
  for (; *text; text++) tokens::cp_put(b, static_cast<uint8_t>(*text));
}

std::vector<uint32_t> words(const Sink& s) {
  std::vector<uint32_t> w(s.out.len / 4);
  if (!w.empty()) std::memcpy(w.data(), s.out.data, w.size() * 4);
  return w;
}

// Reads token records back into a compact text: one item per record,
// "kind/flags@pos" then its chains in quotes.
std::string records(const Sink& s) {
  std::vector<uint32_t> w = words(s);
  std::string r;
  size_t i = 0;
  auto chain = [&]() {
    uint32_t n = w.at(i++);
    std::string t = "\"";
    for (uint32_t k = 0; k < n; k++) {
      uint32_t c = w.at(i++);
      if (c < 0x20 || c > 0x7E) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "<%X>", c);
        t += hex;
      } else {
        t += static_cast<char>(c);
      }
    }
    return t + "\"";
  };
  while (i + 4 <= w.size()) {
    uint32_t kind = w[i], flags = w[i + 1], pos = w[i + 2], count = w[i + 3];
    i += 4;
    if (!r.empty()) r += " ";
    r += std::to_string(kind) + "/" + std::to_string(flags) + "@" + std::to_string(pos);
    uint32_t chains = kind == 1 ? 1 + 2 * count : kind == 4 ? 3 : 1;
    for (uint32_t k = 0; k < chains; k++) r += chain();
  }
  return r;
}

// Tokenizes one input and returns the sink's output for it.
std::string run(Sink* s, const std::u32string& text, uint32_t mode = 0) {
  CpBuf in = view(text);
  tokens::sink_begin(s);
  uint64_t r = tokenizer::tokenize(&in, mode, s);
  if (r == 1)
    tokens::sink_end(s);
  else
    tokens::sink_abort(s);
  return s->tree_mode ? records(*s) : out_text(*s);
}

TEST(TokenRecords, SelfClosingBrIsTwentyEightBytes) {
  SinkHolder h(1);
  tokens::sink_begin(&h.s);
  tokens::tok_start(&h.s, tokens::kStartTag);
  push_all(&h.s.name, "br");
  tokens::tok_set_self_closing(&h.s, 1);
  tokens::tok_emit_at(&h.s, 5);
  const uint8_t expect[28] = {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,
                              2, 0, 0, 0, 0x62, 0, 0, 0, 0x72, 0, 0, 0};
  ASSERT_EQ(h.s.out.len, 28u);
  EXPECT_EQ(std::memcmp(h.s.out.data, expect, 28), 0);
  EXPECT_TRUE(tokens::name_is(&h.s.last_start_tag, "br", 2));
}

TEST(TokenRecords, KindsFlagsAndChains) {
  struct Case {
    std::u32string input;
    const char* records;
  } cases[] = {
      {U"<!---->", "3/0@7\"\""},
      {U"<!doctype html>", "4/4@15\"html\"\"\"\"\""},
      {U"<!doctype html", "4/6@14\"html\"\"\"\"\""},
      {U"<!DOCTYPE html PUBLIC ''>", "4/12@25\"html\"\"\"\"\""},
      {U"<!DOCTYPE html SYSTEM 'b'>", "4/20@26\"html\"\"\"\"b\""},
      {U"<a a=1 b=2 a=3>", "1/0@15\"a\"\"a\"\"1\"\"b\"\"2\""},
      {U"</p a=1/>", "2/0@9\"p\""},
      {U"x<br/>y", "5/0@6\"x\" 1/1@6\"br\" 5/0@6\"y\""},
      {U"<?php echo 1 ?>", "3/32@15\"php<0>echo 1 \""},
      {U"<?a?b?>", "3/32@7\"a<0>?b\""},
      {U"<?xml v?>", "3/0@9\"?xml v?\""},
      {U"<?a b", ""},
      {U"<?", ""},
      {U"<?1>", "3/0@4\"?1\""},
      {U"<?a?>", "3/32@5\"a<0>\""},
      {U"<?a?\?>", "3/32@6\"a<0>?\""},
      {U"<?a b>c?>", "3/32@6\"a<0>b\" 5/0@6\"c?>\""},
      {U"<?XML-stylesheet href='s'?>", "3/0@27\"?XML-stylesheet href='s'?\""},
      {U"<?xml>", "3/0@6\"?xml\""},
      {U"<?xm?>", "3/32@6\"xm<0>\""},
      {U"<?a:b?>", "3/0@7\"?a:b?\""},
      {U"<?a\0b>"s, "3/0@6\"?a<FFFD>b\""},
      {U"<?_1-x\t\0 ?>"s, "3/32@11\"_1-x<0><FFFD> \""},
  };
  for (const Case& c : cases) {
    SinkHolder h(1);
    EXPECT_EQ(run(&h.s, c.input), c.records) << c.records;
  }
}

TEST(TokenRecords, CharacterRunTakesPositionOfFlushingToken) {
  SinkHolder h(1);
  // Text, a character reference and text form one run, flushed by the tag.
  EXPECT_EQ(run(&h.s, U"a&amp;b<i>c"), "5/0@10\"a&b\" 1/0@10\"i\" 5/0@10\"c\"");
  SinkHolder empty(1);
  EXPECT_EQ(run(&empty.s, U""), "");
}

TEST(TokenSink, PausesOnlyForPausingStartTagsInTreeMode) {
  struct Case {
    const char32_t* input;
    int mode;
    bool paused;
  } cases[] = {
      {U"<script>x", 1, true},     {U"<noscript>", 1, true}, {U"<plaintext>", 1, true},
      {U"<scripts>", 1, false},    {U"<tt>", 1, false},      {U"</script>x", 1, false},
      {U"<script>x", 0, false},    {U"<script>x", 2, false},
  };
  for (const Case& c : cases) {
    SinkHolder h(c.mode);
    run(&h.s, c.input);
    EXPECT_EQ(h.s.paused != 0, c.paused) << c.mode;
  }
  SinkHolder h(1);
  EXPECT_EQ(run(&h.s, U"ab<script>x</script>"), "5/0@10\"ab\" 1/0@10\"script\"");
  EXPECT_EQ(h.s.pause_pos, 10u);
}

TEST(TokenSink, JsonTokens) {
  struct Case {
    const char32_t* input;
    const char* line;
  } cases[] = {
      {U"<br/>", "[[\"StartTag\",\"br\",{},true]]\t[]\n"},
      {U"<br>", "[[\"StartTag\",\"br\",{}]]\t[]\n"},
      {U"<a title='\"\u00e9'>", "[[\"StartTag\",\"a\",{\"title\":\"\\\"\\u00e9\"}]]\t[]\n"},
      {U"\U0001F600\n", "[[\"Character\",\"\\ud83d\\ude00\\u000a\"]]\t[]\n"},
      {U"<!DOCTYPE html>", "[[\"DOCTYPE\",\"html\",null,null,true]]\t[]\n"},
      {U"x<!--c--></a>", "[[\"Character\",\"x\"],[\"Comment\",\"c\"],[\"EndTag\",\"a\"]]\t[]\n"},
      {U"", "[]\t[]\n"},
      {U"<", "[[\"Character\",\"<\"]]\t[{\"code\":\"eof-before-tag-name\",\"line\":1,\"col\":2}]\n"},
  };
  for (const Case& c : cases) {
    SinkHolder h;
    EXPECT_EQ(run(&h.s, c.input), c.line);
  }
}

TEST(TokenSink, XmlModeCoercesTextAndComments) {
  SinkHolder h;
  h.s.xml_mode = 1;
  // Names are never coerced; text and attribute values are.
  EXPECT_EQ(run(&h.s, U"a\fb<p\x01 y=\x01>"),
            "[[\"Character\",\"a b\"],[\"StartTag\",\"p\\u0001\",{\"y\":\"\\ufffd\"}]]\t"
            "[{\"code\":\"control-character-in-input-stream\",\"line\":1,\"col\":6},"
            "{\"code\":\"control-character-in-input-stream\",\"line\":1,\"col\":10}]\n");
  h.s.out.len = 0;
  EXPECT_EQ(run(&h.s, U"<b x='\x01'><!-- a--->"),
            "[[\"StartTag\",\"b\",{\"x\":\"\\ufffd\"}],[\"Comment\",\" a- \"]]\t"
            "[{\"code\":\"control-character-in-input-stream\",\"line\":1,\"col\":7}]\n");
  h.s.out.len = 0;
  EXPECT_EQ(run(&h.s, U"<!------>"), "[[\"Comment\",\"- - \"]]\t[]\n");
  EXPECT_EQ(tokens::xml_cp(0x0D), 0xFFFDu);
  EXPECT_EQ(tokens::xml_cp(0x1FFFF), 0xFFFDu);
  EXPECT_EQ(tokens::xml_cp(0xDC00), 0xFFFDu);
  EXPECT_EQ(tokens::xml_cp(0x09), 0x09u);
  EXPECT_EQ(tokens::xml_cp(0x10FFFD), 0x10FFFDu);
}

TEST(TokenSink, AbortWritesUnsupportedLineInJsonMode) {
  SinkHolder h;
  std::u32string text = U"abc<b>";
  CpBuf in = view(text);
  tokens::sink_begin(&h.s);
  tokenizer::tokenize(&in, 0, &h.s);
  tokens::sink_abort(&h.s);
  EXPECT_EQ(out_text(h.s), "[\"NICHT-UNTERSTUETZT\"]\t[]\n");
  EXPECT_EQ(h.s.errors.len, 0u);

  SinkHolder t(1);
  tokens::sink_begin(&t.s);
  tokenizer::tokenize(&in, 0, &t.s);
  tokens::sink_abort(&t.s);
  EXPECT_EQ(t.s.out.len, 0u);
  EXPECT_EQ(t.s.aborted, 1);
}

TEST(TokenSink, CountModeCountsTokensAndWritesNothing) {
  SinkHolder h(2);
  run(&h.s, U"a<b>c</b><!--x-->");
  EXPECT_EQ(h.s.token_count, 5u);
  EXPECT_EQ(h.s.out.len, 0u);
  EXPECT_TRUE(tokens::name_is(&h.s.last_start_tag, "b", 1));
}

TEST(TokenSink, AttributesBeyondTheLimitLeaveNoTrace) {
  std::u32string text = U"<a";
  for (int i = 0; i < 300; i++) text += U" a" + std::u32string(1, U'0' + i % 10) + U"x" + std::u32string(1, U'a' + i / 10);
  // Attributes 257-300 repeat names of earlier ones: still no error.
  for (int i = 0; i < 5; i++) text += U" a0xa";
  text += U">";
  SinkHolder h(1);
  CpBuf in = view(text);
  tokens::sink_begin(&h.s);
  ASSERT_EQ(tokenizer::tokenize(&in, 0, &h.s), 1u);
  std::vector<uint32_t> w = words(h.s);
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[3], 256u);
  EXPECT_EQ(h.s.errors.len, 0u);
}

TEST(TokenSink, DuplicateAttributeKeepsFirstValue) {
  SinkHolder h;
  EXPECT_EQ(run(&h.s, U"<a href=x HREF=y>"),
            "[[\"StartTag\",\"a\",{\"href\":\"x\"}]]\t"
            "[{\"code\":\"duplicate-attribute\",\"line\":1,\"col\":15}]\n");
  EXPECT_EQ(h.s.attr_count, 2u);
  EXPECT_EQ(h.s.attrs[1].duplicate, 1);
}

TEST(TokenSink, ErrorLinesAndColumns) {
  SinkHolder h;
  std::u32string text = U"ab\ncd\U0001F600ef\ngh";
  CpBuf in = view(text);
  tokens::sink_begin(&h.s);
  tokens::sink_error_at(&h.s, 1, &in, 3);   // 'c', first of line 2
  tokens::sink_error_at(&h.s, 2, &in, 6);   // 'e', after the astral code point
  tokens::sink_error_at(&h.s, 3, &in, 5);   // backwards on the same line
  tokens::sink_error_at(&h.s, 4, &in, 1);   // back to line 1
  tokens::sink_error_at(&h.s, 5, &in, 11);  // end of input
  std::vector<uint32_t> e(h.s.errors.data, h.s.errors.data + h.s.errors.len);
  EXPECT_EQ(e, (std::vector<uint32_t>{1, 2, 1, 2, 2, 5, 3, 2, 3, 4, 1, 2, 5, 3, 3}));
}

TEST(TokenSink, ErrorNames) {
  SinkHolder h;
  tokens::sink_begin(&h.s);
  tokens::sink_error(&h.s, 0, 1, 1);
  tokens::sink_error(&h.s, 34, 2, 3);
  tokens::sink_error(&h.s, 49, 4, 5);
  tokens::sink_end(&h.s);
  EXPECT_EQ(out_text(h.s),
            "[]\t[{\"code\":\"\",\"line\":1,\"col\":1},"
            "{\"code\":\"missing-whitespace-between-doctype-public-and-system-identifiers\","
            "\"line\":2,\"col\":3},{\"code\":\"\",\"line\":4,\"col\":5}]\n");
  EXPECT_EQ(error_codes::name_chunk(1, 0), 0x632D747075726261u);  // "abrupt-c"
  EXPECT_EQ(error_codes::name_chunk(1, 4), 0u);
  EXPECT_EQ(error_codes::name_chunk(48, 8), 0u);
}

TEST(TokenSink, LinesAccumulateAndEmitWithoutKindFlushesChars) {
  SinkHolder h;
  tokens::sink_begin(&h.s);
  tokens::sink_emit_char(&h.s, 'x');
  tokens::tok_emit(&h.s);  // kind 0: the run alone
  tokens::sink_emit_char(&h.s, 'y');
  tokens::sink_end(&h.s);
  run(&h.s, U"<i>");
  EXPECT_EQ(out_text(h.s), "[[\"Character\",\"x\"],[\"Character\",\"y\"]]\t[]\n[[\"StartTag\",\"i\",{}]]\t[]\n");
}

TEST(TokenSink, InitKeepsModesAndFreeReleasesEverything) {
  Sink s;
  tokens::sink_new(&s);
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.err_line, 1u);
  s.tree_mode = 1;
  s.token_count = 7;
  tokens::sink_init(&s);
  EXPECT_EQ(s.tree_mode, 1);
  EXPECT_EQ(s.token_count, 7u);
  ASSERT_NE(s.attrs, nullptr);
  EXPECT_EQ(run(&s, U"<p a=&amp;>"), "1/0@11\"p\"\"a\"\"&\"");
  EXPECT_NE(s.entity_table, nullptr);
  tokens::sink_free(&s);
  EXPECT_EQ(s.attrs, nullptr);
  EXPECT_EQ(s.out.data, nullptr);
  EXPECT_EQ(s.name.data, nullptr);
  EXPECT_EQ(s.entity_table, nullptr);
}

}  // namespace
