// STAND-IN: typed-character echo counters (see the header).
#include "browser/app/standin/standin_echo.h"

namespace echo {
namespace {
bool g_on = true;
}
uint64_t echo_total() {
  return 0;
}
uint64_t echo_drawn() {
  return 0;
}
uint64_t echo_why_n(uint32_t) {
  return 0;
}
void echo_rebind(uint64_t) {}
void echo_set_enabled(bool on) {
  g_on = on;
}
bool echo_enabled() {
  return g_on;
}
}  // namespace echo
