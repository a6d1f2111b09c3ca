// The updater between start-up and shutdown (see update.h).
#include "browser/shell/update.h"

#include "browser/shell/shell.h"
#include "window/window.h"

namespace tavrel_app {

namespace {
int64_t g_child_state = -2;  // -2 none, -1 running, else its exit code
}

void update_bestaetigen() {
  if (shell.start_update_tried != 1 || shell.update_confirmed != 0) return;
  shell.update_confirmed = 1;
  window::update_run(app.window, 4);
}

void update_head_step(uint64_t now_us) {
  g_child_state = window::update_poll(app.window);
  // The automatic update check and its pill come with the update-check
  // record of the chrome.
  if (shell.start_update_tried == 1 && shell.update_confirmed == 0 &&
      now_us - app.start_us > 20000000)
    update_bestaetigen();
}

int64_t update_wait_ms() {
  return g_child_state == -1 ? 500 : -1;
}

}  // namespace tavrel_app
