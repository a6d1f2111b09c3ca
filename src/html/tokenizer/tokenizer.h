// The HTML tokenizer (WHATWG HTML, "Tokenization"): one loop that reads one
// code point per iteration and dispatches on a state number 0-78, writing
// tokens, characters and parse errors into a token sink. It stops early
// after a start tag that pauses the sink (tree mode), so the tree builder can
// switch the state for the next call, and yields to a between-slices hook
// when a time budget is used up.
#pragma once

#include <cstdint>

#include "std/text/mem.h"
#include "html/tokenizer/tokens.h"

namespace tokenizer {

using mem::CpBuf;

// The code point value that stands for the end of the input.
constexpr uint32_t kEof = 0xFFFFFFFF;

// Modes (initial states) of a call; any other value starts in Data.
enum : uint32_t { kModeData = 0, kModePlaintext = 1, kModeRcdata = 2, kModeRawtext = 3,
                  kModeScriptData = 4, kModeCdata = 5 };

// Tokenizes the whole input (positions relative to its start) into the sink,
// which the caller has begun with tokens::sink_begin. Returns 1 when the
// call ended normally (end of input or a pause) and 0 when it failed (a
// character reference could not be resolved); the caller then ends the
// sink's input with sink_end or sink_abort.
uint64_t tokenize(const CpBuf* input, uint32_t mode, tokens::Sink* sink);

// ---- Time slicing (process-wide; one thread) ----
using Hook = void (*)();
extern uint64_t slice_budget;       // microseconds per slice, 0 = no slicing
extern Hook between_hook;           // run when a slice is used up, or null
extern uint64_t slice_count;        // slices used up
extern uint32_t iteration_counter;  // loop iterations (low 12 bits used)
extern uint64_t slice_start;        // monotonic microseconds, 0 = not set

void tk_slice_budget(uint64_t microseconds);
void tk_between_fn(Hook hook);
uint64_t tk_rufe();
void tk_null();
void ruf_tk(Hook hook);
// The monotonic clock in microseconds.
uint64_t now_us_tk();

// ---- Predicates and small operations of the states ----
inline bool is_space(uint32_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x20; }
inline bool is_ascii_alpha(uint32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_pi_start(uint32_t c) { return is_ascii_alpha(c) || c == '_'; }
inline bool is_pi_char(uint32_t c) {
  return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
inline uint32_t small(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }
inline uint32_t cp_at(const CpBuf* input, uint64_t i) { return i < input->len ? input->data[i] : kEof; }
inline uint64_t back(uint64_t position, uint32_t c) { return c == kEof ? position : position - 1; }
inline bool pi_reserved(uint32_t a, uint32_t b, uint32_t c) { return a == 'x' && b == 'm' && c == 'l'; }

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

}  // namespace tokenizer
