// The HTML tree builder: the tree construction stage of the WHATWG HTML
// standard (without the in select insertion modes). It takes the token
// records of the tokenizer one at a time through a token stream reader and
// builds a Document (or, for a fragment, the children of an html element).
//
// The tree builder record is not collected; it lives inside the parse run.
// Its references to nodes (document, head and form pointers, the context
// element, the pending table text and the two vectors that hold the stack
// of open elements and the list of active formatting elements) sit in one
// contiguous block that is registered as a root range while the builder is
// in use. The two vectors are collected GcVecs of fixed size (512 and 128
// slots); entries at and above the counts are null.
//
// Results: operations that can allocate return a status first (0 ok, 1 an
// allocation failed), then their value. Main thread only.
#pragma once

#include <cstdint>

#include "dom/parser/foreign.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/token_stream.h"
#include "std/text/mem.h"
#include "lib/gc/vec.h"

namespace tree {

using node::Chain;
using node::Document;
using node::Elem;
using node::Node;
using node::OkResult;
using node::Result;

inline constexpr uint64_t kOpenMax = 512;
inline constexpr uint64_t kActiveMax = 128;
inline constexpr uint64_t kTemplateModesMax = 64;
inline constexpr uint64_t kNone = ~uint64_t{0};  // "absent" index

// Insertion modes, with their sections of the WHATWG HTML Standard (which
// no longer has the "in select" and "in select in table" modes; 16 and 17,
// the numbers they had, are not used).
enum Mode : uint32_t {
  kInitial = 1,              // 13.2.6.4.1 The "initial" insertion mode
  kBeforeHtml = 2,           // 13.2.6.4.2 The "before html" insertion mode
  kBeforeHead = 3,           // 13.2.6.4.3 The "before head" insertion mode
  kInHead = 4,               // 13.2.6.4.4 The "in head" insertion mode
  kInHeadNoscript = 5,       // 13.2.6.4.5 The "in head noscript" insertion mode
  kAfterHead = 6,            // 13.2.6.4.6 The "after head" insertion mode
  kInBody = 7,               // 13.2.6.4.7 The "in body" insertion mode
  kText = 8,                 // 13.2.6.4.8 The "text" insertion mode
  kInTable = 9,              // 13.2.6.4.9 The "in table" insertion mode
  kInTableText = 10,         // 13.2.6.4.10 The "in table text" insertion mode
  kInCaption = 11,           // 13.2.6.4.11 The "in caption" insertion mode
  kInColumnGroup = 12,       // 13.2.6.4.12 The "in column group" insertion mode
  kInTableBody = 13,         // 13.2.6.4.13 The "in table body" insertion mode
  kInRow = 14,               // 13.2.6.4.14 The "in row" insertion mode
  kInCell = 15,              // 13.2.6.4.15 The "in cell" insertion mode
  kAfterBody = 18,           // 13.2.6.4.17 The "after body" insertion mode
  kInFrameset = 19,          // 13.2.6.4.18 The "in frameset" insertion mode
  kAfterFrameset = 20,       // 13.2.6.4.19 The "after frameset" insertion mode
  kAfterAfterBody = 21,      // 13.2.6.4.20 The "after after body" insertion mode
  kAfterAfterFrameset = 22,  // 13.2.6.4.21 The "after after frameset" insertion mode
  kInTemplate = 23,          // 13.2.6.4.16 The "in template" insertion mode
};

// Step codes of the mode rules.
enum StepCode : uint32_t { kConsumed = 0, kReprocess = 1, kFailed = 99 };

// Broken codes: why a build cannot be reported as whole.
enum Broken : uint32_t {
  kBrokenOpenFull = 1,
  kBrokenActiveFull = 2,
  kBrokenStep = 3,
  kBrokenReprocess = 4,
  kBrokenTemplateFull = 5,
};

// Scope kinds.
enum Scope : uint32_t { kScopeDefault = 0, kScopeListItem = 1, kScopeButton = 2, kScopeTable = 3 };

// Tokenizer states of a switch request.
enum : uint32_t {
  kStateData = 0,
  kStatePlaintext = 1,
  kStateRcdata = 2,
  kStateRawtext = 3,
  kStateScript = 4,
  kStateCdata = 5,
};

struct Step {
  uint32_t status;
  uint32_t code;
};

struct TreeBuilder {
  names::Names* names;
  token_stream::TokenStream* reader;
  // ---- collected references: from `document` to `context`, a root range ----
  Document* document;
  Elem* head;
  Elem* form;
  rt::GcVec* open;    // stack of open elements, kOpenMax slots, 0 = bottom
  rt::GcVec* active;  // active formatting elements, kActiveMax slots; null = marker
  Chain* pending;     // pending table text
  Elem* context;      // fragment context element
  // ---- end of the root range ----
  uint64_t open_count;
  uint64_t active_count;
  uint32_t mode;
  uint32_t original_mode;
  uint8_t frameset_ok;
  uint8_t foster;
  uint8_t pending_ws;
  uint8_t ignore_lf;
  const mem::CpBuf* input;  // the tokenizer input of the current run
  uint32_t switch_state;
  uint64_t switch_pos;
  mem::CpBuf switch_tag;
  mem::CpBuf scratch;
  uint32_t template_modes[kTemplateModesMax];
  uint64_t template_count;
  foreign::AdjustTables adjust;
  uint8_t fragment;
  uint8_t scripting;
  uint8_t rooted;  // the root range is registered
  uint32_t tag;    // current tag name atom
  uint64_t errors;
  uint32_t broken;
};

// ---- Life cycle and accessors ----
TreeBuilder* tree_new(TreeBuilder* tb);
void tree_buffer_init(TreeBuilder* tb);
bool tree_init(TreeBuilder* tb, names::Names* table, token_stream::TokenStream* reader);
bool tree_fragment_init(TreeBuilder* tb, names::Names* table, token_stream::TokenStream* reader,
                        uint32_t context_name, uint32_t context_ns);
void tree_free(TreeBuilder* tb);
void tree_release(TreeBuilder* tb);
Node* tree_root(const TreeBuilder* tb);
inline Document* tree_document(const TreeBuilder* tb) { return tb->document; }
inline uint64_t tree_error(const TreeBuilder* tb) { return tb->errors; }
inline uint32_t tree_broken(const TreeBuilder* tb) { return tb->broken; }
inline uint32_t tree_mode(const TreeBuilder* tb) { return tb->mode; }
inline uint64_t tree_open_number(const TreeBuilder* tb) { return tb->open_count; }
inline bool tree_scripting(const TreeBuilder* tb) { return tb->scripting != 0; }
inline void tree_scripting_set(TreeBuilder* tb, bool on) { tb->scripting = on ? 1 : 0; }
inline void tree_input_set(TreeBuilder* tb, const mem::CpBuf* input) { tb->input = input; }
inline uint32_t tree_switching(const TreeBuilder* tb) { return tb->switch_state; }
inline uint64_t tree_sw_pos(const TreeBuilder* tb) { return tb->switch_pos; }
inline const mem::CpBuf* tree_sw_tag(const TreeBuilder* tb) { return &tb->switch_tag; }
inline void tree_sw_delete(TreeBuilder* tb) { tb->switch_state = 0; }
inline void parse_error(TreeBuilder* tb) { ++tb->errors; }
bool context_is(const TreeBuilder* tb, uint32_t name);

// ---- Stack of open elements ----
void stack_push(TreeBuilder* tb, Node* n);
Node* stack_pop(TreeBuilder* tb);
Node* current(const TreeBuilder* tb);
Node* stack_at(const TreeBuilder* tb, uint64_t i);
uint64_t stack_index(const TreeBuilder* tb, const Node* n);
bool stack_contains(const TreeBuilder* tb, const Node* n);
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
bool scope_base_list(uint32_t name, uint32_t ns);
bool scope_end(uint32_t name, uint32_t ns, uint32_t kind);
bool in_scope(const TreeBuilder* tb, uint32_t name, uint32_t kind);
bool node_in_scope(const TreeBuilder* tb, const Node* n, uint32_t kind);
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
bool tree_token(TreeBuilder* tb);
bool tree_eof(TreeBuilder* tb);
bool tname_read(TreeBuilder* tb);
bool process_mark(TreeBuilder* tb);
bool process_char(TreeBuilder* tb, uint32_t c);
Step mark_mode(TreeBuilder* tb);
Step char_mode(TreeBuilder* tb, uint32_t c);
Step mark_html(TreeBuilder* tb);
Step eof_mode(TreeBuilder* tb);
bool in_html_content(const TreeBuilder* tb, uint32_t kind);
Node* adjusted_current(const TreeBuilder* tb);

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
Result<Elem> elem_insert_for_token(TreeBuilder* tb, uint32_t ns);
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

}  // namespace tree
