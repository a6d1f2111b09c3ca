// The Windows backend of the program's one top-level window: the window
// record with its drawing surface and event ring, the window procedure and
// message pump, the own window frame, the theme, the modal move and size
// guard, the clipboard, and the functions bound by name at run time.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "lib/w32/w32.h"
#include "lib/windows/standin/fiber_standin.h"

namespace window {
struct Surface;  // the facade's record; its first member is BackendSurface
}

namespace backend {

struct BackendSurface {
  uint32_t in_size_move;
  fiber::Fiber mod_fiber;
  uint32_t mod_ready;
  uint32_t mod_kind;
  int64_t mod_arg1;
  int64_t mod_arg2;
  int64_t mod_arg3;
  uint64_t mod_last_ms;
  uint64_t mod_zombie_ms;
  uint8_t mod_msg[64];
  uint32_t cursor;
  HWND hwnd;
  HDC mem_dc;
  HBITMAP dib;
  HGDIOBJ old_bitmap;
  uint8_t* pixels;
  uint64_t width;
  uint64_t height;
  uint64_t stride;
  int64_t dpi;
  uint8_t open;
  int32_t ring_kind[64];
  int32_t ring_a[64];
  int32_t ring_x[64];
  int32_t ring_y[64];
  int32_t ring_state[64];
  uint64_t ring_head;
  uint64_t ring_tail;
  uint8_t dark;
  uint8_t dark_known;
  uint32_t poison;
  uint32_t caption_rgb;
  uint32_t caption_set;
  uint32_t frame_own;
  int64_t frame_height;
  int64_t button_from;
  int64_t button_to;
  int64_t click_width;
  uint32_t frame_maximised;
};

// --- Functions bound by name ---
uint64_t user32_get(const char* name);
uint64_t kernel32_get(const char* name);
void u32_once();
struct U32Table {
  uint64_t GetSystemMetricsForDpi;
  uint64_t GetWindowPlacement;
  uint64_t PostMessageW;
  uint64_t SendMessageW;
  uint64_t GetSystemMenu;
  uint64_t TrackPopupMenu;
  uint64_t GetAsyncKeyState;
  uint64_t SetTimer;
  uint64_t KillTimer;
  uint64_t GetQueueStatus;
  uint64_t GetCursorPos;
  uint32_t bound;
};
U32Table* u32_table();
uint64_t ruf_i2(uint64_t fn, uint64_t a, uint64_t b);
uint64_t ruf_i4(uint64_t fn, uint64_t a, uint64_t b, uint64_t c, uint64_t d);
int64_t ruf_i2u(uint64_t fn, uint64_t a, uint64_t b);
int64_t ruf_i7(uint64_t fn, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5,
               uint64_t a6, uint64_t a7);
int64_t GetSystemMetricsForDpi(int64_t index, int64_t dpi);
int64_t GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
int64_t PostMessageW(HWND hwnd, uint64_t msg, uint64_t wp, int64_t lp);
uint64_t SendMessageW(HWND hwnd, uint64_t msg, uint64_t wp, int64_t lp);
uint64_t GetAsyncKeyState(int64_t vk);
uint64_t SetTimer(HWND hwnd, uint64_t id, uint64_t ms, uint64_t proc);
uint64_t KillTimer(HWND hwnd, uint64_t id);
uint64_t GetSystemMenu(HWND hwnd, uint64_t revert);
int64_t TrackPopupMenu(uint64_t menu, uint64_t flags, int64_t x, int64_t y, uint64_t reserved,
                       HWND hwnd, uint64_t rect);
void timer_resolution_init();
uint64_t code_of4(const void* address);

// --- Window and drawing surface ---
BackendSurface* surface_new(BackendSurface* s);
bool r_open(BackendSurface* s);
bool r_is_open(BackendSurface* s);
bool r_make(BackendSurface* s, uint64_t w, uint64_t h);
bool r_show(BackendSurface* s);
bool r_screen(BackendSurface* s, int64_t* w, int64_t* h);
bool r_centre(BackendSurface* s);
bool r_title(BackendSurface* s, const uint8_t* utf8, uint64_t n);
bool r_maximise(BackendSurface* s, uint64_t w, uint64_t h);
bool r_image(BackendSurface* s, const uint8_t* pixels, uint64_t w, uint64_t h, uint64_t x,
             uint64_t y);
bool r_fill(BackendSurface* s, uint32_t colour, uint64_t x, uint64_t y, uint64_t w, uint64_t h);
bool r_font(BackendSurface* s);
bool r_text(BackendSurface* s, uint32_t fg, uint32_t bg, int64_t x, int64_t y, const uint8_t* text,
            uint64_t n);
bool r_present(BackendSurface* s);
void r_poison(BackendSurface* s, bool on);
void poison_fill(BackendSurface* s);
bool dib_make(BackendSurface* s, uint64_t w, uint64_t h);
void dib_free(BackendSurface* s);
bool r_ppm(BackendSurface* s, const char* path);
uint64_t r_width(BackendSurface* s);
uint64_t r_height(BackendSurface* s);
int64_t r_dpi(BackendSurface* s);
uint64_t cref(uint64_t rgb);
uint32_t cref_u32(uint32_t rgb);
void r_close(BackendSurface* s);

// --- Window procedure and events ---
LRESULT CALLBACK wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void push_ev(BackendSurface* s, int32_t kind, int32_t a, int32_t x, int32_t y, int32_t state);
bool r_next(BackendSurface* s, int32_t* kind, int32_t* a, int32_t* x, int32_t* y, int32_t* state);
bool r_pending(BackendSurface* s);
bool r_dragging(BackendSurface* s);
bool r_input_pending(BackendSurface* s);
int64_t r_event_fd(BackendSurface* s);
void r_set_wake_fd(BackendSurface* s, int64_t fd);
int32_t state();
int32_t vkey(uint64_t vk);
bool is_colour_set(LPARAM lp);
// The touch gesture state (module variables).
struct TouchState {
  int32_t touch_active;
  int32_t touch_scrolling;
  int64_t touch_x0;
  int64_t touch_y0;
  int64_t touch_last_y;
  int64_t touch_acc;
};
TouchState* touch_state();

// --- Message pump ---
void pumpe(BackendSurface* s, int64_t ms);
void r_pump(BackendSurface* s, int64_t ms);
bool r_wait(BackendSurface* s, int64_t ms);

// --- Own frame ---
bool r_frame_can(BackendSurface* s);
bool r_frame_own(BackendSurface* s, bool on);
bool r_content_size(BackendSurface* s, int64_t* w, int64_t* h);
void r_frame_height(BackendSurface* s, int64_t h);
void r_button_zone(BackendSurface* s, int64_t from, int64_t to);
void r_click_zone(BackendSurface* s, int64_t w);
int64_t rand_width(BackendSurface* s);
bool ist_max(BackendSurface* s);
bool r_maximised(BackendSurface* s);
LRESULT nccalc(BackendSurface* s, NCCALCSIZE_PARAMS* p);
LRESULT nchit(BackendSurface* s, LPARAM lp);
void r_minimise(BackendSurface* s);
void r_max_toggle(BackendSurface* s);
void r_drag(BackendSurface* s);
void r_sysmenu(BackendSurface* s, int64_t x, int64_t y);
HCURSOR cursor_handle(uint32_t kind);
void r_cursor(BackendSurface* s, uint32_t kind);
int64_t sext32(uint32_t v);
uint32_t wrap32(int64_t v);

// --- Theme ---
void read_theme(BackendSurface* s);
bool r_dark(BackendSurface* s);
bool r_dark_known(BackendSurface* s);
void bar_apply(BackendSurface* s);
void r_titlebar_dark(BackendSurface* s, bool dark);
void r_titlebar_colour(BackendSurface* s, uint32_t rgb, bool set);
void wide(const uint8_t* ascii, uint64_t n, char16_t* out);

// --- Modal move and size guard ---
void mod_safe_init();
bool mod_start(BackendSurface* s, uint32_t kind);
void mod_step(BackendSurface* s);
void mod_step1(BackendSurface* s);
void mod_job(void* s);
void mod_yield(BackendSurface* s, bool force);
void mod_pump(BackendSurface* s, int64_t wait);
void mod_watch(BackendSurface* s);
bool mod_open(BackendSurface* s);

// --- Clipboard ---
bool clip_oeffnen(window::Surface* s);
bool r_clip_set(window::Surface* s, const uint8_t* text, uint64_t n);
bool cbw_put_text(window::Surface* s, const uint8_t* text, uint64_t n, bool clear);
bool r_clip_get(window::Surface* s, rt::RtBuf* out);
bool r_clip_set_mime(window::Surface* s, const uint8_t* mime, uint64_t mn, const uint8_t* data,
                     uint64_t n);
bool r_clip_get_mime(window::Surface* s, const uint8_t* mime, uint64_t mn, rt::RtBuf* out);
uint64_t r_clip_types(window::Surface* s, rt::RtBuf* out);
void r_clip_clear(window::Surface* s);
int64_t cbw_slot(const uint8_t* mime, uint64_t n);
uint32_t cbw_register(const uint8_t* name, uint64_t n);
uint32_t cbw_fmt(uint32_t which);
bool cbw_put(uint32_t format, const uint8_t* data, uint64_t n);
bool cbw_put_exact(uint32_t format, const uint8_t* data, uint64_t n);
void cbw_put_dibv5(const uint8_t* png, uint64_t n);
bool cbw_get_dib_as_png(window::Surface* s, rt::RtBuf* out);

// --- Forwarders of the window's other services ---
bool r_update_start(bool interactive);
bool r_update_run(uint64_t verb);
int64_t r_update_poll();
bool r_restart_self();
uint64_t r_frame_resize(uint64_t a, uint64_t b);
uint64_t r_new_window(uint64_t a, uint64_t b);
uint64_t r_fullscreen(uint64_t a);

}  // namespace backend
