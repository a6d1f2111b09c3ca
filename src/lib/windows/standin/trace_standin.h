// Stand-ins for the profiler's drag trace as the window backend calls it
// (its phases come from prof/standin, the input-precedence report from the
// input precedence module browser/vorrang). Each keeps only the counters
// its callers and tests look at; the real profiler replaces this file
// without changing callers.
#pragma once

#include <cstdint>

#include "browser/vorrang/vorrang.h"
#include "prof/standin/prof_standin.h"

namespace dragtrace {

// Counters of the current modal-loop step record.
struct DtStep {
  uint64_t steps;  // records opened so far
  uint64_t open;   // a record is open
  uint64_t moving, timer, paint, poschanged, other;
  uint32_t first_other[8];
  uint64_t probe_q, probe_x, probe_y;
  uint64_t modal_notes;  // "M" records written
};

bool dt_on();
// Switches the trace on or off (the shell's option "--dragtrace=").
void dt_enable(bool on);
void dt_modal(uint32_t msg);
void dt_msg(uint32_t msg);
void dt_step_begin();
void dt_step_end();
void dt_probe(uint64_t q, uint64_t x, uint64_t y);
uint32_t dt_burst();
void dt_burst_set(uint32_t n);
// The current step record.
DtStep* dt_state();
// The pump timing of the trace: previous pump time and the gap, in us.
extern uint64_t dt_pump_prev_us;
extern uint64_t dt_pump_gap_us;

}  // namespace dragtrace
