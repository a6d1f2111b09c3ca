// The shell's module values (see shell_state.h).
#include "browser/app/shell_state.h"

#include <cstring>

namespace tavrel_app {

ShellValues shell;
PageContext* shell_page = nullptr;

void shell_values_reset() {
  std::memset(static_cast<void*>(&shell), 0, sizeof(ShellValues));
  fclock::sched_new(&shell.frame_clock);
  shell.anchor_seen_y = -2.0;
  shell.anchor_jump_y = -1.0;
  shell.anchor_jump_limit = -1.0;
}

bool load_finished() {
  return app.finish_wallclock != 0;
}

}  // namespace tavrel_app
