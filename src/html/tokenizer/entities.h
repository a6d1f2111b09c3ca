// Character references: decodes "&name;", "&#123;" and "&#x7B;" after an
// ampersand, one whole reference per call, appending the result (or the
// undecoded text) to the token sink and recording the standard's parse
// errors there. Named references are looked up in a table that each sink
// builds on first use.
#pragma once

#include <cstdint>

#include "std/text/mem.h"
#include "html/tokenizer/tokens.h"

namespace entities {

using mem::CpBuf;

// Decodes the reference whose first code point (after the "&") is at
// `position`. `in_attribute` selects the attribute-value rule for legacy
// names; `to_attribute` sends output to the current attribute's value
// instead of the sink's characters. Returns the position after what was
// consumed, or all ones when the named reference table cannot be built
// (nothing appended then).
uint64_t reference(const CpBuf* input, uint64_t position, uint8_t in_attribute, tokens::Sink* sink,
                   uint8_t to_attribute);
// True for the noncharacters U+FDD0-U+FDEF and the last two code points of
// every plane.
bool is_non_char(uint32_t c);

}  // namespace entities
