// STAND-IN smooth scroll (see
// standin_services.h).
#include "browser/setup/standin_services.h"

#include <cmath>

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
