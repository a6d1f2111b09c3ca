// Reading and writing numbers as text.
#pragma once

#include <cstdint>

namespace num {

// Reads an optional "+" or "-" and decimal digits from `start`; returns the
// bytes consumed (0 when no digit follows the sign). On overflow the value
// saturates at the largest i64 (the smallest for a negative number) and
// *overflow is set; "-9223372036854775808" is read without overflow. When
// nothing is read, *value is 0 and *overflow false.
uint64_t read_i64(const uint8_t* bytes, uint64_t len, uint64_t start, int64_t* value,
                  bool* overflow);

}  // namespace num
