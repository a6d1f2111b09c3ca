// The start-up stretches after the window over the application state: the
// shell's page context for the window's page area, the links the stretches
// read (window, theme, painter, font block, start address, tuning values,
// breathing hooks), then UI fonts and chrome, hooks and editor, profile and
// first page. run2 calls setup_start after the window set-up and
// setup_finish at shutdown.
#pragma once

#include <cstdint>

namespace rt {
struct ArgBlock;
}

namespace tavrel_app {

// 0 when start-up goes on; else the exit code of the stretch that failed
// (97 canvas, 98 chrome, 99 memory; 92 when the page context cannot
// register its roots).
int32_t setup_start(const rt::ArgBlock* args);
// Releases what setup_start made (the page context included).
void setup_finish();

}  // namespace tavrel_app
