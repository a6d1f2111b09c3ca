// Stand-in for what the tuning options call of the script machine that is
// not built yet: slice mode, the recursion depth limit, the run budget and
// the total budget, and the permanent-region mode. The stand-in machine has
// no fiber, so slice mode never comes on. The real script machine replaces
// this file under the same names (the budget then lives in its record).
#pragma once

#include <cstdint>

namespace script {
struct ScriptMachine;

// The knobs of the one machine of the process.
struct MachineKnobs {
  uint64_t budget_steps;     // 40,000,000
  uint64_t budget_ms;        // 1,500
  uint64_t budget_total_us;  // 0: none
  uint64_t depth;            // 0: the machine's default
  uint32_t slice_on;         // 0
};
extern MachineKnobs machine_knobs;

// Switches slice mode on with the slice length; true when it is on.
bool machine_slice(ScriptMachine* m, uint64_t slice);
void machine_depth(ScriptMachine* m, uint64_t depth);
void machine_budget(ScriptMachine* m, uint64_t steps, uint64_t ms);
void machine_budget_total(ScriptMachine* m, uint64_t us);
// Writes the run budget fields directly (slice mode's larger budget).
void machine_run_budget_set(ScriptMachine* m, uint64_t steps, uint64_t ms);
}  // namespace script

namespace gcperm {
void mode_set(uint64_t mode);
uint64_t mode();
}  // namespace gcperm
