// The value records that the cascade's math-function and media-query
// evaluators share with the value readers: CalcVal (the value of a math
// expression) and Media (the media a query list is evaluated against), and
// the evaluators' entry points that the value readers call. The evaluators
// themselves live in css/queries (calc, media).
// Main thread only.
#pragma once

#include <cstdint>

#include "dom/node/node.h"
#include "css/syntax/parser.h"

namespace cascade {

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
// Internal steps, exposed for tests.
CalcVal calc_bad();
CalcVal calc_add(CalcVal a, CalcVal b, double k);
CalcVal calc_sum(const cv::Cv* node, uint64_t* pos, uint64_t end, uint32_t depth, double em, double rem);

// A length, a percentage, the number 0 or a math function. Unit 0 px,
// 1 percentage, 6 px (in value) plus a percentage (in second).
bool parse_length_full(const cv::Cv* value, double* out_value, double* out_second, uint32_t* out_unit,
                       double em, double rem);

// Declared with the style declarations and the cascade as well; repeated
// here for the evaluators that include only this header.
double viewport_w();
double viewport_h();
bool has_var(const cv::Cv* value);
bool is_custom_name(const node::Chain* name);

// ---- Media queries ----
// The media a query list is evaluated against; a plain record on the
// caller's stack.
struct Media {
  double width;
  double height;
  double font_size;
  int32_t dark;
  int32_t type;  // 1 screen, 2 print
  int32_t reduced_motion;
};
Media* media_new(Media* m, double width, double height);
void media_set_print(Media* m, bool on);
// Whether the media query list (the kids of a list node or of an at-rule's
// prelude) holds. An empty list holds.
bool media_matches(const cv::Cv* list, const Media* media);

}  // namespace cascade
