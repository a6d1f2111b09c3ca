// The shell interface (see shellapi.h).
#include "window/shellapi.h"

#include "prof/modal/modsafe.h"
#include "window/window.h"

namespace shellapi {

static int32_t g_kind, g_a, g_x, g_y, g_state;
static uint64_t g_seq;
static uint64_t g_event_serial = 0;
static uint64_t g_frame_serial = 0;
static uint64_t g_presents = 0;
static uint32_t g_want = 0;

ShellEvent* shell_event_new(ShellEvent* e) {
  *e = ShellEvent{};
  return e;
}
ShellFrame* shell_frame_new(ShellFrame* f) {
  *f = ShellFrame{};
  return f;
}
ShellCtl* shell_ctl_new(ShellCtl* c) {
  *c = ShellCtl{};
  return c;
}

uint32_t shell_backend() {
  return 0;
}
uint32_t shell_backend_want() {
  return g_want;
}
void shell_backend_want_set(uint32_t n) {
  g_want = n;
}
int32_t ev_kind() {
  return g_kind;
}
int32_t ev_a() {
  return g_a;
}
int32_t ev_x() {
  return g_x;
}
int32_t ev_y() {
  return g_y;
}
int32_t ev_state() {
  return g_state;
}
uint64_t ev_seq() {
  return g_seq;
}
void present_count_bump() {
  ++g_presents;
}
uint64_t present_count() {
  return g_presents;
}

bool shell_pending(window::Surface* s) {
  return window::pending(s);
}
bool shell_wait(window::Surface* s, int64_t ms) {
  return window::wait_event(s, ms);
}

int32_t shell_poll_event(window::Surface* s, ShellEvent* ev) {
  int32_t k = window::next_event(s);
  if (k == 0) {
    g_kind = 0;
    ev->kind = 0;
    return 0;
  }
  g_kind = k;
  g_a = window::ev_a(s);
  g_x = window::ev_x(s);
  g_y = window::ev_y(s);
  g_state = window::ev_state(s);
  g_seq = ++g_event_serial;
  ev->kind = k;
  ev->a = g_a;
  ev->x = g_x;
  ev->y = g_y;
  ev->state = g_state;
  ev->seq = g_seq;
  return k;
}

bool shell_submit_frame(window::Surface* s, ShellFrame* fr) {
  fr->seq = ++g_frame_serial;
  switch (fr->kind) {
    case 1:
      return backend::r_image(&s->b, fr->pixels, fr->width, fr->height, fr->x, fr->y);
    case 2:
      return backend::r_fill(&s->b, fr->colour, fr->x, fr->y, fr->width, fr->height);
    case 3:
      ++g_presents;
      return backend::r_present(&s->b);
    default:
      return false;
  }
}

bool shell_blit(window::Surface* s, const uint8_t* p, uint64_t w, uint64_t h, uint64_t x,
                uint64_t y) {
  ShellFrame f{};
  f.kind = 1;
  f.pixels = p;
  f.width = w;
  f.height = h;
  f.stride = w * 4;
  f.x = x;
  f.y = y;
  return shell_submit_frame(s, &f);
}

bool shell_fill(window::Surface* s, uint32_t colour, uint64_t x, uint64_t y, uint64_t w,
                uint64_t h) {
  ShellFrame f{};
  f.kind = 2;
  f.colour = colour;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  return shell_submit_frame(s, &f);
}

bool shell_present(window::Surface* s) {
  ShellFrame f{};
  f.kind = 3;
  return shell_submit_frame(s, &f);
}

bool shell_ctl(window::Surface* s, const ShellCtl* c) {
  switch (c->kind) {
    case 1:
      return backend::r_title(&s->b, reinterpret_cast<const uint8_t*>(c->a), c->b);
    case 2:
      window::cursor_set(s, static_cast<uint32_t>(c->a));
      return true;
    case 4:
      window::window_minimise(s);
      return true;
    case 5:
      backend::r_max_toggle(&s->b);
      return true;
    case 6:
      backend::r_drag(&s->b);
      return true;
    case 7:
      window::titlebar_colour(s, static_cast<uint32_t>(c->a), c->b != 0);
      return true;
    case 8:
      s->b.frame_height = static_cast<int64_t>(c->a);
      return true;
    case 9:
      s->b.button_from = static_cast<int64_t>(c->a);
      s->b.button_to = static_cast<int64_t>(c->b);
      return true;
    case 10:
      s->b.click_width = static_cast<int64_t>(c->a);
      return true;
    case 11:
      return backend::r_frame_own(&s->b, c->a != 0);
    case 13:
      window::clip_clear(s);
      return true;
    case 14: {
      static const char* kTypes[] = {"text/plain;charset=utf-8", "text/html", "image/png"};
      static const uint64_t kLens[] = {24, 9, 9};
      if (c->c < 1 || c->c > 3) return false;
      return backend::r_clip_set_mime(s, reinterpret_cast<const uint8_t*>(kTypes[c->c - 1]),
                                      kLens[c->c - 1], reinterpret_cast<const uint8_t*>(c->a),
                                      c->b);
    }
    case 15:
      s->theme_mode = static_cast<uint32_t>(c->a);
      window::theme_resolve(s);
      return true;
    case 16:
      return window::resize(s, c->a, c->b);
    default:
      return false;
  }
}

bool shell_ctl2(window::Surface* s, int32_t kind, uint64_t a, uint64_t b) {
  ShellCtl c{};
  c.kind = kind;
  c.a = a;
  c.b = b;
  return shell_ctl(s, &c);
}

}  // namespace shellapi
