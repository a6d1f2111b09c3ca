// The declaration builder: a declaration block's component values become
// Decl records, one per longhand, with every shorthand expanded; custom
// properties and values holding var() or env() are stored by name for the
// cascade to substitute. Operations that allocate answer a status (0 ok,
// 1 out of memory); append_declaration adds an accepted flag (false: the
// declaration was rejected and nothing was appended). Main thread only.
#pragma once

#include <cstdint>

#include "css/style/decl.h"
#include "lib/gc/vec.h"

namespace cascade {

Result<rt::GcVec> parse_block_declarations(Cv* block);
OkResult append_declaration(Chain* name, Cv* value, bool important, rt::GcVec* out);

// The builder's statistics (only grow, for the whole process).
uint64_t w_empty();
uint64_t w_ein();
uint64_t w_more();
uint64_t d_custom();
uint64_t d_pending();
uint64_t d_direct();
uint64_t d_cvsum();
uint64_t d_cvroh();

// A made-up value: a new list node holding one identifier.
Result<Cv> made_up_word(const char* text, uint64_t n);

}  // namespace cascade
