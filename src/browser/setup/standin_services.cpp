// STAND-IN frame scheduler and smooth scroll (see
// standin_services.h).
#include "browser/setup/standin_services.h"

#include <cmath>

namespace frameclock {

void sched_new(Sched* s) {
  *s = Sched{};
  s->hz = 60;
  s->interval_us = 1000000 / 60;
}

void sched_set_hz(Sched* s, uint64_t hz) {
  if (hz == 0) return;
  s->hz = hz;
  s->interval_us = 1000000 / hz;
}

void sched_start(Sched* s, uint64_t now_us) {
  s->start_us = now_us;
  s->next_us = now_us + s->interval_us;
  s->running = 1;
}

bool sched_due(const Sched* s, uint64_t now_us) {
  return s->running != 0 && s->in_frame == 0 && now_us >= s->next_us;
}

// The next frame falls due one interval after the last due time, skipping
// whole intervals that passed unseen.
void sched_begin_frame(Sched* s, uint64_t now_us) {
  s->in_frame = 1;
  ++s->frames;
  if (s->interval_us == 0) return;
  if (now_us >= s->next_us) {
    uint64_t late = (now_us - s->next_us) / s->interval_us;
    s->next_us += (late + 1) * s->interval_us;
  }
}

void sched_end_frame(Sched* s) {
  s->in_frame = 0;
}

}  // namespace frameclock

namespace scroll {

void scroll_new(Scroll* s) {
  *s = Scroll{};
  s->half_life_us = 90000;
}

bool scroll_step(Scroll* s, uint64_t dt_us) {
  if (s->velocity == 0.0) return false;
  double dt = static_cast<double>(dt_us) / 1e6;
  double before = s->position;
  s->position += s->velocity * dt;
  if (s->position < 0.0) s->position = 0.0, s->velocity = 0.0;
  if (s->position > s->limit) s->position = s->limit, s->velocity = 0.0;
  double hl = static_cast<double>(s->half_life_us);
  if (hl > 0.0) s->velocity *= std::exp2(-static_cast<double>(dt_us) / hl);
  if (std::fabs(s->velocity) < 1.0) s->velocity = 0.0;
  return s->position != before;
}

}  // namespace scroll
