// The dialog service's line format: tab-separated fields with backslash
// escapes, one request line and one reply line per dialog.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace dialogproto {

void push_field(rt::RtBuf* out, const uint8_t* text, uint64_t n, bool first);
bool field_at(const uint8_t* line, uint64_t n, uint64_t index, rt::RtBuf* out);
uint64_t field_count(const uint8_t* line, uint64_t n);
int32_t hex_digit(uint8_t c);

}  // namespace dialogproto
