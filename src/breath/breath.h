// Breath checkpoints: one cheap call that long-running loops make so that,
// once a time budget has elapsed, the application gets a turn (window
// messages, input, frames) before the loop goes on where it stood.
// Checkpoints do nothing until a budget and a callback are installed, so the
// same code runs unsliced when slice mode is off. Main thread only.
#pragma once

#include <cstdint>

namespace breath {

using Callback = void (*)();

// Module state, one per process (exposed for inline ticks and tests).
struct BreathState {
  Callback callback;         // none disables every checkpoint
  uint64_t budget_us;        // 0 disables every checkpoint
  uint64_t last_us;          // when the last breath ended (or breath_set ran)
  uint32_t in_callback;      // 1 while the callback runs
  uint32_t site;             // site of the last breath; 0 = none
  uint64_t calls;            // callbacks made since start
  uint32_t tick_counter;     // strided ticks, wrapping
  uint32_t stride_mask;      // clock read when tick_counter & stride_mask == 0; 2^k - 1, <= 255
  uint64_t stride_clock_us;  // previous clock read on the strided path; 0 = none
  uint32_t row_mode;         // 1 = per-row checkpoints use their own stride
  uint32_t row_counter;
  uint32_t row_mask;  // 0, 1 or 3
  uint32_t pad;
  uint64_t row_clock_us;
  uint64_t noted_kind;  // kind noted by the painter plus 1; 0 = nothing
  uint64_t noted_value;
};

extern BreathState state;

void breath_set(Callback callback, uint64_t budget_us);
uint64_t breath_budget();
uint64_t breath_calls();
// Deadline check without site and without stride.
void breath_now();
// Deadline check that records the site whenever it breathes (0 included).
void breath_now_s(uint32_t site);
// Clock read with stride adaptation, then the deadline check; records the
// site only when it is not 0.
void breath_check_s(uint32_t site);
// Strided ticks: run breath_check_s when the tick counter meets the mask.
void breath_tick();
void breath_tick_s(uint32_t site);
// Per-row checkpoint of raster loops, with its own coarser stride.
void breath_row_s(uint32_t site);
void breath_row_set(uint32_t mode);
void breath_site_set(uint32_t site);
uint32_t breath_site_take();
void breath_kind_note(uint64_t kind, uint64_t value);
struct KindNote {
  uint64_t kind;  // kind + 1; 0 = nothing noted
  uint64_t value;
};
KindNote breath_kind_take();
// Monotonic clock in microseconds.
uint64_t br_clock();
void br_call(Callback fn);
// Stride adaptation of the strided path for a clock reading `now`.
void br_adapt(uint64_t now);

}  // namespace breath
