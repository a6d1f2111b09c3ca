// STAND-IN for the HTTP client's record of the main thread, until the HTTP
// client's breathing module exists: whether a main thread is recorded and
// which one. The socket layer asks it so that worker threads never run a
// breathing hook.
#pragma once

namespace atem {

// Records the calling thread as the main thread.
void helpers_set();
// True when a main thread is recorded and the calling thread is another one.
bool off_main();

}  // namespace atem
