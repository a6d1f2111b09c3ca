// Internals of the HTML tree builder shared by its source files: name sets,
// access to the stack of open elements and the list of active formatting
// elements, the current token, and the helpers that more than one group of
// insertion modes uses.
//
// The tree builder is split by what the WHATWG HTML Standard's tree
// construction describes (13.2.4, 13.2.6):
//   tree.cpp                        life cycle, token dispatch, end of input
//   tree_stack.cpp                  stack of open elements, template modes,
//                                   scopes and element categories
//   tree_active.cpp                 active formatting elements, adoption agency
//   tree_insert.cpp                 the appropriate place, inserting nodes,
//                                   the character rules
//   tree_close.cpp                  implied end tags, mode reset, raw text
//   tree_modes_before_body.cpp      initial ... after head
//   tree_modes_in_body.cpp          in body, text
//   tree_modes_table.cpp            in table ... in cell
//   tree_modes_template.cpp         in template, after body, frameset modes
//   tree_foreign.cpp                foreign content
#pragma once

#include <cstdint>
#include <initializer_list>

#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/token_stream.h"
#include "dom/parser/tree.h"
#include "lib/gc/heap.h"

namespace tree {

// ---------------------------------------------------------------------------
// Steps, scopes and the operations of the tree builder
// ---------------------------------------------------------------------------

// Step codes of the mode rules.
enum StepCode : uint32_t { kConsumed = 0, kReprocess = 1, kFailed = 99 };

// Scope kinds.
enum Scope : uint32_t { kScopeDefault = 0, kScopeListItem = 1, kScopeButton = 2, kScopeTable = 3 };

struct Step {
  uint32_t status;
  uint32_t code;
};

// ---- Parse errors and the fragment context ----
inline void parse_error(TreeBuilder* tb) {
  ++tb->errors;
}
bool context_is(const TreeBuilder* tb, uint32_t name);

// ---- Stack of open elements ----
Node* stack_pop(TreeBuilder* tb);
void stack_remove(TreeBuilder* tb, const Node* n);
void stack_insert_under(TreeBuilder* tb, const Node* reference, Node* n);
void stack_replace(TreeBuilder* tb, const Node* old_node, Node* new_node);
void stack_pop_to(TreeBuilder* tb, const Node* n);
void stack_pop_to_name(TreeBuilder* tb, uint32_t name);

// ---- Stack of template insertion modes ----
void template_mode_push(TreeBuilder* tb, uint32_t mode);
void template_mode_pop(TreeBuilder* tb);
uint32_t template_mode_top(const TreeBuilder* tb);
bool template_on_stack(const TreeBuilder* tb);

// ---- Scopes and categories ----
bool cell_in_table_scope(const TreeBuilder* tb);
bool is_special(uint32_t name, uint32_t ns);
bool is_formatting(uint32_t name);
bool is_heading(uint32_t name);
bool is_block_group(uint32_t name);
bool end_block_group(uint32_t name);
inline bool is_whitespace(uint32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

// The appropriate place for inserting a node: a parent (null when there is
// none) and the child to insert before (null = append).
struct Site {
  Node* parent;
  Node* before;
};
Site matching_site(const TreeBuilder* tb, Node* override_target);
Site site_through_template(Site s);

// ---- Token dispatch and end of input ----
bool tname_read(TreeBuilder* tb);
bool process_mark(TreeBuilder* tb);
bool process_char(TreeBuilder* tb, uint32_t c);
Step mark_mode(TreeBuilder* tb);
Step char_mode(TreeBuilder* tb, uint32_t c);
Step mark_html(TreeBuilder* tb);
Step eof_mode(TreeBuilder* tb);
bool in_html_content(const TreeBuilder* tb, uint32_t kind);

// ---- Foreign content ----
bool mathml_text_point(const Node* n);
bool html_point(const TreeBuilder* tb, const Node* n);
bool value_equal_name(const TreeBuilder* tb, const node::Attr* a, uint32_t name);
uint32_t foreign_low_name(const TreeBuilder* tb, const Node* n);
bool breakout_name(const TreeBuilder* tb, uint32_t name);
bool font_breaks_out(TreeBuilder* tb);
void foreign_unwind(TreeBuilder* tb);
bool cdata_restart(TreeBuilder* tb);
Step char_foreign(TreeBuilder* tb, uint32_t c);
Step mark_foreign(TreeBuilder* tb);

// ---- Insertion of nodes ----
Result<Elem> elem_named_for_token(TreeBuilder* tb, uint32_t ns, uint32_t name, uint32_t adjust);
Result<Elem> elem_for_token(TreeBuilder* tb, uint32_t ns);
OkResult attribute_take(TreeBuilder* tb, Elem* e, uint32_t adjust);
Result<Elem> elem_clone(Elem* e);
Result<Elem> elem_insert_named(TreeBuilder* tb, uint32_t ns, uint32_t name, uint32_t adjust);
Result<Elem> elem_insert_name(TreeBuilder* tb, uint32_t name);
void node_insert(TreeBuilder* tb, Node* n);
OkResult empty_elem(TreeBuilder* tb);
OkResult char_insert(TreeBuilder* tb, uint32_t c);
OkResult comment_insert(TreeBuilder* tb, Node* parent);
OkResult pi_insert(TreeBuilder* tb, Node* parent);
OkResult comment_or_pi_insert(TreeBuilder* tb, Node* parent);
OkResult attribute_amend(TreeBuilder* tb, Elem* e);
bool tok_type_is(const TreeBuilder* tb, const char* lower, uint64_t n);
bool has_type_attr(const TreeBuilder* tb);
Step char_in_body(TreeBuilder* tb, uint32_t c);
Step char_html(TreeBuilder* tb, uint32_t c);
OkResult tt_flush(TreeBuilder* tb);

// ---- Active formatting elements and adoption agency ----
void active_push(TreeBuilder* tb, Node* n);
void active_push_mark(TreeBuilder* tb);
int64_t active_index(const TreeBuilder* tb, const Node* n);
void active_remove_at(TreeBuilder* tb, uint64_t i);
void active_remove(TreeBuilder* tb, const Node* n);
void active_insert_at(TreeBuilder* tb, uint64_t i, Node* n);
void active_to_mark_clear(TreeBuilder* tb);
int64_t active_last_with_names(const TreeBuilder* tb, uint32_t name);
Node* active_at(const TreeBuilder* tb, uint64_t i);
bool attribute_equal(const Elem* a, const Elem* b);
OkResult active_restore(TreeBuilder* tb);
OkResult adoption_agency(TreeBuilder* tb, uint32_t subject);
void stack_insert_over(TreeBuilder* tb, const Node* reference, Node* n);

// ---- Implicit closes and mode reset ----
void implicit_close(TreeBuilder* tb, uint32_t spare);
void implicit_close_thorough(TreeBuilder* tb);
void p_close(TreeBuilder* tb);
void stack_to_table_context(TreeBuilder* tb);
void stack_to_body_context(TreeBuilder* tb);
void stack_to_line_context(TreeBuilder* tb);
void cell_close(TreeBuilder* tb);
void insert_mode_reset(TreeBuilder* tb);
OkResult raw_text_elem(TreeBuilder* tb, uint32_t state);
bool tok_is_start(const TreeBuilder* tb);
bool tok_is_end(const TreeBuilder* tb);
bool tok_self_closing(const TreeBuilder* tb);
bool list_hit(const char* list, uint64_t n, const Chain* c, bool exact);
Result<Chain> chain_out_stream(const TreeBuilder* tb, uint64_t offset);

// ---- Modes before the body ----
uint32_t doctype_mode(const Chain* name, const Chain* public_id, const Chain* system_id,
                      bool force_quirks, bool public_present, bool system_present);
Step m_initial(TreeBuilder* tb);
Step m_before_html(TreeBuilder* tb);
Step m_before_head(TreeBuilder* tb);
Step m_in_head(TreeBuilder* tb);
Step m_in_head_noscript(TreeBuilder* tb);
Step m_after_head(TreeBuilder* tb);

// ---- In body ----
Step m_in_body(TreeBuilder* tb);
Step in_body_start(TreeBuilder* tb);
Step in_body_end(TreeBuilder* tb);
Step end_general(TreeBuilder* tb);
Step m_text(TreeBuilder* tb);
Step table_else(TreeBuilder* tb);

// ---- Table modes ----
Step m_in_table(TreeBuilder* tb);
Step m_in_caption(TreeBuilder* tb);
bool caption_close(TreeBuilder* tb);
Step m_in_colgroup(TreeBuilder* tb);
Step m_in_table_body(TreeBuilder* tb);
Step m_in_row(TreeBuilder* tb);
Step m_in_cell(TreeBuilder* tb);

// ---- Template, after-body and frameset modes ----
Step m_in_template(TreeBuilder* tb);
Step m_after_body(TreeBuilder* tb);
Step m_in_frameset(TreeBuilder* tb);
Step m_after_frameset(TreeBuilder* tb);
Step m_after_after_body(TreeBuilder* tb);
Step m_after_after_frameset(TreeBuilder* tb);

// ---------------------------------------------------------------------------
// Name sets
// ---------------------------------------------------------------------------

// A set of predefined atom ids (all below 128).
struct AtomSet {
  uint64_t bits[2];
  constexpr bool has(uint32_t id) const {
    return id < 128 && ((bits[id >> 6] >> (id & 63)) & 1) != 0;
  }
};

constexpr AtomSet make_set(std::initializer_list<uint32_t> ids) {
  AtomSet s{{0, 0}};
  for (uint32_t id : ids) s.bits[id >> 6] |= uint64_t{1} << (id & 63);
  return s;
}

inline constexpr AtomSet kMathPoints =
    make_set({names::kAtomMi, names::kAtomMo, names::kAtomMn, names::kAtomMs, names::kAtomMtext});
inline constexpr AtomSet kSvgPoints =
    make_set({names::kAtomForeignObject, names::kAtomDesc, names::kAtomTitle});
inline constexpr AtomSet kFormatting =
    make_set({names::kAtomA, names::kAtomB, names::kAtomBig, names::kAtomCode, names::kAtomEm,
              names::kAtomFont, names::kAtomI, names::kAtomNobr, names::kAtomS, names::kAtomSmall,
              names::kAtomStrike, names::kAtomStrong, names::kAtomTt, names::kAtomU});
inline constexpr AtomSet kHeadings = make_set({names::kAtomH1, names::kAtomH2, names::kAtomH3,
                                               names::kAtomH4, names::kAtomH5, names::kAtomH6});
inline constexpr AtomSet kBlockGroup = make_set(
    {names::kAtomAddress, names::kAtomArticle, names::kAtomAside,    names::kAtomBlockquote,
     names::kAtomCenter,  names::kAtomDetails, names::kAtomDialog,   names::kAtomDir,
     names::kAtomDiv,     names::kAtomDl,      names::kAtomFieldset, names::kAtomFigcaption,
     names::kAtomFigure,  names::kAtomFooter,  names::kAtomHeader,   names::kAtomHgroup,
     names::kAtomMain,    names::kAtomMenu,    names::kAtomNav,      names::kAtomOl,
     names::kAtomP,       names::kAtomSearch,  names::kAtomSection,  names::kAtomSummary,
     names::kAtomUl});
inline constexpr AtomSet kEndBlockGroup = make_set(
    {names::kAtomAddress, names::kAtomArticle, names::kAtomAside,    names::kAtomBlockquote,
     names::kAtomCenter,  names::kAtomDetails, names::kAtomDialog,   names::kAtomDir,
     names::kAtomDiv,     names::kAtomDl,      names::kAtomFieldset, names::kAtomFigcaption,
     names::kAtomFigure,  names::kAtomFooter,  names::kAtomHeader,   names::kAtomHgroup,
     names::kAtomMain,    names::kAtomMenu,    names::kAtomNav,      names::kAtomOl,
     names::kAtomSearch,  names::kAtomSection, names::kAtomSummary,  names::kAtomUl,
     names::kAtomButton,  names::kAtomListing, names::kAtomPre,      names::kAtomSelect});
// Start tags that the in-head rules handle from after head, in body and in
// template.
inline constexpr AtomSet kToHead =
    make_set({names::kAtomBase, names::kAtomBasefont, names::kAtomBgsound, names::kAtomLink,
              names::kAtomMeta, names::kAtomNoframes, names::kAtomScript, names::kAtomStyle,
              names::kAtomTemplate, names::kAtomTitle});

// ---------------------------------------------------------------------------
// Nodes, the two lists and the current token
// ---------------------------------------------------------------------------

inline bool html_elem(const Node* n) {
  return node::node_is_elem(n) && node::elem_ns(n) == node::kNsHtml;
}

inline bool html_in(const Node* n, const AtomSet& set) {
  return html_elem(n) && set.has(node::elem_name(n));
}

inline Elem* as_elem(Node* n) {
  return node::node_as_elem(n);
}

inline uint64_t* open_words(const TreeBuilder* tb) {
  return tb->open->slots.ptr->words;
}
inline uint64_t* active_words(const TreeBuilder* tb) {
  return tb->active->slots.ptr->words;
}

inline Node* open_at(const TreeBuilder* tb, uint64_t i) {
  return reinterpret_cast<Node*>(open_words(tb)[i]);
}
inline void open_set(TreeBuilder* tb, uint64_t i, Node* n) {
  rt::gc_barrier(&open_words(tb)[i], n);
}
inline Node* active_get(const TreeBuilder* tb, uint64_t i) {
  return reinterpret_cast<Node*>(active_words(tb)[i]);
}
inline void active_set(TreeBuilder* tb, uint64_t i, Node* n) {
  rt::gc_barrier(&active_words(tb)[i], n);
}

inline uint32_t tok_kind(const TreeBuilder* tb) {
  return tb->reader->kind;
}
inline bool start_is(const TreeBuilder* tb, uint32_t name) {
  return tb->reader->kind == token_stream::kStartTag && tb->tag == name;
}
inline bool end_is(const TreeBuilder* tb, uint32_t name) {
  return tb->reader->kind == token_stream::kEndTag && tb->tag == name;
}

inline constexpr Step kDone{0, kConsumed};
inline constexpr Step kAgain{0, kReprocess};
inline constexpr Step kFail{0, kFailed};

// ---------------------------------------------------------------------------
// Reading the current token (tree.cpp)
// ---------------------------------------------------------------------------

// Code points of the string at the offset that really lie in the buffer: a
// damaged length word never makes a loop run past the data.
uint64_t string_len(const token_stream::TokenStream* r, uint64_t off);
// Pointer to the code points of the string at the offset when all of them
// lie in the buffer and are aligned; null otherwise.
const uint32_t* string_ptr(const token_stream::TokenStream* r, uint64_t off, uint64_t n);
// Interns the string at the offset (one cut off by the end of the buffer
// through the scratch buffer); 0 when the names table (or the scratch
// buffer) cannot grow.
uint32_t intern_string(TreeBuilder* tb, uint64_t off);
// Whether the string at the offset is exactly these ASCII bytes.
bool string_is(const token_stream::TokenStream* r, uint64_t off, const char* s, uint64_t n);

// Walks the attributes of the current start tag: calls f(name offset, value
// offset) for each.
template <typename F>
void each_attr(const TreeBuilder* tb, F f) {
  const token_stream::TokenStream* r = tb->reader;
  if (r->kind != token_stream::kStartTag) return;
  uint64_t off = token_stream::stream_attr_first(r);
  for (uint32_t i = 0; i < r->count; ++i) {
    if (off >= r->length) break;  // nothing more in the buffer
    uint64_t value = token_stream::chain_end(r, off);
    uint64_t next = token_stream::chain_end(r, value);
    if (!f(off, value)) return;
    off = next;
  }
}

// ---------------------------------------------------------------------------
// Shared steps
// ---------------------------------------------------------------------------

// tree_stack.cpp: removes the entry at the index; puts n into the stack
// `above` places over the reference (0: in its place, moving it up), and a
// reference not on the stack pushes n.
void stack_remove_at(TreeBuilder* tb, uint64_t i);
void stack_insert_by(TreeBuilder* tb, const Node* reference, Node* n, uint64_t above);

// tree_insert.cpp: pops n when it is the current node; inserts n at the
// appropriate place.
void pop_if_current(TreeBuilder* tb, const Node* n);
void insert_at_site(TreeBuilder* tb, Node* n);

// tree_close.cpp: closes the HTML element of that name (implied end tags
// sparing `spare`, a parse error unless the current node is such an element,
// then pops up to and including one); asks the parse driver to go on
// tokenizing after the current token in the given state, with the tag name
// (0: none) as the last start tag.
void close_element(TreeBuilder* tb, uint32_t name, uint32_t spare);
void request_switch(TreeBuilder* tb, uint32_t state, uint32_t tag_name);

// tree_modes_before_body.cpp: the insertions of the mode rules as steps.
Step comment_step(TreeBuilder* tb, Node* parent);
Step raw_text_step(TreeBuilder* tb, uint32_t state);
Step insert_step(TreeBuilder* tb);
Step void_step(TreeBuilder* tb);

// The "anything else" entries of the modes before the body
// (tree_modes_before_body.cpp) and of in column group
// (tree_modes_table.cpp), shared by their token rules, the character rule
// and the end of input.
Step initial_else(TreeBuilder* tb);
Step before_html_else(TreeBuilder* tb);
Step before_head_else(TreeBuilder* tb);
Step in_head_else(TreeBuilder* tb);
Step in_head_noscript_else(TreeBuilder* tb);
Step after_head_else(TreeBuilder* tb);
Step in_column_group_else(TreeBuilder* tb);

// ---------------------------------------------------------------------------
// Operations on the hot paths, inline (the stack of open elements, scopes,
// the adjusted current node and inserting an element for the token)
// ---------------------------------------------------------------------------

// The HTML names of the base list of scope boundaries.
inline constexpr AtomSet kBaseHtml =
    make_set({names::kAtomApplet, names::kAtomCaption, names::kAtomHtml, names::kAtomTable,
              names::kAtomTd, names::kAtomTh, names::kAtomMarquee, names::kAtomObject,
              names::kAtomTemplate, names::kAtomSelect});

// Membership in a list made of the given HTML names, the MathML text
// integration points with annotation-xml, and the SVG HTML integration
// points: the scope base list and the special category are built so.
inline bool listed_with_points(uint32_t name, uint32_t ns, const AtomSet& html) {
  switch (ns) {
    case node::kNsHtml:
      return html.has(name);
    case node::kNsMathml:
      return kMathPoints.has(name) || name == names::kAtomAnnotationXml;
    case node::kNsSvg:
      return kSvgPoints.has(name);
    default:
      return false;
  }
}

// With 512 entries: broken code 1 and nothing is pushed.
inline void stack_push(TreeBuilder* tb, Node* n) {
  if (tb->open == nullptr || tb->open_count >= kOpenMax) {
    tb->broken = kBrokenOpenFull;
    return;
  }
  open_set(tb, tb->open_count++, n);
}

inline Node* current(const TreeBuilder* tb) {
  return tb->open_count == 0 ? nullptr : open_at(tb, tb->open_count - 1);
}

inline Node* stack_at(const TreeBuilder* tb, uint64_t i) {
  return i < tb->open_count ? open_at(tb, i) : nullptr;
}

// The index of the topmost entry that is the node, or kNone.
inline uint64_t stack_index(const TreeBuilder* tb, const Node* n) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    if (open_at(tb, i) == n) return i;
  }
  return kNone;
}

inline bool stack_contains(const TreeBuilder* tb, const Node* n) {
  return stack_index(tb, n) != kNone;
}

// Whether the element is in the base list of scope boundaries.
inline bool scope_base_list(uint32_t name, uint32_t ns) {
  return listed_with_points(name, ns, kBaseHtml);
}

// Whether the element ends a scope of that kind.
inline bool scope_end(uint32_t name, uint32_t ns, uint32_t kind) {
  switch (kind) {
    case kScopeTable:
      return ns == node::kNsHtml && (name == names::kAtomHtml || name == names::kAtomTable ||
                                     name == names::kAtomTemplate);
    case kScopeListItem:
      return scope_base_list(name, ns) ||
             (ns == node::kNsHtml && (name == names::kAtomOl || name == names::kAtomUl));
    case kScopeButton:
      return scope_base_list(name, ns) || (ns == node::kNsHtml && name == names::kAtomButton);
    default:
      return scope_base_list(name, ns);
  }
}

// Whether an HTML element of that name is in scope (the stack walked from
// the top; a boundary ends the walk).
inline bool in_scope(const TreeBuilder* tb, uint32_t name, uint32_t kind) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    const Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    uint32_t nm = node::elem_name(n);
    uint32_t ns = node::elem_ns(n);
    if (ns == node::kNsHtml && nm == name) return true;
    if (scope_end(nm, ns, kind)) return false;
  }
  return false;
}

// Whether the node itself is in scope; a node that is a boundary still is.
inline bool node_in_scope(const TreeBuilder* tb, const Node* target, uint32_t kind) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    const Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    if (n == target) return true;
    if (scope_end(node::elem_name(n), node::elem_ns(n), kind)) return false;
  }
  return false;
}

// The adjusted current node: the context element for a fragment whose
// stack holds only the html element, else the current node.
inline Node* adjusted_current(const TreeBuilder* tb) {
  if (tb->fragment != 0 && tb->open_count == 1) return tb->context;
  return current(tb);
}

// Inserts an element for the token, named as the token's tag.
inline Result<Elem> elem_insert_for_token(TreeBuilder* tb, uint32_t ns) {
  return elem_insert_named(tb, ns, tb->tag, 0);
}

}  // namespace tree
