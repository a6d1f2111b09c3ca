// The page-wide cells of style resolution and the cascade's counters.
#include "css/style/env.h"

#include "std/text/math.h"
#include "vclock/vclock.h"

namespace cascade {

double vp_width = 0;
double vp_height = 0;
double clip_vp_width = 0;
double clip_vp_height = 0;
uint64_t cascade_counters[kCascadeCounters] = {};

void set_viewport(double width, double height) {
  vp_width = width;
  vp_height = height;
  clip_vp_width = width;
  clip_vp_height = height;
}

double viewport_w() {
  return vp_width;
}
double viewport_h() {
  return vp_height;
}

uint64_t cascade_counter(uint64_t i) {
  return i < kCascadeCounters ? cascade_counters[i] : 0;
}

void cascade_counter_null() {
  for (uint64_t& c : cascade_counters) c = 0;
}

uint64_t kz_now() {
  uint64_t ts[2] = {0, 0};
  vclock::clock_read(1, ts);
  return ts[0] * 1000000 + ts[1] / 1000;
}

double fsqrt_ok(double x) {
  if (x != x) return x;
  if (x == 0) return x;
  if (x > 1e308 && x * 2 == x) return x;
  return math::sqrt(x);
}

}  // namespace cascade
