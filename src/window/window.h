// The program's platform-neutral window: one Surface record for the single
// top-level window and the operations the application shell uses to open,
// size, draw into, present, query and close it. On this platform nearly
// every operation goes to the Windows backend.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "lib/windows/window/backend.h"

namespace window {

struct Surface {
  backend::BackendSurface b;
  uint64_t size_w;
  uint64_t size_h;
  uint64_t dpi_copy;
  uint64_t dpi_override;
  int32_t cur_kind;
  int32_t cur_a;
  int32_t cur_x;
  int32_t cur_y;
  int32_t cur_state;
  uint32_t theme_mode;
  uint8_t theme_dark;
  uint8_t theme_known;
};

Surface* window_new(Surface* s);
bool open_window(Surface* s, int64_t display);
bool make(Surface* s, uint64_t w, uint64_t h);
bool show_window(Surface* s);
void close_window(Surface* s);
bool is_open(Surface* s);
uint64_t width(Surface* s);
uint64_t height(Surface* s);
uint64_t dpi(Surface* s);
void set_dpi(Surface* s, uint64_t dpi);
uint64_t uiscale(Surface* s);
int64_t scaled(Surface* s, int64_t v);
bool resize(Surface* s, uint64_t w, uint64_t h);
bool font(Surface* s);
bool present(Surface* s);
uint64_t present_n();
void set_poison(Surface* s, bool on);
uint32_t poison_colour();
bool dragging(Surface* s);
bool pending(Surface* s);
int64_t event_fd(Surface* s);
void set_wake_fd(Surface* s, int64_t fd);
bool input_pending(Surface* s);
void pump_force(Surface* s, int64_t ms);
bool wait_event(Surface* s, int64_t ms);
int32_t next_event(Surface* s);
int32_t ev_a(Surface* s);
int32_t ev_x(Surface* s);
int32_t ev_y(Surface* s);
int32_t ev_state(Surface* s);
void set_theme(Surface* s, uint32_t mode);
uint32_t theme_mode(Surface* s);
bool dark(Surface* s);
bool theme_known(Surface* s);
bool theme_reload(Surface* s);
void theme_resolve(Surface* s);
void titlebar_colour(Surface* s, uint32_t rgb, bool use);
uint32_t rgb_to_bgrx(uint32_t c);
void to_bgrx(const uint32_t* src, uint32_t* dst, uint64_t n);
void clip_clear(Surface* s);
void window_minimise(Surface* s);
void cursor_set(Surface* s, uint32_t kind);

// Forwarders.
bool screen(Surface* s, int64_t* w, int64_t* h);
bool centre(Surface* s);
bool title(Surface* s, const uint8_t* utf8, uint64_t n);
bool image(Surface* s, const uint8_t* pixels, uint64_t w, uint64_t h, uint64_t x, uint64_t y);
bool fill(Surface* s, uint32_t colour, uint64_t x, uint64_t y, uint64_t w, uint64_t h);
bool text(Surface* s, uint32_t fg, uint32_t bg, int64_t x, int64_t y, const uint8_t* t, uint64_t n);
bool save_ppm(Surface* s, const char* path);
bool update_start(Surface* s, bool interactive);
bool update_run(Surface* s, uint64_t verb);
int64_t update_poll(Surface* s);
bool restart_self(Surface* s);
bool clip_set(Surface* s, const uint8_t* text, uint64_t n);
bool clip_set_mime(Surface* s, const uint8_t* mime, uint64_t mn, const uint8_t* data, uint64_t n);
bool clip_get_mime(Surface* s, const uint8_t* mime, uint64_t mn, rt::RtBuf* out);
uint64_t clip_types(Surface* s, rt::RtBuf* out);
bool clip_get(Surface* s, rt::RtBuf* out);
bool frame_can(Surface* s);
bool frame_own(Surface* s, bool on);
bool content_size(Surface* s, int64_t* w, int64_t* h);
void frame_height_set(Surface* s, int64_t h);
void button_zone_set(Surface* s, int64_t from, int64_t to);
void click_zone_set(Surface* s, int64_t w);
void window_max_toggle(Surface* s);
bool window_maximised(Surface* s);
void window_drag(Surface* s);
void window_sysmenu(Surface* s, int64_t x, int64_t y);
uint64_t new_window(Surface* s, uint64_t a, uint64_t b);
uint64_t fullscreen(Surface* s, uint64_t a);
uint64_t frame_resize(Surface* s, uint64_t a, uint64_t b);

}  // namespace window
