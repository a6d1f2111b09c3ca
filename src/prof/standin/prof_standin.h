// STAND-IN for the profiler's phases, network totals and drag-trace spans,
// shared by the HTTP client, the window backend, the input precedence and
// the page pipeline and host: a phase is entered and left by number
// (1 network, 2 document, 3 sheets and cascade, 4 layout, 5 paint), the
// phases opened and not closed are kept on a small stack and, while the
// profiler is on, the open depth of each is counted; a drag-trace span of
// 25 ms or more is counted. The profiler subsystem replaces this file under
// the same names.
#pragma once

#include <atomic>
#include <cstdint>

namespace prof {

struct ProfState {
  uint8_t on;
  uint64_t (*thread_filter)();  // the current thread's id; null = every thread
  uint64_t thread_id;           // the profiled thread while a filter is set
  std::atomic<uint64_t> net_requests;
  std::atomic<uint64_t> net_bytes;
  std::atomic<uint64_t> net_us;
  std::atomic<uint64_t> phase_depth[8];
};
extern ProfState prof_state;

// Both do nothing while the profiler is off.
void prof_phase_begin(uint32_t phase);
void prof_phase_end(uint32_t phase);
// The phase opened last and not closed, 0 when none.
uint32_t prof_phase_current();

}  // namespace prof

namespace dragtrace {

// Records one span of the drag trace (gap, place, site numbers, noted
// command kind plus 1 and value); counted when the gap is at least 25 ms.
void dt_span(uint64_t gap_us, uint32_t place, uint32_t site, uint32_t prev_site,
             uint64_t kind_plus_1, uint64_t value);
uint64_t dt_spans();

}  // namespace dragtrace
