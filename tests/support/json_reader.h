// A small JSON reader for the conformance suites' test files. Strings keep
// their UTF-16 code units as the escapes give them (lone surrogates too);
// utf32() joins surrogate pairs for tests that want code points. Malformed
// input ends the reading with ok false (or an exception from the standard
// library, which fails the test).
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace json {

struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool b = false;
  double num = 0;
  std::u16string str;
  std::vector<Json> items;
  std::vector<std::u16string> keys;  // object member names, with `items` as values

  const Json* get(const char* key) const {
    std::u16string k(key, key + std::char_traits<char>::length(key));
    for (size_t i = 0; i < keys.size(); i++)
      if (keys[i] == k) return &items[i];
    return nullptr;
  }
};

struct Reader {
  const std::string& s;
  size_t i = 0;
  bool ok = true;

  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) i++;
  }
  bool eat(char c) {
    ws();
    if (i < s.size() && s[i] == c) {
      i++;
      return true;
    }
    return false;
  }
  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  std::u16string string() {
    std::u16string out;
    i++;  // opening quote
    while (i < s.size() && s[i] != '"') {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == '\\') {
        char e = s.at(i + 1);
        i += 2;
        switch (e) {
          case 'n':
            out += u'\n';
            break;
          case 't':
            out += u'\t';
            break;
          case 'r':
            out += u'\r';
            break;
          case 'b':
            out += u'\b';
            break;
          case 'f':
            out += u'\f';
            break;
          case 'u': {
            unsigned v = 0;
            for (int k = 0; k < 4; k++) v = v * 16 + hex(s.at(i + k));
            i += 4;
            out += static_cast<char16_t>(v);
            break;
          }
          default:
            out += static_cast<char16_t>(e);
            break;
        }
        continue;
      }
      // UTF-8 to UTF-16.
      uint32_t cp = c;
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (extra) cp = c & (0x3F >> extra);
      i++;
      for (int k = 0; k < extra && i < s.size(); k++, i++) cp = (cp << 6) | (s[i] & 0x3F);
      if (cp > 0xFFFF) {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        out += static_cast<char16_t>(cp);
      }
    }
    i++;  // closing quote
    return out;
  }
  Json value() {
    Json v;
    ws();
    if (i >= s.size()) {
      ok = false;
      return v;
    }
    char c = s[i];
    if (c == '{') {
      v.kind = Json::Object;
      i++;
      if (eat('}')) return v;
      do {
        ws();
        v.keys.push_back(string());
        if (!eat(':')) ok = false;
        v.items.push_back(value());
      } while (ok && eat(','));
      if (!eat('}')) ok = false;
    } else if (c == '[') {
      v.kind = Json::Array;
      i++;
      if (eat(']')) return v;
      do v.items.push_back(value());
      while (ok && eat(','));
      if (!eat(']')) ok = false;
    } else if (c == '"') {
      v.kind = Json::String;
      v.str = string();
    } else if (s.compare(i, 4, "null") == 0) {
      i += 4;
    } else if (s.compare(i, 4, "true") == 0) {
      v.kind = Json::Bool, v.b = true, i += 4;
    } else if (s.compare(i, 5, "false") == 0) {
      v.kind = Json::Bool, i += 5;
    } else {
      v.kind = Json::Number;
      size_t end = i;
      while (end < s.size() && (isdigit(static_cast<unsigned char>(s[end])) || s[end] == '-' ||
                                s[end] == '+' || s[end] == '.' || s[end] == 'e' || s[end] == 'E'))
        end++;
      if (end == i) ok = false;
      v.num = std::stod(s.substr(i, end - i));
      i = end;
    }
    return v;
  }
};

inline bool parse(const std::string& text, Json* out) {
  Reader r{text};
  *out = r.value();
  return r.ok;
}

// The code points of UTF-16 code units: surrogate pairs joined, lone
// surrogates kept as they are.
inline std::u32string utf32(const std::u16string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); i++) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      i++;
    }
    out.push_back(c);
  }
  return out;
}

// The UTF-16 code units of code points: supplementary ones as surrogate
// pairs, everything else (lone surrogates too) as one unit. The inverse of
// utf32() for tests that build Json strings to compare with the files'.
inline std::u16string utf16(const std::u32string& s) {
  std::u16string out;
  for (char32_t c : s) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace json
