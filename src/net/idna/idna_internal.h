// Shared between the parts of the idna module: the generated script ranges
// and the Unicode character table made for one conversion.
#pragma once

#include <cstdint>

namespace idna {

// Entries: bits 0-20 first code point, 21-41 length minus one, 42-49 script.
extern const uint64_t kScriptRangeCount;
extern const uint64_t kScriptRanges[];

// The Unicode character table in fresh pages, filled; null when the pages
// cannot be had.
uint8_t* uni_table_map();
void uni_table_free(uint8_t* table);

}  // namespace idna
