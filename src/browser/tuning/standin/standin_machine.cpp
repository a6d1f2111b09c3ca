// Stand-in script machine knobs (see standin_machine.h).
#include "browser/tuning/standin/standin_machine.h"

namespace script {

MachineKnobs machine_knobs = {40000000, 1500, 0, 0, 0};

bool machine_slice(ScriptMachine* m, uint64_t slice) {
  (void)m;
  (void)slice;
  return machine_knobs.slice_on != 0;  // no fiber: stays off
}
void machine_depth(ScriptMachine* m, uint64_t depth) {
  (void)m;
  machine_knobs.depth = depth;
}
void machine_budget(ScriptMachine* m, uint64_t steps, uint64_t ms) {
  (void)m;
  machine_knobs.budget_steps = steps;
  machine_knobs.budget_ms = ms;
}
void machine_budget_total(ScriptMachine* m, uint64_t us) {
  (void)m;
  machine_knobs.budget_total_us = us;
}
void machine_run_budget_set(ScriptMachine* m, uint64_t steps, uint64_t ms) {
  machine_budget(m, steps, ms);
}

}  // namespace script

namespace gcperm {
namespace {
uint64_t perm_mode = 0;
}
void mode_set(uint64_t mode) {
  perm_mode = mode;
}
uint64_t mode() {
  return perm_mode;
}
}  // namespace gcperm
