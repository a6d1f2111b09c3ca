// The html5lib tokenizer tests, run through the sink's JSON lines: every
// test in every initial state it names, with its last start tag, comparing
// the tokens and the parse errors (code, line and column). Known failures
// are listed in expected/html5lib-tokenizer.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "html/tokenizer/tokenizer.h"
#include "support/expectations.h"
#include "support/json_reader.h"
#include "support/shared_data.h"
#include "support/sink_support.h"

namespace {

using json::Json;
using json::parse;

// The extra unescaping of doubleEscaped tests: \uHHHH becomes the unit.
std::u16string unescape(const std::u16string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == u'\\' && i + 5 < s.size() && s[i + 1] == u'u') {
      unsigned v = 0;
      bool good = true;
      for (int k = 0; k < 4; k++) {
        char16_t h = s[i + 2 + k];
        int d = h < 128 ? json::Reader::hex(static_cast<char>(h)) : -1;
        if (d < 0) good = false;
        v = v * 16 + d;
      }
      if (good) {
        out += static_cast<char16_t>(v);
        i += 5;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

void unescape_all(Json* v) {
  if (v->kind == Json::String) v->str = unescape(v->str);
  for (auto& it : v->items) unescape_all(&it);
  for (auto& k : v->keys) k = unescape(k);
}

// Input code points: surrogate pairs joined, lone surrogates kept, line
// breaks normalised (CR LF and CR become LF) as the decoder does.
std::vector<uint32_t> code_points(const std::u16string& s) {
  std::vector<uint32_t> cps;
  for (size_t i = 0; i < s.size(); i++) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      i++;
    }
    if (c == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') i++;
      c = '\n';
    }
    cps.push_back(c);
  }
  return cps;
}

bool same(const Json& a, const Json& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Json::Null:
      return true;
    case Json::Bool:
      return a.b == b.b;
    case Json::Number:
      return a.num == b.num;
    case Json::String:
      return a.str == b.str;
    case Json::Array:
      if (a.items.size() != b.items.size()) return false;
      for (size_t i = 0; i < a.items.size(); i++)
        if (!same(a.items[i], b.items[i])) return false;
      return true;
    case Json::Object: {
      if (a.keys.size() != b.keys.size()) return false;
      for (size_t i = 0; i < a.keys.size(); i++) {
        bool found = false;
        for (size_t j = 0; j < b.keys.size(); j++)
          if (b.keys[j] == a.keys[i]) found = same(a.items[i], b.items[j]);
        if (!found) return false;
      }
      return true;
    }
  }
  return false;
}

uint32_t mode_of(const std::u16string& state) {
  static const std::map<std::u16string, uint32_t> modes = {
      {u"Data state", 0},    {u"PLAINTEXT state", 1},   {u"RCDATA state", 2},
      {u"RAWTEXT state", 3}, {u"Script data state", 4}, {u"CDATA section state", 5}};
  auto it = modes.find(state);
  return it == modes.end() ? 0xFFFFFFFF : it->second;
}

std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// Runs one test in one mode; returns an empty string on success, else why not.
std::string run_case(const Json& test, uint32_t mode, bool xml) {
  Json input = *test.get("input");
  Json expected = *test.get("output");
  const Json* dbl = test.get("doubleEscaped");
  if (dbl && dbl->b) {
    unescape_all(&input);
    unescape_all(&expected);
  }
  std::vector<uint32_t> cps = code_points(input.str);
  mem::CpBuf in = {cps.data(), cps.size(), cps.size()};

  sink_support::SinkHolder h;
  tokens::Sink& s = h.s;
  s.xml_mode = xml;
  if (const Json* last = test.get("lastStartTag"))
    for (char16_t c : last->str) tokens::cp_put(&s.last_start_tag, c);
  tokens::sink_begin(&s);
  uint64_t r = tokenizer::tokenize(&in, mode, &s);
  if (r == 1)
    tokens::sink_end(&s);
  else
    tokens::sink_abort(&s);
  std::string line = sink_support::out_text(s);

  size_t tab = line.find('\t');
  Json got_tokens, got_errors;
  if (tab == std::string::npos || !parse(line.substr(0, tab), &got_tokens) ||
      !parse(line.substr(tab + 1), &got_errors))
    return "unreadable line: " + line;
  if (!same(got_tokens, expected)) return "tokens: " + line.substr(0, tab);

  if (xml) return "";  // these tests list no errors
  std::vector<std::string> want, have;
  if (const Json* errs = test.get("errors")) {
    for (const Json& e : errs->items) {
      std::string w = narrow(e.get("code")->str);
      if (e.get("line"))
        w += "@" + std::to_string(static_cast<int>(e.get("line")->num)) + ":" +
             std::to_string(static_cast<int>(e.get("col")->num));
      want.push_back(w);
    }
  }
  for (const Json& e : got_errors.items) {
    std::string h = narrow(e.get("code")->str);
    h += "@" + std::to_string(static_cast<int>(e.get("line")->num)) + ":" +
         std::to_string(static_cast<int>(e.get("col")->num));
    have.push_back(h);
  }
  // Errors without a position in the test match on the code alone.
  if (want.size() == have.size()) {
    bool ok = true;
    for (size_t i = 0; i < want.size() && ok; i++)
      ok = want[i] == have[i] || (want[i].find('@') == std::string::npos &&
                                  have[i].substr(0, have[i].find('@')) == want[i]);
    if (ok) return "";
  }
  std::string msg = "errors: want";
  for (auto& w : want) msg += " " + w;
  msg += "; have";
  for (auto& h : have) msg += " " + h;
  return msg;
}

// Case ids: the test file, the test's 1-based number in it and, for a test
// run in several initial states, the state.
TEST(TokenizerConformance, Html5libTokenizerTests) {
  SKIP_WITHOUT_SHARED_DATA("html5lib-tests/tokenizer");
  const char* files[] = {"contentModelFlags",
                         "domjs",
                         "entities",
                         "escapeFlag",
                         "namedEntities",
                         "numericEntities",
                         "pendingSpecChanges",
                         "test1",
                         "test2",
                         "test3",
                         "test4",
                         "unicodeChars",
                         "unicodeCharsProblematic",
                         "xmlViolation"};
  expectations::Suite suite("html/tokenizer/expected/html5lib-tokenizer.txt");
  for (const char* f : files) {
    std::ifstream in(testdata::path(std::string("html5lib-tests/tokenizer/") + f + ".test"));
    ASSERT_TRUE(in) << f;
    std::stringstream buf;
    buf << in.rdbuf();
    Json doc;
    ASSERT_TRUE(parse(buf.str(), &doc)) << f;
    bool xml = doc.get("xmlViolationTests") != nullptr;
    const Json* tests = xml ? doc.get("xmlViolationTests") : doc.get("tests");
    ASSERT_NE(tests, nullptr) << f;
    int number = 0;
    for (const Json& t : tests->items) {
      ++number;
      std::vector<std::u16string> states;
      if (const Json* st = t.get("initialStates"))
        for (const Json& one : st->items) states.push_back(one.str);
      for (const std::u16string& state :
           states.empty() ? std::vector<std::u16string>{u""} : states) {
        uint32_t mode = state.empty() ? 0 : mode_of(state);
        std::string why = mode == 0xFFFFFFFF ? "unknown initial state" : run_case(t, mode, xml);
        std::string id = std::string(f) + ":" + std::to_string(number);
        if (states.size() > 1) id += ":" + narrow(state);
        suite.check(id, why.empty(), narrow(t.get("description")->str) + ": " + why);
      }
    }
  }
  suite.finish();
}

}  // namespace
