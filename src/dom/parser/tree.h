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
// allocation failed), then their value. Main thread only. The insertion
// modes and the operations they share are in tree_internal.h and the
// tree*.cpp files.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/foreign.h"
#include "dom/parser/token_stream.h"
#include "lib/gc/vec.h"
#include "std/text/mem.h"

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

// Broken codes: why a build cannot be reported as whole.
enum Broken : uint32_t {
  kBrokenOpenFull = 1,
  kBrokenActiveFull = 2,
  kBrokenStep = 3,
  kBrokenReprocess = 4,
  kBrokenTemplateFull = 5,
};

// Tokenizer states of a switch request.
enum : uint32_t {
  kStateData = 0,
  kStatePlaintext = 1,
  kStateRcdata = 2,
  kStateRawtext = 3,
  kStateScript = 4,
  kStateCdata = 5,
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
inline Document* tree_document(const TreeBuilder* tb) {
  return tb->document;
}
inline uint64_t tree_error(const TreeBuilder* tb) {
  return tb->errors;
}
inline uint32_t tree_broken(const TreeBuilder* tb) {
  return tb->broken;
}
inline uint32_t tree_mode(const TreeBuilder* tb) {
  return tb->mode;
}
inline uint64_t tree_open_number(const TreeBuilder* tb) {
  return tb->open_count;
}
inline bool tree_scripting(const TreeBuilder* tb) {
  return tb->scripting != 0;
}
inline void tree_scripting_set(TreeBuilder* tb, bool on) {
  tb->scripting = on ? 1 : 0;
}
inline void tree_input_set(TreeBuilder* tb, const mem::CpBuf* input) {
  tb->input = input;
}
inline uint32_t tree_switching(const TreeBuilder* tb) {
  return tb->switch_state;
}
inline uint64_t tree_sw_pos(const TreeBuilder* tb) {
  return tb->switch_pos;
}
inline const mem::CpBuf* tree_sw_tag(const TreeBuilder* tb) {
  return &tb->switch_tag;
}
inline void tree_sw_delete(TreeBuilder* tb) {
  tb->switch_state = 0;
}

// ---- Tokens ----
// Processes the token record the reader stands on; false when the build
// cannot go on (the broken code says why).
bool tree_token(TreeBuilder* tb);
// The end of the input: runs the end-of-file rules; false when the build
// cannot go on.
bool tree_eof(TreeBuilder* tb);

}  // namespace tree
