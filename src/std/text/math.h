// The engine's own elementary functions on doubles. They call no system
// math library, so results are the same wherever the engine runs.
#pragma once

#include <cstdint>

namespace math {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;

// Newton iteration until the estimate stops falling; NaN below 0, x for
// +-0 and +inf.
double sqrt(double x);
// Radians; reduced modulo 2*pi (exactly, for any finite x), then a
// polynomial. NaN for NaN and the infinities.
double sin(double x);
// Cosines are taken as the sine a quarter turn further on.
inline double cos(double x) {
  return sin(x + kHalfPi);
}
// Arc tangent; +-pi/2 at the infinities.
double atan(double x);
// Angle of the point (x, y) in (-pi, pi]: a zero y of either sign left of
// the origin gives +pi.
double atan2(double y, double x);
// Natural logarithm; NaN below 0, -inf for +-0.
double ln(double x);
// e to the power x; +inf above 709.9, 0 below -745.2.
double exp(double x);
// a to the power b. An integral b with |b| <= 1024 goes by multiplication;
// otherwise NaN for a < 0, for a = 0 the value 0 when b > 0 and +inf else,
// and exp(b * ln a) for the rest. NaN for a NaN b.
double powf(double a, double b);
// Rounded toward zero by clearing the fraction bits; the sign stays (-0.5
// gives -0); NaN and the infinities come back unchanged.
double trunc(double x);
// The smallest whole number not below x (-0.5 gives -0).
double ceil(double x);
// The exact remainder a - n*b with n = trunc(a / b), with the sign of a; NaN
// when a is infinite or b is 0 (or either is NaN); a itself when b is
// infinite or |a| < |b|.
double fmod(double a, double b);
// x * 2^e, rounded once: gradual underflow, overflow to an infinity of x's
// sign, exact whenever the result is representable. Zero, NaN and the
// infinities come back unchanged.
double ldexp(double x, int e);

}  // namespace math
