// Attribute-value operators over code-point buffers.
#include "css/selectors/text_match.h"

#include <cstring>

#include "lib/gc/rt.h"

namespace seltext {

uint32_t sel_slow_flag = 0;

void sel_slow_set(bool on) {
  sel_slow_flag = on ? 1 : 0;
}

bool raw_equal(const uint32_t* a, const uint32_t* b, uint64_t count) {
  return count == 0 || std::memcmp(a, b, count * sizeof(uint32_t)) == 0;
}

bool raw_equal_fold(const uint32_t* a, const uint32_t* b, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i)
    if (raw_lower(a[i]) != raw_lower(b[i])) return false;
  return true;
}

bool cp_equal_range(const mem::CpBuf* hay, uint64_t start, uint64_t end, const mem::CpBuf* needle,
                    bool fold) {
  if (start > end || end > hay->len) rt::panic("text range outside its buffer");
  uint64_t n = end - start;
  if (n != needle->len) return false;
  if (fold || sel_slow_flag != 0) {
    for (uint64_t i = 0; i < n; ++i)
      if (fold_cp(mem::cp_at(hay, start + i), fold) != fold_cp(mem::cp_at(needle, i), fold))
        return false;
    return true;
  }
  return raw_equal(hay->data + start, needle->data, n);
}

bool cp_has_word(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold) {
  if (needle->len == 0) return false;
  for (uint64_t i = 0; i < needle->len; ++i)
    if (cp_is_space(needle->data[i])) return false;
  uint64_t i = 0;
  while (i < hay->len) {
    while (i < hay->len && cp_is_space(hay->data[i])) ++i;
    uint64_t start = i;
    while (i < hay->len && !cp_is_space(hay->data[i])) ++i;
    if (i > start && cp_equal_range(hay, start, i, needle, fold)) return true;
  }
  return false;
}

bool cp_dash(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold) {
  uint64_t n = needle->len;
  if (n > hay->len) return false;
  if (!cp_equal_range(hay, 0, n, needle, fold)) return false;
  return hay->len == n || hay->data[n] == '-';
}

bool cp_starts(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold) {
  if (needle->len == 0 || needle->len > hay->len) return false;
  return cp_equal_range(hay, 0, needle->len, needle, fold);
}

bool cp_ends(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold) {
  if (needle->len == 0 || needle->len > hay->len) return false;
  return cp_equal_range(hay, hay->len - needle->len, hay->len, needle, fold);
}

bool cp_contains(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold) {
  uint64_t n = needle->len;
  if (n == 0 || n > hay->len) return false;
  uint64_t last = hay->len - n;  // last start position
  if (sel_slow_flag != 0) {
    for (uint64_t p = 0; p <= last; ++p)
      if (cp_equal_range(hay, p, p + n, needle, fold)) return true;
    return false;
  }
  // Reject start positions on their first code point before comparing the rest.
  uint32_t first = fold_cp(needle->data[0], fold);
  const uint32_t* h = hay->data;
  for (uint64_t p = 0; p <= last; ++p) {
    if (fold_cp(h[p], fold) != first) continue;
    if (fold ? raw_equal_fold(h + p, needle->data, n) : raw_equal(h + p, needle->data, n))
      return true;
  }
  return false;
}

}  // namespace seltext
