// Extended language-range filtering (RFC 4647, section 3.3.2) for :lang().
#pragma once

#include <cstdint>

#include "dom/node/node.h"
#include "std/text/mem.h"

namespace langrange {

// The range text[start, end) (lower case) matches the language tag (lower
// case, "-"-separated subtags).
bool lang_range_matches(const node::Chain* text, uint64_t start, uint64_t end,
                        const mem::CpBuf* tag);
// The same over a run of code points.
bool lang_range_matches_cp(const uint32_t* range, uint64_t n, const mem::CpBuf* tag);

}  // namespace langrange
