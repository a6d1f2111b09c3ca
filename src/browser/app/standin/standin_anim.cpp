// STAND-IN: frame scheduler and smooth-scroll state (see the header).
#include "browser/app/standin/standin_anim.h"

#include <cmath>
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

namespace scroll {

namespace {

double clamp(const ScrollState* s, double pos) {
  if (!(pos > 0)) return 0;  // also NaN
  return pos > s->limit ? s->limit : pos;
}

}  // namespace

void scroll_new(ScrollState* s) {
  s->pos = 0;
  s->velocity = 0;
  s->limit = 0;
  s->half_life_us = 90000;
}

void scroll_set_limit(ScrollState* s, double limit) {
  s->limit = limit > 0 ? limit : 0;
  double p = clamp(s, s->pos);
  if (p != s->pos) {
    s->pos = p;
    s->velocity = 0;
  }
}

void scroll_set_pos(ScrollState* s, double pos) {
  s->pos = clamp(s, pos);
  s->velocity = 0;
}

void scroll_jump(ScrollState* s, double distance) {
  scroll_set_pos(s, s->pos + distance);
}

void scroll_kick(ScrollState* s, double distance) {
  double v = distance * std::log(2.0) / (s->half_life_us / 1e6);
  if ((v > 0 && s->velocity > 0) || (v < 0 && s->velocity < 0)) {
    s->velocity += v;
  } else {
    s->velocity = v;
  }
}

bool scroll_step(ScrollState* s, uint64_t elapsed_us) {
  if (s->velocity == 0) return false;
  // Exponential decay: the distance still to go halves every half-life.
  double k = std::log(2.0) / (s->half_life_us / 1e6);
  double t = static_cast<double>(elapsed_us) / 1e6;
  double decay = std::exp(-k * t);
  double moved = s->velocity / k * (1 - decay);
  double before = s->pos;
  s->velocity *= decay;
  if (std::fabs(s->velocity) < 1.0) s->velocity = 0;
  s->pos = clamp(s, s->pos + moved);
  if (s->pos == 0 || s->pos == s->limit) {
    if (s->pos != before + moved) s->velocity = 0;
  }
  return s->pos != before;
}

}  // namespace scroll
