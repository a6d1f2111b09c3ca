// The engine's own elementary functions on doubles.
#include "std/text/math.h"

#include <bit>
#include <limits>

// The kernels follow the classic freely distributable designs: argument
// reduction to a small interval around zero, then a minimax polynomial or
// rational approximation there, with the reduction constants split into
// parts so that the products with the multiple are exact.

namespace math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint64_t kSign = uint64_t{1} << 63;
constexpr uint64_t kFrac = (uint64_t{1} << 52) - 1;

uint64_t bits(double x) {
  return std::bit_cast<uint64_t>(x);
}
double from_bits(uint64_t b) {
  return std::bit_cast<double>(b);
}
bool is_nan(double x) {
  return x != x;
}
// True for NaN and the infinities.
bool not_finite(double x) {
  return ((bits(x) >> 52) & 0x7ff) == 0x7ff;
}
double abs(double x) {
  return from_bits(bits(x) & ~kSign);
}
int biased_exponent(double x) {
  return static_cast<int>((bits(x) >> 52) & 0x7ff);
}
// 2^e for e in [-1022, 1023].
double pow2(int e) {
  return from_bits(static_cast<uint64_t>(e + 1023) << 52);
}

// The exact product a * b as hi + lo (Dekker; no fused multiply-add).
void two_prod(double a, double b, double* hi, double* lo) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  double p = a * b;
  double ta = kSplit * a, ah = ta - (ta - a), al = a - ah;
  double tb = kSplit * b, bh = tb - (tb - b), bl = b - bh;
  *hi = p;
  *lo = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// ---------------------------------------------------------------------------
// Sine: kernels on [-pi/4, pi/4] for x + y with |y| tiny against x.

double k_sin(double x, double y, bool has_tail) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  double z = x * x;
  double v = z * x;
  double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (!has_tail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double k_cos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  double z = x * x;
  double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  double hz = 0.5 * z;
  double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// Bits of 2/pi after the binary point, most significant first.
constexpr uint64_t kTwoOverPi[20] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561,
    0xb7246e3a424dd2e0, 0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484,
    0xe99c7026b45f7e41, 0x3991d639835339f4, 0x9c845f8bbdf9283b, 0x1ff897ffde05980f,
    0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d, 0x7527bac7ebe5f17b,
    0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab, 0xf0cfbc209af4361d};

// 64 bits of 2/pi starting at bit j (bit 1 is the first after the point);
// bits before the point are 0.
uint64_t two_over_pi_bits(int j) {
  auto word = [](int w) -> uint64_t { return w >= 0 && w < 20 ? kTwoOverPi[w] : 0; };
  int start = j - 1;  // 0-based position of the first bit wanted
  int w = start >= 0 ? start / 64 : -((-start + 63) / 64);
  int s = start - w * 64;  // 0..63
  if (s == 0) return word(w);
  return (word(w) << s) | (word(w + 1) >> (64 - s));
}

// Reduces a finite x with |x| >= 2^20 modulo pi/2: x = n*pi/2 + (y0 + y1),
// |y0 + y1| <= pi/4; returns n mod 4. Works on the exact binary value of x
// (x = m * 2^e) against 192 bits of 2/pi, so no precision is lost however
// large x is.
int reduce_large(double x, double* y0, double* y1) {
  uint64_t u = bits(x);
  int e = biased_exponent(x) - 1075;
  uint64_t m = (u & kFrac) | (uint64_t{1} << 52);
  int j0 = e - 1;
  uint64_t w0 = two_over_pi_bits(j0), w1 = two_over_pi_bits(j0 + 64),
           w2 = two_over_pi_bits(j0 + 128);
  using u128 = unsigned __int128;
  u128 p2 = static_cast<u128>(m) * w2;
  u128 p1 = static_cast<u128>(m) * w1;
  u128 p0 = static_cast<u128>(m) * w0;
  // Low 192 bits of m * (w0:w1:w2), read as a number in [0, 4) with 190
  // fraction bits.
  uint64_t l0 = static_cast<uint64_t>(p2);
  u128 mid = (p2 >> 64) + static_cast<uint64_t>(p1);
  uint64_t l1 = static_cast<uint64_t>(mid);
  uint64_t l2 = static_cast<uint64_t>(p1 >> 64) + static_cast<uint64_t>(p0) +
                static_cast<uint64_t>(mid >> 64);
  int n = static_cast<int>(l2 >> 62);
  u128 f = (static_cast<u128>((l2 << 2) | (l1 >> 62)) << 64) | ((l1 << 2) | (l0 >> 62));
  // Read as signed, a fraction of a half or more becomes negative and the
  // quarter turn count goes up by one.
  auto s = static_cast<__int128>(f);
  if (s < 0) n += 1;
  double hi = static_cast<double>(s);
  __int128 back;
  if (abs(hi) >= 0x1p126) {
    auto half = static_cast<__int128>(hi * 0.5);  // hi is even here; 2^127 does not fit
    back = s - half - half;
  } else {
    back = s - static_cast<__int128>(hi);
  }
  double lo = static_cast<double>(back);
  hi *= 0x1p-128;
  lo *= 0x1p-128;
  constexpr double kPio2Hi = 1.5707963267948966, kPio2Lo = 6.123233995736766e-17;
  double p, e1;
  two_prod(hi, kPio2Hi, &p, &e1);
  e1 += hi * kPio2Lo + lo * kPio2Hi;
  *y0 = p + e1;
  *y1 = e1 - (*y0 - p);
  if (x < 0) {
    *y0 = -*y0;
    *y1 = -*y1;
    n = -n;
  }
  return n & 3;
}

// Reduces x modulo pi/2 for 2^-27 < |x| < 2^20 * pi/2, with pi/2 split into
// 33-bit parts whose products with the multiple are exact.
int reduce_medium(double x, double* y0, double* y1) {
  constexpr double kInvPio2 = 6.36619772367581382433e-01;
  constexpr double kP1 = 1.57079632673412561417e+00, kP1t = 6.07710050650619224932e-11;
  constexpr double kP2 = 6.07710050630396597660e-11, kP2t = 2.02226624879595063154e-21;
  constexpr double kP3 = 2.02226624871116645580e-21, kP3t = 8.47842766036889956997e-32;
  double fn = trunc(x * kInvPio2 + (x < 0 ? -0.5 : 0.5));
  int n = static_cast<int>(fn);
  double r = x - fn * kP1;
  double w = fn * kP1t;
  double y = r - w;
  int j = biased_exponent(x);
  if (j - biased_exponent(y) > 16) {  // cancellation: take the next part of pi/2
    double t = r;
    w = fn * kP2;
    r = t - w;
    w = fn * kP2t - ((t - r) - w);
    y = r - w;
    if (j - biased_exponent(y) > 49) {
      t = r;
      w = fn * kP3;
      r = t - w;
      w = fn * kP3t - ((t - r) - w);
      y = r - w;
    }
  }
  *y0 = y;
  *y1 = (r - y) - w;
  return n & 3;
}

// ---------------------------------------------------------------------------
// Arc tangent on |x| <= 2^66 after reduction to |x| < 7/16.

constexpr double kAtanHi[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                               9.82793723247329054082e-01, 1.57079632679489655800e+00};
constexpr double kAtanLo[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                               1.39033110312309984516e-17, 6.12323399573676603587e-17};
constexpr double kAT[11] = {
    3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
    -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
    6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
    -3.65315727442169155270e-02, 1.62858201153657823623e-02};

}  // namespace

// ---------------------------------------------------------------------------

double trunc(double x) {
  uint64_t u = bits(x);
  int e = biased_exponent(x) - 1023;
  if (e >= 52) return x;                   // already whole, or NaN or infinite
  if (e < 0) return from_bits(u & kSign);  // +-0
  return from_bits(u & ~(kFrac >> e));
}

double ceil(double x) {
  double t = trunc(x);
  return t < x ? t + 1.0 : t;
}

double ldexp(double x, int e) {
  if (x == 0 || not_finite(x)) return x;
  // Larger steps first, so that only the last product can round.
  if (e > 1023) {
    x *= 0x1p1023;
    e -= 1023;
    if (e > 1023) {
      x *= 0x1p1023;
      e -= 1023;
      if (e > 1023) e = 1023;
    }
  } else if (e < -1022) {
    x *= 0x1p-969;  // 2^-1022 * 2^53 keeps the intermediate normal
    e += 969;
    if (e < -1022) {
      x *= 0x1p-969;
      e += 969;
      if (e < -1022) e = -1022;
    }
  }
  return x * pow2(e);
}

double fmod(double a, double b) {
  if (is_nan(a) || is_nan(b) || not_finite(a) || b == 0) return kNaN;
  if (not_finite(b)) return a;
  uint64_t ua = bits(a) & ~kSign, ub = bits(b) & ~kSign;
  if (ua < ub) return a;  // |a| < |b|: the order of the bits is that of the magnitudes
  double sign = bits(a) & kSign ? -1.0 : 1.0;
  // a = ma * 2^ea and b = mb * 2^eb with whole mantissas; ea >= eb.
  int ea = static_cast<int>(ua >> 52), eb = static_cast<int>(ub >> 52);
  uint64_t ma = ua & kFrac, mb = ub & kFrac;
  if (ea == 0)
    ea = 1;
  else
    ma |= uint64_t{1} << 52;
  if (eb == 0)
    eb = 1;
  else
    mb |= uint64_t{1} << 52;
  uint64_t r = ma % mb;
  for (int d = ea - eb; d > 0 && r != 0;) {
    int s = d < 11 ? d : 11;  // r < 2^53, so r << 11 stays in 64 bits
    r = (r << s) % mb;
    d -= s;
  }
  // r < mb < 2^53 converts exactly, and r * 2^(eb - 1075) is representable.
  return sign * ldexp(static_cast<double>(r), eb - 1075);
}

double sqrt(double x) {
  if (is_nan(x) || x == 0 || x == kInf) return x;
  if (x < 0) return kNaN;
  int scale = 0;
  if (biased_exponent(x) == 0) {  // subnormal: make it normal first
    x *= 0x1p54;
    scale = -27;
  }
  // x = m * 2^(2k) with m in [1, 4).
  int e = biased_exponent(x) - 1023;
  int k = e >> 1;  // floor(e / 2)
  double m = from_bits((bits(x) & kFrac) | (static_cast<uint64_t>(1023 + e - 2 * k) << 52));
  // Newton's step from above stays above the root; the estimate falls until
  // rounding stops it.
  double g = 0.5 * (1.0 + m);
  for (;;) {
    double next = 0.5 * (g + m / g);
    if (!(next < g)) break;
    g = next;
  }
  // The estimate may be one unit off; keep the neighbour whose square is
  // nearest to m, with the residuals m - c^2 formed exactly.
  double best = g, best_res = kInf;
  for (int i = -1; i <= 1; ++i) {
    double c = from_bits(bits(g) + static_cast<uint64_t>(static_cast<int64_t>(i)));
    double hi, lo;
    two_prod(c, c, &hi, &lo);
    double res = abs((m - hi) - lo);
    if (res < best_res) best = c, best_res = res;
  }
  return ldexp(best, k + scale);
}

double sin(double x) {
  if (not_finite(x)) return x - x;  // NaN for NaN and the infinities
  double ax = abs(x);
  if (ax <= 0.7853981633974483) {
    if (ax < 0x1p-27) return x;
    return k_sin(x, 0.0, false);
  }
  double y0, y1;
  int n = ax < 1647099.3291652855 ? reduce_medium(x, &y0, &y1) : reduce_large(x, &y0, &y1);
  switch (n) {
    case 0:
      return k_sin(y0, y1, true);
    case 1:
      return k_cos(y0, y1);
    case 2:
      return -k_sin(y0, y1, true);
    default:
      return -k_cos(y0, y1);
  }
}

double atan(double x) {
  if (is_nan(x)) return x;
  double ax = abs(x);
  bool neg = x < 0;
  if (ax >= 0x1p66) return neg ? -(kAtanHi[3] + kAtanLo[3]) : kAtanHi[3] + kAtanLo[3];
  int id;
  if (ax < 0.4375) {
    if (ax < 0x1p-27) return x;
    id = -1;
  } else if (ax < 0.6875) {
    id = 0;
    x = (2.0 * ax - 1.0) / (2.0 + ax);
  } else if (ax < 1.1875) {
    id = 1;
    x = (ax - 1.0) / (ax + 1.0);
  } else if (ax < 2.4375) {
    id = 2;
    x = (ax - 1.5) / (1.0 + 1.5 * ax);
  } else {
    id = 3;
    x = -1.0 / ax;
  }
  double z = x * x;
  double w = z * z;
  double s1 =
      z * (kAT[0] + w * (kAT[2] + w * (kAT[4] + w * (kAT[6] + w * (kAT[8] + w * kAT[10])))));
  double s2 = w * (kAT[1] + w * (kAT[3] + w * (kAT[5] + w * (kAT[7] + w * kAT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  double r = kAtanHi[id] - ((x * (s1 + s2) - kAtanLo[id]) - x);
  return neg ? -r : r;
}

double atan2(double y, double x) {
  constexpr double kPiLo = 1.2246467991473531772e-16;
  if (is_nan(x) || is_nan(y)) return x + y;
  if (x == 1.0) return atan(y);
  bool y_neg = bits(y) & kSign, x_neg = bits(x) & kSign;
  if (y == 0) return x_neg ? kPi : y;  // +pi on the negative side, never -pi
  if (x == 0) return y_neg ? -kHalfPi : kHalfPi;
  if (x == kInf || x == -kInf) {
    if (y == kInf || y == -kInf) {
      double a = x_neg ? 3 * 0.7853981633974483 : 0.7853981633974483;
      return y_neg ? -a : a;
    }
    if (!x_neg) return y_neg ? -0.0 : 0.0;
    return y_neg ? -kPi : kPi;
  }
  if (y == kInf || y == -kInf) return y_neg ? -kHalfPi : kHalfPi;
  int k = biased_exponent(y) - biased_exponent(x);
  double z;
  if (k > 60) {
    z = kHalfPi + 0.5 * kPiLo;  // |y / x| beyond 2^60: a quarter turn either way
    x_neg = false;
  } else if (x_neg && k < -60) {
    z = 0.0;
  } else {
    z = atan(abs(y / x));
  }
  if (!x_neg) return y_neg ? -z : z;
  double r = kPi - (z - kPiLo);
  return y_neg ? -r : r;
}

double exp(double x) {
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kInvLn2 = 1.44269504088896338700e+00;
  constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03,
                   P3 = 6.61375632143793436117e-05, P4 = -1.65339022054652515390e-06,
                   P5 = 4.13813679705723846039e-08;
  if (is_nan(x)) return x;
  if (x > 709.9) return kInf;
  if (x < -745.2) return 0.0;
  double ax = abs(x);
  if (ax < 0x1p-28) return 1.0 + x;
  // x = k ln2 + r with |r| <= ln2 / 2; k ln2 is carried as hi - lo.
  double hi = x, lo = 0.0;
  int k = 0;
  if (ax > 0.5 * 0.6931471805599453) {
    if (ax < 1.5 * 0.6931471805599453) {
      k = x < 0 ? -1 : 1;
    } else {
      k = static_cast<int>(kInvLn2 * x + (x < 0 ? -0.5 : 0.5));
    }
    hi = x - k * kLn2Hi;  // exact: kLn2Hi has its low bits clear
    lo = k * kLn2Lo;
  }
  double r = hi - lo;
  double t = r * r;
  double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
  if (k == 0) return 1.0 - ((r * c) / (c - 2.0) - r);
  double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
  if (k > 1023) return y * 2.0 * 0x1p1023;
  if (k >= -1021) return y * pow2(k);
  return y * pow2(k + 1000) * 0x1p-1000;
}

double ln(double x) {
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01,
                   Lg3 = 2.857142874366239149e-01, Lg4 = 2.222219843214978396e-01,
                   Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                   Lg7 = 1.479819860511658591e-01;
  if (is_nan(x)) return x;
  if (x < 0) return kNaN;
  if (x == 0) return -kInf;
  if (x == kInf) return x;
  int k = 0;
  if (biased_exponent(x) == 0) {  // subnormal
    x *= 0x1p54;
    k = -54;
  }
  uint64_t u = bits(x);
  auto hx = static_cast<uint32_t>(u >> 32);
  k += static_cast<int>(hx >> 20) - 1023;
  hx &= 0x000fffff;
  // Scale x to [sqrt(2)/2, sqrt(2)) and x = 2^k (1 + f).
  uint32_t i = (hx + 0x95f64) & 0x100000;
  x = from_bits((static_cast<uint64_t>(hx | (i ^ 0x3ff00000)) << 32) | (u & 0xffffffff));
  k += static_cast<int>(i >> 20);
  double f = x - 1.0;
  double dk = k;
  if ((0x000fffff & (2 + hx)) < 3) {  // |f| < 2^-20
    if (f == 0) return k == 0 ? 0.0 : dk * kLn2Hi + dk * kLn2Lo;
    double r = f * f * (0.5 - 0.33333333333333333 * f);
    if (k == 0) return f - r;
    return dk * kLn2Hi - ((r - dk * kLn2Lo) - f);
  }
  double s = f / (2.0 + f);
  double z = s * s;
  double w = z * z;
  auto ii = static_cast<int32_t>(hx) - 0x6147a;
  auto jj = 0x6b851 - static_cast<int32_t>(hx);
  double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
  double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
  double r = t2 + t1;
  if ((ii | jj) > 0) {
    double hfsq = 0.5 * f * f;
    if (k == 0) return f - (hfsq - s * (hfsq + r));
    return dk * kLn2Hi - ((hfsq - (s * (hfsq + r) + dk * kLn2Lo)) - f);
  }
  if (k == 0) return f - s * (f - r);
  return dk * kLn2Hi - ((s * (f - r) - dk * kLn2Lo) - f);
}

double powf(double a, double b) {
  if (is_nan(b)) return b;
  double ab = abs(b);
  if (ab <= 1024 && trunc(b) == b) {
    auto n = static_cast<uint32_t>(ab);
    // One product after the other: the roundings wander off as a random
    // walk, about sqrt(|b|) units at most in practice.
    auto power = [](double base, uint32_t count) {
      double r = 1.0;
      for (uint32_t i = 0; i < count; ++i) r *= base;
      return r;
    };
    if (b >= 0) return power(a, n);
    // The rounding of 1 / a would be raised to the power |b| along with a;
    // the reciprocal of a^|b| rounds once more instead. Only where a^|b|
    // leaves the normal range is 1 / a multiplied up.
    double p = power(a, n);
    if (!not_finite(p) && abs(p) >= 0x1p-1022) return 1.0 / p;
    return power(1.0 / a, n);
  }
  if (a < 0) return kNaN;
  if (a == 0) return b > 0 ? 0.0 : kInf;
  return exp(b * ln(a));
}

}  // namespace math
