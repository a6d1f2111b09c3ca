// Temporary entry points.
#include "browser/input/input.h"

namespace tavrel_app {
void key_press(const shellapi::ShellEvent*) {}
void char_typed(const shellapi::ShellEvent*) {}
}  // namespace tavrel_app
