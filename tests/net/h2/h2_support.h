// Small helpers shared by the HTTP/2 tests: hex text to bytes and back,
// and taking a runtime buffer's bytes into a string.
#pragma once

#include <string>
#include <vector>

#include "lib/gc/rt.h"

namespace h2test {

using Bytes = std::vector<uint8_t>;

// Hex digits to bytes; spaces are skipped.
inline Bytes unhex(const std::string& h) {
  Bytes out;
  int hi = -1;
  for (char c : h) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

inline std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++)
    s += "0123456789abcdef"[p[i] >> 4], s += "0123456789abcdef"[p[i] & 15];
  return s;
}
inline std::string hex(const Bytes& b) {
  return hex(b.data(), b.size());
}

inline std::string text(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}
inline Bytes bytes(const rt::RtBuf& b) {
  return Bytes(b.data, b.data + b.len);
}

inline const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace h2test
