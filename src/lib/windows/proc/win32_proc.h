// The browser's side of the updater program: finding it beside the
// executable, checking its protocol tag, starting it with one verb,
// polling its exit code; and starting the browser itself again.
#pragma once

#include <cstdint>

#include "lib/w32/w32.h"

namespace win32_proc {

// File names beside the executable (a platform constant).
extern const char16_t kUpdaterName[];  // NUL-terminated
extern const char16_t kBrowserName[];

bool neben_exe(char16_t* buffer, uint64_t capacity, const char16_t* name, uint64_t name_length);
HANDLE process_los(const char16_t* app, char16_t* cmdline);
bool updater_neu(const char16_t* path);
bool r_update_run(uint64_t verb);
int64_t r_update_poll();
bool r_update_start(bool interactive);
bool r_restart_self();
// The tracked updater's handle (0 when none).
HANDLE tracked();

}  // namespace win32_proc
