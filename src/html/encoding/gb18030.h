// The gb18030 decoder (used for both GBK and gb18030) and the four-byte
// ranges lookup of the WHATWG Encoding Standard.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace gb18030 {

// The byte at index i, or 0xFFFFFFFF at or past length.
inline uint32_t byte_at(const uint8_t* data, uint64_t length, uint64_t i) {
  return i < length ? data[i] : 0xFFFFFFFFu;
}
inline bool is_digit_byte(uint32_t b) {
  return b - 0x30 < 10;
}
inline bool is_lead_byte(uint32_t b) {
  return b - 0x81 < 0x7E;
}

// Decodes data[start, length) and appends the code points to out; true when
// no decoding error occurred.
bool gb18030_decode(const uint8_t* data, uint64_t length, uint64_t start, mem::CpBuf* out);
// Code point of a four-byte pointer, or 0xFFFFFFFF when it has none.
uint32_t gb18030_range_cp(uint32_t pointer);

}  // namespace gb18030
