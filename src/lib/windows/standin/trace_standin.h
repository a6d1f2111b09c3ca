// Stand-ins for the profiler's drag trace and phases and for the page
// pipeline's input-precedence report, as the window backend calls them.
// Each keeps only the counters its callers and tests look at; the real
// profiler and page pipeline replace this file without changing callers.
#pragma once

#include <cstdint>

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

namespace prof {

void prof_phase_begin(uint32_t phase);
void prof_phase_end(uint32_t phase);
// The phase opened last and not closed, 0 when none.
uint32_t prof_phase_current();

}  // namespace prof

namespace vorrang {

// Notes that user input arrived.
void priority_input_report();
void vorrang_sub_set(uint32_t place);
uint32_t vorrang_sub();
// Input-waiting flag, input counter, time of the first waiting input (us).
uint32_t input_waiting();
uint64_t input_count();
uint64_t input_first_us();
// The input has been served: the flag and the first time are cleared.
void input_served();

}  // namespace vorrang
