// The cascade of one element: every rule of the chain (or, through the
// page's rule index, only the buckets the element can reach) is tested
// against the element; the declarations of matching rules are offered with
// their ranks to the winner table, custom properties go to the element's
// custom-property map and var() declarations to a deferred list; the inline
// declarations follow, revert is resolved, the map is finished, deferred
// values are substituted and parsed, and the style computer builds the
// Style. The element's ::placeholder, ::before and ::after styles follow.
// Also the rule-match tests the page pipeline asks without a cascade, and
// the figures of a rule index. Module state (counters, pseudo-element
// target and bits, bucket kind) is process-wide; runs never interleave.
#pragma once

#include <cstdint>

#include "css/cascade/custom_props.h"
#include "css/cascade/rule_index.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"

namespace cascade {

// Cascade counters the cascade adds to (indexes into cascade_counters).
enum CascadeCounter : uint32_t {
  kCntRules = 0,      // rules examined / bucket entries visited
  kCntProbes = 1,     // N_PROBEN
  kCntHits = 2,       // N_TREFFR
  kCntProbeKind = 4,  // 4 + bucket kind: P_REST P_TAG P_CLS P_IDS P_TYPS P_ATTR
  kCntHitKind = 10,   // 10 + bucket kind below 4: T_REST T_TAG T_CLS T_IDS
  kCntFull = 14,      // E_VOLL
  kCntIndexed = 15,   // E_IDX
  kCntSelectors = 16,
};

// Bucket kinds of the element walk (for the counters).
enum BucketKind : uint64_t {
  kBkUniversal = 0,
  kBkType = 1,
  kBkClass = 2,
  kBkId = 3,
  kBkForeign = 4,
  kBkAttr = 5,
};

inline constexpr uint64_t kKeyMax = 64;

struct CascadeState {
  uint32_t pe_target;  // pseudo-element kind whose selectors match the subject
  uint32_t pe_bits;    // bit k: a content rule for pseudo-element k matched
  uint64_t bucket_kind;
};
extern CascadeState cascade_state;

// Per-run cells, passed from rule_apply to cascade_final.
struct RunCells {
  VarMap* map;
  rt::GcVec* ranks;
  rt::GcVec* defer;
  rt::GcVec* defer_ranks;
};

// ---- Per-element cascade ----
Result<Style> cascade_elem_inline(Rule* chain, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                                  WinnerTable* table, rt::GcVec* inline_decls);
Result<Style> cascade_elem(Rule* chain, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                           WinnerTable* table);
uint32_t rule_apply(Rule* rule, uint32_t spec, Style* parent, WinnerTable* table, VarMap** map,
                    rt::GcVec** ranks, rt::GcVec** defer, rt::GcVec** defer_ranks);
Result<Style> cascade_final(Style* parent, WinnerTable* table, VarMap* map, rt::GcVec* ranks,
                            rt::GcVec* defer, rt::GcVec* defer_ranks, rt::GcVec* inline_decls);
uint32_t placeholder_full(Rule* chain, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                          WinnerTable* table);
Result<rt::GcVec> parse_inline_declarations(Cv* block);

// ---- Indexed cascade ----
Result<Style> cascade_elem_index(RIndex* index, Rule* chain, node::Node* n, Style* parent,
                                 sel::MatchCtx* ctx, WinnerTable* table, rt::GcVec* inline_decls);
uint32_t bucket_check(RB* bucket, node::Node* elem, sel::MatchCtx* ctx, Style* parent,
                      WinnerTable* table, VarMap** map, rt::GcVec** ranks, rt::GcVec** defer,
                      rt::GcVec** defer_ranks);
uint32_t placeholder_index(RIndex* index, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                           WinnerTable* table);
uint32_t pseudo_gen_index(RIndex* index, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                          WinnerTable* table);
Result<Style> pseudo_one_index(RIndex* index, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                               WinnerTable* table, int32_t kind);
uint32_t pseudo_gen_full(Rule* chain, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                         WinnerTable* table);
Result<Style> pseudo_one_full(Rule* chain, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                              WinnerTable* table, int32_t kind);
Style* pseudo_keep(Style* p);

// ---- Rule-match tests and index figures ----
uint32_t cascade_hit_full(const Rule* chain, node::Node* elem, sel::MatchCtx* ctx);
uint32_t bucket_count(const RB* bucket, node::Node* elem, sel::MatchCtx* ctx);
uint32_t cascade_hit_index(const RIndex* index, node::Node* n, sel::MatchCtx* ctx);
bool delta_hit(const RIndex* index, node::Node* n, sel::MatchCtx* ctx);
uint64_t kask_fehlschluessel(const Rule* chain, node::Node* n, sel::MatchCtx* ctx);
uint64_t rindex_eimer(const RIndex* index, uint32_t figure);
uint64_t rindex_restart(const RIndex* index, uint32_t klass);
uint64_t rb_length(const RB* bucket);

}  // namespace cascade
