// The main loop's hand-over to the input handlers: the loop's state is
// copied into the input state record before a handler runs and read back
// after it.
#pragma once

#include "window/shellapi.h"

namespace tavrel_app {

// Makes the input state record (start of the main loop).
void input_begin();
// Runs the handler of the event's kind (2 key, 3 button, 6 character,
// 7 pointer move); false for any other kind.
bool input_dispatch(const shellapi::ShellEvent& ev);
// Releases the input state record's buffers.
void input_end();

}  // namespace tavrel_app
