// The engine's own elementary functions on doubles.
#pragma once

#include <cstdint>

namespace math {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;

double sqrt(double x);          // Newton iteration; NaN below 0, 0 for 0
double sin(double x);           // radians; reduced modulo 2*pi, then a polynomial
inline double cos(double x) { return sin(x + kHalfPi); }
double tan(double x);
double atan(double x);          // +-pi/2 at the infinities
double atan2(double y, double x);  // in (-pi, pi]
double asin(double x);
double acos(double x);
double ln(double x);            // NaN below 0, -inf for 0
double exp(double x);           // +inf above 709.9, 0 below -745.2
double powf(double a, double b);
double trunc(double x);
double floor(double x);
double ceil(double x);
double fmod(double a, double b);
double ldexp(double x, int e);

}  // namespace math
