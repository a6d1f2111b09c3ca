// The steps of the CSS parser (css/syntax/parser.cpp): the consume
// algorithms of CSS Syntax Level 3, the node helpers they share, the
// string pool and the sliced parse's block reader. Exposed for the parser's
// tests; other modules use parser.h.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"

namespace cv {

Result<Cv> cv_error(uint32_t code);
void skip_whitespace(Cursor* c);
// The token at the position as a node (error nodes for bad strings, bad
// urls, end-of-input markers and stray closing brackets); advances by one.
Result<Cv> preserved_token(Cursor* c);
// The chain of `length` pool code points from `offset`; shared through the
// intern table when interning is on and the text has 1 to 64 code points.
Result<node::Chain> chain_from_pool(const tok::Tokens* store, uint64_t offset, uint64_t length);
// Interning is off at start; intern_off(false) turns it on. Once the table
// exists interning stays on.
void intern_off(bool off);
// The 65,536-slot table, made on first use while interning is on; else null.
node::Chain** intern_table();
uint64_t intern_hash(const uint32_t* cps, uint64_t count);
bool chain_same_pool(const node::Chain* chain, const uint32_t* cps, uint64_t count);
// Chains stored in the table (at most 32,768).
uint64_t intern_count();
// Children that consume steps have read but not yet moved into their
// parent's vector; 0 whenever no parse is running.
uint64_t pending_count();
Result<Cv> consume_component_value(Cursor* c);
Result<Cv> consume_simple_block(Cursor* c, int32_t opening);
Result<Cv> consume_function(Cursor* c, uint64_t i);
Result<Cv> consume_at_rule(Cursor* c, bool nested);
Result<Cv> consume_qualified_rule(Cursor* c, bool nested);
// A declaration, or value null (none): the caller then restores the position.
Result<Cv> consume_declaration(Cursor* c, bool list, bool nested);
uint32_t skip_bad_declaration(Cursor* c, bool nested);
bool is_bang(const Cv* node);
bool is_important_ident(const Cv* node);
int32_t closing_of(int32_t opening);
int32_t block_kind_of(int32_t opening);
// An at-rule's name and prelude; stops before its "{" (or after its ";").
Result<Cv> at_rule_header(Cursor* c);
StepResult block_next(Cursor* c, Cv* block, uint64_t deadline);
uint64_t now_us_cv();

}  // namespace cv
