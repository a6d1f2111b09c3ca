// STAND-IN for the profiler's phases and network totals, shared by the HTTP
// client and the page pipeline and host: a phase is entered and left by
// number (1 network, 2 document, 3 sheets and cascade, 4 layout, 5 paint)
// and the open depth of each is counted while the profiler is on. The
// profiler subsystem replaces this file under the same names.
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

}  // namespace prof
