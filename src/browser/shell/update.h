// The updater as the shell drives it between start-up and shutdown: the
// confirmation of a freshly applied update (once per run) and the main
// loop's poll of a running updater child.
#pragma once

#include <cstdint>

namespace tavrel_app {

// When the apply verb ran at start and no confirmation was sent in this
// run: marks it sent and starts the updater with verb 4 (--bestaetigen)
// without waiting for it.
void update_bestaetigen();
// The loop head's updater step at `now`: polls the updater child and, more
// than 20 s after start, confirms a freshly applied update.
void update_head_step(uint64_t now_us);
// Milliseconds the loop may wait while the updater child runs (500), -1
// otherwise.
int64_t update_wait_ms();

}  // namespace tavrel_app
