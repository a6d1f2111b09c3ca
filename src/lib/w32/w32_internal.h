// Shared state and helpers of the Win32 subset's source files: the text
// conversions, the clock, the kernel handle table and the hooks by which
// one file resets another's state.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "lib/w32/host.h"
#include "lib/w32/w32.h"

namespace w32x {

// UTF-16 (NUL-terminated, may be null) to UTF-8; unpaired surrogates become
// U+FFFD.
std::string to_utf8(LPCWSTR text);
std::string to_utf8(const char16_t* text, size_t n);
// UTF-8 to UTF-16, invalid bytes as U+FFFD; no terminator added.
std::u16string to_utf16(const char* text, size_t n);
std::u16string to_utf16(const std::string& s);
size_t wlen(LPCWSTR text);
// ASCII case-insensitive comparison of a UTF-16 text with an ASCII one.
bool wequal_ci(LPCWSTR a, const char* b);

// Splits a Windows command line into arguments (UTF-8) by the rules of the
// Windows C runtime.
std::vector<std::string> split_command_line(const std::u16string& line);

// Milliseconds of the subset's clock (monotonic, or the manual test clock).
uint64_t now_ms();
bool clock_is_manual();

// Kernel handles: files, processes, global memory blocks. A handle is a
// small number; the table is shared by every thread.
enum class HandleKind : uint8_t { Free = 0, File = 1, Process = 2, Global = 3 };
struct KObject {
  HandleKind kind;
  int fd;       // File
  int64_t pid;  // Process
  bool reaped;
  int32_t exit_code;
  uint8_t* mem;  // Global: the block's bytes (malloc)
  uint64_t mem_size;
  uint32_t locks;
};
HANDLE handle_new(const KObject& obj);
// Runs f on the object of a handle under the table's lock; false when the
// handle names nothing.
template <typename F>
bool handle_with(HANDLE h, F f);
std::mutex& handle_lock();
KObject* handle_get_locked(HANDLE h);
bool handle_close(HANDLE h);

template <typename F>
bool handle_with(HANDLE h, F f) {
  std::lock_guard<std::mutex> g(handle_lock());
  KObject* o = handle_get_locked(h);
  if (!o) return false;
  f(*o);
  return true;
}

// The host driver in use; opened on first need.
const HostDriver* host();
void host_shutdown();
// Called by the user32 half for every host event.
void on_host_event(const HostEvent& ev);

// Reset hooks of the files (testapi reset).
void reset_user();
void reset_gdi();
void reset_core();
void reset_clipboard();
void reset_winmm();
void reset_dwm();

// The clipboard store (user32 half) for the x11 driver's selection and for
// the shared folder of the headless driver.
void clip_changed_by_others();

// GDI: the bits behind a window DC's BitBlt go to the host.
bool present_window(HWND hwnd, const uint8_t* bgrx, int w, int h, uint64_t stride);
// The host id of a window handle (0 when it names none).
uint64_t window_id(HWND hwnd);
HWND window_from_id(uint64_t id);

}  // namespace w32x
