// Text tests behind attribute selectors, class and id fall-backs: equality,
// whitespace-separated word, "|=" prefix, "^=", "$=", "*=", each with or
// without ASCII case folding, over code-point buffers. The haystack is the
// element's attribute value, the needle the value written in the selector.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace seltext {

// 1: the plain element-by-element loops instead of the fast forms (same
// results). Set once at start-up.
extern uint32_t sel_slow_flag;
void sel_slow_set(bool on);

inline uint32_t raw_lower(uint32_t cp) {
  return cp - 'A' < 26 ? cp + 0x20 : cp;
}
inline uint32_t fold_cp(uint32_t cp, bool fold) {
  return fold ? raw_lower(cp) : cp;
}
// U+0020, U+0009, U+000A, U+000C, U+000D.
inline bool cp_is_space(uint32_t cp) {
  return cp == 0x20 || cp == 0x09 || cp == 0x0A || cp == 0x0C || cp == 0x0D;
}

// The first count code points of the two runs are equal (folded on both
// sides in the _fold form).
bool raw_equal(const uint32_t* a, const uint32_t* b, uint64_t count);
bool raw_equal_fold(const uint32_t* a, const uint32_t* b, uint64_t count);

// hay[start, end) equals the needle; requires start <= end <= hay length.
bool cp_equal_range(const mem::CpBuf* hay, uint64_t start, uint64_t end, const mem::CpBuf* needle,
                    bool fold);
bool cp_has_word(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold);
bool cp_dash(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold);
bool cp_starts(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold);
bool cp_ends(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold);
bool cp_contains(const mem::CpBuf* hay, const mem::CpBuf* needle, bool fold);

}  // namespace seltext
