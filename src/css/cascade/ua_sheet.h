// The base text of the user-agent style sheet: display types of HTML
// elements, heading, paragraph and list margins and font sizes, table
// borders and alignment, link colours, form-control looks. Printable ASCII,
// one line, style rules only.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace ua_data {

// Appends the base text (6,375 bytes) after whatever the buffer holds.
void ua_bytes(mem::MemBuf* buffer);
uint64_t ua_base_length();

}  // namespace ua_data
