// Reading and writing numbers as text.
#include "std/text/num.h"

namespace num {

uint64_t read_i64(const uint8_t* bytes, uint64_t len, uint64_t start, int64_t* value,
                  bool* overflow) {
  *value = 0;
  *overflow = false;
  if (bytes == nullptr || start >= len) return 0;
  uint64_t i = start;
  bool negative = false;
  if (bytes[i] == '+' || bytes[i] == '-') {
    negative = bytes[i] == '-';
    ++i;
  }
  uint64_t first_digit = i;
  // The magnitude is gathered unsigned, so that the smallest i64 (whose
  // magnitude is one above the largest) is read without overflow.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  bool over = false;
  for (; i < len && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    uint64_t d = bytes[i] - '0';
    if (over) continue;  // the digits are still consumed
    if (magnitude > (limit - d) / 10) {
      over = true;
      magnitude = limit;
    } else {
      magnitude = magnitude * 10 + d;
    }
  }
  if (i == first_digit) return 0;
  *overflow = over;
  *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return i - start;
}

}  // namespace num
