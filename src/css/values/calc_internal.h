// The steps of the math-function evaluator (css/values/calc.cpp): the
// expression grammar (sum, product, atom) and one reader per function
// family. Exposed for the evaluator's tests; other modules use calc.h.
#pragma once

#include <cstdint>

#include "css/values/calc.h"

namespace cascade {

CalcVal calc_bad();
CalcVal calc_add(CalcVal a, CalcVal b, double k);
CalcVal calc_sum(const cv::Cv* node, uint64_t* pos, uint64_t end, uint32_t depth, double em,
                 double rem);
CalcVal calc_product(const cv::Cv* node, uint64_t* pos, uint64_t end, uint32_t depth, double em,
                     double rem);
CalcVal calc_atom(const cv::Cv* node, uint64_t* pos, uint64_t end, uint32_t depth, double em,
                  double rem);
// A length x when the template has a length part, else a plain number x.
CalcVal calc_wie(CalcVal tmpl, double x);
// Reads up to `max` comma-separated arguments into out[0..3]; the count,
// or -1 when one is invalid. Empty pieces are skipped.
int64_t calc_args(const cv::Cv* fn, uint32_t depth, CalcVal out[4], double em, double rem,
                  int64_t max);
CalcVal calc_minmax(const cv::Cv* fn, uint32_t depth, uint8_t is_min, double em, double rem);
CalcVal calc_clamp(const cv::Cv* fn, uint32_t depth, double em, double rem);
CalcVal calc_abs_sign(const cv::Cv* fn, uint32_t depth, uint8_t is_abs, double em, double rem);
// Mode 0 round, 1 mod, 2 rem.
CalcVal calc_round_mod(const cv::Cv* fn, uint32_t depth, uint32_t mode, double em, double rem);
// Mode 0 sqrt, 1 pow, 2 hypot, 3 log, 4 exp.
CalcVal calc_mathfn(const cv::Cv* fn, uint32_t depth, uint32_t mode, double em, double rem);
// Mode 0 sin, 1 cos, 2 tan, 3 atan, 4 atan2.
CalcVal calc_trig(const cv::Cv* fn, uint32_t depth, uint32_t mode, double em, double rem);

}  // namespace cascade
