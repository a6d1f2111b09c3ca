// The html5lib serializer tests against the HTML serialisation. Those tests
// describe a token-stream serialiser with options; the input trees are built
// here from the token streams and serialised with node_out. See the comment
// at the test for what is compared and what is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dom/api/api.h"
#include "support/dom_support.h"
#include "support/expectations.h"
#include "support/json_reader.h"
#include "support/shared_data.h"

using namespace node;

namespace {

using json::Json;

std::string utf8(const std::u16string& s) {
  mem::MemBuf out{};
  for (char32_t c : json::utf32(s)) api::cp_out(&out, c);
  return dom_support::take(&out);
}

uint32_t ns_of(const Json* uri) {
  if (uri == nullptr || uri->kind != Json::String) return kNsNone;
  std::string u = utf8(uri->str);
  if (u == "http://www.w3.org/1999/xhtml") return kNsHtml;
  if (u == "http://www.w3.org/2000/svg") return kNsSvg;
  if (u == "http://www.w3.org/1998/Math/MathML") return kNsMathml;
  if (u == "http://www.w3.org/1999/xlink") return kNsXlink;
  if (u == "http://www.w3.org/XML/1998/namespace") return kNsXml;
  if (u == "http://www.w3.org/2000/xmlns/") return kNsXmlns;
  return kNsNone;
}

Chain* chain_of(const std::u16string& s) {
  return dom_support::chain_of(json::utf32(s));
}

uint32_t atom(names::Names* t, const std::string& s) {
  return names::names_of_bytes(t, s.data(), s.size());
}

// Builds the tree of a token stream under `root`. Returns false when the
// stream is no tree (an end tag that does not close the open element). The
// end tags of elements left open are appended to *closers.
bool build(names::Names* t, const Json& input, Node* root, std::string* closers) {
  std::vector<Node*> open{root};  // the nodes stay reachable from root
  for (const Json& tok : input.items) {
    std::string type = utf8(tok.items[0].str);
    if (type == "StartTag" || type == "EmptyTag") {
      bool empty = type == "EmptyTag";
      uint32_t ns = empty ? kNsHtml : ns_of(&tok.items[1]);
      std::string name = utf8(tok.items[empty ? 1 : 2].str);
      Elem* e = elem_new(atom(t, name), ns).value;
      const Json& attrs = tok.items[empty ? 2 : 3];
      // A list of attribute records, or (the older form) an object of
      // names and values, which keeps its values in `items` too.
      for (const Json& a : attrs.items) {
        if (attrs.kind != Json::Array) break;
        uint32_t ans = ns_of(a.get("namespace"));
        std::string an = utf8(a.get("name")->str);
        // Namespaced attributes carry the prefix the tree builder gives them.
        uint32_t prefix = 0;
        if (ans == kNsXlink) prefix = atom(t, "xlink");
        if (ans == kNsXml) prefix = atom(t, "xml");
        if (ans == kNsXmlns && an != "xmlns") prefix = atom(t, "xmlns");
        attr_set_full(e, atom(t, an), ans, prefix, chain_of(a.get("value")->str));
      }
      for (size_t k = 0; k < attrs.keys.size(); ++k)
        attr_set(e, atom(t, utf8(attrs.keys[k])), kNsNone, chain_of(attrs.items[k].str));
      append_child(open.back(), e);
      if (!empty && !api::dom_is_void(e->name, e->ns)) open.push_back(e);
    } else if (type == "EndTag") {
      std::string name = utf8(tok.items[2].str);
      if (open.size() < 2 || elem_name(open.back()) != atom(t, name)) return false;
      open.pop_back();
    } else if (type == "Characters") {
      append_child(open.back(), text_new(chain_of(tok.items[1].str)).value);
    } else if (type == "Comment") {
      append_child(open.back(), comment_new(chain_of(tok.items[1].str)).value);
    } else if (type == "Doctype") {
      auto part = [&](size_t k) {
        return tok.items.size() > k && tok.items[k].kind == Json::String;
      };
      append_child(
          open.back(),
          doctype_new(chain_of(tok.items[1].str), part(2) ? chain_of(tok.items[2].str) : nullptr,
                      part(3) ? chain_of(tok.items[3].str) : nullptr, part(2), part(3))
              .value);
    } else {
      return false;
    }
  }
  for (size_t k = open.size(); k-- > 1;) {
    uint32_t a = elem_name(open[k]);
    *closers += "</" +
                std::string(reinterpret_cast<const char*>(names::names_ptr(t, a)),
                            names::names_length(t, a)) +
                ">";
  }
  return true;
}

// Rewrites the attribute values of the start tags in an expected output to
// the double-quoted form (the quoting style is an option of the tests'
// serialiser): 'v' and unquoted v become "v" with U+0022 as &quot;.
std::string requote(const std::string& s) {
  std::string out;
  size_t i = 0;
  auto is_ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  while (i < s.size()) {
    if (s[i] != '<' || i + 1 >= s.size() || !isalpha(static_cast<unsigned char>(s[i + 1]))) {
      out += s[i++];
      continue;
    }
    // Tag name.
    while (i < s.size() && s[i] != '>' && !is_ws(s[i])) out += s[i++];
    // Attributes.
    while (i < s.size() && s[i] != '>') {
      if (is_ws(s[i]) || s[i] == '/') {
        out += s[i++];
        continue;
      }
      while (i < s.size() && s[i] != '=' && s[i] != '>' && !is_ws(s[i])) out += s[i++];
      if (i >= s.size() || s[i] != '=') continue;
      out += s[i++];
      std::string v;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        char q = s[i++];
        while (i < s.size() && s[i] != q) v += s[i++];
        ++i;
      } else {
        while (i < s.size() && !is_ws(s[i]) && s[i] != '>') v += s[i++];
      }
      out += '"';
      for (char c : v) out += c == '"' ? std::string("&quot;") : std::string(1, c);
      out += '"';
    }
  }
  return out;
}

}  // namespace

// What runs: every test whose only option (if any) is the output encoding,
// which is always UTF-8 here. Skipped: tests with other serialiser options
// (quote characters, whitespace stripping, meta charset injection, boolean
// attribute minimisation and the like: this serialisation has none), the
// optional-tag tests (this serialisation never omits a tag), and token
// streams that do not form a tree. Expected outputs are compared after their
// attribute values are rewritten to double quotes, with the end tags of the
// elements the stream leaves open appended. Case ids: the test file and the
// test's 1-based number in it; known failures are listed in
// expected/html5lib-serializer.txt.
TEST(SerializerConformance, Html5libSerializerTests) {
  SKIP_WITHOUT_SHARED_DATA("html5lib-tests/serializer");
  const char* files[] = {"core", "injectmeta", "optionaltags", "options", "whitespace"};
  expectations::Suite suite("dom/api/expected/html5lib-serializer.txt");
  std::map<std::string, int> skipped;
  for (const char* f : files) {
    std::ifstream in(testdata::path(std::string("html5lib-tests/serializer/") + f + ".test"));
    ASSERT_TRUE(in) << f;
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    Json doc;
    ASSERT_TRUE(json::parse(text, &doc)) << f;
    const Json* tests = doc.get("tests");
    ASSERT_NE(tests, nullptr) << f;
    int number = 0;
    for (const Json& t : tests->items) {
      ++number;
      if (std::string(f) == "optionaltags") {
        ++skipped["optional tag omission"];
        continue;
      }
      const Json* opts = t.get("options");
      bool other_option = false;
      if (opts != nullptr)
        for (const std::u16string& k : opts->keys) other_option |= k != u"encoding";
      if (other_option) {
        ++skipped["serialiser options"];
        continue;
      }
      names::Names tb;
      names::names_init(names::names_new(&tb));
      Fragment* root = fragment_new(0).value;
      std::string closers;
      if (!build(&tb, *t.get("input"), root, &closers)) {
        ++skipped["token stream is no tree"];
        names::names_free(&tb);
        continue;
      }
      mem::MemBuf out{};
      api::dom_inner_html(root, &tb, &out);
      std::string got = dom_support::take(&out);
      names::names_free(&tb);
      bool ok = false;
      for (const Json& e : t.get("expected")->items) ok |= got == requote(utf8(e.str)) + closers;
      suite.check(std::string(f) + ":" + std::to_string(number), ok,
                  utf8(t.get("description")->str) + ": got " + got + ", want " +
                      requote(utf8(t.get("expected")->items[0].str)) + closers);
    }
  }
  for (const auto& s : skipped) std::printf("skipped %d: %s\n", s.second, s.first.c_str());
  suite.finish();
}
