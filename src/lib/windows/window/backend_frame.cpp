// The own window frame (the whole window is client area; borders, caption
// band and clickable zones reported by hit testing; minimise, maximise,
// move and the system menu), the cursor kinds, and the title bar's light or
// dark theme and caption colour through the desktop window manager.
#include "lib/windows/window/backend.h"
#include "prof/modal/modsafe.h"

namespace backend {

bool r_frame_can(BackendSurface*) {
  return true;
}

int64_t sext32(uint32_t v) {
  return static_cast<int64_t>(static_cast<int32_t>(v));
}
uint32_t wrap32(int64_t v) {
  return static_cast<uint32_t>(v);
}

int64_t rand_width(BackendSurface* s) {
  int64_t f = 0, p = 0;
  u32_once();
  if (s->dpi > 0 && u32_table()->GetSystemMetricsForDpi) {
    f = backend::GetSystemMetricsForDpi(32, s->dpi);
    p = backend::GetSystemMetricsForDpi(92, s->dpi);
  }
  if (f == 0) {
    f = GetSystemMetrics(32);
    p = GetSystemMetrics(92);
  }
  int64_t w = f + p;
  return w < 4 ? 4 : w;
}

bool ist_max(BackendSurface* s) {
  if (!s->hwnd) return false;
  u32_once();
  if (!u32_table()->GetWindowPlacement) return false;
  WINDOWPLACEMENT wp{};
  wp.length = 44;
  if (backend::GetWindowPlacement(s->hwnd, &wp) == 0) return false;
  return wp.showCmd == 3;
}

bool r_maximised(BackendSurface* s) {
  return ist_max(s);
}

bool r_frame_own(BackendSurface* s, bool on) {
  s->frame_own = on ? 1 : 0;
  if (s->hwnd) {
    s->frame_maximised = ist_max(s) ? 1 : 0;
    SetWindowPos(s->hwnd, nullptr, 0, 0, 0, 0, 0x37);
    RECT r{};
    if (GetClientRect(s->hwnd, &r) && r.right - r.left > 0 && r.bottom - r.top > 0) {
      push_ev(s, 4, 0, r.right - r.left, r.bottom - r.top, 0);
    }
  }
  return s->frame_own != 0;
}

bool r_content_size(BackendSurface* s, int64_t* w, int64_t* h) {
  if (!s->hwnd) return false;
  RECT r{};
  if (!GetClientRect(s->hwnd, &r)) return false;
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return false;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
  return true;
}

void r_frame_height(BackendSurface* s, int64_t h) {
  s->frame_height = h;
}
void r_button_zone(BackendSurface* s, int64_t from, int64_t to) {
  s->button_from = from;
  s->button_to = to;
}
void r_click_zone(BackendSurface* s, int64_t w) {
  s->click_width = w;
}

LRESULT nccalc(BackendSurface* s, NCCALCSIZE_PARAMS* p) {
  if (!ist_max(s)) return 0;
  int64_t b = rand_width(s);
  RECT& r = p->rgrc[0];
  r.left = static_cast<LONG>(wrap32(sext32(static_cast<uint32_t>(r.left)) + b));
  r.top = static_cast<LONG>(wrap32(sext32(static_cast<uint32_t>(r.top)) + b));
  r.right = static_cast<LONG>(wrap32(sext32(static_cast<uint32_t>(r.right)) - b));
  r.bottom = static_cast<LONG>(wrap32(sext32(static_cast<uint32_t>(r.bottom)) - b));
  return 0;
}

LRESULT nchit(BackendSurface* s, LPARAM lp) {
  auto ulp = static_cast<uint64_t>(lp);
  int64_t x = static_cast<int16_t>(ulp & 0xFFFF);
  int64_t y = static_cast<int16_t>((ulp >> 16) & 0xFFFF);
  RECT r{};
  if (!GetWindowRect(s->hwnd, &r)) return HTCLIENT;
  int64_t b = rand_width(s);
  if (!ist_max(s)) {
    bool left = x < r.left + b;
    bool right = x >= r.right - b;
    bool top = y < r.top + b;
    bool bottom = y >= r.bottom - b;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  int64_t cx = x - r.left;
  int64_t cy = y - r.top;
  if (s->frame_height == 0 || cy >= s->frame_height) return HTCLIENT;
  if (static_cast<uint64_t>(s->button_to) > static_cast<uint64_t>(s->button_from) &&
      s->button_from <= cx && cx < s->button_to) {
    return HTCLIENT;
  }
  if (0 <= cx && cx < s->click_width) return HTCLIENT;
  return HTCAPTION;
}

void r_minimise(BackendSurface* s) {
  if (!s->hwnd) return;
  backend::PostMessageW(s->hwnd, 0x112, 0xF020, 0);
}

void r_max_toggle(BackendSurface* s) {
  if (!s->hwnd) return;
  backend::PostMessageW(s->hwnd, 0x112, ist_max(s) ? 0xF120 : 0xF030, 0);
}

void r_drag(BackendSurface* s) {
  if (!s->hwnd) return;
  int64_t button = GetSystemMetrics(23) != 0 ? 2 : 1;
  u32_once();
  if (u32_table()->GetAsyncKeyState) {
    if (!(backend::GetAsyncKeyState(button) & 0x8000)) return;
  }
  ReleaseCapture();
  if (s->mod_ready && s->mod_fiber.running) return;
  s->mod_arg1 = 0x112;
  s->mod_arg2 = 0xF014;
  s->mod_arg3 = 0;
  if (mod_start(s, 2)) return;
  backend::SendMessageW(s->hwnd, 0x112, 0xF014, 0);
}

void r_sysmenu(BackendSurface* s, int64_t x, int64_t y) {
  if (!s->hwnd) return;
  uint64_t menu = backend::GetSystemMenu(s->hwnd, 0);
  if (!menu) return;
  if (s->mod_ready && s->mod_fiber.running) return;
  s->mod_arg1 = static_cast<int64_t>(menu);
  s->mod_arg2 = x;
  s->mod_arg3 = y;
  if (mod_start(s, 3)) return;
  int64_t cmd = backend::TrackPopupMenu(menu, 0x102, x, y, 0, s->hwnd, 0);
  if (cmd != 0) backend::PostMessageW(s->hwnd, 0x112, static_cast<uint64_t>(cmd), 0);
}

HCURSOR cursor_handle(uint32_t kind) {
  static const uint16_t kIds[35] = {
      0x7F00, 0x7F89, 0x7F01, 0,      0x7F00, 0x7F8B, 0x7F8A, 0x7F02, 0x7F03,
      0x7F03, 0x7F01, 0x7F00, 0x7F00, 0x7F86, 0x7F88, 0x7F88, 0x7F89, 0x7F89,
      0x7F86, 0x7F84, 0x7F85, 0x7F85, 0x7F84, 0x7F85, 0x7F84, 0x7F83, 0x7F82,
      0x7F82, 0x7F83, 0x7F84, 0x7F85, 0x7F83, 0x7F82, 0x7F03, 0x7F03,
  };
  if (kind >= 35) kind = 0;
  if (kIds[kind] == 0) return nullptr;
  return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(kIds[kind])));
}

void r_cursor(BackendSurface* s, uint32_t kind) {
  if (kind == s->cursor) return;
  s->cursor = kind;
  SetCursor(cursor_handle(kind));
}

// ---------------------------------------------------------------------------
// Theme
// ---------------------------------------------------------------------------

void wide(const uint8_t* ascii, uint64_t n, char16_t* out) {
  for (uint64_t i = 0; i < n; ++i)
    out[i] = ascii[i] == '/' ? u'\\' : static_cast<char16_t>(ascii[i]);
  out[n] = 0;
}

void read_theme(BackendSurface* s) {
  static const char kKey[] = "Software/Microsoft/Windows/CurrentVersion/Themes/Personalize";
  static const char kValue[] = "AppsUseLightTheme";
  static_assert(sizeof kKey - 1 == 60 && sizeof kValue - 1 == 17);
  char16_t key[64];
  char16_t value[24];
  wide(reinterpret_cast<const uint8_t*>(kKey), 60, key);
  wide(reinterpret_cast<const uint8_t*>(kValue), 17, value);
  DWORD data = 0;
  DWORD size = 4;
  LSTATUS r = RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size);
  if (r == 0) {
    s->dark_known = 1;
    s->dark = data == 0 ? 1 : 0;
  } else {
    s->dark = 0;
    s->dark_known = 0;
  }
}

bool r_dark(BackendSurface* s) {
  return s->dark != 0;
}
bool r_dark_known(BackendSurface* s) {
  return s->dark_known != 0;
}

void bar_apply(BackendSurface* s) {
  if (!s->hwnd) return;
  uint32_t v = s->dark ? 1 : 0;
  if (DwmSetWindowAttribute(s->hwnd, 20, &v, 4) != 0) DwmSetWindowAttribute(s->hwnd, 19, &v, 4);
  uint32_t round = 2;
  DwmSetWindowAttribute(s->hwnd, 33, &round, 4);
  if (s->caption_set) {
    uint32_t c = cref_u32(s->caption_rgb);
    DwmSetWindowAttribute(s->hwnd, 35, &c, 4);
  }
}

void r_titlebar_dark(BackendSurface* s, bool dark) {
  s->dark = dark ? 1 : 0;
  s->dark_known = 1;
  bar_apply(s);
}

void r_titlebar_colour(BackendSurface* s, uint32_t rgb, bool set) {
  s->caption_rgb = rgb;
  s->caption_set = set ? 1 : 0;
  bar_apply(s);
}

}  // namespace backend
