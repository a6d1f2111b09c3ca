// STAND-IN profiler phases and network totals (see prof_standin.h).
#include "prof/standin/prof_standin.h"

namespace prof {

ProfState prof_state{};

void prof_phase_begin(uint32_t phase) {
  if (prof_state.on && phase < 8) prof_state.phase_depth[phase].fetch_add(1);
}

void prof_phase_end(uint32_t phase) {
  if (prof_state.on && phase < 8) prof_state.phase_depth[phase].fetch_sub(1);
}

}  // namespace prof
