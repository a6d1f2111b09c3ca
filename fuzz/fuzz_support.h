// Helpers shared by the fuzz targets: a trap for broken invariants and the
// two ways the targets read their bytes as code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "std/text/mem.h"

namespace fuzz {

// Stops the run (libFuzzer records the input) when an invariant fails.
inline void trap_unless(bool ok) {
  if (!ok) __builtin_trap();
}

// Permissive UTF-8 into `out` (emptied first): surrogates and noncharacters
// pass, a lead byte whose sequence is cut short and a stray byte become the
// code point of their value, and values above U+10FFFF become U+FFFD.
inline void decode_permissive(const uint8_t* data, size_t size, mem::CpBuf* out) {
  out->len = 0;
  for (size_t i = 0; i < size;) {
    uint8_t b = data[i];
    size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    uint32_t cp = b;
    if (n > 1 && i + n <= size) {
      cp = b & (0x7F >> n);
      for (size_t k = 1; k < n; k++) cp = (cp << 6) | (data[i + k] & 0x3F);
      if (cp > 0x10FFFF) cp = 0xFFFD;
    } else {
      n = 1;
    }
    i += n;
    mem::cp_push(out, cp);
  }
}

// Lenient UTF-8: every byte of 0x80 or more leads a sequence that takes
// whatever continuation bits follow, so any code point up to 0x1FFFFF can
// occur.
inline std::vector<uint32_t> decode_lenient(const uint8_t* d, size_t n) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < n;) {
    uint8_t b = d[i++];
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t v = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 0; k < extra && i < n; ++k) v = (v << 6) | (d[i++] & 0x3F);
    out.push_back(v);
  }
  return out;
}

}  // namespace fuzz
