// STAND-IN for the frame scheduler of the animations subsystem as the main
// loop uses it (fclock::; the C library owns the name clock). The
// animations subsystem replaces this file under the same names.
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
