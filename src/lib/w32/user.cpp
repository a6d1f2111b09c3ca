// user32 half of the Win32 subset: window classes and windows, the message
// queue of the window thread, timers, input state, the default window
// procedure, metrics, cursors and the wait for input. Windows have no
// non-client area of their own: the window rectangle is the client
// rectangle, widened only by what the window's own WM_NCCALCSIZE answer
// takes off. Everything runs on the thread that made the windows; posting
// from another thread is safe.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_internal.h"

namespace w32x {

struct WndClass {
  std::u16string name;
  WNDPROC proc;
  HCURSOR cursor;
  UINT style;
};

struct Win {
  bool alive;
  uint64_t id;
  WNDPROC proc;
  LONG_PTR userdata;
  DWORD style;
  int x, y, w, h;      // client rectangle on the screen
  RECT inset;          // window rectangle minus client rectangle, per side
  int nx, ny, nw, nh;  // normal (restored) client rectangle
  bool visible;
  bool minimised;
  bool maximised;
  bool decorated;
  bool invalid;
  bool moving;
  int size_hit;
  std::string title;
};

struct QEntry {
  MSG msg;
  char16_t text[4];
  uint32_t text_n;
  uint32_t mods;
  int64_t extra;
  bool input;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT ms;
  TIMERPROC proc;
  uint64_t due;
};

static std::vector<WndClass> g_classes;
static std::vector<Win> g_wins;   // index + 1 = window id
static std::mutex g_queue_mutex;  // the queue alone may be posted to from any thread
static std::deque<QEntry> g_queue;
static int g_post_fd = -1;  // eventfd signalled by posts from other threads
static std::vector<Timer> g_timers;
static UINT_PTR g_next_timer_id = 0x7000;
static bool g_quit = false;
static int g_quit_code = 0;
static uint32_t g_sync_mods = 0;
static bool g_sync_keys[256];
static uint32_t g_async_mods = 0;
static int64_t g_last_extra = 0;
static QEntry g_last_key;  // the key message PeekMessageW removed last
static bool g_last_key_valid = false;
static HCURSOR g_cursor = nullptr;
static uint64_t g_set_cursor_calls = 0;
static bool g_modal_emulation = false;
static int g_modal_depth = 0;
static bool g_modal_cancel = false;
static DWORD g_gui_flags = 0;
static bool g_defproc_nccalc = false;
static int g_wake_fd = -1;
static const HostDriver* g_host = nullptr;
static std::string g_host_forced;
static int g_display = 0;
static HWND g_top = nullptr;

constexpr uintptr_t kHwndBase = 0x10000;

static Win* win_of(HWND h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if (v < kHwndBase + 0x10 || (v - kHwndBase) % 0x10 != 0) return nullptr;
  size_t id = (v - kHwndBase) / 0x10;
  if (id == 0 || id > g_wins.size() || !g_wins[id - 1].alive) return nullptr;
  return &g_wins[id - 1];
}

static HWND hwnd_of(uint64_t id) {
  return reinterpret_cast<HWND>(kHwndBase + id * 0x10);
}

uint64_t window_id(HWND hwnd) {
  Win* w = win_of(hwnd);
  return w ? w->id : 0;
}

HWND window_from_id(uint64_t id) {
  if (id == 0 || id > g_wins.size() || !g_wins[id - 1].alive) return nullptr;
  return hwnd_of(id);
}

// ---------------------------------------------------------------------------
// Host
// ---------------------------------------------------------------------------

void host_force(const char* name) {
  g_host_forced = name ? name : "";
}
void set_display(int n) {
  g_display = n;
}

const HostDriver* host() {
  if (g_host) return g_host;
  std::string want = g_host_forced;
  if (want.empty()) {
    const char* env = getenv("W32X_HOST");
    if (env) want = env;
  }
  const HostDriver* x = host_x11();
  if (want != "headless" && x) {
    bool display = g_display > 0 || (getenv("DISPLAY") && *getenv("DISPLAY"));
    if ((want == "x11" || display) && x->open(g_display)) {
      g_host = x;
      return g_host;
    }
  }
  g_host = host_headless();
  g_host->open(g_display);
  return g_host;
}

const char* host_name() {
  return host()->name;
}

void host_shutdown() {
  if (g_host) g_host->close();
  g_host = nullptr;
}

static int mk_flags(uint32_t mods) {
  int f = 0;
  if (mods & kModLeft) f |= MK_LBUTTON;
  if (mods & kModRight) f |= MK_RBUTTON;
  if (mods & kModShift) f |= MK_SHIFT;
  if (mods & kModControl) f |= MK_CONTROL;
  if (mods & kModMiddle) f |= MK_MBUTTON;
  if (mods & kModX1) f |= MK_XBUTTON1;
  if (mods & kModX2) f |= MK_XBUTTON2;
  return f;
}

static LPARAM make_lparam(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}

static void queue_push(const QEntry& e, bool front = false) {
  std::lock_guard<std::mutex> g(g_queue_mutex);
  if (front) {
    g_queue.push_front(e);
  } else {
    g_queue.push_back(e);
  }
}

static QEntry entry(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool input, uint32_t mods,
                    int64_t extra) {
  QEntry e{};
  e.msg.hwnd = hwnd;
  e.msg.message = msg;
  e.msg.wParam = wp;
  e.msg.lParam = lp;
  e.msg.time = static_cast<DWORD>(now_ms());
  e.input = input;
  e.mods = mods;
  e.extra = extra;
  return e;
}

static void window_rect_of(const Win& w, RECT* r) {
  r->left = w.x - w.inset.left;
  r->top = w.y - w.inset.top;
  r->right = w.x + w.w + w.inset.right;
  r->bottom = w.y + w.h + w.inset.bottom;
}

// The client area changed size or place: tell the window as Windows does,
// with the messages sent at once.
static void client_changed(HWND hwnd, bool size_changed) {
  Win* w = win_of(hwnd);
  if (!w) return;
  RECT r;
  window_rect_of(*w, &r);
  WINDOWPOS pos{hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, 0};
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  w = win_of(hwnd);
  if (!w) return;
  if (size_changed) {
    WPARAM kind = w->minimised ? 1 : (w->maximised ? 2 : 0);
    int cw = w->minimised ? 0 : w->w;
    int ch = w->minimised ? 0 : w->h;
    SendMessageW(hwnd, WM_SIZE, kind, make_lparam(cw, ch));
    w = win_of(hwnd);
    if (w) w->invalid = true;
  }
}

void on_host_event(const HostEvent& ev) {
  HWND hwnd = window_from_id(ev.win);
  g_async_mods = ev.mods;
  if (!hwnd) return;
  Win* w = win_of(hwnd);
  switch (ev.kind) {
    case HostKind::Expose:
      w->invalid = true;
      break;
    case HostKind::Configure: {
      bool size = ev.x != w->w || ev.y != w->h;
      bool place = ev.sx != w->x || ev.sy != w->y;
      w->x = ev.sx;
      w->y = ev.sy;
      if (ev.x > 0 && ev.y > 0) {
        w->w = ev.x;
        w->h = ev.y;
      } else {
        size = false;
      }
      if (size || place) client_changed(hwnd, size);
      break;
    }
    case HostKind::Key: {
      QEntry e = entry(hwnd, ev.down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(ev.code),
                       ev.down ? 1 : static_cast<LPARAM>(0xC0000001u), true, ev.mods, ev.extra);
      e.text_n = ev.text_n > 4 ? 4 : ev.text_n;
      memcpy(e.text, ev.text, e.text_n * 2);
      queue_push(e);
      break;
    }
    case HostKind::Button: {
      UINT msg = 0;
      WPARAM wp = static_cast<WPARAM>(mk_flags(ev.mods));
      switch (ev.code) {
        case 1:
          msg = ev.down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          break;
        case 2:
          msg = ev.down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
          break;
        case 3:
          msg = ev.down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          break;
        case 8:
        case 9:
          msg = ev.down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
          wp |= static_cast<WPARAM>(ev.code == 8 ? XBUTTON1 : XBUTTON2) << 16;
          break;
        default:
          return;
      }
      if (msg == WM_LBUTTONDOWN && !w->decorated && ev.extra == 0) {
        // A window that draws its own frame says by its hit test where the
        // caption and the borders are; a press there goes to the frame.
        LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, make_lparam(ev.sx, ev.sy));
        if (hit != HTCLIENT && hit != HTNOWHERE) {
          queue_push(entry(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
                           make_lparam(ev.sx, ev.sy), true, ev.mods, ev.extra));
          break;
        }
      }
      queue_push(entry(hwnd, msg, wp, make_lparam(ev.x, ev.y), true, ev.mods, ev.extra));
      break;
    }
    case HostKind::Motion:
      queue_push(entry(hwnd, WM_MOUSEMOVE, static_cast<WPARAM>(mk_flags(ev.mods)),
                       make_lparam(ev.x, ev.y), true, ev.mods, ev.extra));
      break;
    case HostKind::Wheel: {
      WPARAM wp = (static_cast<WPARAM>(static_cast<uint16_t>(ev.code)) << 16) |
                  static_cast<WPARAM>(mk_flags(ev.mods));
      queue_push(entry(hwnd, WM_MOUSEWHEEL, wp, make_lparam(ev.sx, ev.sy), true, ev.mods, 0));
      break;
    }
    case HostKind::Raw:
      queue_push(entry(hwnd, static_cast<UINT>(ev.code), ev.wp, ev.lp, true, ev.mods, ev.extra));
      break;
    case HostKind::Focus:
      SendMessageW(hwnd, WM_ACTIVATE, ev.down ? WA_ACTIVE : WA_INACTIVE, 0);
      break;
    case HostKind::Close:
      queue_push(entry(hwnd, WM_CLOSE, 0, 0, false, ev.mods, 0));
      break;
    case HostKind::Setting: {
      static const char16_t kArea[] = u"ImmersiveColorSet";
      SendMessageW(hwnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kArea));
      break;
    }
    case HostKind::State: {
      bool max = ev.code == 1;
      bool min = ev.code == 2;
      if (max != w->maximised || min != w->minimised) {
        w->maximised = max;
        w->minimised = min;
        client_changed(hwnd, true);
      }
      break;
    }
    case HostKind::MoveEnd:
      w->moving = false;
      break;
    default:
      break;
  }
}

static void pump_host() {
  if (!g_host) return;
  g_host->pump(on_host_event);
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------

HWND top_window() {
  return win_of(g_top) ? g_top : nullptr;
}

uint64_t native_window(HWND hwnd) {
  Win* w = win_of(hwnd);
  return w && g_host ? g_host->native(w->id) : 0;
}

WinState window_state(HWND hwnd) {
  WinState s{};
  Win* w = win_of(hwnd);
  if (!w) return s;
  s.exists = true;
  s.visible = w->visible;
  s.minimised = w->minimised;
  s.maximised = w->maximised;
  s.decorated = w->decorated;
  s.x = w->x;
  s.y = w->y;
  s.w = w->w;
  s.h = w->h;
  snprintf(s.title, sizeof s.title, "%s", w->title.c_str());
  s.cursor = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_cursor));
  s.moving = w->moving;
  s.size_hit = w->size_hit;
  return s;
}

void modal_emulation(bool on) {
  g_modal_emulation = on;
}
uint64_t set_cursor_calls() {
  return g_set_cursor_calls;
}

int event_fd() {
  const HostDriver* h = g_host;
  return h ? h->event_fd() : -1;
}

void set_wake_fd(int fd) {
  g_wake_fd = fd;
}

void reset_user() {
  for (size_t i = 0; i < g_wins.size(); ++i) {
    if (g_wins[i].alive && g_host) g_host->destroy(g_wins[i].id);
  }
  g_wins.clear();
  g_classes.clear();
  {
    std::lock_guard<std::mutex> g(g_queue_mutex);
    g_queue.clear();
  }
  g_timers.clear();
  g_quit = false;
  g_quit_code = 0;
  g_sync_mods = 0;
  memset(g_sync_keys, 0, sizeof g_sync_keys);
  g_async_mods = 0;
  g_last_extra = 0;
  g_last_key_valid = false;
  g_cursor = nullptr;
  g_set_cursor_calls = 0;
  g_modal_emulation = false;
  g_modal_depth = 0;
  g_modal_cancel = false;
  g_gui_flags = 0;
  g_wake_fd = -1;
  g_top = nullptr;
  host_shutdown();
  g_host_forced.clear();
  g_display = 0;
}

void reset() {
  reset_user();
  reset_gdi();
  reset_clipboard();
  reset_winmm();
  reset_dwm();
  reset_core();
}

// ---------------------------------------------------------------------------
// The queue
// ---------------------------------------------------------------------------

static bool filter_ok(const MSG& m, HWND hwnd, UINT first, UINT last) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

static void take_state(const QEntry& e) {
  if (!e.input) return;
  g_sync_mods = e.mods;
  g_last_extra = e.extra;
  UINT m = e.msg.message;
  if (m == WM_KEYDOWN || m == WM_KEYUP) {
    g_sync_keys[e.msg.wParam & 0xFF] = m == WM_KEYDOWN;
    if (m == WM_KEYDOWN) {
      g_last_key = e;
      g_last_key_valid = true;
    }
  }
}

static Timer* due_timer(HWND hwnd) {
  uint64_t now = now_ms();
  Timer* best = nullptr;
  for (Timer& t : g_timers) {
    if (hwnd && t.hwnd != hwnd) continue;
    if (t.due <= now && (!best || t.due < best->due)) best = &t;
  }
  return best;
}

static Win* invalid_window(HWND hwnd) {
  for (Win& w : g_wins) {
    if (w.alive && w.visible && w.invalid && !w.minimised && (!hwnd || hwnd_of(w.id) == hwnd)) {
      return &w;
    }
  }
  return nullptr;
}

static bool queue_has_any() {
  std::lock_guard<std::mutex> g(g_queue_mutex);
  return !g_queue.empty();
}

static void drain_post_fd() {
  if (g_post_fd < 0) return;
  uint64_t v;
  while (read(g_post_fd, &v, 8) == 8) {
  }
}

// Nearest timer deadline in ms from now; -1 when no timer runs.
static int64_t timer_wait_ms() {
  if (g_timers.empty()) return -1;
  uint64_t now = now_ms();
  uint64_t best = UINT64_MAX;
  for (const Timer& t : g_timers) best = std::min(best, t.due);
  return best <= now ? 0 : static_cast<int64_t>(best - now);
}

static bool anything_ready() {
  return queue_has_any() || g_quit || invalid_window(nullptr) || due_timer(nullptr);
}

// Waits up to ms (negative: no limit) for input, a post, a timer or the
// wake descriptor. True when something arrived.
static bool wait_input(int64_t ms) {
  pump_host();
  if (anything_ready()) return true;
  int64_t t = timer_wait_ms();
  if (t >= 0 && (ms < 0 || t < ms)) ms = t;
  int64_t cap = g_host && g_host->wait_cap ? g_host->wait_cap() : -1;
  if (cap >= 0 && (ms < 0 || cap < ms)) ms = cap;
  if (clock_is_manual()) {
    // A manual clock never moves by itself: waiting means jumping to the
    // end of the wait, so that timers fire without real time passing. A
    // wait without end and without timers returns at once.
    if (ms > 0) clock_advance(static_cast<uint32_t>(ms));
    pump_host();
    return anything_ready();
  }
  struct pollfd fds[3];
  int n = 0;
  int hfd = g_host ? g_host->event_fd() : -1;
  if (hfd >= 0) fds[n++] = {hfd, POLLIN, 0};
  if (g_post_fd >= 0) fds[n++] = {g_post_fd, POLLIN, 0};
  int wake_slot = -1;
  if (g_wake_fd >= 0) {
    wake_slot = n;
    fds[n++] = {g_wake_fd, POLLIN, 0};
  }
  int timeout = ms < 0 ? -1 : (ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms));
  int r = poll(fds, static_cast<nfds_t>(n), timeout);
  if (r > 0 && wake_slot >= 0 && (fds[wake_slot].revents & POLLIN)) {
    uint64_t v;
    if (read(g_wake_fd, &v, 8) != 8) {
    }
  }
  drain_post_fd();
  pump_host();
  return r > 0 || anything_ready();
}

// ---------------------------------------------------------------------------
// The emulated modal move loop (headless)
// ---------------------------------------------------------------------------

static void modal_move_loop(HWND hwnd, int hit) {
  Win* w = win_of(hwnd);
  if (!w) return;
  ++g_modal_depth;
  g_modal_cancel = false;
  g_gui_flags |= GUI_INMOVESIZE;
  w->moving = true;
  w->size_hit = hit;
  SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  bool done = false;
  while (!done && !g_modal_cancel && win_of(hwnd)) {
    MSG m;
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP || m.message == WM_QUIT) {
        if (m.message == WM_QUIT) PostQuitMessage(static_cast<int>(m.wParam));
        done = true;
      } else if (m.message == WM_MOUSEMOVE && m.hwnd == hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        SendMessageW(hwnd, hit == 0 ? WM_MOVING : WM_SIZING, static_cast<WPARAM>(hit),
                     reinterpret_cast<LPARAM>(&r));
      } else if (m.message == WM_CANCELMODE || (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE)) {
        done = true;
      } else {
        DispatchMessageW(&m);
      }
      continue;
    }
    wait_input(-1);
  }
  w = win_of(hwnd);
  if (w) {
    w->moving = false;
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
  }
  g_gui_flags &= ~GUI_INMOVESIZE;
  --g_modal_depth;
}

static void begin_move_size(HWND hwnd, int hit, LPARAM pt) {
  Win* w = win_of(hwnd);
  if (!w) return;
  int sx = static_cast<int16_t>(pt & 0xFFFF);
  int sy = static_cast<int16_t>((pt >> 16) & 0xFFFF);
  if (g_modal_emulation && g_host == host_headless()) {
    modal_move_loop(hwnd, hit);
    return;
  }
  w->moving = true;
  w->size_hit = hit;
  if (hit == 0) {
    g_host->begin_move(w->id, sx, sy);
  } else {
    g_host->begin_size(w->id, hit, sx, sy);
  }
}

static void set_maximised(HWND hwnd, bool on) {
  Win* w = win_of(hwnd);
  if (!w) return;
  if (w->minimised) {
    w->minimised = false;
    g_host->show(w->id, true);
  }
  if (on == w->maximised) {
    client_changed(hwnd, true);
    return;
  }
  if (on) {
    w->nx = w->x;
    w->ny = w->y;
    w->nw = w->w;
    w->nh = w->h;
  }
  g_host->maximise(w->id, on);
  if (g_host == host_headless()) {
    // The headless screen answers at once; a real window manager answers
    // with a configure and a state event later.
    w->maximised = on;
    if (on) {
      HostRect r{0, 0, 1920, 1080};
      g_host->work_area(&r);
      w->x = r.left;
      w->y = r.top;
      w->w = r.right - r.left;
      w->h = r.bottom - r.top;
    } else {
      w->x = w->nx;
      w->y = w->ny;
      w->w = w->nw;
      w->h = w->nh;
    }
    g_host->move_resize(w->id, w->x, w->y, w->w, w->h);
    client_changed(hwnd, true);
  }
}

}  // namespace w32x

using namespace w32x;

// ---------------------------------------------------------------------------
// Classes and windows
// ---------------------------------------------------------------------------

BOOL WINAPI SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT) {
  return TRUE;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const WndClass& c : g_classes) {
    if (c.name == std::u16string(wc->lpszClassName)) {
      SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
      return 0;
    }
  }
  g_classes.push_back(WndClass{wc->lpszClassName, wc->lpfnWndProc, wc->hCursor, wc->style});
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  auto id = reinterpret_cast<uintptr_t>(name);
  if (instance || id < 0x7F00 || id > 0x7F8B) return nullptr;
  switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_SIZENWSE:
    case IDC_SIZENESW:
    case IDC_SIZEWE:
    case IDC_SIZENS:
    case IDC_SIZEALL:
    case IDC_NO:
    case IDC_HAND:
    case IDC_APPSTARTING:
    case IDC_HELP:
      return reinterpret_cast<HCURSOR>(id);
    default:
      return nullptr;
  }
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  ++g_set_cursor_calls;
  Win* w = win_of(g_top);
  if (w && g_host)
    g_host->set_cursor(w->id, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cursor)));
  return old;
}

BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) {
  // No non-client area: the window rectangle is the client rectangle.
  return rect ? TRUE : FALSE;
}

HWND WINAPI CreateWindowExW(DWORD, LPCWSTR cls, LPCWSTR title, DWORD style, int x, int y, int w,
                            int h, HWND, HMENU, HINSTANCE, LPVOID) {
  const WndClass* c = nullptr;
  for (const WndClass& k : g_classes) {
    if (cls && k.name == std::u16string(cls)) c = &k;
  }
  if (!c || w <= 0 || h <= 0) {
    SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return nullptr;
  }
  const HostDriver* hd = host();
  Win win{};
  win.alive = true;
  win.id = g_wins.size() + 1;
  win.proc = c->proc;
  win.style = style;
  win.x = x;
  win.y = y;
  win.w = w;
  win.h = h;
  win.decorated = true;
  win.title = to_utf8(title);
  if (!hd->create(win.id, x, y, w, h)) return nullptr;
  g_wins.push_back(win);
  HWND hwnd = hwnd_of(win.id);
  hd->set_title(win.id, win.title.data(), win.title.size());
  if (!g_top || !win_of(g_top)) g_top = hwnd;
  SendMessageW(hwnd, WM_CREATE, 0, 0);
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return win_of(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  Win* w = win_of(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  w = win_of(hwnd);
  if (!w) return TRUE;
  if (g_host) g_host->destroy(w->id);
  w->alive = false;
  for (size_t i = 0; i < g_timers.size();) {
    if (g_timers[i].hwnd == hwnd) {
      g_timers.erase(g_timers.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  std::lock_guard<std::mutex> g(g_queue_mutex);
  for (size_t i = 0; i < g_queue.size();) {
    if (g_queue[i].msg.hwnd == hwnd) {
      g_queue.erase(g_queue.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  return win_of(hwnd) ? TRUE : FALSE;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Win* w = win_of(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  if (index == GWLP_USERDATA) {
    old = w->userdata;
    w->userdata = value;
  } else if (index == GWLP_WNDPROC) {
    old = reinterpret_cast<LONG_PTR>(w->proc);
    w->proc = reinterpret_cast<WNDPROC>(value);
  }
  return old;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  Win* w = win_of(hwnd);
  if (!w) return 0;
  if (index == GWLP_USERDATA) return w->userdata;
  if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(w->proc);
  return 0;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  Win* w = win_of(hwnd);
  if (!w) return FALSE;
  BOOL was = w->visible ? TRUE : FALSE;
  switch (cmd) {
    case SW_HIDE:
      w->visible = false;
      g_host->show(w->id, false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      w->visible = true;
      w->minimised = true;
      g_host->minimise(w->id);
      client_changed(hwnd, true);
      break;
    case SW_SHOWMAXIMIZED:
      w->visible = true;
      g_host->show(w->id, true);
      set_maximised(hwnd, true);
      break;
    default:
      if (!w->visible) {
        w->visible = true;
        w->invalid = true;
        SendMessageW(hwnd, WM_SHOWWINDOW, 1, 0);
        w = win_of(hwnd);
        if (w) g_host->show(w->id, true);
      }
      if (cmd == SW_RESTORE && w && (w->maximised || w->minimised)) {
        w->minimised = false;
        set_maximised(hwnd, false);
      }
      break;
  }
  return was;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  Win* w = win_of(hwnd);
  if (!w) return FALSE;
  if (w->visible && w->invalid) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  Win* w = win_of(hwnd);
  if (!w) return FALSE;
  w->title = to_utf8(text);
  g_host->set_title(w->id, w->title.data(), w->title.size());
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int cw, int ch, UINT flags) {
  Win* w = win_of(hwnd);
  if (!w) return FALSE;
  bool moved = false;
  bool sized = false;
  RECT wr;
  window_rect_of(*w, &wr);
  if (!(flags & SWP_NOMOVE) && (x != wr.left || y != wr.top)) {
    w->x = x + w->inset.left;
    w->y = y + w->inset.top;
    moved = true;
  }
  if (!(flags & SWP_NOSIZE) && cw > 0 && ch > 0) {
    int nw = cw - w->inset.left - w->inset.right;
    int nh = ch - w->inset.top - w->inset.bottom;
    if (nw > 0 && nh > 0 && (nw != w->w || nh != w->h)) {
      w->w = nw;
      w->h = nh;
      sized = true;
    }
  }
  if (flags & SWP_FRAMECHANGED) {
    // The window computes its client area anew; when it answers by itself
    // (not through DefWindowProcW) it draws its own frame.
    NCCALCSIZE_PARAMS p{};
    window_rect_of(*w, &p.rgrc[0]);
    p.rgrc[1] = p.rgrc[0];
    p.rgrc[2] = p.rgrc[0];
    RECT before = p.rgrc[0];
    g_defproc_nccalc = false;
    SendMessageW(hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
    w = win_of(hwnd);
    if (!w) return FALSE;
    bool own = !g_defproc_nccalc;
    RECT inset{0, 0, 0, 0};
    if (own) {
      inset.left = p.rgrc[0].left - before.left;
      inset.top = p.rgrc[0].top - before.top;
      inset.right = before.right - p.rgrc[0].right;
      inset.bottom = before.bottom - p.rgrc[0].bottom;
    }
    // The client area stays where the host shows it; the window rectangle
    // grows by what the window's answer took off (a maximised window of
    // its own frame reaches past the work area by its border, as on
    // Windows).
    w->inset = inset;
    if (own == w->decorated) {
      w->decorated = !own;
      g_host->set_decorations(w->id, w->decorated);
    }
  }
  if (moved || sized) g_host->move_resize(w->id, w->x, w->y, w->w, w->h);
  if (moved || sized || (flags & SWP_FRAMECHANGED)) client_changed(hwnd, sized);
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, RECT* rect) {
  Win* w = win_of(hwnd);
  if (!w || !rect) return FALSE;
  window_rect_of(*w, rect);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
  Win* w = win_of(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->minimised ? 0 : w->w, w->minimised ? 0 : w->h};
  return TRUE;
}

BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  Win* w = win_of(hwnd);
  if (!w || !wp || wp->length != sizeof(WINDOWPLACEMENT)) return FALSE;
  wp->flags = 0;
  wp->showCmd = w->maximised ? SW_SHOWMAXIMIZED : (w->minimised ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  if (w->maximised) {
    wp->rcNormalPosition = RECT{w->nx, w->ny, w->nx + w->nw, w->ny + w->nh};
  } else {
    window_rect_of(*w, &wp->rcNormalPosition);
  }
  return TRUE;
}

UINT WINAPI GetDpiForWindow(HWND hwnd) {
  if (!win_of(hwnd)) return 0;
  int d = g_host ? g_host->dpi() : 96;
  return static_cast<UINT>(d > 0 ? d : 96);
}

static int metric(int index, int dpi) {
  HostRect r{0, 0, 1920, 1080};
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
      host()->work_area(&r);
      return index == SM_CXSCREEN ? r.right : r.bottom;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
    case SM_CXPADDEDBORDER:
      return (4 * dpi + 48) / 96;
    default:
      return 0;
  }
}

int WINAPI GetSystemMetrics(int index) {
  return metric(index, g_host ? g_host->dpi() : 96);
}
int WINAPI GetSystemMetricsForDpi(int index, UINT dpi) {
  return metric(index, static_cast<int>(dpi));
}

BOOL WINAPI SystemParametersInfoW(UINT action, UINT, LPVOID data, UINT) {
  if (action != SPI_GETWORKAREA || !data) return FALSE;
  HostRect r{};
  if (!host()->work_area(&r)) return FALSE;
  *static_cast<RECT*>(data) = RECT{r.left, r.top, r.right, r.bottom};
  return TRUE;
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

BOOL WINAPI PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  pump_host();
  {
    std::lock_guard<std::mutex> g(g_queue_mutex);
    for (size_t i = 0; i < g_queue.size(); ++i) {
      if (!filter_ok(g_queue[i].msg, hwnd, first, last)) continue;
      QEntry e = g_queue[i];
      *msg = e.msg;
      if (remove & PM_REMOVE) {
        g_queue.erase(g_queue.begin() + static_cast<long>(i));
        take_state(e);
      }
      return TRUE;
    }
  }
  if (g_quit && (first == 0 || (WM_QUIT >= first && WM_QUIT <= last))) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(g_quit_code);
    msg->time = static_cast<DWORD>(now_ms());
    if (remove & PM_REMOVE) g_quit = false;
    return TRUE;
  }
  if (first == 0 || (WM_PAINT >= first && WM_PAINT <= last)) {
    if (Win* w = invalid_window(hwnd)) {
      *msg = MSG{};
      msg->hwnd = hwnd_of(w->id);
      msg->message = WM_PAINT;
      msg->time = static_cast<DWORD>(now_ms());
      return TRUE;
    }
  }
  if (first == 0 || (WM_TIMER >= first && WM_TIMER <= last)) {
    if (Timer* t = due_timer(hwnd)) {
      *msg = MSG{};
      msg->hwnd = t->hwnd;
      msg->message = WM_TIMER;
      msg->wParam = t->id;
      msg->lParam = reinterpret_cast<LPARAM>(t->proc);
      msg->time = static_cast<DWORD>(now_ms());
      if (remove & PM_REMOVE) t->due = now_ms() + t->ms;
      return TRUE;
    }
  }
  return FALSE;
}

static char16_t default_char(const QEntry& e) {
  return e.text_n ? e.text[0] : 0;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // Field by field: a byte comparison would also compare the padding after
  // `message`, which a copy need not carry.
  const MSG& k = g_last_key.msg;
  if (!g_last_key_valid || k.hwnd != msg->hwnd || k.message != msg->message ||
      k.wParam != msg->wParam || k.lParam != msg->lParam || k.time != msg->time ||
      k.pt.x != msg->pt.x || k.pt.y != msg->pt.y || k.lPrivate != msg->lPrivate)
    return FALSE;
  g_last_key_valid = false;
  if (!default_char(g_last_key)) return FALSE;
  UINT cm = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // Inserted at the front, in order, so they come next.
  for (uint32_t i = g_last_key.text_n; i > 0; --i) {
    QEntry e = entry(msg->hwnd, cm, g_last_key.text[i - 1], msg->lParam, true, g_last_key.mods,
                     g_last_key.extra);
    queue_push(e, true);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  Win* w = win_of(msg->hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Win* w = win_of(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wp, lp);
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd && !win_of(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  queue_push(entry(hwnd, msg, wp, lp, false, 0, 0));
  if (g_post_fd < 0) g_post_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (g_post_fd >= 0) {
    uint64_t one = 1;
    if (write(g_post_fd, &one, 8) != 8) {
    }
  }
  return TRUE;
}

void WINAPI PostQuitMessage(int code) {
  g_quit = true;
  g_quit_code = code;
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Win* w = win_of(hwnd);
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      if (w) w->invalid = false;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCCALCSIZE:
      g_defproc_nccalc = true;
      return 0;
    case WM_SETCURSOR:
      if ((lp & 0xFFFF) == HTCLIENT) {
        for (const WndClass& c : g_classes) {
          if (w && c.proc == w->proc) {
            SetCursor(c.cursor);
            break;
          }
        }
      }
      return 0;
    case WM_CANCELMODE:
      if (g_modal_depth > 0) g_modal_cancel = true;
      return 0;
    case WM_NCLBUTTONDOWN:
      if (!w) return 0;
      if (wp == static_cast<WPARAM>(HTCAPTION)) {
        begin_move_size(hwnd, 0, lp);
      } else if (wp >= static_cast<WPARAM>(HTLEFT) && wp <= static_cast<WPARAM>(HTBOTTOMRIGHT)) {
        begin_move_size(hwnd, static_cast<int>(wp), lp);
      }
      return 0;
    case WM_SYSCOMMAND: {
      if (!w) return 0;
      switch (wp & 0xFFF0) {
        case SC_MINIMIZE:
          w->minimised = true;
          g_host->minimise(w->id);
          client_changed(hwnd, true);
          break;
        case SC_MAXIMIZE:
          set_maximised(hwnd, true);
          break;
        case SC_RESTORE:
          if (w->minimised) {
            w->minimised = false;
            g_host->show(w->id, true);
            client_changed(hwnd, true);
          } else {
            set_maximised(hwnd, false);
          }
          break;
        case SC_MOVE: {
          POINT p{0, 0};
          GetCursorPos(&p);
          begin_move_size(hwnd, 0, make_lparam(p.x, p.y));
          break;
        }
        case SC_SIZE: {
          POINT p{0, 0};
          GetCursorPos(&p);
          begin_move_size(hwnd, static_cast<int>(wp & 0xF) + 9, make_lparam(p.x, p.y));
          break;
        }
        case SC_CLOSE:
          SendMessageW(hwnd, WM_CLOSE, 0, 0);
          break;
        default:
          break;
      }
      return 0;
    }
    default:
      return 0;
  }
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE*, DWORD ms, DWORD, DWORD) {
  if (count != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (anything_ready()) return WAIT_OBJECT_0;
  bool got = wait_input(ms == INFINITE ? -1 : static_cast<int64_t>(ms));
  return got ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD WINAPI GetQueueStatus(UINT flags) {
  pump_host();
  UINT bits = 0;
  {
    std::lock_guard<std::mutex> g(g_queue_mutex);
    for (const QEntry& e : g_queue) {
      UINT m = e.msg.message;
      if (m >= WM_KEYDOWN && m <= WM_SYSCHAR) {
        bits |= QS_KEY;
      } else if (m == WM_MOUSEMOVE) {
        bits |= QS_MOUSEMOVE;
      } else if ((m >= WM_LBUTTONDOWN && m <= WM_XBUTTONUP) || m == WM_NCLBUTTONDOWN) {
        bits |= QS_MOUSEBUTTON;
      } else {
        bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
      }
    }
  }
  if (invalid_window(nullptr)) bits |= QS_PAINT;
  if (due_timer(nullptr)) bits |= QS_TIMER;
  if (g_quit) bits |= QS_POSTMESSAGE;
  bits &= flags;
  return (bits << 16) | bits;
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc) {
  if (hwnd && !win_of(hwnd)) return 0;
  if (ms < 10) ms = 10;
  if (!hwnd) id = ++g_next_timer_id;
  for (Timer& t : g_timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.ms = ms;
      t.proc = proc;
      t.due = now_ms() + ms;
      return hwnd ? 1 : id;
    }
  }
  g_timers.push_back(Timer{hwnd, id, ms, proc, now_ms() + ms});
  return hwnd ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < g_timers.size(); ++i) {
    if (g_timers[i].hwnd == hwnd && g_timers[i].id == id) {
      g_timers.erase(g_timers.begin() + static_cast<long>(i));
      return TRUE;
    }
  }
  return FALSE;
}

static bool mods_key_down(uint32_t mods, const bool* keys, int vk) {
  switch (vk) {
    case VK_SHIFT:
      return mods & kModShift;
    case VK_CONTROL:
      return mods & kModControl;
    case VK_MENU:
      return mods & kModAlt;
    case VK_LBUTTON:
      return mods & kModLeft;
    case VK_RBUTTON:
      return mods & kModRight;
    case VK_MBUTTON:
      return mods & kModMiddle;
    default:
      return keys && vk >= 0 && vk < 256 && keys[vk];
  }
}

SHORT WINAPI GetKeyState(int vk) {
  return mods_key_down(g_sync_mods, g_sync_keys, vk) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetAsyncKeyState(int vk) {
  uint32_t mods = g_async_mods;
  if (g_host && g_host->pointer) {
    int x, y;
    uint32_t m = 0;
    g_host->pointer(&x, &y, &m);
    mods =
        (mods & (kModShift | kModControl | kModAlt)) | (m & ~(kModShift | kModControl | kModAlt));
  }
  return mods_key_down(mods, g_sync_keys, vk) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL WINAPI GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  int x = 0, y = 0;
  uint32_t m = 0;
  host()->pointer(&x, &y, &m);
  pt->x = x;
  pt->y = y;
  return TRUE;
}

LPARAM WINAPI GetMessageExtraInfo() {
  return g_last_extra;
}
BOOL WINAPI ReleaseCapture() {
  return TRUE;
}

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL) {
  return win_of(hwnd) ? reinterpret_cast<HMENU>(0x5E000) : nullptr;
}

BOOL WINAPI TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*) {
  // There is no system menu on this platform: nothing is chosen.
  return 0;
}

BOOL WINAPI GetGUIThreadInfo(DWORD, GUITHREADINFO* info) {
  if (!info || info->cbSize != sizeof(GUITHREADINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->cbSize;
  *info = GUITHREADINFO{};
  info->cbSize = size;
  info->flags = g_gui_flags;
  info->hwndActive = top_window();
  info->hwndFocus = top_window();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Injection (headless) — these go through the host's event path.
// ---------------------------------------------------------------------------

namespace w32x {
void headless_push(const HostEvent& ev);
uint32_t headless_mods();

void inject(UINT msg, WPARAM wp, LPARAM lp) {
  inject_extra(msg, wp, lp, 0);
}

void inject_extra(UINT msg, WPARAM wp, LPARAM lp, int64_t extra) {
  HostEvent e{};
  e.kind = HostKind::Raw;
  e.code = static_cast<int32_t>(msg);
  e.wp = wp;
  e.lp = lp;
  e.extra = extra;
  e.mods = headless_mods();
  headless_push(e);
}
}  // namespace w32x
