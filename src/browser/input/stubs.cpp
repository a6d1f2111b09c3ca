// Temporary entry points.
#include "browser/input/input.h"

namespace tavrel_app {
void pointer_move(const shellapi::ShellEvent*) {}
void key_press(const shellapi::ShellEvent*) {}
void char_typed(const shellapi::ShellEvent*) {}
void button_press(const shellapi::ShellEvent*) {}
void wheel_scroll(int32_t, int32_t, int32_t) {}
void page_press(int32_t, int32_t, int32_t, int32_t) {}
void context_press(int32_t, int32_t, int32_t) {}
void start_load() {}
}  // namespace tavrel_app
