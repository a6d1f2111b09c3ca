// Numeric helpers of the style record's derived values (css/style/record.cpp):
// the transform matrix and the shadow reach. Exposed for their tests.
#pragma once

#include <cstdint>

namespace cascade {

double fabs_s(double x);
double tan_of(double x);
double fxr(const double* base, uint64_t i);
void fx_set(double* base, uint64_t i, double value);

}  // namespace cascade
