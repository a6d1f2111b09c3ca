// The selector engine: selector records, the strict parser that turns
// component values into them, matching against DOM elements (combinators,
// shadow trees, :is/:where/:not/:has, structural and element-state
// pseudo-classes), the class cache, @scope rules and the ancestor class
// filter.
//
// A parsed selector list is a chain of Sel (one complex selector each,
// linked through `next` in source order). A complex selector is stored right
// to left: `subject` is the compound the element itself must match; its
// `left` is the compound reached through its `comb`, and so on. Records are
// collected and shared freely; after parsing only the ancestor-filter fields
// and `scope_rule` of a Sel are ever written.
//
// Matching never allocates collected records and never changes the DOM. It
// writes only to the caller's MatchCtx, the module state below, the class
// cache, the ancestor-bits cache and the atom table. Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "lib/gc/heap.h"
#include "std/text/mem.h"

namespace sel {

using node::Chain;
using node::Node;

template <typename T>
using Result = node::Result<T>;
using OkResult = node::OkResult;

struct Sel;
struct ScopeRule;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// One simple selector.
struct Sim {
  gc::Field<Sim> next;    // next simple selector of the same compound
  gc::Field<Chain> text;  // name, attribute value, or the :lang() ranges joined by ","
  gc::Field<Sel> args;    // argument list of :not/:is/:where/:has and of kind 40
  int32_t kind;           // SimKind
  uint32_t atom;          // type: lowered name; attribute: lowered name; :lang(): "lang"
  uint32_t atom_exact;    // type, class, id: the name as written
  int32_t code;           // kind 25: PseudoCode; kind 40: FnCode; kind 5: AttrOp
  uint32_t flags;         // kind 5: AttrFlag bits
  int64_t nth_a;
  int64_t nth_b;
};

// One compound selector.
struct Cpd {
  gc::Field<Sim> first;  // never null in a parsed compound
  gc::Field<Cpd> left;   // towards ancestors and earlier siblings
  int32_t comb;          // Comb between this compound and `left`
  int32_t slotted;       // 1 when a ::slotted() is among its simple selectors
};

// One complex selector, and one entry of a selector list.
struct Sel {
  gc::Field<Cpd> subject;
  gc::Field<Sel> next;
  uint32_t specificity;             // packed (css/specpack)
  uint32_t anc_state;               // ancestor filter: 0 not collected, else 1 + atom count
  uint32_t anc_atoms[4];            // ancestor filter: required ancestor class atoms
  int32_t pe;                       // PseudoElement
  int32_t tree_scope;               // parse_tree_scope when parsed
  gc::Field<ScopeRule> scope_rule;  // enclosing @scope, set after parsing
};

// The selector side of one @scope rule.
struct ScopeRule {
  gc::Field<Sel> roots;           // scoping-root selectors; null when none was written
  gc::Field<Sel> limits;          // scoping limits, anchored with :scope; null when none
  gc::Field<Node> implicit_root;  // the root when no root selectors were written
  int32_t explicit_root;          // 1: `roots` decides; 0: `implicit_root`
};

// Simple-selector kinds.
enum SimKind : int32_t {
  kType = 1,
  kUniversal = 2,  // also the carrier of a pseudo-element
  kClass = 3,
  kId = 4,
  kAttribute = 5,
  kHover = 6,
  kFirstChild = 7,
  kLastChild = 8,
  kOnlyChild = 9,
  kNthChild = 10,
  kNthLastChild = 11,
  kNot = 12,
  kRoot = 13,
  kFocus = 14,
  kChecked = 15,
  kLink = 16,
  kVisited = 17,
  kIs = 18,
  kWhere = 19,
  kPlaceholderShown = 20,
  kEnabled = 21,
  kDisabled = 22,
  kHas = 23,
  kLang = 24,
  kPseudoCode = 25,
  kNthOfType = 26,
  kNthLastOfType = 27,
  kScopedFn = 40,
};

// Pseudo-class codes of kind 25.
enum PseudoCode : int32_t {
  kEmpty = 1,
  kFirstOfType = 2,
  kLastOfType = 3,
  kOnlyOfType = 4,
  kAnyLink = 5,
  kFocusWithin = 6,
  kFocusVisible = 7,
  kNever = 8,
  kScope = 9,
  kDefined = 10,
  kRequired = 11,
  kOptional = 12,
  kReadWrite = 13,
  kReadOnly = 14,
  kHost = 15,
  kPopoverOpen = 16,
};

// Function codes of kind 40.
enum FnCode : int32_t { kHostFn = 1, kHostContext = 2, kSlotted = 3 };

// Pseudo-element codes.
enum PseudoElement : int32_t {
  kPeNone = 0,
  kPePlaceholder = 1,
  kPeBefore = 2,
  kPeAfter = 3,
  kPeOther = 4
};

// Combinators.
enum Comb : int32_t {
  kCombNone = 0,
  kDescendant = 1,
  kChild = 2,
  kNextSibling = 3,
  kLaterSibling = 4
};

// Attribute operators.
enum AttrOp : int32_t {
  kOpPresent = 0,
  kOpEquals = 1,     // =
  kOpWord = 2,       // ~=
  kOpDash = 3,       // |=
  kOpPrefix = 4,     // ^=
  kOpSuffix = 5,     // $=
  kOpSubstring = 6,  // *=
};

// Attribute flag bits.
enum AttrFlag : uint32_t { kFlagI = 1, kFlagS = 2, kFlagHtmlCi = 4 };

Result<Sim> sim_new(int32_t kind);
inline uint32_t sel_specificity(const Sel* s) {
  return s->specificity;
}
inline Sel* sel_next(const Sel* s) {
  return s->next;
}
inline int32_t sel_pe(const Sel* s) {
  return s == nullptr ? 0 : s->pe;
}

// ---------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------

// Nesting a selector may have: compounds of one complex selector plus the
// argument lists around them, counted along the deepest path. Deeper input is
// invalid, which bounds the recursion of parsing and matching.
inline constexpr uint32_t kMaxSelectorDepth = 256;

// Copied into Sel.tree_scope of every Sel made: -1, or the tree scope of the
// style sheet being read (0 for the document tree).
extern int32_t parse_tree_scope;
// While not 0, the delim "&" is a simple selector meaning :scope.
extern int32_t nesting_amp;

// The Sel list of the node's children; null (status 0) for empty or invalid
// input.
Result<Sel> sel_parse(cv::Cv* list, names::Names* names, mem::CpBuf* scratch);
void set_parse_scope(int32_t scope);

// ---------------------------------------------------------------------------
// Matching
// ---------------------------------------------------------------------------

// The caller's context for one batch of matching. Not collected; its node
// fields are compared by identity (hover, focus and scope must be kept alive
// by their tree).
struct MatchCtx {
  names::Names* names;
  mem::CpBuf scratch_a;  // an attribute value or element name being compared
  mem::CpBuf scratch_b;  // the selector's text being compared; a class token
  uint32_t atom_class;
  uint32_t atom_id;
  Node* hover;
  Node* focus;
  Node* key_elem;  // element whose key is held below; null when none
  uint32_t key_id;
  uint32_t key_has_id;
  uint64_t key_class_n;
  uint32_t key_classes[64];
  Node* anc_elem;  // element whose ancestors' bits are held
  uint64_t anc_bits[8];
  Node* scope;  // what :scope stands for
};

// Tree scope of the selector being matched: -1 no restriction, else the scope
// number of a tree (0 the document tree).
extern int32_t cur_tree_scope;
// Statistics: 0 class test from the element key, 1 class test from the
// attribute, 2 class-cache answer, 3 class-cache fill, 4 ancestor-filter
// test, 5 ancestor-filter rejection.
extern uint64_t sel_measure[6];

MatchCtx* ctx_new(MatchCtx* c, names::Names* names);
void ctx_init(MatchCtx* c);
void ctx_free(MatchCtx* c);
void ctx_set_scope(MatchCtx* c, Node* n);
inline void ctx_set_hover(MatchCtx* c, Node* e) {
  c->hover = e;
}
inline void ctx_set_focus(MatchCtx* c, Node* e) {
  c->focus = e;
}
bool cur_has_class(const MatchCtx* c, uint32_t atom);

bool sel_matches_one(const Sel* s, Node* n, MatchCtx* c);
bool sel_matches(const Sel* list, Node* n, MatchCtx* c);
Node* up_parent(const Node* n);
bool sel_outer(const Sel* list);
uint64_t measure_counter(uint32_t index);
void measure_null();

// Attribute values and languages.
void sel_slow(bool on);

bool elem_has_placeholder(MatchCtx* c, Node* n);

// ---------------------------------------------------------------------------
// Class cache: class tokens of recently seen elements as atoms
// ---------------------------------------------------------------------------

inline constexpr uint32_t kClsSlots = 32768;
inline constexpr uint32_t kClsAtoms = 16;
inline constexpr uint32_t kClsOverflow = 0xFFFFFFFF;

extern const void* cls_keys[kClsSlots];  // identity only, never followed
extern uint32_t cls_stamps[kClsSlots];
extern uint32_t cls_counts[kClsSlots];
extern uint32_t cls_atoms[kClsSlots][kClsAtoms];
extern uint32_t cls_gen;

// 1 the element has the class, 0 it has not, 2 cannot tell (more than 16
// class tokens). Atom 0 only makes sure the slot is filled.
uint32_t cls_cache_question(MatchCtx* c, Node* n, Node* e, uint32_t atom);
void cls_cache_clear();

// ---------------------------------------------------------------------------
// @scope
// ---------------------------------------------------------------------------

// Proximity of the last successful scoped_matches.
extern uint32_t scope_proximity;

Result<ScopeRule> scope_new(Sel* roots, Sel* limits, Node* implicit_root, int32_t explicit_root);
Result<Sel> scope_parse(cv::Cv* list, names::Names* names, mem::CpBuf* scratch, ScopeRule* rule);
Result<Sel> scope_bare_sel(ScopeRule* rule);
bool scoped_matches(const Sel* s, Node* n, MatchCtx* c);
inline uint32_t scope_prox_last() {
  return scope_proximity;
}

// ---------------------------------------------------------------------------
// Ancestor filter
// ---------------------------------------------------------------------------

inline constexpr uint32_t kAncSlots = 4096;
extern uint32_t anc_enabled;

void anc_set_enabled(bool on);
// Bits of the class names of the node and all its ancestors, through the
// ancestor-bits cache.
void anc_bits_incl(MatchCtx* c, Node* n, uint64_t* out);

}  // namespace sel
