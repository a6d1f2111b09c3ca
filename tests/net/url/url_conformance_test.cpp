// Conformance: the WPT URL parser cases (urltestdata.json) and the UTF-8
// query cases of percent-encoding.json, against an expectations file of the
// cases that lie outside this parser's rules, each with its reason.
#include <gtest/gtest.h>

#include <string>

#include "net/net_text.h"
#include "net/url/url.h"
#include "support/expectations.h"
#include "support/json_reader.h"
#include "support/shared_data.h"

namespace {

using nettext::read_file;
using nettext::utf8;

std::string str(const json::Json* j) {
  return j && j->kind == json::Json::String ? utf8(j->str) : "";
}

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Parses and writes back; false when the parse fails.
bool parse_write(const std::string* base, const std::string& input, std::string* out) {
  url::Url b, u;
  url::url_new(&u);
  if (base) {
    url::url_new(&b);
    if (!url::url_parse(u8(*base), base->size(), &b)) return false;
  }
  if (!url::url_parse_rel(base ? &b : nullptr, u8(input), input.size(), &u)) return false;
  rt::RtBuf buf{};
  url::url_write(&u, &buf);
  out->assign(reinterpret_cast<const char*>(buf.data), buf.len);
  rt::buf_free(&buf);
  return true;
}

std::string id_of(size_t i) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04zu", i);
  return buf;
}

TEST(UrlConformance, UrlTestData) {
  SKIP_WITHOUT_SHARED_DATA("wpt-url/url/resources/urltestdata.json");
  json::Json root;
  ASSERT_TRUE(
      json::parse(read_file(testdata::path("wpt-url/url/resources/urltestdata.json")), &root));
  expectations::Suite exp("net/url/expected/urltestdata.txt", "", "wpt urltestdata");
  size_t index = 0;
  for (const json::Json& c : root.items) {
    if (c.kind != json::Json::Object || !c.get("input")) continue;
    std::string id = id_of(index++);
    std::string input = str(c.get("input"));
    const json::Json* bj = c.get("base");
    std::string base = str(bj);
    bool has_base = bj && bj->kind == json::Json::String;
    std::string got;
    bool parsed = parse_write(has_base ? &base : nullptr, input, &got);
    std::string detail = "input <" + input + "> base <" + (has_base ? base : "null") + ">";
    const json::Json* failure = c.get("failure");
    if (failure && failure->b) {
      exp.check(id, !parsed, detail + ": should fail, got <" + got + ">");
      continue;
    }
    // The record keeps no user info and no fragment: compare with the href
    // rebuilt from the fields it does hold (an empty query keeps its "?"),
    // or, without an authority, with the href less its fragment.
    std::string protocol = str(c.get("protocol")), href = str(c.get("href"));
    std::string no_fragment = href.substr(0, href.find('#'));
    bool authority = href.compare(protocol.size(), 2, "//") == 0;
    std::string query = str(c.get("search"));
    if (query.empty() && !no_fragment.empty() && no_fragment.back() == '?') query = "?";
    std::string want = authority
                           ? protocol + "//" + str(c.get("host")) + str(c.get("pathname")) + query
                           : no_fragment;
    exp.check(id, parsed && got == want,
              detail + ": want <" + want + "> got " + (parsed ? "<" + got + ">" : "failure"));
  }
  exp.finish();
}

TEST(UrlConformance, PercentEncodingUtf8Query) {
  SKIP_WITHOUT_SHARED_DATA("wpt-url/url/resources/percent-encoding.json");
  json::Json root;
  ASSERT_TRUE(
      json::parse(read_file(testdata::path("wpt-url/url/resources/percent-encoding.json")), &root));
  expectations::Suite exp("net/url/expected/percent-encoding.txt", "",
                          "wpt percent-encoding (utf-8 query)");
  size_t index = 0;
  for (const json::Json& c : root.items) {
    if (c.kind != json::Json::Object) continue;
    std::string id = id_of(index++);
    const json::Json* out = c.get("output");
    std::string want = str(out ? out->get("utf-8") : nullptr);
    std::string prefix = "https://doesnotmatter.invalid/?";
    std::string got;
    bool parsed = parse_write(nullptr, prefix + str(c.get("input")), &got);
    exp.check(id, parsed && got == prefix + want, "want <" + want + "> got <" + got + ">");
  }
  exp.finish();
}

}  // namespace
