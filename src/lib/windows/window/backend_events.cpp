// The window procedure, which turns window messages into events in the
// window record's ring, and the message pump, the one place where the
// program takes messages from the thread's queue.
#include "lib/w32/testapi.h"
#include "lib/windows/standin/trace_standin.h"
#include "lib/windows/window/backend.h"
#include "prof/modal/modsafe.h"
#include "vclock/vclock.h"

namespace backend {

static TouchState g_touch;

TouchState* touch_state() {
  return &g_touch;
}

static BackendSurface* record_of(HWND hwnd) {
  return reinterpret_cast<BackendSurface*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void push_ev(BackendSurface* s, int32_t kind, int32_t a, int32_t x, int32_t y, int32_t st) {
  uint64_t next = (s->ring_head + 1) & 63;
  if (next == s->ring_tail) s->ring_tail = (s->ring_tail + 1) & 63;
  uint64_t h = s->ring_head;
  s->ring_kind[h] = kind;
  s->ring_a[h] = a;
  s->ring_x[h] = x;
  s->ring_y[h] = y;
  s->ring_state[h] = st;
  s->ring_head = next;
  if (kind == 2 || kind == 3 || kind == 6) vorrang::priority_input_report();
}

bool r_next(BackendSurface* s, int32_t* kind, int32_t* a, int32_t* x, int32_t* y, int32_t* st) {
  if (s->ring_head == s->ring_tail) pumpe(s, 0);
  if (s->ring_head == s->ring_tail) return false;
  uint64_t t = s->ring_tail;
  *kind = s->ring_kind[t];
  *a = s->ring_a[t];
  *x = s->ring_x[t];
  *y = s->ring_y[t];
  *st = s->ring_state[t];
  s->ring_tail = (t + 1) & 63;
  return true;
}

bool r_pending(BackendSurface* s) {
  return s->ring_head != s->ring_tail;
}
bool r_dragging(BackendSurface* s) {
  return s->in_size_move != 0;
}

bool r_input_pending(BackendSurface* s) {
  pumpe(s, 0);
  for (uint64_t i = s->ring_tail; i != s->ring_head; i = (i + 1) & 63) {
    int32_t k = s->ring_kind[i];
    if (k == 2 || k == 6 || k == 3) return true;
  }
  return false;
}

// On Linux the window's input arrives on a descriptor the main loop can
// wait on, and the frame children's wake descriptor joins the wait.
int64_t r_event_fd(BackendSurface*) {
  return w32x::event_fd();
}
void r_set_wake_fd(BackendSurface*, int64_t fd) {
  w32x::set_wake_fd(static_cast<int>(fd));
}

int32_t state() {
  int32_t st = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) st |= 1;
  if (GetKeyState(VK_CONTROL) & 0x8000) st |= 4;
  if (GetKeyState(VK_MENU) & 0x8000) st |= 8;
  return st;
}

int32_t vkey(uint64_t vk) {
  static const struct {
    uint16_t vk;
    int16_t code;
  } kTable[] = {
      {0x1B, 9},   {0x0D, 36},  {0x08, 22},  {0x09, 23},  {0x28, 116}, {0x26, 111}, {0x22, 117},
      {0x21, 112}, {0x25, 113}, {0x27, 114}, {0x24, 110}, {0x23, 115}, {0x2E, 119}, {0x70, 67},
      {0x71, 68},  {0x72, 69},  {0x73, 70},  {0x74, 71},  {0x75, 72},  {0x76, 73},  {0x77, 74},
      {0x78, 75},  {0x79, 76},  {0x7A, 95},  {0x7B, 96},  {0xBB, 300}, {0x6B, 300}, {0xBD, 301},
      {0x6D, 301}, {0x30, 302}, {0x60, 302}, {0x31, 311}, {0x32, 312}, {0x33, 313}, {0x34, 314},
      {0x35, 315}, {0x36, 316}, {0x37, 317}, {0x38, 318}, {0x39, 319}, {0x48, 330},
  };
  static_assert(sizeof kTable / sizeof kTable[0] == 41);
  for (const auto& row : kTable) {
    if (row.vk == vk) return row.code;
  }
  return 0;
}

bool is_colour_set(LPARAM lp) {
  if (lp == 0) return false;
  static const char kText[] = "ImmersiveColorSet";
  const auto* p = reinterpret_cast<const char16_t*>(lp);
  for (int i = 0; i < 17; ++i) {
    if (p[i] != static_cast<char16_t>(kText[i])) return false;
  }
  return p[17] == 0;
}

// Client coordinates: each half read unsigned; above 0x7FFF (left of or
// above the client area) it is 0.
static int32_t coord(uint64_t half) {
  uint32_t v = static_cast<uint32_t>(half & 0xFFFF);
  return v > 0x7FFF ? 0 : static_cast<int32_t>(v);
}

static int64_t abs64(int64_t v) {
  return v < 0 ? -v : v;
}

LRESULT CALLBACK wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  BackendSurface* s = record_of(hwnd);
  if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
  dragtrace::dt_msg(msg);
  auto ulp = static_cast<uint64_t>(lp);
  switch (msg) {
    case 0x113:
      if (wp == 77) {
        mod_yield(s, true);
        return 0;
      }
      break;
    case 0x214:
    case 0x216:
      mod_yield(s, false);
      break;
    default:
      break;
  }
  if (s->frame_own) {
    if (msg == 0x83 && wp != 0) return nccalc(s, reinterpret_cast<NCCALCSIZE_PARAMS*>(lp));
    if (msg == 0x84) return nchit(s, lp);
  }
  switch (msg) {
    case 0x20:
      if ((ulp & 0xFFFF) == 1) {
        SetCursor(cursor_handle(s->cursor));
        return 1;
      }
      break;
    case 0x14:
      return 1;
    case 0xF: {
      push_ev(s, 1, 0, 0, 0, 0);
      LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
      mod_yield(s, false);
      return r;
    }
    case 0x231:
      s->in_size_move = 1;
      break;
    case 0x232:
      s->in_size_move = 0;
      push_ev(s, 4, 0, static_cast<int32_t>(s->width), static_cast<int32_t>(s->height), 0);
      break;
    case 0x5: {
      int32_t w = static_cast<int32_t>(ulp & 0xFFFF);
      int32_t h = static_cast<int32_t>((ulp >> 16) & 0xFFFF);
      if (w > 0 && h > 0) push_ev(s, 4, 0, w, h, 0);
      mod_yield(s, false);
      return 0;
    }
    case 0x47:
      if (s->frame_own) {
        uint32_t m = ist_max(s) ? 1 : 0;
        if (m != s->frame_maximised) {
          s->frame_maximised = m;
          SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x37);
        }
      }
      break;
    case 0x2E0:
      push_ev(s, 4, 0, static_cast<int32_t>(s->width), static_cast<int32_t>(s->height), 0);
      break;
    case 0x6:
      push_ev(s, 9, (wp & 0xFFFF) != 0 ? 1 : 0, 0, 0, 0);
      break;
    case 0x10:
      push_ev(s, 5, 0, 0, 0, 0);
      return 0;
    case 0x2:
      push_ev(s, 5, 0, 0, 0, 0);
      PostQuitMessage(0);
      return 0;
    case 0x100:
    case 0x104: {
      int32_t code = vkey(wp);
      if (code) push_ev(s, 2, code, 0, 0, state());
      break;
    }
    case 0x102: {
      uint64_t c = wp;
      int32_t st = state();
      if (c >= 32 && c != 127) {
        push_ev(s, 6, static_cast<int32_t>(c), 0, 0, st);
      } else if ((st & 4) && c >= 1 && c <= 26 && c != 8 && c != 9 && c != 13) {
        push_ev(s, 6, static_cast<int32_t>(c), 0, 0, st);
      }
      return 0;
    }
    case 0x201:
      if ((static_cast<uint64_t>(GetMessageExtraInfo()) & 0xFFFFFF00u) == 0xFF515700u) {
        int32_t x = coord(ulp), y = coord(ulp >> 16);
        g_touch.touch_active = 1;
        g_touch.touch_scrolling = 0;
        g_touch.touch_x0 = x;
        g_touch.touch_y0 = y;
        g_touch.touch_last_y = y;
        g_touch.touch_acc = 0;
        push_ev(s, 7, 0, x, y, state());
        return 0;
      }
      push_ev(s, 3, 1, coord(ulp), coord(ulp >> 16), state());
      return 0;
    case 0x200:
      if (g_touch.touch_active) {
        if (!(wp & 1)) {
          g_touch.touch_active = 0;
          g_touch.touch_scrolling = 0;
        } else {
          int64_t x = coord(ulp), y = coord(ulp >> 16);
          if (!g_touch.touch_scrolling &&
              (abs64(y - g_touch.touch_y0) >= 15 || abs64(x - g_touch.touch_x0) >= 15)) {
            g_touch.touch_scrolling = 1;
          }
          if (g_touch.touch_scrolling) {
            g_touch.touch_acc += g_touch.touch_last_y - y;
            int32_t st = state();
            while (g_touch.touch_acc >= 36) {
              push_ev(s, 3, 5, 0, 0, st);
              g_touch.touch_acc -= 36;
            }
            while (g_touch.touch_acc <= -36) {
              push_ev(s, 3, 4, 0, 0, st);
              g_touch.touch_acc += 36;
            }
          }
          g_touch.touch_last_y = y;
          return 0;
        }
      }
      push_ev(s, 7, 0, coord(ulp), coord(ulp >> 16), state() | ((wp & 1) ? 0x100 : 0));
      return 0;
    case 0x202:
      if (g_touch.touch_active) {
        g_touch.touch_active = 0;
        if (g_touch.touch_scrolling) {
          g_touch.touch_scrolling = 0;
          return 0;
        }
        push_ev(s, 3, 1, static_cast<int32_t>(g_touch.touch_x0),
                static_cast<int32_t>(g_touch.touch_y0), state());
        g_touch.touch_scrolling = 0;
        return 0;
      }
      break;
    case 0x204:
      push_ev(s, 3, 3, coord(ulp), coord(ulp >> 16), state());
      return 0;
    case 0x207:
      push_ev(s, 3, 2, coord(ulp), coord(ulp >> 16), state());
      return 0;
    case 0x1A:
      if (is_colour_set(lp)) {
        read_theme(s);
        bar_apply(s);
        push_ev(s, 8, 0, 0, 0, 0);
      }
      break;
    case 0x20A: {
      uint64_t delta = (wp >> 16) & 0xFFFF;
      push_ev(s, 3, delta < 0x8000 ? 4 : 5, 0, 0, state());
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// The pump
// ---------------------------------------------------------------------------

void pumpe(BackendSurface* s, int64_t ms) {
  if (dragtrace::dt_on()) {
    uint64_t now = vclock::vclock_mono_us();
    dragtrace::dt_pump_gap_us = 0;
    if (dragtrace::dt_pump_prev_us) dragtrace::dt_pump_gap_us = now - dragtrace::dt_pump_prev_us;
    dragtrace::dt_pump_prev_us = now;
  }
  if (mod_open(s)) {
    mod_pump(s, ms);
  } else {
    if (s->ring_head == s->ring_tail && ms != 0) {
      MsgWaitForMultipleObjectsEx(0, nullptr, ms < 0 ? INFINITE : static_cast<DWORD>(ms),
                                  QS_ALLINPUT, 0);
    }
    uint8_t raw[64] = {0};
    MSG* m = reinterpret_cast<MSG*>(raw);
    while (PeekMessageW(m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(m);
      UINT id = m->message;
      if ((id >= 0xA1 && id <= 0xAD) || id == 0x112 || id == 0x104 || id == 0x105) {
        dragtrace::dt_modal(id);
        for (int i = 0; i < 64; ++i) s->mod_msg[i] = raw[i];
        if (!mod_start(s, 1)) {
          DispatchMessageW(m);
        } else if (mod_open(s)) {
          break;
        }
      } else {
        DispatchMessageW(m);
      }
    }
  }
  if (s->hwnd && !IsWindow(s->hwnd)) {
    s->hwnd = nullptr;
    push_ev(s, 5, 0, 0, 0, 0);
  }
}

void r_pump(BackendSurface* s, int64_t ms) {
  pumpe(s, ms);
}

bool r_wait(BackendSurface* s, int64_t ms) {
  if (s->ring_head != s->ring_tail) return true;
  pumpe(s, ms);
  return s->ring_head != s->ring_tail;
}

}  // namespace backend
