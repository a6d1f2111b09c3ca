// STAND-IN profiler phases and network totals (see prof_standin.h).
#include "prof/standin/prof_standin.h"

namespace prof {

ProfState prof_state{};

namespace {
uint32_t g_stack[16];
uint32_t g_depth = 0;
}  // namespace

void prof_phase_begin(uint32_t phase) {
  if (g_depth < 16) g_stack[g_depth] = phase;
  ++g_depth;
  if (prof_state.on && phase < 8) prof_state.phase_depth[phase].fetch_add(1);
}

void prof_phase_end(uint32_t phase) {
  if (g_depth > 0) --g_depth;
  if (prof_state.on && phase < 8) prof_state.phase_depth[phase].fetch_sub(1);
}

uint32_t prof_phase_current() {
  return g_depth != 0 && g_depth <= 16 ? g_stack[g_depth - 1] : 0;
}

}  // namespace prof

namespace dragtrace {

namespace {
uint64_t g_spans = 0;
}  // namespace

void dt_span(uint64_t gap_us, uint32_t, uint32_t, uint32_t, uint64_t, uint64_t) {
  if (gap_us >= 25000) ++g_spans;
}

uint64_t dt_spans() {
  return g_spans;
}

}  // namespace dragtrace
