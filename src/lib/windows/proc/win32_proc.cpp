// The updater process and the restart (see win32_proc.h).
#include "lib/windows/proc/win32_proc.h"

#include <cstring>

namespace win32_proc {

// On Linux the programs have no ".exe" (see docs/deviations.md).
const char16_t kUpdaterName[] = u"tavrel-update";
const char16_t kBrowserName[] = u"tavrel";

static HANDLE g_updater = nullptr;

HANDLE tracked() {
  return g_updater;
}

static uint64_t wlen(const char16_t* s) {
  uint64_t n = 0;
  while (s[n]) ++n;
  return n;
}

bool neben_exe(char16_t* buf, uint64_t cap, const char16_t* name, uint64_t name_length) {
  DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(cap));
  if (static_cast<int32_t>(n) <= 0 || n >= cap) return false;
  int64_t cut = -1;
  for (uint64_t i = 0; i < n; ++i) {
    // The folder ends at the last separator: '\' on Windows, '/' here.
    if (buf[i] == u'\\' || buf[i] == u'/') cut = static_cast<int64_t>(i);
  }
  if (cut < 0) return false;
  uint64_t folder = static_cast<uint64_t>(cut) + 1;
  if (folder + name_length >= cap) return false;
  memcpy(buf + folder, name, name_length * 2);
  return true;
}

HANDLE process_los(const char16_t* app, char16_t* cmdline) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app, cmdline, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &si, &pi)) {
    return nullptr;
  }
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

bool updater_neu(const char16_t* path) {
  static const char kTag[] = "TAVREL-UPDATE-PROTO-2";
  constexpr uint64_t kTagLen = 21;
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  static uint8_t buf[8192];
  uint64_t kept = 0;
  bool found = false;
  for (int reads = 0; reads < 200 && !found; ++reads) {
    DWORD got = 0;
    if (!ReadFile(f, buf + kept, static_cast<DWORD>(sizeof buf - kept), &got, nullptr) ||
        got == 0) {
      break;
    }
    uint64_t have = kept + got;
    for (uint64_t i = 0; i + kTagLen <= have; ++i) {
      if (memcmp(buf + i, kTag, kTagLen) == 0) {
        found = true;
        break;
      }
    }
    if (have > 20) {
      memmove(buf, buf + have - 20, 20);
      kept = 20;
    } else {
      kept = have;
    }
  }
  CloseHandle(f);
  return found;
}

static const char* verb_text(uint64_t verb) {
  switch (verb) {
    case 0:
      return "--pruefen";
    case 1:
      return "--jetzt";
    case 2:
      return "--laden";
    case 3:
      return "--anwenden";
    case 4:
      return "--bestaetigen";
    default:
      return "--pruefen";
  }
}

static void command_line(char16_t* out, const char* verb) {
  uint64_t n = wlen(kUpdaterName);
  memcpy(out, kUpdaterName, n * 2);
  if (verb) {
    out[n++] = u' ';
    for (uint64_t i = 0; verb[i]; ++i) out[n++] = static_cast<char16_t>(verb[i]);
  }
  out[n] = 0;
}

bool r_update_run(uint64_t verb) {
  if (verb != 4 && g_updater) return false;
  char16_t path[320];
  if (!neben_exe(path, 320, kUpdaterName, wlen(kUpdaterName) + 1)) return false;
  if (verb != 0 && verb != 1 && !updater_neu(path)) return false;
  char16_t cmd[64];
  command_line(cmd, verb_text(verb));
  HANDLE h = process_los(path, cmd);
  if (!h) return false;
  if (verb == 4) {
    CloseHandle(h);
  } else {
    g_updater = h;
  }
  return true;
}

int64_t r_update_poll() {
  if (!g_updater) return -2;
  DWORD code = 0;
  if (!GetExitCodeProcess(g_updater, &code)) {
    CloseHandle(g_updater);
    g_updater = nullptr;
    return -2;
  }
  if (code == STILL_ACTIVE) return -1;
  CloseHandle(g_updater);
  g_updater = nullptr;
  return static_cast<int64_t>(code);
}

bool r_update_start(bool interactive) {
  char16_t path[320];
  if (!neben_exe(path, 320, kUpdaterName, wlen(kUpdaterName) + 1)) return false;
  char16_t cmd[64];
  command_line(cmd, interactive ? "--jetzt" : nullptr);
  HANDLE h = process_los(path, cmd);
  if (!h) return false;
  CloseHandle(h);
  return true;
}

bool r_restart_self() {
  char16_t path[320];
  if (!neben_exe(path, 320, kBrowserName, wlen(kBrowserName) + 1)) return false;
  HANDLE h = process_los(path, nullptr);
  if (!h) return false;
  CloseHandle(h);
  return true;
}

}  // namespace win32_proc
