// Rule collection: a parsed style sheet becomes the chain of Rule records
// that every cascade walks. Qualified rules become rules (selector list,
// declarations, origin, source order, layer, container block, whether they
// set `content`); @media (when its query list matches), @supports (always),
// @layer, @container and @scope blocks are entered and split into rules
// again; @layer statements at the top of a sheet register their names;
// every other at-rule with a block is dropped. Rules of an @scope block are
// parsed against their scope, and its bare declarations make one rule with
// the implied :scope selector.
//
// The record types Rule and WinnerTable are declared with the declaration
// records (css/style/decl.h). Operations that allocate answer a status
// (0 ok, 1 out of memory) with their result; a failure ends the whole
// collection, and every block puts back the context it kept on entry.
// Main thread only.
#pragma once

#include <cstdint>

#include "css/queries/container.h"
#include "css/queries/media.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "dom/node/names.h"
#include "std/text/mem.h"

namespace cascade {

// ---- Collection ----
Result<Rule> collect_rules_media(Cv* sheet, int32_t origin, uint32_t order, names::Names* names,
                                 mem::CpBuf* scratch, uint32_t* order_out, const Media* media);
// Against a media record of width and height 0.
Result<Rule> collect_rules(Cv* sheet, int32_t origin, uint32_t order, names::Names* names,
                           mem::CpBuf* scratch, uint32_t* order_out);
Result<Rule> one_rule(Cv* node, int32_t origin, uint32_t order, names::Names* names,
                      mem::CpBuf* scratch, uint32_t* order_out);
Result<Rule> at_rule_rules(Cv* node, int32_t origin, uint32_t order, names::Names* names,
                           mem::CpBuf* scratch, uint32_t* order_out, const Media* media);
Result<Rule> block_rules(Cv* list, int32_t origin, uint32_t order, names::Names* names,
                         mem::CpBuf* scratch, uint32_t* order_out, const Media* media);
void append_chain(Rule** head, Rule** tail, Rule* chain);
void set_rule_scope(int32_t scope);
int32_t rule_scope_get();
uint32_t rules_count(const Rule* chain);

// Value-tree measures: nodes, colons, identifiers, whitespace, greatest
// depth, declarations, rules.
enum Measure : uint32_t {
  kVtNodes,
  kVtColons,
  kVtIdents,
  kVtSpaces,
  kVtDepth,
  kVtDecls,
  kVtRules,
  kVtCount
};
void valuetree_measure(const Rule* chain, uint64_t measures[kVtCount]);
void value_node_count(const Cv* node, uint64_t measures[kVtCount], uint64_t depth);

// ---- Scoped rules ----
Result<Rule> scope_block(Cv* at_rule, Cv* list, int32_t origin, uint32_t order, names::Names* names,
                         mem::CpBuf* scratch, uint32_t* order_out, const Media* media);
Result<sel::ScopeRule> scope_prelude(Cv* at_rule, names::Names* names, mem::CpBuf* scratch);
uint32_t scope_split_block(const Cv* list, Cv* rule_list, Cv* decl_list);
void set_scope_owner(node::Node* owner);
bool scope_implicit_take();
sel::ScopeRule* scope_cur_get();

}  // namespace cascade
