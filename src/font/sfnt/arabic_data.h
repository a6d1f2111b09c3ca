// Unicode joining types of code points, in the derived form of the Unicode
// Character Database's ArabicShaping.txt (unlisted marks and format
// characters are transparent).
#pragma once

#include <cstdint>

namespace arabic_data {

// 0 U non-joining (also every unlisted code point), 1 L left-joining,
// 2 R right-joining, 3 D dual-joining, 4 C join-causing, 5 T transparent.
uint32_t joining_type(uint32_t cp);

}  // namespace arabic_data
