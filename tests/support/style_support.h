// Test helpers for the style declarations: CSS text to component values,
// names as chains, and declaration vectors written out as short text.
#pragma once

#include <string>

#include "css/declarations/builder.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "support/css_text.h"

namespace ct {

// The component values of the text as one list node (kind 48).
inline cv::Cv* parse(const std::string& text) {
  return css_text::parse(text, cv::parse_component_value_list).value;
}

inline node::Chain* chain(const std::string& s) {
  return cv::chain_from_ascii(s.data(), s.size()).value;
}

inline node::Chain* chain32(const std::u32string& s) {
  node::Chain* c = node::chain_new().value;
  node::chain_push_raw(c, reinterpret_cast<const uint32_t*>(s.data()), s.size());
  return c;
}

inline std::string text(const node::Chain* c) {
  std::string out;
  for (uint64_t i = 0; i < node::chain_len(c); ++i) {
    uint32_t cp = node::chain_at(c, i);
    out += cp < 0x80 ? static_cast<char>(cp) : '?';
  }
  return out;
}

// A value written back: whitespace as one blank, lists as their items.
inline std::string show(const cv::Cv* v) {
  if (v == nullptr) return "null";
  switch (v->kind) {
    case tok::kWhitespace:
      return " ";
    case tok::kString:
      return "\"" + text(v->text) + "\"";
    case tok::kPercentage:
      return text(v->text) + "%";
    case tok::kDimension:
      return text(v->text) + text(v->unit);
    case tok::kHash:
      return "#" + text(v->text);
    case tok::kUrl:
      return "url(" + text(v->text) + ")";
    case tok::kComma:
      return ",";
    case tok::kSemicolon:
      return ";";
    case tok::kColon:
      return ":";
    case cv::kSquareBlock: {
      std::string s = "[";
      for (uint64_t i = 0; i < cv::cv_kids_count(v); ++i) s += show(cv::cv_kid(v, i));
      return s + "]";
    }
    case cv::kFunction: {
      std::string s = text(v->text) + "(";
      for (uint64_t i = 0; i < cv::cv_kids_count(v); ++i) s += show(cv::cv_kid(v, i));
      return s + ")";
    }
    case cv::kList: {
      std::string s;
      for (uint64_t i = 0; i < cv::cv_kids_count(v); ++i) s += show(cv::cv_kid(v, i));
      return "<" + s + ">";
    }
    default:
      return text(v->text);
  }
}

// "id=value" per declaration, "!" after an important one, joined by "; ".
// A value still held as a list shows in angle brackets.
inline std::string decls(const rt::GcVec* v) {
  std::string out;
  for (uint64_t i = 0; i < rt::gcvec_length(v); ++i) {
    const cascade::Decl* d = rt::gcvec_read<cascade::Decl>(v, i);
    if (!out.empty()) out += "; ";
    out += std::to_string(d->prop) + "=" + show(d->value);
    if (d->flags & 1) out += "!";
  }
  return out;
}

// The builder's records for one declaration, or "rejected".
inline std::string expand(const std::string& name, const std::string& value,
                          bool important = false) {
  rt::GcVec* out = rt::gcvec_new().vec;
  node::OkResult r = cascade::append_declaration(chain(name), parse(value), important, out);
  if (r.status != 0) return "oom";
  if (!r.ok) return rt::gcvec_length(out) == 0 ? "rejected" : "rejected after " + decls(out);
  return decls(out);
}

// A declaration block's records.
inline std::string block(const std::string& css) {
  cascade::Result<rt::GcVec> r = cascade::parse_block_declarations(parse(css));
  if (r.status != 0) return "oom";
  return decls(r.value);
}

}  // namespace ct
