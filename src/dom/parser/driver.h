// The HTML parse run: turns a page's text into a DOM tree. The run owns the
// tree builder, the tokenizer's token sink, a token stream reader, a names
// table and the input as code points. A build alternates two phases: the
// tokenizer writes token records into the sink's buffer, then the run reads
// them back one by one and feeds them to the tree builder. Whenever the tree
// builder asks for another tokenizer state (raw text, RCDATA, script data,
// PLAINTEXT, CDATA sections), or the tokenizer paused after a start tag that
// may need one, the unread records are dropped and the tokenizer starts
// again from that input position.
//
// A run is made once and used for many builds; each build makes a fresh
// Document. Not a collected record: the run is embedded in its owner and
// must not move once initialised (the tree builder registers its node
// references as a root range). Main thread only.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/token_stream.h"
#include "dom/parser/tree.h"
#include "std/text/mem.h"
#include "html/tokenizer/tokens.h"

namespace driver {

// Result codes of run_document_build.
enum : uint32_t {
  kBuildOk = 0,
  kBuildTokenizerFailed = 1,
  kBuildTreeFailed = 2,
  kBuildTooManyRuns = 3,
  kBuildSetupFailed = 9,
};

// Tokenizer runs allowed in one build.
inline constexpr uint32_t kMaxTokenizerRuns = 1048576;

struct ParseRun {
  tree::TreeBuilder tree;
  tokens::Sink sink;
  token_stream::TokenStream reader;
  names::Names names;          // the run's own table
  names::Names* shared_names;  // used instead of the own table when set
  mem::CpBuf input;            // the whole input as code points
  // The input from the current restart position to the end. It is a view
  // into `input` (capacity 0, never freed), so a restart costs nothing.
  mem::CpBuf tokenizer_input;
  mem::CpBuf saved_switch_tag;  // last start tag name given to the tokenizer
  mem::MemBuf context_bytes;    // local name of the fragment context
  uint32_t context_name;        // 0 = document parse
  uint32_t context_ns;          // 1 HTML, 2 SVG, 3 MathML; 0 without context
  uint8_t scripting;
};

// Slice settings shared by all runs; the page pipeline sets them when it
// arms slice mode. While a budget is set (0 means no slicing), decoding the
// input and feeding tokens to the tree builder call the between-callback
// whenever a slice has lasted the budget.
using BetweenFn = void (*)();
void drv_slice_budget(uint64_t microseconds);
void drv_between_fn(BetweenFn fn);

ParseRun* run_new(ParseRun* run);
bool run_init(ParseRun* run);
void run_free(ParseRun* run);
names::Names* run_names(ParseRun* run);
void run_set_names(ParseRun* run, names::Names* table);
inline void run_scripting_set(ParseRun* run, bool on) { run->scripting = on ? 1 : 0; }
inline mem::CpBuf* run_text(ParseRun* run) { return &run->input; }
// Replaces the input with the code points of UTF-8 bytes (not validated);
// CR and CR LF become LF.
void run_text_out_bytes(ParseRun* run, const uint8_t* bytes, uint64_t n);
// Chooses the encoding (byte-order mark, label, meta prescan, else
// windows-1252), decodes the bytes into the input and returns the parser
// encoding id.
uint32_t run_bytes_sniffed(ParseRun* run, const uint8_t* bytes, uint64_t n, const uint8_t* label,
                           uint64_t label_n);
// Sets the fragment context from a local name, or "svg NAME" / "math NAME";
// empty bytes clear it.
void run_context_out_bytes(ParseRun* run, const uint8_t* bytes, uint64_t n);
uint32_t run_document_build(ParseRun* run);
inline node::Document* run_document(ParseRun* run) { return tree::tree_document(&run->tree); }
node::Node* run_root(ParseRun* run);
inline tree::TreeBuilder* run_tree(ParseRun* run) { return &run->tree; }
// The tokenizer state that a fragment with this context starts in.
uint32_t context_state(uint32_t name, uint32_t ns, bool scripting);

}  // namespace driver
