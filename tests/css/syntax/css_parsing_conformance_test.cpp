// The CSS parsing tests (css-parsing-tests): every input of each parse entry
// point, with the parser's Cv tree turned into the suite's JSON form and
// compared with the expected result. Numbers compare by value with a small
// tolerance, since the parser converts number text digit by digit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "html/encoding/charset.h"
#include "std/text/mem.h"
#include "support/expectations.h"
#include "support/json_reader.h"
#include "support/shared_data.h"

namespace {

// ---- JSON values ----

using json::Json;

Json jstr(const std::u32string& s) {
  Json j;
  j.kind = Json::String;
  j.str = json::utf16(s);
  return j;
}
Json jstr(const char* s) {
  return jstr(std::u32string(s, s + std::char_traits<char>::length(s)));
}
Json jnum(double v) {
  Json j;
  j.kind = Json::Number;
  j.num = v;
  return j;
}
Json jbool(bool v) {
  Json j;
  j.kind = Json::Bool;
  j.b = v;
  return j;
}
Json jarr(std::initializer_list<Json> items = {}) {
  Json j;
  j.kind = Json::Array;
  j.items = items;
  return j;
}

std::string show(const Json& j) {
  switch (j.kind) {
    case Json::Null:
      return "null";
    case Json::Bool:
      return j.b ? "true" : "false";
    case Json::Number: {
      char buf[40];
      snprintf(buf, sizeof buf, "%.17g", j.num);
      return buf;
    }
    case Json::String: {
      std::string out = "\"";
      for (char32_t c : json::utf32(j.str)) {
        if (c < 0x20) {
          char buf[10];
          snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
          out += buf;
        } else {
          uint8_t bytes[4];
          out.append(reinterpret_cast<const char*>(bytes), charset::utf8_put(c, bytes));
        }
      }
      return out + "\"";
    }
    case Json::Array: {
      std::string out = "[";
      for (size_t k = 0; k < j.items.size(); ++k) out += (k ? ", " : "") + show(j.items[k]);
      return out + "]";
    }
    case Json::Object:
      return "{...}";
  }
  return "?";
}

bool same(const Json& a, const Json& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Json::Null:
      return true;
    case Json::Bool:
      return a.b == b.b;
    case Json::Number:
      return a.num == b.num || std::fabs(a.num - b.num) <= 1e-9 * std::fmax(1.0, std::fabs(b.num));
    case Json::String:
      return a.str == b.str;
    case Json::Array:
      if (a.items.size() != b.items.size()) return false;
      for (size_t k = 0; k < a.items.size(); ++k)
        if (!same(a.items[k], b.items[k])) return false;
      return true;
    case Json::Object:
      return false;
  }
  return false;
}

// ---- Cv trees in the suite's JSON form ----

std::u32string chain_text(const node::Chain* c) {
  std::u32string out;
  for (uint64_t k = 0; k < node::chain_len(c); ++k)
    out += static_cast<char32_t>(node::chain_at(c, k));
  return out;
}

// The value of a number's text, read back through the tokenizer.
double number_value(const node::Chain* text) {
  std::u32string s = chain_text(text);
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(s.data()), s.size());
  double v = tok::tok_kind(&t, 0) == tok::kNumber ? tok::tok_number_value(&t, 0) : NAN;
  tok::tokens_free(&t);
  return v;
}

Json to_json(const cv::Cv* n);

Json vec_json(const rt::GcVec* v, Json head = jarr()) {
  for (uint64_t k = 0; k < rt::gcvec_length(v); ++k)
    head.items.push_back(to_json(rt::gcvec_read<cv::Cv>(v, k)));
  return head;
}

Json to_json(const cv::Cv* n) {
  if (n == nullptr) return jstr("<null>");
  static const char* plain[] = {"~=", "|=",   "^=",  "$=", "*=", "||",
                                " ",  "<!--", "-->", ":",  ";",  ","};
  static const char* errors[] = {
      "?",       "invalid",    "empty", "extra-input", "bad-string", "eof-in-string",
      "bad-url", "eof-in-url", "}",     "]",           ")"};
  Json text = jstr(chain_text(n->text));
  const char* type = (n->flags & tok::kFlagInteger) != 0 ? "integer" : "number";
  switch (n->kind) {
    case tok::kIdent:
      return jarr({jstr("ident"), text});
    case tok::kAtKeyword:
      return jarr({jstr("at-keyword"), text});
    case tok::kHash:
      return jarr(
          {jstr("hash"), text, jstr((n->flags & tok::kFlagId) != 0 ? "id" : "unrestricted")});
    case tok::kString:
      return jarr({jstr("string"), text});
    case tok::kUrl:
      return jarr({jstr("url"), text});
    case tok::kDelim:
      return text;
    case tok::kNumber:
      return jarr({jstr("number"), text, jnum(number_value(n->text)), jstr(type)});
    case tok::kPercentage:
      return jarr({jstr("percentage"), text, jnum(number_value(n->text)), jstr(type)});
    case tok::kDimension:
      return jarr({jstr("dimension"), text, jnum(number_value(n->text)), jstr(type),
                   jstr(chain_text(n->unit))});
    case tok::kUnicodeRange:
      return jarr({jstr("unicode-range"), jnum(n->num_a), jnum(n->num_b)});
    case cv::kCurlyBlock:
      return vec_json(n->kids, jarr({jstr("{}")}));
    case cv::kSquareBlock:
      return vec_json(n->kids, jarr({jstr("[]")}));
    case cv::kParenBlock:
      return vec_json(n->kids, jarr({jstr("()")}));
    case cv::kFunction:
      return vec_json(n->kids, jarr({jstr("function"), text}));
    case cv::kAtRule:
      return jarr({jstr("at-rule"), text, vec_json(n->kids),
                   (n->flags & cv::kFlagHasBlock) != 0 ? vec_json(n->extra) : Json()});
    case cv::kQualifiedRule:
      return jarr({jstr("qualified rule"), vec_json(n->kids), vec_json(n->extra)});
    case cv::kDeclaration:
      return jarr({jstr("declaration"), text, vec_json(n->kids),
                   jbool((n->flags & cv::kFlagImportant) != 0)});
    case cv::kError:
      return jarr({jstr("error"), jstr(n->num_a <= 10 ? errors[n->num_a] : "?")});
    case cv::kList:
      return vec_json(n->kids);
    default:
      if (n->kind >= tok::kIncludeMatch && n->kind <= tok::kComma)
        return jstr(plain[n->kind - tok::kIncludeMatch]);
      return jstr(("<kind " + std::to_string(n->kind) + ">").c_str());
  }
}

// ---- Running a file ----

using Entry = cv::Result<cv::Cv> (*)(cv::Cursor*);

Json parse_with(Entry entry, const std::u32string& input) {
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(input.data()), input.size());
  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Result<cv::Cv> r = entry(&c);
  Json out = r.status == 0 ? to_json(r.value) : jstr("<out of memory>");
  tok::tokens_free(&t);
  return out;
}

bool load(const std::string& name, Json* out) {
  std::ifstream f(testdata::path("css-parsing-tests/" + name), std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  return json::parse(ss.str(), out) && out->kind == Json::Array;
}

// Known failures are listed in expected/css-parsing.txt; a case id is the
// file name and the case's 1-based number in it.
struct Tally {
  std::string name;
  expectations::Suite suite;
  int number = 0;
  explicit Tally(const std::string& name)
      : name(name), suite("css/syntax/expected/css-parsing.txt", name + ":", name) {}
  void add(bool ok, const std::string& what) {
    suite.check(name + ":" + std::to_string(++number), ok, what);
  }
  void report() { suite.finish(); }
};

void run_file(const char* name, Entry entry) {
  Json cases;
  ASSERT_TRUE(load(name, &cases)) << name;
  Tally tally(name);
  for (size_t k = 0; k + 1 < cases.items.size(); k += 2) {
    const Json& input = cases.items[k];
    const Json& expected = cases.items[k + 1];
    Json got = parse_with(entry, json::utf32(input.str));
    tally.add(same(got, expected), "input " + show(input) + "\n  expected " + show(expected) +
                                       "\n  got      " + show(got));
  }
  tally.report();
}

// ---- Stylesheet bytes: the standard's choice of the fallback encoding ----

uint32_t label_id(const Json* label) {
  if (label == nullptr || label->kind != Json::String) return 0;
  std::string bytes;
  for (char32_t c : label->str) bytes += static_cast<char>(c);
  return charset::encoding_from_label(reinterpret_cast<const uint8_t*>(bytes.data()), 0,
                                      bytes.size());
}

// The encoding an @charset rule at the very start names (UTF-16 meaning
// UTF-8), or 0.
uint32_t charset_rule_id(const std::string& b) {
  static const char head[] = "@charset \"";
  if (b.compare(0, 10, head) != 0) return 0;
  size_t end = 10;
  while (end < b.size() && end < 1024 && b[end] != '"' && b[end] != ';') ++end;
  if (end + 1 >= b.size() || b[end] != '"' || b[end + 1] != ';') return 0;
  uint32_t id = charset::encoding_from_label(reinterpret_cast<const uint8_t*>(b.data()), 10, end);
  return id == 2 || id == 3 ? 1 : id;
}

std::u32string name_of(uint32_t id) {
  std::u32string out;
  for (uint32_t k = 0; k < charset::encoding_name_len(id); ++k)
    out += static_cast<char32_t>(charset::less(charset::encoding_name_at(id, k)));
  return out;
}

}  // namespace

#define CSS_CONFORMANCE(test, file, entry)               \
  TEST(CssParsingConformance, test) {                    \
    SKIP_WITHOUT_SHARED_DATA("css-parsing-tests/" file); \
    run_file(file, entry);                               \
  }

CSS_CONFORMANCE(ComponentValueList, "component_value_list.json", cv::parse_component_value_list)
CSS_CONFORMANCE(OneComponentValue, "one_component_value.json", cv::parse_one_component_value)
CSS_CONFORMANCE(DeclarationList, "declaration_list.json", cv::parse_declaration_list)
CSS_CONFORMANCE(OneDeclaration, "one_declaration.json", cv::parse_one_declaration)
CSS_CONFORMANCE(BlocksContents, "blocks_contents.json", cv::parse_block_contents)
CSS_CONFORMANCE(RuleList, "rule_list.json", cv::parse_rule_list)
CSS_CONFORMANCE(OneRule, "one_rule.json", cv::parse_one_rule)
CSS_CONFORMANCE(Stylesheet, "stylesheet.json", cv::parse_stylesheet)

TEST(CssParsingConformance, StylesheetBytes) {
  SKIP_WITHOUT_SHARED_DATA("css-parsing-tests/stylesheet_bytes.json");
  Json cases;
  ASSERT_TRUE(load("stylesheet_bytes.json", &cases));
  Tally tally("stylesheet_bytes.json");
  mem::CpBuf text;
  mem::cp_new(&text);
  for (size_t k = 0; k + 1 < cases.items.size(); k += 2) {
    const Json& input = cases.items[k];
    const Json& expected = cases.items[k + 1];
    std::string bytes;
    for (char32_t c : input.get("css_bytes")->str) bytes += static_cast<char>(c);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Byte-order mark, then the protocol label, then @charset, then the
    // environment label, then UTF-8.
    uint32_t id = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
      id = 1;
    else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
      id = 3;
    else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
      id = 2;
    if (id == 0) id = label_id(input.get("protocol_encoding"));
    if (id == 0) id = charset_rule_id(bytes);
    if (id == 0) id = label_id(input.get("environment_encoding"));
    if (id == 0) id = 1;
    charset::encoding_decode(id, data, bytes.size(), true, &text);
    std::u32string decoded(reinterpret_cast<const char32_t*>(text.data), text.len);
    Json got = jarr({parse_with(cv::parse_stylesheet, decoded), jstr(name_of(id))});
    tally.add(same(got, expected), "input " + show(input) + "\n  expected " + show(expected) +
                                       "\n  got      " + show(got));
  }
  mem::cp_free(&text);
  tally.report();
}
