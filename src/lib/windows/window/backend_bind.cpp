// Windows functions the backend looks up by name at run time, so that the
// program still starts where one is missing, and their typed calls through
// the stub page's call entry; the system timer resolution.
#include "lib/windows/window/backend.h"
#include "prof/modal/modsafe.h"

namespace backend {

static U32Table g_u32;

U32Table* u32_table() {
  return &g_u32;
}

static uint64_t module_get(const char16_t* module, const char* name) {
  HMODULE m = GetModuleHandleW(reinterpret_cast<LPCWSTR>(module));
  if (!m) return 0;
  return reinterpret_cast<uint64_t>(GetProcAddress(m, name));
}

uint64_t user32_get(const char* name) {
  return module_get(u"user32.dll", name);
}
uint64_t kernel32_get(const char* name) {
  return module_get(u"kernel32.dll", name);
}

void u32_once() {
  if (g_u32.bound) return;
  g_u32.bound = 1;
  g_u32.GetSystemMetricsForDpi = user32_get("GetSystemMetricsForDpi");
  g_u32.GetWindowPlacement = user32_get("GetWindowPlacement");
  g_u32.PostMessageW = user32_get("PostMessageW");
  g_u32.SendMessageW = user32_get("SendMessageW");
  g_u32.GetSystemMenu = user32_get("GetSystemMenu");
  g_u32.TrackPopupMenu = user32_get("TrackPopupMenu");
  g_u32.GetAsyncKeyState = user32_get("GetAsyncKeyState");
  g_u32.SetTimer = user32_get("SetTimer");
  g_u32.KillTimer = user32_get("KillTimer");
  g_u32.GetQueueStatus = user32_get("GetQueueStatus");
  g_u32.GetCursorPos = user32_get("GetCursorPos");
}

static int64_t sext(uint64_t v) {
  return static_cast<int64_t>(static_cast<int32_t>(v));
}
static uint64_t u(const void* p) {
  return reinterpret_cast<uint64_t>(p);
}

uint64_t ruf_i2(uint64_t fn, uint64_t a, uint64_t b) {
  return modsafe::ms_w64(fn, a, b, 0, 0, 0, 0, 0);
}
uint64_t ruf_i4(uint64_t fn, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  return modsafe::ms_w64(fn, a, b, c, d, 0, 0, 0);
}
int64_t ruf_i2u(uint64_t fn, uint64_t a, uint64_t b) {
  return sext(ruf_i2(fn, a, b));
}
int64_t ruf_i7(uint64_t fn, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5,
               uint64_t a6, uint64_t a7) {
  return sext(modsafe::ms_w64(fn, a1, a2, a3, a4, a5, a6, a7));
}

int64_t GetSystemMetricsForDpi(int64_t index, int64_t dpi) {
  u32_once();
  return ruf_i2u(g_u32.GetSystemMetricsForDpi, static_cast<uint64_t>(index),
                 static_cast<uint64_t>(dpi));
}
int64_t GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  u32_once();
  return ruf_i2u(g_u32.GetWindowPlacement, u(hwnd), u(wp));
}
int64_t PostMessageW(HWND hwnd, uint64_t msg, uint64_t wp, int64_t lp) {
  u32_once();
  return sext(ruf_i4(g_u32.PostMessageW, u(hwnd), msg, wp, static_cast<uint64_t>(lp)));
}
uint64_t SendMessageW(HWND hwnd, uint64_t msg, uint64_t wp, int64_t lp) {
  u32_once();
  return ruf_i4(g_u32.SendMessageW, u(hwnd), msg, wp, static_cast<uint64_t>(lp));
}
uint64_t GetAsyncKeyState(int64_t vk) {
  u32_once();
  return ruf_i2(g_u32.GetAsyncKeyState, static_cast<uint64_t>(vk), 0);
}
uint64_t SetTimer(HWND hwnd, uint64_t id, uint64_t ms, uint64_t proc) {
  u32_once();
  return ruf_i4(g_u32.SetTimer, u(hwnd), id, ms, proc);
}
uint64_t KillTimer(HWND hwnd, uint64_t id) {
  u32_once();
  return ruf_i2(g_u32.KillTimer, u(hwnd), id);
}
uint64_t GetSystemMenu(HWND hwnd, uint64_t revert) {
  u32_once();
  return ruf_i2(g_u32.GetSystemMenu, u(hwnd), revert);
}
int64_t TrackPopupMenu(uint64_t menu, uint64_t flags, int64_t x, int64_t y, uint64_t reserved,
                       HWND hwnd, uint64_t rect) {
  u32_once();
  return ruf_i7(g_u32.TrackPopupMenu, menu, flags, static_cast<uint64_t>(x),
                static_cast<uint64_t>(y), reserved, u(hwnd), rect);
}

void timer_resolution_init() {
  HMODULE nt = GetModuleHandleW(u"ntdll.dll");
  if (!nt) return;
  uint64_t fn = reinterpret_cast<uint64_t>(GetProcAddress(nt, "NtSetTimerResolution"));
  if (!fn) return;
  ULONG current = 0;
  modsafe::ms_w64(fn, 5000, 1, u(&current), 0, 0, 0, 0);
}

uint64_t code_of4(const void* address) {
  return *static_cast<const uint64_t*>(address);
}

}  // namespace backend
