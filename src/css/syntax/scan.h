// The two token utilities every component-list reader of the cascade uses:
// skipping whitespace tokens within a range of a node's kids, and matching
// a keyword (ASCII case-insensitive, whole identifier only). Media queries,
// math functions, variable substitution, rule collection and @scope preludes
// read their component values through them, so every keyword is matched the
// same way.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"

namespace cascade {

// The first position in [start, end) whose kid is not a whitespace token;
// end when there is none or when start is not below end.
uint64_t m_skip_ws(const cv::Cv* node, uint64_t start, uint64_t end);

// True for an identifier whose text has exactly `length` code points equal
// to the ASCII `word`, letters A-Z folded on both sides.
bool m_is_word(const cv::Cv* component, const char* word, uint64_t length);

}  // namespace cascade
