#include "std/text/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

// Distance in representable doubles; 0 for two NaNs, huge across signs.
uint64_t ulps(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : ~uint64_t{0};
  auto key = [](double x) {
    auto u = std::bit_cast<int64_t>(x);
    return u < 0 ? std::numeric_limits<int64_t>::min() - u : u;  // monotone in x
  };
  int64_t ka = key(a), kb = key(b);
  return ka > kb ? static_cast<uint64_t>(ka) - static_cast<uint64_t>(kb)
                 : static_cast<uint64_t>(kb) - static_cast<uint64_t>(ka);
}

// Same value and same sign of zero (or both NaN).
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

#define EXPECT_SAME(a, b) EXPECT_PRED2(same, a, b)

// A double with a random sign-free magnitude spread evenly over binary
// exponents lo..hi.
double log_uniform(std::mt19937_64& rng, int lo, int hi) {
  std::uniform_int_distribution<int> e(lo, hi);
  std::uniform_real_distribution<double> m(1.0, 2.0);
  return std::ldexp(m(rng), e(rng));
}

// Compares f with the reference over n samples from gen, allowing tol ulps.
template <class F, class R, class G>
void agree(const char* what, F f, R ref, G gen, int n, uint64_t tol) {
  std::mt19937_64 rng(12345);
  uint64_t worst = 0;
  double worst_x = 0;
  for (int i = 0; i < n; ++i) {
    double x = gen(rng);
    uint64_t d = ulps(f(x), ref(x));
    if (d > worst) worst = d, worst_x = x;
  }
  EXPECT_LE(worst, tol) << what << ": worst at x = " << worst_x << " (" << f(worst_x) << " vs "
                        << ref(worst_x) << ")";
}

TEST(Math, SqrtSpecialValues) {
  EXPECT_SAME(math::sqrt(0.0), 0.0);
  EXPECT_SAME(math::sqrt(-0.0), -0.0);
  EXPECT_SAME(math::sqrt(-1.0), kNaN);
  EXPECT_SAME(math::sqrt(-kInf), kNaN);
  EXPECT_SAME(math::sqrt(-kDenormMin), kNaN);
  EXPECT_SAME(math::sqrt(kInf), kInf);
  EXPECT_SAME(math::sqrt(kNaN), kNaN);
  EXPECT_SAME(math::sqrt(4.0), 2.0);
  EXPECT_SAME(math::sqrt(2.0), 1.4142135623730951);
  EXPECT_SAME(math::sqrt(kDenormMin), 0x1p-537);
  EXPECT_SAME(math::sqrt(0x1p-1073), std::sqrt(0x1p-1073));
  EXPECT_SAME(math::sqrt(std::numeric_limits<double>::max()),
              std::sqrt(std::numeric_limits<double>::max()));
}

TEST(Math, SqrtAgreesWithTheLibrary) {
  agree(
      "sqrt", math::sqrt, [](double x) { return std::sqrt(x); },
      [](std::mt19937_64& r) { return log_uniform(r, -1074, 1023); }, 200000, 0);
  agree(
      "sqrt of squares", math::sqrt, [](double x) { return std::sqrt(x); },
      [](std::mt19937_64& r) {
        double y = static_cast<double>(r() >> 38);
        return y * y;
      },
      20000, 0);
}

TEST(Math, SinSpecialValues) {
  EXPECT_SAME(math::sin(0.0), 0.0);
  EXPECT_SAME(math::sin(-0.0), -0.0);
  EXPECT_SAME(math::sin(1e-300), 1e-300);
  EXPECT_SAME(math::sin(kInf), kNaN);
  EXPECT_SAME(math::sin(-kInf), kNaN);
  EXPECT_SAME(math::sin(kNaN), kNaN);
  EXPECT_SAME(math::sin(math::kPi), 1.2246467991473532e-16);  // pi as a double is not pi
  EXPECT_SAME(math::sin(math::kHalfPi), 1.0);
  EXPECT_SAME(math::cos(0.0), 1.0);
  // The argument nearest a multiple of pi/2 among all doubles.
  double hard = std::ldexp(6381956970095103.0, 797);
  EXPECT_LE(ulps(math::sin(hard), std::sin(hard)), 1u);
}

TEST(Math, SinAgreesWithTheLibrary) {
  agree(
      "sin small", math::sin, [](double x) { return std::sin(x); },
      [](std::mt19937_64& r) { return std::uniform_real_distribution<double>(-7, 7)(r); }, 200000,
      1);
  agree(
      "sin medium", math::sin, [](double x) { return std::sin(x); },
      [](std::mt19937_64& r) { return std::uniform_real_distribution<double>(-2e6, 2e6)(r); },
      100000, 1);
  agree(
      "sin large", math::sin, [](double x) { return std::sin(x); },
      [](std::mt19937_64& r) { return (r() & 1 ? -1 : 1) * log_uniform(r, 20, 1023); }, 100000, 1);
  agree(
      "sin tiny", math::sin, [](double x) { return std::sin(x); },
      [](std::mt19937_64& r) { return log_uniform(r, -1074, 0); }, 50000, 1);
  // Near multiples of pi/2, where the reduction loses the most.
  agree(
      "sin near k pi/2", math::sin, [](double x) { return std::sin(x); },
      [](std::mt19937_64& r) {
        double k = static_cast<double>(r() % 2000000);
        return std::nextafter(k * 1.5707963267948966, (r() & 1) ? kInf : -kInf);
      },
      50000, 1);
}

TEST(Math, CosIsSineAQuarterTurnOn) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 10000; ++i) {
    double x = std::uniform_real_distribution<double>(-10, 10)(rng);
    EXPECT_NEAR(math::cos(x), std::cos(x), 4e-15) << x;
  }
}

TEST(Math, AtanAndAtan2SpecialValues) {
  const double pi = math::kPi, h = math::kHalfPi, q = 0.7853981633974483;
  EXPECT_SAME(math::atan(kInf), h);
  EXPECT_SAME(math::atan(-kInf), -h);
  EXPECT_SAME(math::atan(0.0), 0.0);
  EXPECT_SAME(math::atan(-0.0), -0.0);
  EXPECT_SAME(math::atan(kNaN), kNaN);
  EXPECT_SAME(math::atan(1.0), q);

  struct Case {
    double y, x, want;
  } cases[] = {
      {0.0, 1.0, 0.0},    {-0.0, 1.0, -0.0},    {0.0, 0.0, 0.0},       {-0.0, 0.0, -0.0},
      {0.0, -1.0, pi},    {-0.0, -1.0, pi},     {0.0, -0.0, pi},       {-0.0, -0.0, pi},
      {1.0, 0.0, h},      {-1.0, 0.0, -h},      {1.0, -0.0, h},        {-1.0, -0.0, -h},
      {kInf, kInf, q},    {-kInf, kInf, -q},    {kInf, -kInf, 3 * q},  {-kInf, -kInf, -3 * q},
      {1.0, kInf, 0.0},   {-1.0, kInf, -0.0},   {1.0, -kInf, pi},      {-1.0, -kInf, -pi},
      {kInf, 5.0, h},     {-kInf, -5.0, -h},    {1.0, 1.0, q},         {-1.0, -1.0, -3 * q},
      {1e300, 1e-300, h}, {1e-300, -1e300, pi}, {-1e300, -1e-300, -h}, {kNaN, 1.0, kNaN},
      {1.0, kNaN, kNaN},
  };
  for (const auto& c : cases) {
    double got = math::atan2(c.y, c.x);
    EXPECT_SAME(got, c.want) << "atan2(" << c.y << ", " << c.x << ") = " << got;
    if (!std::isnan(got)) {
      EXPECT_GT(got, -pi - 1e-15);
      EXPECT_LE(got, pi);
    }
  }
}

TEST(Math, AtanAgreesWithTheLibrary) {
  agree(
      "atan", math::atan, [](double x) { return std::atan(x); },
      [](std::mt19937_64& r) { return (r() & 1 ? -1 : 1) * log_uniform(r, -40, 80); }, 200000, 1);
  agree(
      "atan near 1", math::atan, [](double x) { return std::atan(x); },
      [](std::mt19937_64& r) { return std::uniform_real_distribution<double>(-3, 3)(r); }, 200000,
      1);
}

TEST(Math, Atan2AgreesWithTheLibrary) {
  std::mt19937_64 rng(99);
  uint64_t worst = 0;
  for (int i = 0; i < 200000; ++i) {
    double y = (rng() & 1 ? -1 : 1) * log_uniform(rng, -30, 30);
    double x = (rng() & 1 ? -1 : 1) * log_uniform(rng, -30, 30);
    uint64_t d = ulps(math::atan2(y, x), std::atan2(y, x));
    if (d > worst) worst = d;
  }
  EXPECT_LE(worst, 2u);
}

TEST(Math, LnAndExpSpecialValues) {
  EXPECT_SAME(math::ln(1.0), 0.0);
  EXPECT_SAME(math::ln(0.0), -kInf);
  EXPECT_SAME(math::ln(-0.0), -kInf);
  EXPECT_SAME(math::ln(-1.0), kNaN);
  EXPECT_SAME(math::ln(-kInf), kNaN);
  EXPECT_SAME(math::ln(kInf), kInf);
  EXPECT_SAME(math::ln(kNaN), kNaN);
  EXPECT_SAME(math::ln(2.0), 0.6931471805599453);
  EXPECT_SAME(math::ln(kDenormMin), std::log(kDenormMin));

  EXPECT_SAME(math::exp(0.0), 1.0);
  EXPECT_SAME(math::exp(-0.0), 1.0);
  EXPECT_LE(ulps(math::exp(1.0), 2.718281828459045), 1u);
  EXPECT_SAME(math::exp(kNaN), kNaN);
  EXPECT_SAME(math::exp(kInf), kInf);
  EXPECT_SAME(math::exp(-kInf), 0.0);
  EXPECT_SAME(math::exp(709.91), kInf);
  EXPECT_SAME(math::exp(709.85), kInf);  // beyond the largest double anyway
  EXPECT_LE(ulps(math::exp(709.78), std::exp(709.78)), 1u);
  EXPECT_SAME(math::exp(-745.21), 0.0);
  EXPECT_SAME(math::exp(-745.1), std::exp(-745.1));  // the smallest subnormal
  EXPECT_LE(ulps(math::exp(-740.0), std::exp(-740.0)), 1u);
}

TEST(Math, LnAndExpAgreeWithTheLibrary) {
  agree(
      "ln", math::ln, [](double x) { return std::log(x); },
      [](std::mt19937_64& r) { return log_uniform(r, -1074, 1023); }, 200000, 1);
  agree(
      "ln near 1", math::ln, [](double x) { return std::log(x); },
      [](std::mt19937_64& r) { return std::uniform_real_distribution<double>(0.5, 2)(r); }, 200000,
      1);
  agree(
      "exp", math::exp, [](double x) { return std::exp(x); },
      [](std::mt19937_64& r) { return std::uniform_real_distribution<double>(-745, 709.7)(r); },
      200000, 1);
  agree(
      "exp small", math::exp, [](double x) { return std::exp(x); },
      [](std::mt19937_64& r) { return (r() & 1 ? -1 : 1) * log_uniform(r, -60, 0); }, 100000, 1);
}

TEST(Math, PowfSpecialValues) {
  struct Case {
    double a, b, want;
  } cases[] = {
      {2, 10, 1024},         {2, -2, 0.25},    {-2, 3, -8},        {-2, -3, -0.125},
      {3, 20, 3486784401.0}, {kNaN, 0, 1},     {0, 0, 1},          {-2, 0.5, kNaN},
      {-8, 1.0 / 3, kNaN},   {0, 3, 0},        {-0.0, 3, -0.0},    {0, -1, kInf},
      {-0.0, -1, -kInf},     {0, 0.5, 0},      {0, -0.5, kInf},    {0, kInf, 0},
      {0, -kInf, kInf},      {0, kNaN, kNaN},  {2, kNaN, kNaN},    {kNaN, 0.5, kNaN},
      {kInf, 0.5, kInf},     {kInf, -0.5, 0},  {2, 1e6, kInf},     {0.5, 1e6, 0},
      {-2, kInf, kNaN},      {1e200, 2, kInf}, {1e-200, -2, kInf}, {10, -400, 0},
  };
  for (const auto& c : cases)
    EXPECT_SAME(math::powf(c.a, c.b), c.want) << "powf(" << c.a << ", " << c.b << ")";
  // Results below the normal range go through 1/a.
  EXPECT_LE(ulps(math::powf(10, -310), std::pow(10, -310)), 2u);
  EXPECT_SAME(math::powf(2, -1024), 0x1p-1024);
}

TEST(Math, PowfAgreesWithTheLibrary) {
  // Integral exponents by multiplication: the roundings add up as a random
  // walk over |b| products.
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    double a = std::uniform_real_distribution<double>(0.5, 2)(rng) * (rng() & 1 ? -1 : 1);
    double b = static_cast<double>(static_cast<int>(rng() % 2049) - 1024);
    double want = std::pow(a, b);
    if (std::abs(want) < 0x1p-1022 || std::isinf(want)) continue;
    EXPECT_LE(ulps(math::powf(a, b), want), 2 + 4 * static_cast<uint64_t>(std::sqrt(std::abs(b))))
        << a << "^" << b;
  }
  // Other exponents as exp(b ln a): the error grows with |b ln a|.
  const double exps[] = {2.4, 1 / 2.4, 1.0 / 3, 4.0 / 3, 0.25, -0.75, 1.5, 3.25, 1e-3};
  for (int i = 0; i < 50000; ++i) {
    double a = rng() & 1 ? std::uniform_real_distribution<double>(0, 1)(rng)
                         : std::uniform_real_distribution<double>(1, 8192)(rng);
    double b = exps[rng() % std::size(exps)];
    double want = std::pow(a, b);
    uint64_t tol = 2 + static_cast<uint64_t>(2 * std::abs(b * std::log(a)));
    EXPECT_LE(ulps(math::powf(a, b), want), tol) << a << "^" << b;
  }
}

TEST(Math, TruncAndCeil) {
  struct Case {
    double x, trunc, ceil;
  } cases[] = {
      {2.7, 2, 3},
      {-2.7, -2, -2},
      {0.5, 0.0, 1},
      {-0.5, -0.0, -0.0},
      {0.0, 0.0, 0.0},
      {-0.0, -0.0, -0.0},
      {2.0, 2, 2},
      {-3.0, -3, -3},
      {kDenormMin, 0.0, 1},
      {-kDenormMin, -0.0, -0.0},
      {4503599627370495.5, 4503599627370495, 4503599627370496},
      {-4503599627370495.5, -4503599627370495, -4503599627370495},
      {1e300, 1e300, 1e300},
      {kInf, kInf, kInf},
      {-kInf, -kInf, -kInf},
      {kNaN, kNaN, kNaN},
  };
  for (const auto& c : cases) {
    EXPECT_SAME(math::trunc(c.x), c.trunc) << c.x;
    EXPECT_SAME(math::ceil(c.x), c.ceil) << c.x;
  }
  agree(
      "trunc", math::trunc, [](double x) { return std::trunc(x); },
      [](std::mt19937_64& r) { return (r() & 1 ? -1 : 1) * log_uniform(r, -3, 60); }, 100000, 0);
  agree(
      "ceil", math::ceil, [](double x) { return std::ceil(x); },
      [](std::mt19937_64& r) { return (r() & 1 ? -1 : 1) * log_uniform(r, -3, 60); }, 100000, 0);
}

TEST(Math, FmodIsExact) {
  struct Case {
    double a, b, want;
  } cases[] = {
      {5.5, 2, 1.5},
      {-5.5, 2, -1.5},
      {5.5, -2, 1.5},
      {-5.5, -2, -1.5},
      {1, 0.1, 0.09999999999999995},
      {6, 3, 0},
      {-6, 3, -0.0},
      {-0.0, 1, -0.0},
      {3, 3, 0},
      {-3, -3, -0.0},
      {1, 3, 1},
      {-1, 3, -1},
      {1, kInf, 1},
      {-1, -kInf, -1},
      {kInf, 1, kNaN},
      {-kInf, kInf, kNaN},
      {1, 0, kNaN},
      {1, -0.0, kNaN},
      {kNaN, 1, kNaN},
      {1, kNaN, kNaN},
      {1e300, 3, std::fmod(1e300, 3)},
      {kDenormMin * 7, kDenormMin * 2, kDenormMin},
      {1.7976931348623157e308, kDenormMin * 3, std::fmod(1.7976931348623157e308, kDenormMin * 3)},
  };
  for (const auto& c : cases)
    EXPECT_SAME(math::fmod(c.a, c.b), c.want) << "fmod(" << c.a << ", " << c.b << ")";
  std::mt19937_64 rng(11);
  for (int i = 0; i < 200000; ++i) {
    double a = (rng() & 1 ? -1 : 1) * log_uniform(rng, -1074, 1023);
    double b = (rng() & 1 ? -1 : 1) * log_uniform(rng, -1074, 1023);
    ASSERT_PRED2(same, math::fmod(a, b), std::fmod(a, b)) << "fmod(" << a << ", " << b << ")";
  }
}

TEST(Math, LdexpRoundsOnce) {
  EXPECT_SAME(math::ldexp(0.0, 5), 0.0);
  EXPECT_SAME(math::ldexp(-0.0, -5), -0.0);
  EXPECT_SAME(math::ldexp(kInf, -5000), kInf);
  EXPECT_SAME(math::ldexp(kNaN, 3), kNaN);
  EXPECT_SAME(math::ldexp(1.0, -1074), kDenormMin);
  EXPECT_SAME(math::ldexp(1.0, -1075), 0.0);  // a tie goes to even
  EXPECT_SAME(math::ldexp(1.5, -1075), kDenormMin);
  EXPECT_SAME(math::ldexp(1.0, 1024), kInf);
  EXPECT_SAME(math::ldexp(-1.0, 1024), -kInf);
  EXPECT_SAME(math::ldexp(kDenormMin, 2097), 0x1p1023);
  EXPECT_SAME(math::ldexp(kDenormMin, 2098), kInf);
  EXPECT_SAME(math::ldexp(0x1p1023, -2097), kDenormMin);
  EXPECT_SAME(math::ldexp(3.0, 1 << 30), kInf);
  EXPECT_SAME(math::ldexp(3.0, -(1 << 30)), 0.0);
  std::mt19937_64 rng(3);
  for (int i = 0; i < 200000; ++i) {
    double x = (rng() & 1 ? -1 : 1) * log_uniform(rng, -1074, 1023);
    int e = static_cast<int>(rng() % 4401) - 2200;
    ASSERT_PRED2(same, math::ldexp(x, e), std::ldexp(x, e)) << x << " * 2^" << e;
  }
}

}  // namespace
