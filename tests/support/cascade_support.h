// Helpers of the cascade tests: component values and style sheets from
// text, fixture documents from the HTML parser, elements by id, rule chains
// collected from sheet text, and property ids by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "css/cascade/rules.h"
#include "css/cascade/ua_sheet.h"
#include "css/cascade/ua_textarea.h"
#include "css/selectors/selector.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/driver.h"
#include "std/text/mem.h"
#include "support/css_text.h"

namespace castest {

using cv::Cv;
using node::Node;

// The parse run of the fixtures; its names table is the one selectors are
// parsed with. Static storage (the run registers its own roots).
inline driver::ParseRun* run() {
  static driver::ParseRun r;
  static bool ready = false;
  if (!ready) {
    driver::run_new(&r);
    EXPECT_TRUE(driver::run_init(&r));
    ready = true;
  }
  return &r;
}

inline names::Names* names() {
  return driver::run_names(run());
}

inline Cv* parse_with(const std::string& text, css_text::Entry parser) {
  cv::Result<Cv> l = css_text::parse(text, parser);
  EXPECT_EQ(l.status, 0u);
  return l.value;
}

// A list node of the text's component values.
inline Cv* cv_list(const std::string& text) {
  return parse_with(text, cv::parse_component_value_list);
}

// The first non-whitespace component value of the text.
inline Cv* cv_one(const std::string& text) {
  Cv* l = cv_list(text);
  for (uint64_t i = 0; i < cv::cv_kids_count(l); ++i) {
    Cv* k = cv::cv_kid(l, i);
    if (k->kind != tok::kWhitespace) return k;
  }
  return nullptr;
}

inline Cv* sheet(const std::string& text) {
  return parse_with(text, cv::parse_stylesheet);
}

inline node::Chain* chain(const std::string& s) {
  node::Result<node::Chain> c = cv::chain_from_ascii(s.data(), s.size());
  EXPECT_EQ(c.status, 0u);
  return c.value;
}

inline std::string text_of(const node::Chain* c) {
  std::string out;
  for (uint64_t i = 0; i < node::chain_len(c); ++i) out += static_cast<char>(node::chain_at(c, i));
  return out;
}

// Serialises a value tree compactly: tokens by their text, functions and
// blocks with their brackets, whitespace as one blank.
inline std::string show(const Cv* v) {
  if (v == nullptr) return "";
  std::string out;
  auto kids = [&](const Cv* n) {
    std::string s;
    for (uint64_t i = 0; i < cv::cv_kids_count(n); ++i) s += show(cv::cv_kid(n, i));
    return s;
  };
  switch (v->kind) {
    case tok::kWhitespace:
      return " ";
    case tok::kComma:
      return ",";
    case tok::kColon:
      return ":";
    case tok::kSemicolon:
      return ";";
    case tok::kPercentage:
      return text_of(v->text) + "%";
    case tok::kAtKeyword:
      return "@" + text_of(v->text);
    case tok::kDimension:
      return text_of(v->text) + text_of(v->unit);
    case cv::kFunction:
      return text_of(v->text) + "(" + kids(v) + ")";
    case cv::kParenBlock:
      return "(" + kids(v) + ")";
    case cv::kCurlyBlock:
      return "{" + kids(v) + "}";
    case cv::kList:
      return kids(v);
    default:
      return text_of(v->text);
  }
}

inline node::Document* build(const std::string& html) {
  driver::ParseRun* r = run();
  driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  EXPECT_EQ(driver::run_document_build(r), driver::kBuildOk);
  return driver::run_document(r);
}

inline Node* next_all(Node* n, Node* root) {
  if (n->first_child.get() != nullptr) return n->first_child;
  while (n != nullptr && n != root) {
    if (n->next_sibling.get() != nullptr) return n->next_sibling;
    n = n->parent;
  }
  return nullptr;
}

inline uint32_t atom(const char* name) {
  return names::names_of_bytes(names(), name, std::char_traits<char>::length(name));
}

inline Node* by_id(Node* root, const std::string& id) {
  uint32_t a = atom("id");
  for (Node* n = root; n != nullptr; n = next_all(n, root)) {
    if (!node::node_is_elem(n)) continue;
    node::Chain* v = node::attr_value(n, a, 0);
    if (v != nullptr && text_of(v) == id) return n;
  }
  return nullptr;
}

// Collects the rules of sheet text with the given origin and media record,
// starting at `order`; *next receives the advanced order.
inline cascade::Rule* collect(const std::string& css, int32_t origin = 2,
                              const cascade::Media* media = nullptr, uint32_t order = 0,
                              uint32_t* next = nullptr) {
  Cv* s = sheet(css);
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  uint32_t out = 0;
  cascade::Media m;
  cascade::media_new(&m, 800, 600);
  cascade::Result<cascade::Rule> r = cascade::collect_rules_media(
      s, origin, order, names(), &scratch, &out, media != nullptr ? media : &m);
  mem::cp_free(&scratch);
  EXPECT_EQ(r.status, 0u);
  if (next != nullptr) *next = out;
  return r.value;
}

// The whole user-agent sheet as the application assembles it: base text,
// joining text, form-control text.
inline constexpr char kUaJoin[] =
    "input,select,textarea{overflow:hidden;white-space:nowrap} input[type=hidden]{display:none} "
    "select{max-width:100%} details:not([open])>*{display:none} "
    "details:not([open])>summary{display:block} "
    "dialog:not([open]){display:none}";

inline std::string ua_sheet_text() {
  mem::MemBuf b;
  mem::buf_new(&b);
  ua_data::ua_bytes(&b);
  mem::buf_push_bytes(&b, kUaJoin, sizeof kUaJoin - 1);
  ua_textarea::ua_textarea_bytes(&b);
  std::string s(reinterpret_cast<const char*>(b.data), b.len);
  mem::buf_free(&b);
  return s;
}

inline uint32_t prop(const char* name) {
  return cascade::property_id(chain(name));
}

}  // namespace castest
