// Text helpers shared by the network conformance tests: whole files, and
// the UTF-8 of the JSON reader's UTF-16 strings.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "support/json_reader.h"

namespace nettext {

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// UTF-8 of UTF-16 code units; a lone surrogate becomes U+FFFD, as a
// USVString conversion does.
inline std::string utf8(const std::u16string& s) {
  std::string out;
  for (char32_t c : json::utf32(s)) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)),
          out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)),
          out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace nettext
