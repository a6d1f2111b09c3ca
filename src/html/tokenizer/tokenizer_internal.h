// Internals of the HTML tokenizer shared by its source files: the state
// numbers, the loop's variables and the small actions of the states.
//
// The loop (tokenizer.cpp) reads one code point per iteration and dispatches
// on the state in one switch. The states are functions, grouped by family in
// tokenizer_text_internal.h, tokenizer_tags_internal.h,
// tokenizer_comments_internal.h, tokenizer_doctype_internal.h and
// tokenizer_cdata_internal.h; they are always inlined into the loop, so that
// the work per code point stays one bounds test, one load and the dispatch.
#pragma once

#include <cstdint>

#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokens.h"
#include "std/text/mem.h"

namespace tokenizer {

using tokens::cp_put;
namespace ec = error_codes;

// ---- Slicing state (process-wide; one thread) ----
extern uint64_t slice_budget;       // microseconds per slice, 0 = no slicing
extern Hook between_hook;           // run when a slice is used up, or null
extern uint64_t slice_count;        // slices used up
extern uint32_t iteration_counter;  // loop iterations (low 12 bits used)
extern uint64_t slice_start;        // monotonic microseconds, 0 = not set

// ---- Predicates and small operations of the states ----
inline bool is_space(uint32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x20;
}
inline bool is_ascii_alpha(uint32_t c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool is_pi_start(uint32_t c) {
  return is_ascii_alpha(c) || c == '_';
}
inline bool is_pi_char(uint32_t c) {
  return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
inline uint32_t small(uint32_t c) {
  return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
}
inline uint32_t cp_at(const CpBuf* input, uint64_t i) {
  return i < input->len ? input->data[i] : kEof;
}
inline uint64_t back(uint64_t position, uint32_t c) {
  return c == kEof ? position : position - 1;
}
inline bool pi_reserved(uint32_t a, uint32_t b, uint32_t c) {
  return a == 'x' && b == 'm' && c == 'l';
}

uint32_t null_replacement(uint32_t c, tokens::Sink* sink, const CpBuf* input, uint64_t position);
// Input-stream parse errors (controls, surrogates, noncharacters).
void input_check(tokens::Sink* sink, const CpBuf* input, uint64_t position, uint32_t c);
// End-tag errors (attributes, trailing solidus) before a tag is emitted.
void endtag_check(tokens::Sink* sink, const CpBuf* input, uint64_t position);
bool is_dd(const CpBuf* input, uint64_t index);
bool is_doctype(const CpBuf* input, uint64_t index);
bool is_cdata(const CpBuf* input, uint64_t index);
bool is_public(const CpBuf* input, uint64_t index);
bool is_system(const CpBuf* input, uint64_t index);
bool tmp_is_script(const CpBuf* tmp);
void emit_tmp(tokens::Sink* sink, const CpBuf* tmp);
// A character reference at `position` (after the "&"); all ones when its
// result is out of range.
uint64_t ref_process(const CpBuf* input, uint64_t position, uint8_t flag, tokens::Sink* sink);

// Tokenizer states. The numbers follow the tokenization states of the WHATWG
// HTML Standard (13.2.5), with PLAINTEXT moved after Data and the CDATA
// section states after the text states, without the nine character-reference
// states (13.2.5.72-13.2.5.80: entities::reference reads a whole reference in
// one call), plus six processing-instruction states (44-49, tree mode only)
// and the two ending states.
enum State : uint32_t {
  // ---- Text (tokenizer_text_internal.h) ----
  kData = 0,        // 13.2.5.1 Data state
  kPlaintext = 1,   // 13.2.5.5 PLAINTEXT state
  kRcdata = 2,      // 13.2.5.2 RCDATA state
  kRawtext = 3,     // 13.2.5.3 RAWTEXT state
  kScriptData = 4,  // 13.2.5.4 Script data state
  // ---- CDATA sections (tokenizer_cdata_internal.h) ----
  kCdataSection = 5,         // 13.2.5.69 CDATA section state
  kCdataSectionBracket = 6,  // 13.2.5.70 CDATA section bracket state
  kCdataSectionEnd = 7,      // 13.2.5.71 CDATA section end state
  // ---- Tags (tokenizer_tags_internal.h) ----
  kTagOpen = 8,     // 13.2.5.6 Tag open state
  kEndTagOpen = 9,  // 13.2.5.7 End tag open state
  kTagName = 10,    // 13.2.5.8 Tag name state
  // ---- Text: end tags of RCDATA, RAWTEXT and script data ----
  kRcdataLessThan = 11,                   // 13.2.5.9 RCDATA less-than sign state
  kRcdataEndTagOpen = 12,                 // 13.2.5.10 RCDATA end tag open state
  kRcdataEndTagName = 13,                 // 13.2.5.11 RCDATA end tag name state
  kRawtextLessThan = 14,                  // 13.2.5.12 RAWTEXT less-than sign state
  kRawtextEndTagOpen = 15,                // 13.2.5.13 RAWTEXT end tag open state
  kRawtextEndTagName = 16,                // 13.2.5.14 RAWTEXT end tag name state
  kScriptDataLessThan = 17,               // 13.2.5.15 Script data less-than sign state
  kScriptDataEndTagOpen = 18,             // 13.2.5.16 Script data end tag open state
  kScriptDataEndTagName = 19,             // 13.2.5.17 Script data end tag name state
  kScriptDataEscapeStart = 20,            // 13.2.5.18 Script data escape start state
  kScriptDataEscapeStartDash = 21,        // 13.2.5.19 Script data escape start dash state
  kScriptDataEscaped = 22,                // 13.2.5.20 Script data escaped state
  kScriptDataEscapedDash = 23,            // 13.2.5.21 Script data escaped dash state
  kScriptDataEscapedDashDash = 24,        // 13.2.5.22 Script data escaped dash dash state
  kScriptDataEscapedLessThan = 25,        // 13.2.5.23 Script data escaped less-than sign state
  kScriptDataEscapedEndTagOpen = 26,      // 13.2.5.24 Script data escaped end tag open state
  kScriptDataEscapedEndTagName = 27,      // 13.2.5.25 Script data escaped end tag name state
  kScriptDataDoubleEscapeStart = 28,      // 13.2.5.26 Script data double escape start state
  kScriptDataDoubleEscaped = 29,          // 13.2.5.27 Script data double escaped state
  kScriptDataDoubleEscapedDash = 30,      // 13.2.5.28 Script data double escaped dash state
  kScriptDataDoubleEscapedDashDash = 31,  // 13.2.5.29 Script data double escaped dash dash state
  // 13.2.5.30 Script data double escaped less-than sign state
  kScriptDataDoubleEscapedLessThan = 32,
  kScriptDataDoubleEscapeEnd = 33,  // 13.2.5.31 Script data double escape end state
  // ---- Tags: attributes ----
  kBeforeAttributeName = 34,        // 13.2.5.32 Before attribute name state
  kAttributeName = 35,              // 13.2.5.33 Attribute name state
  kAfterAttributeName = 36,         // 13.2.5.34 After attribute name state
  kBeforeAttributeValue = 37,       // 13.2.5.35 Before attribute value state
  kAttributeValueDouble = 38,       // 13.2.5.36 Attribute value (double-quoted) state
  kAttributeValueSingle = 39,       // 13.2.5.37 Attribute value (single-quoted) state
  kAttributeValueUnquoted = 40,     // 13.2.5.38 Attribute value (unquoted) state
  kAfterAttributeValueQuoted = 41,  // 13.2.5.39 After attribute value (quoted) state
  kSelfClosingStartTag = 42,        // 13.2.5.40 Self-closing start tag state
  // ---- Comments and processing instructions (tokenizer_comments_internal.h) ----
  kBogusComment = 43,  // 13.2.5.41 Bogus comment state
  // Processing instructions ("<?target data?>", tree mode only; no section).
  kPiTargetStart = 44,
  kPiTarget = 45,
  kPiTargetQuestion = 46,
  kBeforePiData = 47,
  kPiData = 48,
  kPiDataQuestion = 49,
  kMarkupDeclarationOpen = 50,        // 13.2.5.42 Markup declaration open state
  kCommentStart = 51,                 // 13.2.5.43 Comment start state
  kCommentStartDash = 52,             // 13.2.5.44 Comment start dash state
  kComment = 53,                      // 13.2.5.45 Comment state
  kCommentLessThan = 54,              // 13.2.5.46 Comment less-than sign state
  kCommentLessThanBang = 55,          // 13.2.5.47 Comment less-than sign bang state
  kCommentLessThanBangDash = 56,      // 13.2.5.48 Comment less-than sign bang dash state
  kCommentLessThanBangDashDash = 57,  // 13.2.5.49 Comment less-than sign bang dash dash state
  kCommentEndDash = 58,               // 13.2.5.50 Comment end dash state
  kCommentEnd = 59,                   // 13.2.5.51 Comment end state
  kCommentEndBang = 60,               // 13.2.5.52 Comment end bang state
  // ---- DOCTYPE (tokenizer_doctype_internal.h) ----
  kDoctype = 61,                    // 13.2.5.53 DOCTYPE state
  kBeforeDoctypeName = 62,          // 13.2.5.54 Before DOCTYPE name state
  kDoctypeName = 63,                // 13.2.5.55 DOCTYPE name state
  kAfterDoctypeName = 64,           // 13.2.5.56 After DOCTYPE name state
  kAfterDoctypePublicKeyword = 65,  // 13.2.5.57 After DOCTYPE public keyword state
  kBeforeDoctypePublicId = 66,      // 13.2.5.58 Before DOCTYPE public identifier state
  kDoctypePublicIdDouble = 67,      // 13.2.5.59 DOCTYPE public identifier (double-quoted) state
  kDoctypePublicIdSingle = 68,      // 13.2.5.60 DOCTYPE public identifier (single-quoted) state
  kAfterDoctypePublicId = 69,       // 13.2.5.61 After DOCTYPE public identifier state
  kBetweenDoctypeIds = 70,          // 13.2.5.62 Between DOCTYPE public and system identifiers state
  kAfterDoctypeSystemKeyword = 71,  // 13.2.5.63 After DOCTYPE system keyword state
  kBeforeDoctypeSystemId = 72,      // 13.2.5.64 Before DOCTYPE system identifier state
  kDoctypeSystemIdDouble = 73,      // 13.2.5.65 DOCTYPE system identifier (double-quoted) state
  kDoctypeSystemIdSingle = 74,      // 13.2.5.66 DOCTYPE system identifier (single-quoted) state
  kAfterDoctypeSystemId = 75,       // 13.2.5.67 After DOCTYPE system identifier state
  kBogusDoctype = 76,               // 13.2.5.68 Bogus DOCTYPE state
  // ---- Ending states (tokenizer.cpp) ----
  kEnd = 77,     // the input is done (or the sink paused): the call returns 1
  kFailed = 78,  // a character reference could not be resolved: the call returns 0
};
inline constexpr uint32_t kStates = 79;

// The variables of one call (a local of the loop: the states are inlined
// into it, so the variables live in registers).
struct Machine {
  const CpBuf* input;
  const uint32_t* data;  // the input's code points
  uint64_t len;          // the input's length
  tokens::Sink* sink;
  CpBuf* tmp;       // the temporary buffer
  uint64_t rp;      // read position
  uint64_t mark;    // first position not yet passed to input_check
  uint64_t result;  // 1, or 0 together with state kFailed
  uint32_t state;
  // Processing-instruction target: length and first three code points.
  uint32_t pi1, pi2, pi3;
  uint64_t pi_len;
};

// The code point of one iteration.
struct Read {
  uint32_t c;     // the code point, or kEof
  uint64_t next;  // the position after it (at the end of input, the read position)
  uint64_t cur;   // its position (at the end of input, the input length)
  uint64_t at;    // the read position before the read: reconsume reads it again
};

// A slice is used up: counts it, runs the between-slices hook and starts a
// new slice (tokenizer.cpp).
void slice_turn();

// Starts an iteration: tests the slice clock every 4,096 iterations, reads
// the code point at the read position (EOF past the end), reports its
// input-stream errors once per position, and consumes it.
inline Read read_cp(Machine& m) {
  if ((++iteration_counter & 0xFFF) == 0 && slice_budget != 0) slice_turn();
  Read r;
  if (m.rp < m.len) {
    r.c = m.data[m.rp];
    r.next = m.rp + 1;
    r.cur = m.rp;
    if (m.rp >= m.mark) {
      if (r.c < 0x20 || r.c >= 0x7F) input_check(m.sink, m.input, m.rp, r.c);
      m.mark = m.rp + 1;
    }
  } else {
    r.c = kEof;
    r.next = m.rp;
    r.cur = m.len;
  }
  r.at = m.rp;
  m.rp = r.next;
  return r;
}

// ---- Small actions shared by the states ----

// Records a parse error at the code point's position.
inline void err(const Machine& m, const Read& r, uint32_t code) {
  tokens::sink_error_at(m.sink, code, m.input, r.cur);
}
// Appends a code point to the pending character text.
inline void emit(const Machine& m, uint32_t c) {
  tokens::cp_put(&m.sink->chars, c);
}
// Moves to the state and reads the same code point again there.
inline void reconsume(Machine& m, const Read& r, uint32_t state) {
  m.rp = r.at;
  m.state = state;
}
// Emits the current token, ending just after the code point.
inline void emit_token(const Machine& m, const Read& r) {
  m.sink->pos = r.next;
  tokens::tok_emit(m.sink);
}
// Emits the current tag (after the end-tag checks) and returns to Data.
inline void emit_tag(Machine& m, const Read& r) {
  endtag_check(m.sink, m.input, r.cur);
  emit_token(m, r);
  m.state = kData;
}
// A character reference after the "&" (flag 1 in attribute values); a
// reference that cannot be resolved fails the call.
inline void char_ref(Machine& m, const Read& r, uint8_t flag) {
  uint64_t p = ref_process(m.input, r.next, flag, m.sink);
  if (p == ~uint64_t{0}) {
    m.result = 0;
    m.state = kFailed;
  } else {
    m.rp = p;
  }
}

// Fast path of the states that append most code points one by one (text,
// quoted attribute values, comments): after the state has handled the code
// point before `from`, the following code points that it would simply
// append to `dst` (every one but NUL, `stop1` and `stop2`) are appended in
// one pass. Each counts as one loop iteration, and the pass ends before the
// iteration at which the loop would test the slice clock, so slicing behaves
// exactly as one code point per iteration; the input-stream checks are made
// as the loop makes them (`*mark` moves on). A null `dst` drops the code
// points (a refused attribute). Returns the position of the first code point
// left to the loop.
uint64_t run_of(const CpBuf* input, uint64_t from, CpBuf* dst, uint32_t stop1, uint32_t stop2,
                tokens::Sink* sink, uint64_t* mark);

// run_of for a state of the machine: appends the run after the code point
// just read and moves the read position past it.
inline void take_run(Machine& m, const Read& r, CpBuf* dst, uint32_t stop1, uint32_t stop2) {
  uint64_t mark = m.mark;
  m.rp = run_of(m.input, r.next, dst, stop1, stop2, m.sink, &mark);
  m.mark = mark;
}

}  // namespace tokenizer
