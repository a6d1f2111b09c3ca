// Value validation for the CSS object model and supports queries: whether a
// text, or a parsed value, is acceptable for a property. Lenient: only the
// properties with a grammar check below are examined in detail; lengths
// resolve em and rem against 16 px. Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/node.h"

namespace cascade {

// Tokenizes and parses the text (into the caller's token store, whose
// earlier contents are replaced) and checks it for the named property.
node::OkResult value_valid_text(tok::Tokens* store, const node::Chain* name, const uint32_t* text,
                                uint64_t count);
node::OkResult value_valid(uint32_t prop, const cv::Cv* value);

}  // namespace cascade
