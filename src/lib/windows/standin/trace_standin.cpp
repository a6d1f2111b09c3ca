// Stand-in drag trace, profiler phases and input-precedence report.
#include "lib/windows/standin/trace_standin.h"

#include <cstring>

#include "vclock/vclock.h"

namespace dragtrace {

static bool g_on = false;
static uint32_t g_burst = 0;
static DtStep g_step;
uint64_t dt_pump_prev_us = 0;
uint64_t dt_pump_gap_us = 0;

bool dt_on() {
  return g_on;
}
void dt_enable(bool on) {
  g_on = on;
  memset(&g_step, 0, sizeof g_step);
}
void dt_modal(uint32_t msg) {
  if (g_on && msg == 0xA1) ++g_step.modal_notes;
}
void dt_msg(uint32_t msg) {
  if (!g_on) return;
  switch (msg) {
    case 0x216:
      ++g_step.moving;
      break;
    case 0x113:
      ++g_step.timer;
      break;
    case 0xF:
      ++g_step.paint;
      break;
    case 0x47:
      ++g_step.poschanged;
      break;
    default:
      if (g_step.other < 8) g_step.first_other[g_step.other] = msg;
      ++g_step.other;
      break;
  }
}
void dt_step_begin() {
  if (!g_on) return;
  uint64_t steps = g_step.steps, notes = g_step.modal_notes;
  memset(&g_step, 0, sizeof g_step);
  g_step.steps = steps + 1;
  g_step.modal_notes = notes;
  g_step.open = 1;
}
void dt_step_end() {
  if (g_on) g_step.open = 0;
}
void dt_probe(uint64_t q, uint64_t x, uint64_t y) {
  if (!g_on) return;
  g_step.probe_q = q;
  g_step.probe_x = x;
  g_step.probe_y = y;
}
uint32_t dt_burst() {
  return g_burst;
}
void dt_burst_set(uint32_t n) {
  g_burst = n;
}
DtStep* dt_state() {
  return &g_step;
}

}  // namespace dragtrace
