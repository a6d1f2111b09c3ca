// Test helpers for the CSS value readers: CSS text to component values.
#pragma once

#include <string>

#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "css/values/values.h"

namespace vt {

// The component values of the text as one list node (kind 48). The token
// store is freed before returning; the nodes hold their own text.
inline cv::Cv* parse(const std::string& text) {
  std::u32string u(text.begin(), text.end());
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(u.data()), u.size());
  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Result<cv::Cv> r = cv::parse_component_value_list(&c);
  tok::tokens_free(&t);
  return r.value;
}

// The first non-whitespace component value of the text.
inline cv::Cv* one(const std::string& text) {
  return cascade::vals_nws_at(parse(text), 0);
}

// The text as a declaration keeps it: a list of one item becomes the item.
inline cv::Cv* value(const std::string& text) {
  cv::Cv* list = parse(text);
  return cv::cv_kids_count(list) == 1 ? cv::cv_kid(list, 0) : list;
}

}  // namespace vt
