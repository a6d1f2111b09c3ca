// Math functions: calc() and min, max, clamp, abs, sign, round, mod, rem,
// sqrt, pow, hypot, log, exp, sin, cos, tan, atan, atan2, evaluated in
// place on the component-value tree into a CalcVal that carries a length
// part in CSS pixels, a percentage part and a plain number part side by
// side. Lengths are converted while they are read (em/rem from the caller,
// every other unit through unit_factor); there are no angles, times or
// named constants: trigonometric functions take radians and give degrees.
// No state, no allocation; nesting is limited to depth 16. Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"

namespace cascade {

inline constexpr uint32_t kCalcDepthMax = 16;

// Value of an evaluated math expression: a length part (px), a percentage
// part and a plain-number part side by side, with flags telling which took
// part. Every field 0 is the invalid value.
struct CalcVal {
  double px;
  double pct;
  double num;
  uint32_t has_px;
  uint32_t has_pct;
  uint32_t has_num;
  uint32_t valid;
};

// True for a function named calc, min, max, clamp, abs, sign, round, mod,
// rem, sqrt, pow, hypot, log, exp, sin, cos, tan, atan or atan2 (any ASCII case).
bool is_calc_function(const cv::Cv* value);
// Evaluates one math function node; callers pass depth 0.
CalcVal calc_of(const cv::Cv* fn, uint32_t depth, double em, double rem);

// A length, a percentage, the number 0 or a math function. Unit 0 px,
// 1 percentage, 6 px (in value) plus a percentage (in second).
bool parse_length_full(const cv::Cv* value, double* out_value, double* out_second,
                       uint32_t* out_unit, double em, double rem);

}  // namespace cascade
