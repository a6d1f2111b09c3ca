// STAND-IN for the frame scheduler and the smooth-scroll state of the
// animation timing, as far as the start-up and the idle work call them.
// (The scheduler's namespace is frameclock: a namespace named clock would
// collide with the C library's clock function.) The animation timing
// replaces this file under the same names.
#pragma once

#include <cstdint>

namespace frameclock {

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

}  // namespace frameclock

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
