// The steps of the selector parser and matcher (css/selectors/selector.cpp):
// reading simple, compound and complex selectors and pseudo-classes,
// matching each of them, element states, the class-cache slots, @scope
// anchors and the ancestor filter. Exposed for the selector tests; other
// modules use selector.h.
#pragma once

#include <cstdint>

#include "css/selectors/selector.h"

namespace sel {

// Read position over the children of one component-value node. Holds a
// collected reference: lives on the stack only.
struct SelParser {
  cv::Cv* list;
  uint64_t pos;
  uint64_t end;
  names::Names* names;
  mem::CpBuf* scratch;  // lent by the caller: atom keys, An+B text
  uint8_t ok;           // 1 while the input is valid
  uint32_t count_a;     // specificity counts of the complex selector being read
  uint32_t count_b;
  uint32_t count_c;
  int32_t pe;          // pseudo-element seen so far in that complex selector
  uint32_t has_depth;  // :has() argument lists around this input
};

Result<Sel> parse_selector_list(SelParser* p);
Result<Sel> parse_relative_list(SelParser* p);
Result<Cpd> parse_complex(SelParser* p);
Result<Cpd> parse_compound(SelParser* p);
Result<Sim> parse_attribute(SelParser* p, cv::Cv* block);
int32_t sp_kind(const SelParser* p);
cv::Cv* sp_node(const SelParser* p);
inline void sp_step(SelParser* p) {
  ++p->pos;
}
inline bool sp_end(const SelParser* p) {
  return p->pos >= p->end;
}
bool sp_skip_ws(SelParser* p);
bool is_delim_char(const cv::Cv* n, uint32_t cp);
// Atom of the chain's text (A-Z lowered first when `lower`); 0 only when the
// table cannot grow. Leaves the (lowered) text in the scratch buffer.
uint32_t atom_of_chain(SelParser* p, const Chain* c, bool lower);
// Pseudo-classes and pseudo-elements.
Result<Sim> parse_pseudo(SelParser* p);
int32_t pe_of_name(const Chain* name, bool one_colon);
bool is_placeholder_name(const Chain* name);
int32_t pseudo_code(const Chain* name);
Result<Sim> parse_scoped_fn(SelParser* p, cv::Cv* fn, int32_t code);
bool parse_nth(SelParser* p, cv::Cv* fn, Sim* s);
void cv_write_tokens(const cv::Cv* fn, mem::CpBuf* out);
bool match_complex(const Cpd* cpd, Node* n, MatchCtx* c);
bool match_compound(const Cpd* cpd, Node* n, MatchCtx* c);
bool match_simple(const Sim* s, Node* n, MatchCtx* c);
bool match_arg_list(const Sel* list, Node* n, MatchCtx* c);
bool match_scoped(const Sim* s, Node* n, MatchCtx* c);
bool match_slotted(const Cpd* cpd, Node* n, MatchCtx* c);
bool match_up(const Cpd* cpd, Node* n, MatchCtx* c);
Node* previous_elem(const Node* n);
int64_t elem_index(const Node* n, bool from_end);
int64_t type_index(const Node* n, const Node* e, bool from_end);
bool elem_is_empty(const Node* e);
bool name_equal_exact(MatchCtx* c, uint32_t atom, const Chain* text);
bool attribute_value(MatchCtx* c, const Node* e, uint32_t atom, mem::CpBuf* out);
bool host_of_scope(const Node* n, int32_t scope);
bool scope_bypass(const Cpd* cpd);
bool has_matches(const Sim* s, Node* anchor, MatchCtx* c);
bool has_candidate_fits(const Sel* s, Node* candidate, MatchCtx* c);
bool pseudo_matches(int32_t code, Node* n, Node* e, MatchCtx* c);
bool lang_matches(const Sim* s, Node* n, MatchCtx* c);
// Element states.
bool ist_html(const Node* n, uint32_t atom);
bool hat_attr(const Node* e, uint32_t atom);
bool named_attr(const MatchCtx* c, const Node* e, const char* name);
bool ist_link(MatchCtx* c, Node* n, Node* e);
bool ist_gewaehlt(MatchCtx* c, Node* n, Node* e);
bool shows_placeholder(MatchCtx* c, Node* n, Node* e);
bool can_disabled_be(const Node* n);
bool ist_abgeschaltet(MatchCtx* c, Node* n, Node* e);
Node* first_legend(MatchCtx* c, Node* fieldset);
bool form_control(const Node* n);
bool text_like_input(MatchCtx* c, Node* n, Node* e);
bool read_write(MatchCtx* c, Node* n, Node* e);
uint32_t cls_slot(const void* element);
// The slot holds this element (same address and same allocation) under the
// current generation.
bool cls_slot_holds(uint32_t slot, const Node* e);
OkResult scope_anchor(Sel* s);
bool scope_has_anchor(const Cpd* cpd);
bool scope_root_ok(const ScopeRule* rule, Node* candidate, Node* n, MatchCtx* c);
bool scope_list_matches(const Sel* list, Node* n, MatchCtx* c);
void anc_prepare(MatchCtx* c, Node* e);
bool anc_has(const MatchCtx* c, uint32_t atom);
void anc_collect(Sel* s);
bool anc_pass(const Sel* s, MatchCtx* c);

}  // namespace sel
