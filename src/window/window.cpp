// The window facade (see window.h).
#include "window/window.h"

#include "lib/w32/testapi.h"
#include "lib/windows/proc/win32_proc.h"
#include "prof/modal/modsafe.h"
#include "window/shellapi.h"

namespace window {

static backend::BackendSurface* B(Surface* s) {
  return &s->b;
}

Surface* window_new(Surface* s) {
  backend::surface_new(&s->b);
  s->size_w = 0;
  s->size_h = 0;
  s->dpi_copy = 96;
  s->dpi_override = 0;
  s->cur_kind = s->cur_a = s->cur_x = s->cur_y = s->cur_state = 0;
  s->theme_mode = 0;
  s->theme_dark = 0;
  s->theme_known = 0;
  return s;
}

bool open_window(Surface* s, int64_t display) {
  // Linux: the display number chooses the X display (":N"); 0 = $DISPLAY.
  w32x::set_display(static_cast<int>(display));
  if (!backend::r_open(B(s))) return false;
  theme_resolve(s);
  return true;
}

static void refresh_dpi(Surface* s) {
  if (s->b.hwnd) {
    UINT d = GetDpiForWindow(s->b.hwnd);
    if (static_cast<int32_t>(d) > 0) s->b.dpi = d;
  }
  s->dpi_copy = static_cast<uint64_t>(s->b.dpi);
}

bool make(Surface* s, uint64_t w, uint64_t h) {
  if (!backend::r_make(B(s), w, h)) return false;
  s->size_w = w;
  s->size_h = h;
  refresh_dpi(s);
  return true;
}

bool show_window(Surface* s) {
  ShowWindow(s->b.hwnd, SW_SHOW);
  UpdateWindow(s->b.hwnd);
  return true;
}

void close_window(Surface* s) {
  backend::r_close(B(s));
}

bool is_open(Surface* s) {
  return s->b.open != 0;
}
uint64_t width(Surface* s) {
  return s->size_w;
}
uint64_t height(Surface* s) {
  return s->size_h;
}
uint64_t dpi(Surface* s) {
  return s->dpi_override > 0 ? s->dpi_override : s->dpi_copy;
}
void set_dpi(Surface* s, uint64_t d) {
  s->dpi_override = d;
}
uint64_t uiscale(Surface* s) {
  return dpi(s) * 1000 / 96;
}
int64_t scaled(Surface* s, int64_t v) {
  return (v * static_cast<int64_t>(dpi(s)) + 48) / 96;
}

bool resize(Surface* s, uint64_t w, uint64_t h) {
  if (w == 0 || h == 0) return false;
  if (!backend::r_maximise(B(s), w, h)) return false;
  s->size_w = w;
  s->size_h = h;
  return true;
}

bool font(Surface* s) {
  return backend::r_font(B(s));
}

bool present(Surface* s) {
  shellapi::present_count_bump();
  return backend::r_present(B(s));
}

uint64_t present_n() {
  return shellapi::present_count();
}
void set_poison(Surface* s, bool on) {
  s->b.poison = on ? 1 : 0;
}
uint32_t poison_colour() {
  return 0xFF00FF;
}
bool dragging(Surface* s) {
  return s->b.in_size_move != 0;
}
bool pending(Surface* s) {
  return s->b.ring_head != s->b.ring_tail;
}
int64_t event_fd(Surface* s) {
  return backend::r_event_fd(B(s));
}
void set_wake_fd(Surface* s, int64_t fd) {
  backend::r_set_wake_fd(B(s), fd);
}
bool input_pending(Surface* s) {
  return backend::r_input_pending(B(s));
}
void pump_force(Surface* s, int64_t ms) {
  backend::pumpe(B(s), ms);
}
bool wait_event(Surface* s, int64_t ms) {
  return backend::r_wait(B(s), ms);
}

int32_t next_event(Surface* s) {
  int32_t k, a, x, y, st;
  if (!backend::r_next(B(s), &k, &a, &x, &y, &st)) {
    s->cur_kind = 0;
    return 0;
  }
  s->cur_kind = k;
  s->cur_a = a;
  s->cur_x = x;
  s->cur_y = y;
  s->cur_state = st;
  if (k == 4) {
    auto w = static_cast<uint64_t>(static_cast<uint32_t>(x));
    auto h = static_cast<uint64_t>(static_cast<uint32_t>(y));
    if (w > 0 && h > 0 && (w != s->size_w || h != s->size_h)) {
      s->size_w = w;
      s->size_h = h;
      backend::r_maximise(B(s), w, h);
      if (s->b.mem_dc) backend::r_font(B(s));
    }
    refresh_dpi(s);
  } else if (k == 8) {
    theme_resolve(s);
  }
  return k;
}

int32_t ev_a(Surface* s) {
  return s->cur_a;
}
int32_t ev_x(Surface* s) {
  return s->cur_x;
}
int32_t ev_y(Surface* s) {
  return s->cur_y;
}
int32_t ev_state(Surface* s) {
  return s->cur_state;
}

void theme_resolve(Surface* s) {
  if (s->theme_mode == 1) {
    s->theme_dark = 0;
    s->theme_known = 1;
    s->b.dark = 0;
    s->b.dark_known = 1;
  } else if (s->theme_mode == 2) {
    s->theme_dark = 1;
    s->theme_known = 1;
    s->b.dark = 1;
    s->b.dark_known = 1;
  } else {
    s->theme_dark = s->b.dark;
    s->theme_known = s->b.dark_known;
    s->b.dark_known = 1;
  }
  backend::bar_apply(B(s));
}

void set_theme(Surface* s, uint32_t mode) {
  s->theme_mode = mode;
  theme_resolve(s);
}
uint32_t theme_mode(Surface* s) {
  return s->theme_mode;
}
bool dark(Surface* s) {
  return s->theme_dark != 0;
}
bool theme_known(Surface* s) {
  return s->theme_known != 0;
}

bool theme_reload(Surface* s) {
  uint8_t before = s->theme_dark;
  theme_resolve(s);
  return s->theme_dark != before;
}

void titlebar_colour(Surface* s, uint32_t rgb, bool use) {
  s->b.caption_rgb = rgb;
  s->b.caption_set = use ? 1 : 0;
  backend::bar_apply(B(s));
}

uint32_t rgb_to_bgrx(uint32_t c) {
  return c & 0x00FFFFFF;
}
void to_bgrx(const uint32_t* src, uint32_t* dst, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) dst[i] = src[i] & 0x00FFFFFF;
}

void clip_clear(Surface* s) {
  for (int i = 0; i < 8; ++i) {
    if (OpenClipboard(s->b.hwnd)) {
      EmptyClipboard();
      CloseClipboard();
      return;
    }
    Sleep(10);
  }
}

void window_minimise(Surface* s) {
  if (!s->b.hwnd) return;
  backend::u32_once();
  uint64_t post = backend::u32_table()->PostMessageW;
  if (!post) return;
  if (modsafe::stub_page == 0) modsafe::stub_page = modsafe::ms_stub_make();
  if (modsafe::stub_page == 0) return;
  modsafe::ms_w64(post, reinterpret_cast<uint64_t>(s->b.hwnd), 0x112, 0xF020, 0, 0, 0, 0);
}

void cursor_set(Surface* s, uint32_t kind) {
  if (kind == s->b.cursor) return;
  s->b.cursor = kind;
  SetCursor(backend::cursor_handle(kind));
}

bool screen(Surface* s, int64_t* w, int64_t* h) {
  return backend::r_screen(B(s), w, h);
}
bool centre(Surface* s) {
  return backend::r_centre(B(s));
}
bool title(Surface* s, const uint8_t* t, uint64_t n) {
  return backend::r_title(B(s), t, n);
}
bool image(Surface* s, const uint8_t* p, uint64_t w, uint64_t h, uint64_t x, uint64_t y) {
  return backend::r_image(B(s), p, w, h, x, y);
}
bool fill(Surface* s, uint32_t c, uint64_t x, uint64_t y, uint64_t w, uint64_t h) {
  return backend::r_fill(B(s), c, x, y, w, h);
}
bool text(Surface* s, uint32_t fg, uint32_t bg, int64_t x, int64_t y, const uint8_t* t,
          uint64_t n) {
  return backend::r_text(B(s), fg, bg, x, y, t, n);
}
bool save_ppm(Surface* s, const char* path) {
  return backend::r_ppm(B(s), path);
}
bool update_start(Surface*, bool interactive) {
  return win32_proc::r_update_start(interactive);
}
bool update_run(Surface*, uint64_t verb) {
  return win32_proc::r_update_run(verb);
}
int64_t update_poll(Surface*) {
  return win32_proc::r_update_poll();
}
bool restart_self(Surface*) {
  return win32_proc::r_restart_self();
}
bool clip_set(Surface* s, const uint8_t* t, uint64_t n) {
  return backend::cbw_put_text(s, t, n, true);
}
bool clip_set_mime(Surface* s, const uint8_t* m, uint64_t mn, const uint8_t* d, uint64_t n) {
  return backend::r_clip_set_mime(s, m, mn, d, n);
}
bool clip_get_mime(Surface* s, const uint8_t* m, uint64_t mn, rt::RtBuf* out) {
  return backend::r_clip_get_mime(s, m, mn, out);
}
uint64_t clip_types(Surface* s, rt::RtBuf* out) {
  return backend::r_clip_types(s, out);
}
bool clip_get(Surface* s, rt::RtBuf* out) {
  return backend::r_clip_get(s, out);
}
bool frame_can(Surface*) {
  return true;
}
bool frame_own(Surface* s, bool on) {
  return backend::r_frame_own(B(s), on);
}
bool content_size(Surface* s, int64_t* w, int64_t* h) {
  return backend::r_content_size(B(s), w, h);
}
void frame_height_set(Surface* s, int64_t h) {
  s->b.frame_height = h;
}
void button_zone_set(Surface* s, int64_t from, int64_t to) {
  s->b.button_from = from;
  s->b.button_to = to;
}
void click_zone_set(Surface* s, int64_t w) {
  s->b.click_width = w;
}
void window_max_toggle(Surface* s) {
  backend::r_max_toggle(B(s));
}
bool window_maximised(Surface* s) {
  return backend::ist_max(B(s));
}
void window_drag(Surface* s) {
  backend::r_drag(B(s));
}
void window_sysmenu(Surface* s, int64_t x, int64_t y) {
  backend::r_sysmenu(B(s), x, y);
}
uint64_t new_window(Surface*, uint64_t, uint64_t) {
  return 0;
}
uint64_t fullscreen(Surface*, uint64_t) {
  return 0;
}
uint64_t frame_resize(Surface*, uint64_t, uint64_t) {
  return 0;
}

}  // namespace window
