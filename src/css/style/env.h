// The page-wide cells that style resolution reads: the viewport size
// (viewport units, media queries, clipping) and the cascade's counters;
// also the clock and square root the cascade's figures use. Main thread
// only.
#pragma once

#include <cstdint>

namespace cascade {

inline constexpr uint64_t kCascadeCounters = 17;

extern double vp_width;
extern double vp_height;
extern double clip_vp_width;
extern double clip_vp_height;
extern uint64_t cascade_counters[kCascadeCounters];

void set_viewport(double width, double height);
double viewport_w();
double viewport_h();
uint64_t cascade_counter(uint64_t i);
void cascade_counter_null();
uint64_t kz_now();
double fsqrt_ok(double x);

}  // namespace cascade
