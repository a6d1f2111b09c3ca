// Internals of the foreign name adjustments: reading the word lists of
// foreign_data into atom ids.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "dom/parser/foreign.h"

namespace foreign {

// Atom id of word k of the text (words separated by spaces, empty words
// skipped), interned; 0 when there is no word k or interning failed.
uint32_t word_id(names::Names* table, const void* text, uint64_t len, uint64_t k);
// Reads n pairs (words 2i, 2i + 1) into the arrays; false at a missing word.
bool pairs_read(names::Names* table, const void* text, uint64_t len, uint32_t* from, uint32_t* to,
                uint64_t n);
// The name's bytes as a decimal number; 0 for an unknown id or a non-digit.
uint32_t digits_read(const names::Names* table, uint32_t id);

}  // namespace foreign
