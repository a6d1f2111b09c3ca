// Core of the Win32 subset: text conversions, the clock, the last-error
// word, modules and their export tables (GetModuleHandleW, GetProcAddress),
// the command line, the environment block, the temporary folder, the few
// registry values the browser reads, the fake thread environment block and
// the timer resolution request.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_internal.h"

extern char** environ;

namespace w32x {

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

static void put_utf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string to_utf8(const char16_t* text, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      put_utf8(&out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      put_utf8(&out, 0xFFFD);
    } else {
      put_utf8(&out, u);
    }
  }
  return out;
}

size_t wlen(LPCWSTR text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

std::string to_utf8(LPCWSTR text) {
  return to_utf8(text, wlen(text));
}

std::u16string to_utf16(const char* s, size_t n) {
  std::u16string out;
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  size_t i = 0;
  while (i < n) {
    uint32_t b = p[i];
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    auto cont = [&](size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b < 0xE0 && cont(1)) {
      cp = ((b & 0x1F) << 6) | (p[i + 1] & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
      cp = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
      len = 3;
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
      cp = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) |
           (p[i + 3] & 0x3F);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::u16string to_utf16(const std::string& s) {
  return to_utf16(s.data(), s.size());
}

static char16_t upper16(char16_t c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

bool wequal_ci(LPCWSTR a, const char* b) {
  if (!a || !b) return false;
  size_t i = 0;
  for (; b[i]; ++i) {
    if (upper16(a[i]) != upper16(static_cast<char16_t>(static_cast<uint8_t>(b[i])))) return false;
  }
  return a[i] == 0;
}

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

static std::atomic<bool> g_clock_manual{false};
static std::atomic<uint64_t> g_clock_value{0};

static uint64_t real_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t now_ms() {
  return g_clock_manual.load() ? g_clock_value.load() : real_ms();
}

void clock_manual(bool on) {
  if (on && !g_clock_manual.load()) g_clock_value.store(real_ms());
  g_clock_manual.store(on);
}
bool clock_is_manual() {
  return g_clock_manual.load();
}
void clock_advance(uint32_t ms) {
  g_clock_value.fetch_add(ms);
}
uint64_t clock_ms() {
  return now_ms();
}

// ---------------------------------------------------------------------------
// Kernel handles
// ---------------------------------------------------------------------------

static std::mutex g_handle_mutex;
static std::vector<KObject> g_handles;
constexpr uintptr_t kHandleBase = 0x1000;

std::mutex& handle_lock() {
  return g_handle_mutex;
}

HANDLE handle_new(const KObject& obj) {
  std::lock_guard<std::mutex> g(g_handle_mutex);
  size_t i = 0;
  while (i < g_handles.size() && g_handles[i].kind != HandleKind::Free) ++i;
  if (i == g_handles.size()) g_handles.push_back(KObject{});
  g_handles[i] = obj;
  return reinterpret_cast<HANDLE>(kHandleBase + i * 4);
}

KObject* handle_get_locked(HANDLE h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if (v < kHandleBase || (v - kHandleBase) % 4 != 0) return nullptr;
  size_t i = (v - kHandleBase) / 4;
  if (i >= g_handles.size() || g_handles[i].kind == HandleKind::Free) return nullptr;
  return &g_handles[i];
}

// ---------------------------------------------------------------------------
// Last error, modules, exports
// ---------------------------------------------------------------------------

static thread_local DWORD t_last_error = 0;

struct Export {
  const char* name;
  void* address;
};
struct Module {
  const char* name;
  const Export* exports;
  size_t count;
};

#define W32X_EXPORT(f) \
  { #f, reinterpret_cast < void*>(&::f) }

static const Export kKernel32[] = {
    W32X_EXPORT(GetLastError),
    W32X_EXPORT(SetLastError),
    W32X_EXPORT(GetModuleHandleW),
    W32X_EXPORT(GetProcAddress),
    W32X_EXPORT(GetModuleFileNameW),
    W32X_EXPORT(GetCurrentThreadId),
    W32X_EXPORT(GetCurrentProcessId),
    W32X_EXPORT(GetCommandLineW),
    W32X_EXPORT(GetEnvironmentStringsW),
    W32X_EXPORT(FreeEnvironmentStringsW),
    W32X_EXPORT(GetTempPathW),
    W32X_EXPORT(CreateFileW),
    W32X_EXPORT(ReadFile),
    W32X_EXPORT(WriteFile),
    W32X_EXPORT(CloseHandle),
    W32X_EXPORT(DeleteFileW),
    W32X_EXPORT(GetFileAttributesW),
    W32X_EXPORT(CreateProcessW),
    W32X_EXPORT(GetExitCodeProcess),
    W32X_EXPORT(Sleep),
    W32X_EXPORT(GlobalAlloc),
    W32X_EXPORT(GlobalLock),
    W32X_EXPORT(GlobalUnlock),
    W32X_EXPORT(GlobalSize),
    W32X_EXPORT(GlobalFree),
    W32X_EXPORT(GetProcessHeap),
    W32X_EXPORT(HeapAlloc),
    W32X_EXPORT(HeapFree),
};
static const Export kNtdll[] = {W32X_EXPORT(NtSetTimerResolution)};
static const Export kAdvapi32[] = {W32X_EXPORT(RegGetValueW)};
static const Export kUser32[] = {
    W32X_EXPORT(SetProcessDpiAwarenessContext),
    W32X_EXPORT(RegisterClassW),
    W32X_EXPORT(LoadCursorW),
    W32X_EXPORT(SetCursor),
    W32X_EXPORT(AdjustWindowRectEx),
    W32X_EXPORT(CreateWindowExW),
    W32X_EXPORT(DestroyWindow),
    W32X_EXPORT(IsWindow),
    W32X_EXPORT(SetWindowLongPtrW),
    W32X_EXPORT(GetWindowLongPtrW),
    W32X_EXPORT(ShowWindow),
    W32X_EXPORT(UpdateWindow),
    W32X_EXPORT(SetWindowTextW),
    W32X_EXPORT(SetWindowPos),
    W32X_EXPORT(GetWindowRect),
    W32X_EXPORT(GetClientRect),
    W32X_EXPORT(GetWindowPlacement),
    W32X_EXPORT(GetDpiForWindow),
    W32X_EXPORT(GetSystemMetrics),
    W32X_EXPORT(GetSystemMetricsForDpi),
    W32X_EXPORT(SystemParametersInfoW),
    W32X_EXPORT(PeekMessageW),
    W32X_EXPORT(TranslateMessage),
    W32X_EXPORT(DispatchMessageW),
    W32X_EXPORT(DefWindowProcW),
    W32X_EXPORT(PostMessageW),
    W32X_EXPORT(SendMessageW),
    W32X_EXPORT(PostQuitMessage),
    W32X_EXPORT(MsgWaitForMultipleObjectsEx),
    W32X_EXPORT(GetQueueStatus),
    W32X_EXPORT(SetTimer),
    W32X_EXPORT(KillTimer),
    W32X_EXPORT(GetKeyState),
    W32X_EXPORT(GetAsyncKeyState),
    W32X_EXPORT(GetCursorPos),
    W32X_EXPORT(GetMessageExtraInfo),
    W32X_EXPORT(ReleaseCapture),
    W32X_EXPORT(GetSystemMenu),
    W32X_EXPORT(TrackPopupMenu),
    W32X_EXPORT(GetGUIThreadInfo),
    W32X_EXPORT(OpenClipboard),
    W32X_EXPORT(CloseClipboard),
    W32X_EXPORT(EmptyClipboard),
    W32X_EXPORT(SetClipboardData),
    W32X_EXPORT(GetClipboardData),
    W32X_EXPORT(IsClipboardFormatAvailable),
    W32X_EXPORT(RegisterClipboardFormatW),
    W32X_EXPORT(GetDC),
    W32X_EXPORT(ReleaseDC),
};
static const Export kGdi32[] = {
    W32X_EXPORT(CreateCompatibleDC), W32X_EXPORT(DeleteDC),     W32X_EXPORT(CreateDIBSection),
    W32X_EXPORT(SelectObject),       W32X_EXPORT(DeleteObject), W32X_EXPORT(GetStockObject),
    W32X_EXPORT(SetBkMode),          W32X_EXPORT(SetTextColor), W32X_EXPORT(SetBkColor),
    W32X_EXPORT(TextOutA),           W32X_EXPORT(BitBlt),       W32X_EXPORT(GdiFlush),
};
static const Export kDwmapi[] = {W32X_EXPORT(DwmSetWindowAttribute)};
static const Export kWinmm[] = {
    W32X_EXPORT(waveOutOpen),
    W32X_EXPORT(waveOutPrepareHeader),
    W32X_EXPORT(waveOutUnprepareHeader),
    W32X_EXPORT(waveOutWrite),
    W32X_EXPORT(waveOutGetPosition),
    W32X_EXPORT(waveOutPause),
    W32X_EXPORT(waveOutRestart),
    W32X_EXPORT(waveOutReset),
    W32X_EXPORT(waveOutClose),
    W32X_EXPORT(waveOutSetVolume),
};
static const Export kIphlpapi[] = {W32X_EXPORT(GetAdaptersAddresses),
                                   W32X_EXPORT(GetNetworkParams)};

#define W32X_MODULE(n, t) \
  { n, t, sizeof(t) / sizeof(t[0]) }
static const Module kModules[] = {
    W32X_MODULE("kernel32.dll", kKernel32), W32X_MODULE("ntdll.dll", kNtdll),
    W32X_MODULE("advapi32.dll", kAdvapi32), W32X_MODULE("user32.dll", kUser32),
    W32X_MODULE("gdi32.dll", kGdi32),       W32X_MODULE("dwmapi.dll", kDwmapi),
    W32X_MODULE("winmm.dll", kWinmm),       W32X_MODULE("iphlpapi.dll", kIphlpapi),
};
// The executable's own module handle; it exports nothing.
static const Module kExe = {"", nullptr, 0};

static std::mutex g_hide_mutex;
static std::string g_hidden;  // ",A,B," form
static bool g_hidden_set = false;

void hide(const char* names) {
  std::lock_guard<std::mutex> g(g_hide_mutex);
  g_hidden.assign(1, ',');
  if (names) g_hidden.append(names);
  g_hidden.push_back(',');
  g_hidden_set = true;
}

static bool is_hidden(const char* name) {
  std::lock_guard<std::mutex> g(g_hide_mutex);
  if (!g_hidden_set) {
    const char* env = getenv("W32X_HIDE");
    g_hidden.assign(1, ',');
    if (env) g_hidden.append(env);
    g_hidden.push_back(',');
    g_hidden_set = true;
  }
  // The list is ",A,B,": a name is hidden when it stands between commas.
  size_t n = strlen(name);
  if (n == 0) return false;
  for (size_t at = g_hidden.find(name); at != std::string::npos; at = g_hidden.find(name, at + 1)) {
    if (g_hidden[at - 1] == ',' && at + n < g_hidden.size() && g_hidden[at + n] == ',') return true;
  }
  return false;
}

static std::mutex g_path_mutex;
static std::string g_module_path;  // empty: /proc/self/exe
static std::u16string g_command_line;
static bool g_command_line_set = false;

void set_module_path(const char* path) {
  std::lock_guard<std::mutex> g(g_path_mutex);
  g_module_path = path ? path : "";
}

void set_command_line(const char* utf8) {
  std::lock_guard<std::mutex> g(g_path_mutex);
  if (utf8) {
    g_command_line = to_utf16(utf8, strlen(utf8));
    g_command_line_set = true;
  } else {
    g_command_line.clear();
    g_command_line_set = false;
  }
}

// ---------------------------------------------------------------------------
// Fake thread environment block
// ---------------------------------------------------------------------------

struct alignas(16) FakeTeb {
  uint8_t bytes[0x1480];
  bool filled;
};
static thread_local FakeTeb t_teb;

void* teb() {
  FakeTeb& t = t_teb;
  if (!t.filled) {
    memset(t.bytes, 0, sizeof t.bytes);
    uint64_t low = 0;
    uint64_t high = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
        low = reinterpret_cast<uint64_t>(addr);
        high = low + size;
      }
      pthread_attr_destroy(&attr);
    }
    uint64_t self = reinterpret_cast<uint64_t>(t.bytes);
    memcpy(t.bytes + 8, &high, 8);      // StackBase
    memcpy(t.bytes + 16, &low, 8);      // StackLimit
    memcpy(t.bytes + 0x30, &self, 8);   // self pointer
    memcpy(t.bytes + 0x1478, &low, 8);  // DeallocationStack
    t.filled = true;
  }
  return t.bytes;
}

void reset_core() {
  {
    std::lock_guard<std::mutex> g(g_hide_mutex);
    g_hidden_set = false;
  }
  set_module_path(nullptr);
  set_command_line(nullptr);
  clock_manual(false);
}

}  // namespace w32x

using namespace w32x;

DWORD WINAPI GetLastError() {
  return t_last_error;
}
void WINAPI SetLastError(DWORD code) {
  t_last_error = code;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  if (!name) return reinterpret_cast<HMODULE>(const_cast<Module*>(&kExe));
  for (const Module& m : kModules) {
    if (wequal_ci(name, m.name)) return reinterpret_cast<HMODULE>(const_cast<Module*>(&m));
    // The name may also be given without its ".dll".
    std::string bare(m.name, strlen(m.name) - 4);
    if (wequal_ci(name, bare.c_str())) return reinterpret_cast<HMODULE>(const_cast<Module*>(&m));
  }
  SetLastError(126);  // ERROR_MOD_NOT_FOUND
  return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  const auto* m = reinterpret_cast<const Module*>(module);
  bool known = m == &kExe;
  for (const Module& k : kModules) known = known || m == &k;
  if (!known || !name || reinterpret_cast<uintptr_t>(name) < 0x10000) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!is_hidden(name)) {
    for (size_t i = 0; i < m->count; ++i) {
      if (strcmp(m->exports[i].name, name) == 0) return m->exports[i].address;
    }
  }
  SetLastError(127);  // ERROR_PROC_NOT_FOUND
  return nullptr;
}

DWORD WINAPI GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  std::string path;
  {
    std::lock_guard<std::mutex> g(g_path_mutex);
    path = g_module_path;
  }
  if (path.empty()) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    path.assign(buf, static_cast<size_t>(n));
  }
  std::u16string w = to_utf16(path);
  if (size == 0 || !buffer) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (w.size() >= size) {
    // Truncated like Windows: size - 1 units and a terminator, result size.
    memcpy(buffer, w.data(), (size - 1) * 2);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(buffer, w.data(), w.size() * 2);
  buffer[w.size()] = 0;
  return static_cast<DWORD>(w.size());
}

DWORD WINAPI GetCurrentThreadId() {
  return static_cast<DWORD>(gettid());
}
DWORD WINAPI GetCurrentProcessId() {
  return static_cast<DWORD>(getpid());
}

LPWSTR WINAPI GetCommandLineW() {
  std::lock_guard<std::mutex> g(g_path_mutex);
  if (!g_command_line_set) {
    std::string joined;
    FILE* f = fopen("/proc/self/cmdline", "rb");
    if (f) {
      int c;
      while ((c = fgetc(f)) != EOF) joined.push_back(c == 0 ? ' ' : static_cast<char>(c));
      fclose(f);
    }
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    g_command_line = to_utf16(joined);
    g_command_line_set = true;
  }
  return g_command_line.data();
}

LPWSTR WINAPI GetEnvironmentStringsW() {
  std::u16string block;
  for (char** e = environ; e && *e; ++e) {
    block += to_utf16(*e, strlen(*e));
    block.push_back(0);
  }
  if (block.empty()) block.push_back(0);
  block.push_back(0);
  auto* out = static_cast<char16_t*>(malloc(block.size() * 2));
  if (!out) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  memcpy(out, block.data(), block.size() * 2);
  return out;
}

BOOL WINAPI FreeEnvironmentStringsW(LPWSTR block) {
  free(block);
  return TRUE;
}

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* tmp = getenv("TMPDIR");
  std::string path = (tmp && *tmp) ? tmp : "/tmp/";
  if (path.back() != '/') path.push_back('/');
  std::u16string w = to_utf16(path);
  if (!buffer || w.size() + 1 > size) return static_cast<DWORD>(w.size() + 1);
  memcpy(buffer, w.data(), w.size() * 2);
  buffer[w.size()] = 0;
  return static_cast<DWORD>(w.size());
}

LONG WINAPI NtSetTimerResolution(ULONG wanted, BYTE, ULONG* current) {
  // Linux timers already wake with sub-millisecond granularity.
  if (current) *current = wanted;
  return 0;
}

// The registry holds exactly two values, fed from the environment:
// W32X_LOCALE (Control Panel\International, LocaleName) and W32X_LIGHT
// (Themes\Personalize, AppsUseLightTheme).
LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR subkey, LPCWSTR value, DWORD flags, DWORD* type,
                            void* data, DWORD* size) {
  if (key != HKEY_CURRENT_USER || !subkey || !value)
    return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  if (wequal_ci(subkey, "Control Panel\\International") && wequal_ci(value, "LocaleName")) {
    const char* loc = getenv("W32X_LOCALE");
    if (!loc) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    if (!(flags & RRF_RT_REG_SZ)) return static_cast<LSTATUS>(ERROR_UNSUPPORTED_TYPE);
    std::u16string w = to_utf16(loc, strlen(loc));
    DWORD need = static_cast<DWORD>((w.size() + 1) * 2);
    if (type) *type = REG_SZ;
    if (!data) {
      if (size) *size = need;
      return static_cast<LSTATUS>(ERROR_SUCCESS);
    }
    if (!size || *size < need) {
      if (size) *size = need;
      return static_cast<LSTATUS>(ERROR_MORE_DATA);
    }
    memcpy(data, w.data(), w.size() * 2);
    static_cast<char16_t*>(data)[w.size()] = 0;
    *size = need;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  }
  if (wequal_ci(subkey, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize") &&
      wequal_ci(value, "AppsUseLightTheme")) {
    const char* light = getenv("W32X_LIGHT");
    if (!light || !*light) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    if (!(flags & RRF_RT_REG_DWORD)) return static_cast<LSTATUS>(ERROR_UNSUPPORTED_TYPE);
    if (type) *type = REG_DWORD;
    if (!data) {
      if (size) *size = 4;
      return static_cast<LSTATUS>(ERROR_SUCCESS);
    }
    if (!size || *size < 4) {
      if (size) *size = 4;
      return static_cast<LSTATUS>(ERROR_MORE_DATA);
    }
    DWORD v = static_cast<DWORD>(strtoul(light, nullptr, 10));
    memcpy(data, &v, 4);
    *size = 4;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  }
  return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
}
