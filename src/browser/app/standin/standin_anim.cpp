// STAND-IN: frame scheduler (see the header).
#include "browser/app/standin/standin_anim.h"

#include <ctime>

namespace {

uint64_t now_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace

namespace fclock {

void clock_sleep_us(uint64_t us) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(us / 1000000);
  ts.tv_nsec = static_cast<long>((us % 1000000) * 1000);
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void sched_new(Sched* s) {
  *s = Sched{};
  s->hz = 60;
  s->interval_us = 16666;
}

void sched_set_hz(Sched* s, uint64_t hz) {
  if (hz < 1) hz = 1;
  if (hz > 1000) hz = 1000;
  s->hz = hz;
  s->interval_us = 1000000 / hz;
}

void sched_start(Sched* s) {
  s->start_us = now_us();
  s->next_us = s->start_us + s->interval_us;
  s->frames = 0;
  s->frame_total_us = 0;
}

void sched_set_animating(Sched* s, bool on) {
  if (on && s->animating == 0) s->next_us = now_us() + s->interval_us;
  s->animating = on ? 1 : 0;
}

int64_t sched_timeout_ms(Sched* s) {
  if (s->animating == 0) return -1;
  uint64_t now = now_us();
  if (s->next_us <= now) return 0;
  uint64_t ms = (s->next_us - now + 999) / 1000;
  return static_cast<int64_t>(ms > 1000000 ? 1000000 : ms);
}

bool sched_due(Sched* s) {
  return s->animating != 0 && now_us() >= s->next_us;
}

void sched_begin_frame(Sched* s) {
  s->frame_begin_us = now_us();
}

void sched_end_frame(Sched* s) {
  uint64_t now = now_us();
  s->frames++;
  s->frame_total_us += now - s->frame_begin_us;
  s->next_us += s->interval_us;
  if (s->next_us < now) s->next_us = now + s->interval_us;
}

}  // namespace fclock
