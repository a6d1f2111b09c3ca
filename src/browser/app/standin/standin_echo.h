// STAND-IN for the typed-character echo of the console and shell aids: no
// character is ever echoed early, so every counter is 0. The console and
// shell aids replace this file under the same names.
#pragma once

#include <cstdint>

namespace echo {
// Characters taken into or removed from the echo.
uint64_t echo_total();
// Times the echo was painted.
uint64_t echo_drawn();
// Typed characters not echoed early for the reason (0-39).
uint64_t echo_why_n(uint32_t reason);
// Re-attaches a pending echo after a full repaint.
void echo_rebind(uint64_t paint_serial);
// The echo on or off (off clears a pending echo); on by default.
void echo_set_enabled(bool on);
bool echo_enabled();
}  // namespace echo
