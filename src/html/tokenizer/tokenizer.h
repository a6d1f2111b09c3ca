// The HTML tokenizer (WHATWG HTML, "Tokenization"): one loop that reads one
// code point per iteration and dispatches on a state number 0-78, writing
// tokens, characters and parse errors into a token sink. It stops early
// after a start tag that pauses the sink (tree mode), so the tree builder can
// switch the state for the next call, and yields to a between-slices hook
// when a time budget is used up.
#pragma once

#include <cstdint>

#include "html/tokenizer/tokens.h"
#include "std/text/mem.h"

namespace tokenizer {

using mem::CpBuf;

// The code point value that stands for the end of the input.
constexpr uint32_t kEof = 0xFFFFFFFF;

// Modes (initial states) of a call; any other value starts in Data.
enum : uint32_t {
  kModeData = 0,
  kModePlaintext = 1,
  kModeRcdata = 2,
  kModeRawtext = 3,
  kModeScriptData = 4,
  kModeCdata = 5
};

// Tokenizes the whole input (positions relative to its start) into the sink,
// which the caller has begun with tokens::sink_begin. Returns 1 when the
// call ended normally (end of input or a pause) and 0 when it failed (a
// character reference could not be resolved); the caller then ends the
// sink's input with sink_end or sink_abort.
uint64_t tokenize(const CpBuf* input, uint32_t mode, tokens::Sink* sink);

// ---- Time slicing (process-wide; one thread) ----
// Every 4,096 loop iterations, when a slice budget is set, the loop reads
// the clock; once the slice has lasted the budget it counts the slice, runs
// the between-slices hook and starts a new slice.
using Hook = void (*)();

// Sets the slice budget in microseconds (0 turns slicing off).
void tk_slice_budget(uint64_t microseconds);
// Sets the between-slices hook (null for none).
void tk_between_fn(Hook hook);
// The number of slices used up.
uint64_t tk_rufe();
// Resets the slice count, the iteration counter and the slice start (the
// budget and the hook stay).
void tk_null();
// Calls the hook once (nothing for null).
void ruf_tk(Hook hook);
// The monotonic clock in microseconds.
uint64_t now_us_tk();

}  // namespace tokenizer
