// The tokenizer's states, modes, input checks, pause and time slicing, seen
// through the sink's JSON lines.
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokenizer_internal.h"
#include "support/sink_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using mem::CpBuf;
using tokens::Sink;
using namespace sink_support;

struct Line {
  std::string tokens;  // the JSON array of tokens
  std::string errors;  // "code@line:col" joined by spaces
};

// Runs one input in JSON mode and splits the sink's line.
Line tokenize(const std::u32string& input, uint32_t mode = 0, const char* last = "") {
  SinkHolder h;
  Sink& s = h.s;
  for (const char* p = last; *p; p++) tokens::cp_put(&s.last_start_tag, static_cast<uint8_t>(*p));
  CpBuf in = view(input);
  tokens::sink_begin(&s);
  uint64_t r = tokenizer::tokenize(&in, mode, &s);
  EXPECT_EQ(r, 1u);
  tokens::sink_end(&s);
  std::string out = out_text(s);
  Line l;
  size_t tab = out.find('\t');
  l.tokens = out.substr(0, tab);
  // Errors: {"code":"x","line":1,"col":2},...
  for (size_t at = out.find("{\"code\":\"", tab); at != std::string::npos;
       at = out.find("{\"code\":\"", at + 1)) {
    size_t q = out.find('"', at + 9);
    size_t line = out.find("\"line\":", q) + 7;
    size_t col = out.find("\"col\":", q) + 6;
    if (!l.errors.empty()) l.errors += " ";
    l.errors += out.substr(at + 9, q - at - 9) + "@" + out.substr(line, out.find(',', line) - line) +
                ":" + out.substr(col, out.find('}', col) - col);
  }
  return l;
}

struct Case {
  uint32_t mode;
  const char* last;
  std::u32string input;
  const char* tokens;
  const char* errors;
};

void check(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const Case& c = cases[i];
    Line l = tokenize(c.input, c.mode, c.last);
    EXPECT_EQ(l.tokens, c.tokens) << "case " << i;
    EXPECT_EQ(l.errors, c.errors) << "case " << i;
  }
}

TEST(Tokenizer, TextAndTagStates) {
  const Case cases[] = {
      {0, "", U""s, "[]", ""},
      {0, "", U"a<b>c"s, R"([["Character","a"],["StartTag","b",{}],["Character","c"]])", ""},
      {0, "", U"a\0b"s, R"([["Character","a\u0000b"]])", "unexpected-null-character@1:2"},
      {2, "", U"a\0b"s, R"([["Character","a\ufffdb"]])", "unexpected-null-character@1:2"},
      {1, "", U"<b>\0"s, R"([["Character","<b>\ufffd"]])", "unexpected-null-character@1:4"},
      {0, "", U"<"s, R"([["Character","<"]])", "eof-before-tag-name@1:2"},
      {0, "", U"</"s, R"([["Character","</"]])", "eof-before-tag-name@1:3"},
      {0, "", U"</>"s, "[]", "missing-end-tag-name@1:3"},
      {0, "", U"<?xml ...?>"s, R"([["Comment","?xml ...?"]])",
       "unexpected-question-mark-instead-of-tag-name@1:2"},
      {0, "", U"<?"s, R"([["Comment","?"]])", "unexpected-question-mark-instead-of-tag-name@1:2"},
      {0, "", U"<1"s, R"([["Character","<1"]])", "invalid-first-character-of-tag-name@1:2"},
      {0, "", U"</1>"s, R"([["Comment","1"]])", "invalid-first-character-of-tag-name@1:3"},
      {0, "", U"<DiV>"s, R"([["StartTag","div",{}]])", ""},
      {0, "", U"<d\u00cfv>"s, R"([["StartTag","d\u00cfv",{}]])", ""},
      {0, "", U"<a\0>"s, R"([["StartTag","a\ufffd",{}]])", "unexpected-null-character@1:3"},
      {0, "", U"<a"s, "[]", "eof-in-tag@1:3"},
      {9, "", U"<b>"s, R"([["StartTag","b",{}]])", ""},
      {2, "textarea", U"x</TEXTAREA >"s, R"([["Character","x"],["EndTag","textarea"]])", ""},
      {2, "textarea", U"x</textare>"s, R"([["Character","x</textare>"]])", ""},
      {2, "textarea", U"</textarea/>"s, R"([["EndTag","textarea"]])", "end-tag-with-trailing-solidus@1:12"},
      {2, "", U"</p>"s, R"([["Character","</p>"]])", ""},
      {2, "", U"&amp;<"s, R"([["Character","&<"]])", ""},
      {3, "style", U"a&amp;</style>"s, R"([["Character","a&amp;"],["EndTag","style"]])", ""},
      {3, "style", U"</"s, R"([["Character","</"]])", ""},
      {5, "", U"a]]>b"s, R"([["Character","ab"]])", ""},
      {5, "", U"]]]>"s, R"([["Character","]"]])", ""},
      {5, "", U"x]"s, R"([["Character","x]"]])", "eof-in-cdata@1:3"},
      {5, "", U"]]x\0"s, R"([["Character","]]x\u0000"]])", "eof-in-cdata@1:5"},
  };
  check(cases, std::size(cases));
}

TEST(Tokenizer, ScriptDataAndEscapes) {
  const Case cases[] = {
      {4, "script", U"<!--<script>x</script>--></script>"s,
       R"([["Character","<!--<script>x</script>-->"],["EndTag","script"]])", ""},
      {4, "script", U"</SCRIPT >"s, R"([["EndTag","script"]])", ""},
      {4, "script", U"</scrip>"s, R"([["Character","</scrip>"]])", ""},
      {4, "script", U"</SCRIPT"s, R"([["Character","</SCRIPT"]])", ""},
      {4, "", U"</script>"s, R"([["Character","</script>"]])", ""},
      {4, "script", U"<!--x</script>"s, R"([["Character","<!--x"],["EndTag","script"]])", ""},
      {4, "script", U"<!--x\0"s, R"([["Character","<!--x\ufffd"]])",
       "unexpected-null-character@1:6 eof-in-script-html-comment-like-text@1:7"},
      {4, "script", U"<!--<script>-\0-"s, R"([["Character","<!--<script>-\ufffd-"]])",
       "unexpected-null-character@1:14 eof-in-script-html-comment-like-text@1:16"},
      {4, "script", U"<!-->x"s, R"([["Character","<!-->x"]])", ""},
      {4, "script", U"<!-x"s, R"([["Character","<!-x"]])", ""},
  };
  check(cases, std::size(cases));
}

TEST(Tokenizer, AttributeStates) {
  const Case cases[] = {
      {0, "", U"<a b='x'c>"s, R"([["StartTag","a",{"b":"x","c":""}]])",
       "missing-whitespace-between-attributes@1:9"},
      {0, "", U"<a b=>"s, R"([["StartTag","a",{"b":""}]])", "missing-attribute-value@1:6"},
      {0, "", U"<a =b>"s, R"([["StartTag","a",{"=b":""}]])",
       "unexpected-equals-sign-before-attribute-name@1:4"},
      {0, "", U"<a b=x\"y>"s, R"([["StartTag","a",{"b":"x\"y"}]])",
       "unexpected-character-in-unquoted-attribute-value@1:7"},
      {0, "", U"<a B_1=\"\0\">"s, R"([["StartTag","a",{"b_1":"\ufffd"}]])", "unexpected-null-character@1:9"},
      {0, "", U"<a b\"=1>"s, R"([["StartTag","a",{"b\"":"1"}]])", "unexpected-character-in-attribute-name@1:5"},
      {0, "", U"</a b>"s, R"([["EndTag","a"]])", "end-tag-with-attributes@1:6"},
      {0, "", U"</a/>"s, R"([["EndTag","a"]])", "end-tag-with-trailing-solidus@1:5"},
      {0, "", U"<a/>"s, R"([["StartTag","a",{},true]])", ""},
      {0, "", U"<a/ b>"s, R"([["StartTag","a",{"b":""}]])", "unexpected-solidus-in-tag@1:4"},
      {0, "", U"<a b='x"s, "[]", "eof-in-tag@1:8"},
      {0, "", U"<a b=\"&lt;&ampx&amp=\">"s, R"([["StartTag","a",{"b":"<&ampx&amp="}]])", ""},
      {0, "", U"<a b=\"&notit;\">"s, R"([["StartTag","a",{"b":"&notit;"}]])", ""},
      {0, "", U"<a a=1 a=2>"s, R"([["StartTag","a",{"a":"1"}]])", "duplicate-attribute@1:9"},
  };
  check(cases, std::size(cases));
}

TEST(Tokenizer, CommentsAndDoctypes) {
  const Case cases[] = {
      {0, "", U"<!-->"s, R"([["Comment",""]])", "abrupt-closing-of-empty-comment@1:5"},
      {0, "", U"<!--->"s, R"([["Comment",""]])", "abrupt-closing-of-empty-comment@1:6"},
      {0, "", U"<!-- a --!>"s, R"([["Comment"," a "]])", "incorrectly-closed-comment@1:11"},
      {0, "", U"<!--<!--->"s, R"([["Comment","<!-"]])", "nested-comment@1:9"},
      {0, "", U"<!--<!---->"s, R"([["Comment","<!--"]])", "nested-comment@1:9"},
      {0, "", U"<!-- a"s, R"([["Comment"," a"]])", "eof-in-comment@1:7"},
      {0, "", U"<!--a--!-b-->"s, R"([["Comment","a--!-b"]])", ""},
      {0, "", U"<![CDATA[x]]>"s, R"([["Comment","[CDATA[x]]"]])", "cdata-in-html-content@1:9"},
      {0, "", U"<!"s, R"([["Comment",""]])", "incorrectly-opened-comment@1:3"},
      {0, "", U"<!DOCTYP"s, R"([["Comment","DOCTYP"]])", "incorrectly-opened-comment@1:3"},
      {0, "", U"<!doctype html>"s, R"([["DOCTYPE","html",null,null,true]])", ""},
      {0, "", U"<!DOCTYPE HTML>"s, R"([["DOCTYPE","html",null,null,true]])", ""},
      {0, "", U"<!DOCTYPE>"s, R"([["DOCTYPE",null,null,null,false]])", "missing-doctype-name@1:10"},
      {0, "", U"<!DOCTYPEhtml>"s, R"([["DOCTYPE","html",null,null,true]])",
       "missing-whitespace-before-doctype-name@1:10"},
      {0, "", U"<!DOCTYPE html PUBLIC 'a' 'b'>"s, R"([["DOCTYPE","html","a","b",true]])", ""},
      {0, "", U"<!DOCTYPE html PUBLIC'a'>"s, R"([["DOCTYPE","html","a",null,true]])",
       "missing-whitespace-after-doctype-public-keyword@1:22"},
      {0, "", U"<!DOCTYPE html PUBLIC 'a''b'>"s, R"([["DOCTYPE","html","a","b",true]])",
       "missing-whitespace-between-doctype-public-and-system-identifiers@1:26"},
      {0, "", U"<!DOCTYPE html public 'a'>"s, R"([["DOCTYPE","html","a",null,true]])", ""},
      {0, "", U"<!DOCTYPE html PUBLIC ''>"s, R"([["DOCTYPE","html","",null,true]])", ""},
      {0, "", U"<!DOCTYPE html SYSTEM 'b' x>"s, R"([["DOCTYPE","html",null,"b",true]])",
       "unexpected-character-after-doctype-system-identifier@1:27"},
      {0, "", U"<!DOCTYPE html foo>"s, R"([["DOCTYPE","html",null,null,false]])",
       "invalid-character-sequence-after-doctype-name@1:16"},
      {0, "", U"<!DOCTYPE html PUBLI"s, R"([["DOCTYPE","html",null,null,false]])",
       "invalid-character-sequence-after-doctype-name@1:16"},
      {0, "", U"<!DOCTYPE html SYSTEM \"a>"s, R"([["DOCTYPE","html",null,"a",false]])",
       "abrupt-doctype-system-identifier@1:25"},
      {0, "", U"<!DOCTYPE"s, R"([["DOCTYPE",null,null,null,false]])", "eof-in-doctype@1:10"},
      {0, "", U"<!DOCTYPE \0x\0"s, R"([["DOCTYPE","\ufffdx\ufffd",null,null,false]])",
       "unexpected-null-character@1:11 unexpected-null-character@1:13 eof-in-doctype@1:14"},
  };
  check(cases, std::size(cases));
}

TEST(Tokenizer, InputStreamChecks) {
  const Case cases[] = {
      // Reconsumed after "<": reported once, before the state's own error.
      {0, "", U"<\x01"s, R"([["Character","<\u0001"]])",
       "control-character-in-input-stream@1:2 invalid-first-character-of-tag-name@1:2"},
      {0, "", U"\uFFFE\U0010FFFF\r\u0080\uFDD0\U0001F600\uFDF0"s,
       R"([["Character","\ufffe\udbff\udfff\u000d\u0080\ufdd0\ud83d\ude00\ufdf0"]])",
       "noncharacter-in-input-stream@1:1 noncharacter-in-input-stream@1:2 "
       "control-character-in-input-stream@1:5 noncharacter-in-input-stream@1:6"},
      {0, "", U"<!--a\x01" U"b--><p a='\x7f'>\x80"s, R"([["Comment","a\u0001b"],["StartTag","p",{"a":"\u007f"}],["Character","\u0080"]])",
       "control-character-in-input-stream@1:6 control-character-in-input-stream@1:17 "
       "control-character-in-input-stream@1:20"},
      {0, "", U"a\xD800\n\xDFFF"s, R"([["Character","a\ud800\u000a\udfff"]])",
       "surrogate-in-input-stream@1:2 surrogate-in-input-stream@2:1"},
  };
  check(cases, std::size(cases));
}

TEST(Tokenizer, PauseEndsTheCallRightAfterThePausingTag) {
  SinkHolder h(1);
  Sink& s = h.s;
  std::u32string text = U"a<script>b\x01</script>"s;
  CpBuf in = view(text);
  tokens::sink_begin(&s);
  EXPECT_EQ(tokenizer::tokenize(&in, 0, &s), 1u);
  EXPECT_EQ(s.paused, 1);
  EXPECT_EQ(s.pause_pos, 9u);
  EXPECT_EQ(s.chars.len, 0u);  // "b" not read
  EXPECT_EQ(s.errors.len, 0u);
  tokens::sink_end(&s);

  // The driver resumes on the rest with the tree builder's mode.
  CpBuf rest = {in.data + 9, in.len - 9, in.len - 9};
  s.out.len = 0, s.out_mark = 0;
  tokens::sink_begin(&s);
  EXPECT_EQ(tokenizer::tokenize(&rest, 4, &s), 1u);
  EXPECT_EQ(s.paused, 0);
  ASSERT_EQ(s.errors.len, 3u);
  EXPECT_EQ(s.errors.data[2], 2u);  // column relative to this call's input
}

int hook_calls = 0;
void count_hook() { hook_calls++; }

TEST(Tokenizer, SliceHookRunsAtMostOncePerFourThousandIterations) {
  std::u32string text(100000, U'x');
  CpBuf in = view(text);
  SinkHolder h(2);
  Sink& s = h.s;

  tokenizer::tk_null();
  tokenizer::tk_between_fn(count_hook);
  tokenizer::tk_slice_budget(0);
  hook_calls = 0;
  tokens::sink_begin(&s);
  tokenizer::tokenize(&in, 0, &s);
  EXPECT_EQ(hook_calls, 0);
  EXPECT_EQ(tokenizer::tk_rufe(), 0u);

  tokenizer::tk_slice_budget(1);
  tokens::sink_begin(&s);
  tokenizer::tokenize(&in, 0, &s);
  EXPECT_GE(hook_calls, 1);
  EXPECT_LE(hook_calls, 100001 / 4096 + 1);
  EXPECT_EQ(tokenizer::tk_rufe(), static_cast<uint64_t>(hook_calls));

  // Every code point read is one iteration, plus the end of input and End.
  tokenizer::tk_null();
  tokens::sink_begin(&s);
  tokenizer::tokenize(&in, 0, &s);
  EXPECT_EQ(tokenizer::iteration_counter, 100002u);

  // The counter wraps without stopping anything.
  tokenizer::iteration_counter = 0xFFFFFFF0u;
  tokens::sink_begin(&s);
  EXPECT_EQ(tokenizer::tokenize(&in, 0, &s), 1u);

  tokenizer::tk_slice_budget(0);
  tokenizer::tk_between_fn(nullptr);
  tokenizer::tk_null();
  EXPECT_EQ(tokenizer::tk_rufe(), 0u);
  tokenizer::ruf_tk(count_hook);
}

TEST(Tokenizer, Predicates) {
  std::u32string text = U"DocTypE PUBLIC"s;
  CpBuf in = view(text);
  EXPECT_TRUE(tokenizer::is_doctype(&in, 0));
  EXPECT_FALSE(tokenizer::is_doctype(&in, 1));
  EXPECT_TRUE(tokenizer::is_public(&in, 8));
  EXPECT_FALSE(tokenizer::is_public(&in, 9));  // runs past the end
  EXPECT_FALSE(tokenizer::is_cdata(&in, 0));
  EXPECT_TRUE(tokenizer::pi_reserved('x', 'm', 'l'));
  EXPECT_EQ(tokenizer::back(5, 'a'), 4u);
  EXPECT_EQ(tokenizer::back(5, tokenizer::kEof), 5u);
  EXPECT_GT(tokenizer::now_us_tk(), 0u);
}

}  // namespace
