// Byte spans.
#pragma once

#include <cstdint>

namespace str {

struct Span {
  const uint8_t* ptr;
  uint64_t len;
};

inline uint64_t length(Span s) {
  return s.len;
}
// Byte i, 0 at or beyond the length.
inline uint8_t chars(Span s, uint64_t i) {
  return i < s.len ? s.ptr[i] : 0;
}
// At most count bytes from start; an empty span at the end when start is at
// or beyond the length.
inline Span Span_part(Span s, uint64_t start, uint64_t count) {
  if (start >= s.len) return Span{s.ptr + s.len, 0};
  uint64_t rest = s.len - start;
  return Span{s.ptr + start, count < rest ? count : rest};
}

}  // namespace str
