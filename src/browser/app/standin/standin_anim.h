// STAND-IN for what the application shell uses of the animations
// subsystem: the frame scheduler (fclock::; the C library owns the name
// clock) and the smooth-scroll state
// (scroll::). The animations subsystem replaces this file under the same
// names.
#pragma once

#include <cstdint>

namespace fclock {

// Sleeps the calling thread.
void clock_sleep_us(uint64_t us);

// A frame scheduler.
struct Sched {
  uint64_t interval_us;  // frame interval
  uint64_t hz;
  uint64_t start_us;
  uint64_t next_us;   // when the next frame is due
  uint8_t animating;  // continuous mode
  uint64_t frames;
  uint64_t frame_begin_us;
  uint64_t frame_total_us;
};

// 60 Hz (16,666 us), no frame due, counters zero.
void sched_new(Sched* s);
// Rate clamped to 1..1000 Hz; the interval is 1,000,000 / rate.
void sched_set_hz(Sched* s, uint64_t hz);
// Starts at the current time with the counters cleared.
void sched_start(Sched* s);
void sched_set_animating(Sched* s, bool on);
// Milliseconds until the next frame; -1 when none is due (not animating).
int64_t sched_timeout_ms(Sched* s);
bool sched_due(Sched* s);
void sched_begin_frame(Sched* s);
void sched_end_frame(Sched* s);

}  // namespace fclock

namespace scroll {

// Position and motion in device pixels.
struct ScrollState {
  double pos;
  double velocity;  // pixels per second
  double limit;
  double half_life_us;
};

// Position 0, velocity 0, limit 0, half-life 90,000 us.
void scroll_new(ScrollState* s);
// A negative limit becomes 0; the position is pulled back inside and
// motion stops when it moved.
void scroll_set_limit(ScrollState* s, double limit);
// The position clamped to 0..limit; motion stops.
void scroll_set_pos(ScrollState* s, double pos);
// Moves by a distance, clamped; motion stops.
void scroll_jump(ScrollState* s, double distance);
// Adds the distance as smooth-scroll velocity (distance x ln 2 / half-life),
// on top of a motion in the same direction.
void scroll_kick(ScrollState* s, double distance);
// Advances a smooth scroll by the elapsed time; true when it moved.
bool scroll_step(ScrollState* s, uint64_t elapsed_us);

}  // namespace scroll
