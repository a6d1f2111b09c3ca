// The interface through which the application exchanges events, drawing
// and control requests with the window: ShellEvent, ShellFrame and ShellCtl
// records that the caller owns and fills.
#pragma once

#include <cstdint>

namespace window {
struct Surface;
}

namespace shellapi {

struct ShellEvent {
  int32_t kind;
  int32_t a;
  int32_t x;
  int32_t y;
  int32_t state;
  uint64_t seq;
};

struct ShellFrame {
  int32_t kind;  // 1 blit, 2 fill, 3 present
  const uint8_t* pixels;
  uint64_t width;
  uint64_t height;
  uint64_t stride;
  uint64_t x;
  uint64_t y;
  uint32_t colour;
  uint64_t seq;
};

struct ShellCtl {
  int32_t kind;
  uint64_t a;
  uint64_t b;
  uint64_t c;
  uint64_t d;
};

ShellEvent* shell_event_new(ShellEvent* e);
ShellFrame* shell_frame_new(ShellFrame* f);
ShellCtl* shell_ctl_new(ShellCtl* c);
uint32_t shell_backend();
uint32_t shell_backend_want();
void shell_backend_want_set(uint32_t n);
int32_t ev_kind();
int32_t ev_a();
int32_t ev_x();
int32_t ev_y();
int32_t ev_state();
uint64_t ev_seq();
bool shell_pending(window::Surface* s);
bool shell_wait(window::Surface* s, int64_t ms);
int32_t shell_poll_event(window::Surface* s, ShellEvent* ev);
bool shell_submit_frame(window::Surface* s, ShellFrame* fr);
bool shell_blit(window::Surface* s, const uint8_t* pixels, uint64_t w, uint64_t h, uint64_t x,
                uint64_t y);
bool shell_fill(window::Surface* s, uint32_t colour, uint64_t x, uint64_t y, uint64_t w,
                uint64_t h);
bool shell_present(window::Surface* s);
bool shell_ctl(window::Surface* s, const ShellCtl* c);
bool shell_ctl2(window::Surface* s, int32_t kind, uint64_t a, uint64_t b);

// The present counter shared with the window facade.
void present_count_bump();
uint64_t present_count();

}  // namespace shellapi
