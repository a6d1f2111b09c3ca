// Parsed CSS: component-value nodes (Cv), the parser cursor over a token
// store, the rule and declaration parser of CSS Syntax Level 3, the sliced
// stylesheet parse, the intern table of short texts and the rule-object map.
//
// A Cv is a collected record; every parsed thing is a tree of them, told
// apart by kind: kinds 1-33 are the token kinds of the tokenizer (preserved
// tokens), 40-48 the structured kinds below. Malformed CSS never fails a
// parse: it yields error nodes (kind 47) with an error code. Only exhaustion
// of memory is reported, as status 1, and every caller passes it up at once.
// Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/tokenizer.h"
#include "dom/node/node.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace cv {

template <typename T>
using Result = node::Result<T>;

// Structured kinds (token nodes use the token kinds of the tokenizer).
enum Kind : int32_t {
  kCurlyBlock = 40,
  kSquareBlock = 41,
  kParenBlock = 42,
  kFunction = 43,
  kAtRule = 44,
  kQualifiedRule = 45,
  kDeclaration = 46,
  kError = 47,
  kList = 48,
};

// Error codes (num_a of an error node).
enum ErrorCode : uint32_t {
  kErrSyntax = 1,      // nesting past 400, rule without block, failed declaration or rule
  kErrEmpty = 2,       // only whitespace where one item was required
  kErrExtraInput = 3,  // more than whitespace after the one item
  kErrBadString = 4,
  kErrEofInString = 5,
  kErrBadUrl = 6,
  kErrEofInUrl = 7,
  kErrStrayCurly = 8,   // "}" that closes nothing
  kErrStraySquare = 9,  // "]" that closes nothing
  kErrStrayParen = 10,  // ")" that closes nothing
};

// Flags of structured nodes.
inline constexpr uint32_t kFlagImportant = 4;  // declaration
inline constexpr uint32_t kFlagHasBlock = 8;   // at-rule or qualified rule read a {}-block

// Blocks and functions open at once before the parser stops descending.
inline constexpr uint32_t kNestingLimit = 400;

// One node of parsed CSS.
struct Cv {
  // Children (items, contents, arguments, prelude, value); null until the first.
  gc::Field<rt::GcVec> kids;
  gc::Field<rt::GcVec> extra;   // contents of a rule's {}-block; null without one
  gc::Field<node::Chain> text;  // token text, or the name of a function, at-rule or declaration
  gc::Field<node::Chain> unit;  // unit of a dimension
  int32_t kind;
  uint32_t flags;  // token flags; 8 rule with block; 4 important declaration
  uint32_t num_a;  // error code; unicode-range start
  uint32_t num_b;  // unicode-range end
};
static_assert(sizeof(Cv) == 48);

// The read position over a token store.
struct Cursor {
  tok::Tokens* store;
  uint64_t position;  // next token
  uint64_t end;       // one past the last token that may be read
  uint32_t depth;     // blocks and functions open
};

// A sliced parse stopped inside an at-rule's block: the block being filled
// and its at-rule (not yet in the list). Both null between rules. Holds
// collected references: keep it where the collector sees it (a local of the
// main thread, or a registered root range).
struct Half {
  Cv* block;
  Cv* rule;
};

struct StepResult {
  uint32_t status;  // 0 ok, 1 out of memory
  bool done;        // the range is finished
};

// ---- Nodes ----
Result<Cv> cv_new(int32_t kind);
Result<Cv> list_new();
uint32_t kids_append(Cv* node, Cv* child);
uint32_t cv_append(Cv* node, Cv* child);
uint32_t extra_append(Cv* node, Cv* child);
uint64_t cv_kids_count(const Cv* node);
Cv* cv_kid(const Cv* node, uint64_t i);
uint64_t cv_extra_count(const Cv* node);
Cv* cv_extra(const Cv* node, uint64_t i);
// Any node read as a value list: a list gives its children, any other node
// is a list of itself alone.
uint64_t wertliste_count(const Cv* node);
Cv* wertliste_at(const Cv* node, uint64_t i);
// Drops children from the end until at most n remain.
void cv_truncate(Cv* node, uint64_t n);
// A new list sharing the node's `extra` vector (not a copy).
Result<Cv> cv_extra_as_list(Cv* node);

// ---- Cursor ----
void parser_new(Cursor* c, tok::Tokens* store);
void parser_empty(Cursor* c);
// Inline: every consume step calls them once per token.
inline int32_t kind_at(const Cursor* c) {
  if (c->position >= c->end || c->store == nullptr) return 0;
  return static_cast<int32_t>(tok::tok_kind(c->store, c->position));
}
inline bool at_end(const Cursor* c) {
  return c->position >= c->end;
}
inline void step(Cursor* c) {
  ++c->position;
}

// ---- Tokens and chains ----
// A new chain holding each byte as one code point; never interned.
Result<node::Chain> chain_from_ascii(const void* bytes, uint64_t length);

// ---- Consume steps ----

// ---- Entry points (from the cursor's position to its end) ----
Result<Cv> parse_component_value_list(Cursor* c);
Result<Cv> parse_one_component_value(Cursor* c);
Result<Cv> parse_declaration_list(Cursor* c);
Result<Cv> parse_block_contents(Cursor* c);
Result<Cv> parse_one_declaration(Cursor* c);
Result<Cv> parse_one_rule(Cursor* c);
Result<Cv> parse_rules(Cursor* c, bool top_level);
Result<Cv> parse_rule_list(Cursor* c);
Result<Cv> parse_stylesheet(Cursor* c);

// ---- Sliced stylesheet parse ----
// Steps are bounded by a deadline in microseconds of the monotonic clock
// (now_us_cv), looked at once every 16 items.
Result<Cv> parse_stylesheet_start(Cursor* c);
void half_new(Half* h);
StepResult parse_stylesheet_step(Cursor* c, Cv* list, Half* half, uint64_t deadline);
bool parser_done(const Cursor* c);
uint64_t parser_place(const Cursor* c);

// ---- Rule-object map ----
// Process-wide map from a record (or the record with bit 62 set, for a
// second entry) to its parsed rules; keys and values are traced.
inline constexpr uint64_t kOmSecond = 0x4000000000000000ull;
rt::GcMap* om_map(bool create);
void om_set(uint64_t key, void* value);
void* om_get(uint64_t key);
void om_drop(uint64_t key);
void om_clear();
uint64_t om_count();

}  // namespace cv
