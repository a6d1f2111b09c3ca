// CSS text through the tokenizer and one entry point of the parser, for the
// tests and the benchmarks. The token store lives only for the parse; the
// result's records belong to the collected heap, so keep them in locals.
#pragma once

#include <cstdint>
#include <string>

#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"

namespace css_text {

// An entry point of the parser: cv::parse_component_value_list,
// cv::parse_stylesheet and the like.
using Entry = cv::Result<cv::Cv> (*)(cv::Cursor*);

inline cv::Result<cv::Cv> parse_cps(const std::u32string& u, Entry entry) {
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(u.data()), u.size());
  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Result<cv::Cv> r = entry(&c);
  tok::tokens_free(&t);
  return r;
}

// Each char of the text one code point (for ASCII text).
inline cv::Result<cv::Cv> parse(const std::string& text, Entry entry) {
  return parse_cps(std::u32string(text.begin(), text.end()), entry);
}

}  // namespace css_text
