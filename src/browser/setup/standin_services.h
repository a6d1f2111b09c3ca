// STAND-IN for the smooth-scroll state of the animation timing, as far as
// the start-up and the idle work call it. The animation timing replaces
// this file under the same names.
#pragma once

#include <cstdint>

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
