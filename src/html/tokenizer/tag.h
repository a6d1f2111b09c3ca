// The fixed list of element and attribute names that every names table
// interns first, so that their atom ids are 1 to 124 in list order.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace tag {

// Number of words in the list and the byte length of the list.
constexpr uint32_t kWords = 124;
constexpr uint64_t kBytes = 693;

// Appends the list, words separated by single spaces, to the buffer.
void tab_bytes(mem::MemBuf* buffer);

}  // namespace tag
