// STAND-IN for services the start-up stretches and the main loop call that
// are not built yet: the frame scheduler and the smooth-scroll state of the
// animation timing, and the window backend's own-frame, client-size and
// full-screen calls (this platform draws no own frame and refuses full
// screen). Each holds the least its callers use; the real modules replace
// this file under the same names.
#pragma once

#include <cstdint>

namespace window {
struct Surface;
// 1 when the platform can draw the browser's own window frame.
uint32_t frame_can(Surface* s);
// Switches the window to the browser-drawn frame; false when refused.
bool frame_own(Surface* s);
// The client area's size; false when unknown.
bool content_size(Surface* s, uint64_t* w, uint64_t* h);
// Enters or leaves full screen; false when the backend refuses.
bool fullscreen(Surface* s, bool on);
}  // namespace window

namespace clock {

// The frame scheduler: frames fall due every interval from the start.
struct Sched {
  uint64_t hz;
  uint64_t interval_us;
  uint64_t start_us;
  uint64_t next_us;  // when the next frame is due
  uint64_t frames;   // frames begun
  uint32_t running;
  uint32_t in_frame;
};
void sched_new(Sched* s);
void sched_set_hz(Sched* s, uint64_t hz);
void sched_start(Sched* s, uint64_t now_us);
// True when a frame is due at the time.
bool sched_due(const Sched* s, uint64_t now_us);
void sched_begin_frame(Sched* s, uint64_t now_us);
void sched_end_frame(Sched* s);

}  // namespace clock

namespace scroll {

// Smooth scrolling: position and velocity move toward the limit-bounded
// target with the half-life.
struct Scroll {
  double position;
  double velocity;
  double limit;
  uint64_t half_life_us;
};
void scroll_new(Scroll* s);
// Advances by dt microseconds: the velocity decays with the half-life, the
// position moves by it and stays within 0..limit. True when it moved.
bool scroll_step(Scroll* s, uint64_t dt_us);

}  // namespace scroll
