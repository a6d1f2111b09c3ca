// The backend's forwarders to the updater process and its answers for the
// window operations this platform does not support.
#include "lib/windows/proc/win32_proc.h"
#include "lib/windows/window/backend.h"

namespace backend {

bool r_update_start(bool interactive) {
  return win32_proc::r_update_start(interactive);
}
bool r_update_run(uint64_t verb) {
  return win32_proc::r_update_run(verb);
}
int64_t r_update_poll() {
  return win32_proc::r_update_poll();
}
bool r_restart_self() {
  return win32_proc::r_restart_self();
}
uint64_t r_frame_resize(uint64_t, uint64_t) {
  return 0;
}
uint64_t r_new_window(uint64_t, uint64_t) {
  return 0;
}
uint64_t r_fullscreen(uint64_t) {
  return 0;
}

}  // namespace backend
