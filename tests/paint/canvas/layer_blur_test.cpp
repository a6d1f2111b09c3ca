// Tests of the blurs: the box-blur line kernel against a plain three-pass
// reference, its ranged form, the budgeted choice, the box-limited blur and
// its checking mode, the fast blurs, and every path against a Gaussian.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "paint/canvas/layer.h"
#include "pixel_support.h"

using namespace layer;
using pixel_test::byte_of;

namespace {

struct Scratch {
  std::vector<uint64_t> v;
  explicit Scratch(uint64_t n) : v(bx_scratch_bytes(n) / 8 + 1) {}
  uint64_t* p() { return v.data(); }
};

// Three box passes over one channel with the windows of the kernel, samples
// beyond the line counting as 0, then the sum divided by D to nearest.
std::vector<double> ref_box3(const std::vector<double>& in, int64_t d) {
  int64_t h = d / 2, n = static_cast<int64_t>(in.size());
  int64_t win[3][2];
  if (d % 2) {
    for (auto& w : win) w[0] = -h, w[1] = h;
  } else {
    win[0][0] = -h, win[0][1] = h - 1, win[1][0] = 1 - h, win[1][1] = h, win[2][0] = -h,
    win[2][1] = h;
  }
  std::vector<double> a = in;
  for (auto& w : win) {
    std::vector<double> b(n, 0.0);
    for (int64_t i = 0; i < n; i++)
      for (int64_t j = i + w[0]; j <= i + w[1]; j++)
        if (j >= 0 && j < n) b[i] += a[j];
    a = b;
  }
  double D = d % 2 ? double(d) * d * d : double(d) * d * (d + 1);
  for (double& v : a) v /= D;
  return a;
}

// A normalised Gaussian of one channel along one line (zero beyond it).
std::vector<double> ref_gauss(const std::vector<double>& in, double sigma) {
  int64_t n = static_cast<int64_t>(in.size()), r = static_cast<int64_t>(std::ceil(sigma * 4));
  std::vector<double> out(n, 0.0);
  double norm = 0;
  for (int64_t j = -r; j <= r; j++) norm += std::exp(-(j * j) / (2 * sigma * sigma));
  for (int64_t i = 0; i < n; i++)
    for (int64_t j = -r; j <= r; j++)
      if (i + j >= 0 && i + j < n) out[i] += in[i + j] * std::exp(-(j * j) / (2 * sigma * sigma));
  for (double& v : out) v /= norm;
  return out;
}

// A w x h layer holding an opaque square and a translucent disc.
std::vector<uint32_t> test_image(uint64_t w, uint64_t h) {
  std::vector<uint32_t> img(w * h, 0);
  for (uint64_t y = 0; y < h; y++)
    for (uint64_t x = 0; x < w; x++) {
      if (x >= w / 5 && x < w / 2 && y >= h / 4 && y < h / 2) img[y * w + x] = 0xFF2040C0u;
      double dx = x - 0.7 * w, dy = y - 0.6 * h;
      if (dx * dx + dy * dy < 0.04 * w * w) img[y * w + x] = 0x80806000u;
    }
  return img;
}

// The largest difference, over all channels and pixels, between a blurred
// image and the separable reference blur (rows, then columns) of `img`.
template <typename LineFn>
double max_error(const std::vector<uint32_t>& img, const std::vector<uint32_t>& got, uint64_t w,
                 uint64_t h, LineFn line) {
  double worst = 0;
  for (int c = 0; c < 4; c++) {
    std::vector<double> plane(w * h);
    for (uint64_t i = 0; i < w * h; i++) plane[i] = byte_of(img[i], c);
    for (uint64_t y = 0; y < h; y++) {
      std::vector<double> row(plane.begin() + y * w, plane.begin() + (y + 1) * w);
      row = line(row);
      for (uint64_t x = 0; x < w; x++) plane[y * w + x] = row[x];
    }
    for (uint64_t x = 0; x < w; x++) {
      std::vector<double> col(h);
      for (uint64_t y = 0; y < h; y++) col[y] = plane[y * w + x];
      col = line(col);
      for (uint64_t y = 0; y < h; y++) plane[y * w + x] = col[y];
    }
    for (uint64_t i = 0; i < w * h; i++)
      worst = std::max(worst, std::fabs(plane[i] - byte_of(got[i], c)));
  }
  return worst;
}

std::vector<uint32_t> channel_line(const std::vector<uint32_t>& v) {
  std::vector<uint32_t> out(v.size());
  for (size_t i = 0; i < v.size(); i++) out[i] = v[i] * 0x01010101u;
  return out;
}

}  // namespace

TEST(BoxKernel, SpecExamples) {
  struct Case {
    uint64_t d;
    std::vector<uint32_t> in, want;
  } cases[] = {
      {2, {0, 0, 0, 255, 0, 0, 0}, {0, 21, 64, 85, 64, 21, 0}},
      {3, {0, 0, 0, 0, 255, 0, 0, 0, 0}, {0, 9, 28, 57, 66, 57, 28, 9, 0}},
      {4,
       {0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0},
       {0, 3, 10, 19, 32, 41, 45, 41, 32, 19, 10, 3, 0}},
      {2, std::vector<uint32_t>(8, 255), {149, 234, 255, 255, 255, 255, 212, 127}},
      {3, std::vector<uint32_t>(5, 255), {123, 208, 236, 208, 123}},
  };
  for (const Case& k : cases) {
    std::vector<uint32_t> line = channel_line(k.in);
    Scratch s(line.size());
    bx_line(line.data(), 4, line.size(), k.d, s.p());
    EXPECT_EQ(line, channel_line(k.want)) << "d " << k.d;
  }
  // d = 1 changes nothing; a transparent line is not rewritten.
  pixel_test::Rng rng(1);
  std::vector<uint32_t> line(50);
  for (uint32_t& v : line) v = rng.premul();
  std::vector<uint32_t> before = line;
  Scratch s(50);
  bx_line(line.data(), 4, 50, 1, s.p());
  EXPECT_EQ(line, before);
}

// Against the plain three-pass reference, for lines of random pixels and box
// sizes on both paths: the wide path divides exactly, rounding halves up; the
// fixed-point reciprocal of the lane path is 2^32 / D rounded, so a value
// near a half may round either way, but never by more than one.
TEST(BoxKernel, MatchesThreePassReference) {
  pixel_test::Rng rng(2);
  for (uint64_t d : {1u, 2u, 3u, 4u, 7u, 10u, 31u, 64u, 127u, 254u, 255u, 300u, 1000u}) {
    for (uint64_t n : {1u, 5u, 40u, 333u}) {
      std::vector<uint32_t> line(n);
      for (uint32_t& v : line) v = rng.premul();
      std::vector<uint32_t> out = line;
      Scratch s(n);
      bx_line(out.data(), 4, n, d, s.p());
      for (int c = 0; c < 4; c++) {
        std::vector<double> ch(n);
        for (uint64_t i = 0; i < n; i++) ch[i] = byte_of(line[i], c);
        std::vector<double> ref = ref_box3(ch, static_cast<int64_t>(d));
        for (uint64_t i = 0; i < n; i++) {
          double exact = std::floor(ref[i] + 0.5);
          double got = byte_of(out[i], c);
          ASSERT_TRUE(got == exact || (d <= 254 && std::fabs(got - exact) == 1))
              << "d " << d << " n " << n << " i " << i << " got " << got << " ref " << ref[i];
          ASSERT_LE(got, byte_of(line[i] | 0xFFFFFFFFu, c));
        }
      }
    }
  }
  // A fully opaque line longer than 3d keeps 255 in its middle.
  for (uint64_t d = 1; d <= 1000; d += (d < 20 ? 1 : 37)) {
    uint64_t n = 3 * d + 3;
    std::vector<uint32_t> line(n, 0xFFFFFFFFu);
    Scratch s(n);
    bx_line(line.data(), 4, n, d, s.p());
    ASSERT_EQ(line[n / 2], 0xFFFFFFFFu) << d;
  }
}

// The passes of the interface, run in the order of the line blur, give the
// line blur's pixels.
TEST(BoxKernel, PassesComposeTheLineBlur) {
  pixel_test::Rng rng(8);
  for (uint64_t d : {2u, 5u, 12u}) {
    uint64_t n = 60;
    std::vector<uint32_t> line(n);
    for (uint32_t& v : line) v = rng.premul();
    std::vector<uint32_t> want = line;
    Scratch s(n);
    bx_line(want.data(), 4, n, d, s.p());
    std::vector<uint64_t> P(n), L(n), H(n), L2(n), H2(n);
    for (uint64_t i = 0; i < n; i++)
      for (int c = 0; c < 4; c++) P[i] |= uint64_t{byte_of(line[i], c)} << (16 * c);
    auto h = static_cast<int64_t>(d / 2);
    bool odd = d % 2 == 1;
    bx_pass1(P.data(), L.data(), H.data(), n, -h, odd ? h : h - 1);
    bx_pass(L.data(), L2.data(), n, odd ? -h : 1 - h, h);
    bx_pass(H.data(), H2.data(), n, odd ? -h : 1 - h, h);
    bx_pass(L2.data(), L.data(), n, -h, h);
    bx_pass(H2.data(), H.data(), n, -h, h);
    uint64_t D = odd ? d * d * d : d * d * (d + 1);
    uint64_t R = ((uint64_t{1} << 33) + D) / (2 * D);
    auto ch = [&](uint64_t sum) { return static_cast<uint32_t>((sum * R + (1ull << 31)) >> 32); };
    for (uint64_t i = 0; i < n; i++) {
      uint32_t px = ch(L[i] & 0xFFFFFFFF) | ch(L[i] >> 32) << 8 | ch(H[i] & 0xFFFFFFFF) << 16 |
                    ch(H[i] >> 32) << 24;
      ASSERT_EQ(px, want[i]) << "d " << d << " at " << i;
    }
  }
}

TEST(BoxKernel, RangedMatchesWhole) {
  pixel_test::Rng rng(4);
  for (uint64_t d : {1u, 2u, 3u, 6u, 9u, 50u, 254u}) {
    uint64_t n = 97;
    std::vector<uint32_t> line(n);
    for (uint32_t& v : line) v = rng.premul();
    std::vector<uint32_t> whole = line;
    Scratch s(n);
    bx_line(whole.data(), 4, n, d, s.p());
    for (auto [lo, hi] : {std::pair<int64_t, int64_t>{0, 96},
                          {0, 0},
                          {96, 96},
                          {10, 20},
                          {0, 5},
                          {90, 96},
                          {48, 48}}) {
      std::vector<uint32_t> part = line;
      bx_line_r(part.data(), 4, n, d, s.p(), lo, hi);
      for (int64_t i = 0; i < static_cast<int64_t>(n); i++)
        ASSERT_EQ(part[i], (i >= lo && i <= hi) ? whole[i] : line[i])
            << "d " << d << " range " << lo << ".." << hi << " at " << i;
    }
  }
  BoxReach r;
  bx_reach(100, 4, 10, 20, &r);
  EXPECT_EQ(r.third_lo, 8);
  EXPECT_EQ(r.third_hi, 22);
  EXPECT_EQ(r.second_lo, 7);
  EXPECT_EQ(r.second_hi, 24);
  EXPECT_EQ(r.first_lo, 5);
  EXPECT_EQ(r.first_hi, 25);
}

TEST(Blur, BoxSizesAndBudget) {
  EXPECT_EQ(lyr_blur_box_size(0.25), 0);
  EXPECT_EQ(lyr_blur_box_size(0.266), 1);
  EXPECT_EQ(lyr_blur_box_size(1), 2);
  EXPECT_EQ(lyr_blur_box_size(2), 4);
  EXPECT_EQ(lyr_blur_box_size(8), 15);
  EXPECT_EQ(lyr_blur_box_size(135), 254);
  EXPECT_EQ(lyr_blur_box_size(135.4), 255);
  EXPECT_EQ(lyr_blur_box_size(600), 1128);

  std::vector<uint32_t> img(10 * 10, 0);
  img[55] = 0xFFFFFFFF;
  std::vector<uint32_t> exact = img, fast = img;
  lyr_blur_exact(exact.data(), 10, 10, 0, 0, 10, 10, 3);
  lyr_blur_fast(fast.data(), 10, 10, 0, 0, 10, 10, 3);
  ASSERT_NE(exact, fast);
  int64_t saved = lyr_blur_budget_get();
  lyr_blur_budget_set(100);
  std::vector<uint32_t> a = img;
  lyr_blur(a.data(), 10, 10, 0, 0, 10, 10, 3);
  EXPECT_EQ(a, exact);
  EXPECT_EQ(lyr_blur_budget_get(), 0);
  lyr_blur_budget_set(99);
  a = img;
  lyr_blur(a.data(), 10, 10, 0, 0, 10, 10, 3);
  EXPECT_EQ(a, fast);
  EXPECT_EQ(lyr_blur_budget_get(), 99);
  // sigma 0 changes nothing but is charged; an empty rectangle costs nothing.
  lyr_blur_budget_set(1000);
  a = img;
  lyr_blur(a.data(), 10, 10, 0, 0, 10, 10, 0);
  EXPECT_EQ(a, img);
  EXPECT_EQ(lyr_blur_budget_get(), 900);
  lyr_blur(a.data(), 10, 10, 3, 3, 3, 9, 5);
  EXPECT_EQ(lyr_blur_budget_get(), 900);
  // A rectangle outside the buffer is refused without a charge.
  lyr_blur(a.data(), 10, 10, 0, 0, 11, 10, 5);
  lyr_blur(a.data(), 10, 10, -1, 0, 5, 10, 5);
  lyr_blur(a.data(), 10, 10, 5, 0, 4, 10, 5);
  EXPECT_EQ(lyr_blur_budget_get(), 900);
  EXPECT_EQ(a, img);
  lyr_blur_budget_set(saved);
}

TEST(Blur, ExactTouchesOnlyTheRectangle) {
  uint64_t w = 30, h = 20;
  std::vector<uint32_t> img = test_image(w, h);
  std::vector<uint32_t> out = img;
  lyr_blur_exact(out.data(), w, h, 4, 3, 25, 17, 2.0);
  for (uint64_t y = 0; y < h; y++)
    for (uint64_t x = 0; x < w; x++)
      if (x < 4 || x >= 25 || y < 3 || y >= 17) {
        ASSERT_EQ(out[y * w + x], img[y * w + x]);
      }
  // Inside, the rectangle alone is blurred as if nothing lay beyond it.
  std::vector<uint32_t> sub(21 * 14), subout;
  for (uint64_t y = 0; y < 14; y++)
    for (uint64_t x = 0; x < 21; x++) sub[y * 21 + x] = img[(y + 3) * w + x + 4];
  subout = sub;
  lyr_blur_exact(subout.data(), 21, 14, 0, 0, 21, 14, 2.0);
  for (uint64_t y = 0; y < 14; y++)
    for (uint64_t x = 0; x < 21; x++) ASSERT_EQ(out[(y + 3) * w + x + 4], subout[y * 21 + x]);
}

TEST(Blur, BoxLimitedMatchesWholeInsideTheBox) {
  uint64_t w = 64, h = 48;
  std::vector<uint32_t> img = test_image(w, h);
  for (double sigma : {0.7, 2.0, 5.0, 20.0, 80.0}) {
    std::vector<uint32_t> whole = img;
    lyr_blur_exact(whole.data(), w, h, 2, 1, 60, 47, sigma);
    for (auto b :
         {std::vector<int64_t>{10, 8, 30, 20}, {2, 1, 60, 47}, {2, 1, 3, 2}, {59, 40, 60, 47}}) {
      std::vector<uint32_t> part = img;
      lyr_blur_exact_box(part.data(), w, h, 2, 1, 60, 47, sigma, b[0], b[1], b[2], b[3]);
      for (int64_t y = b[1]; y < b[3]; y++)
        for (int64_t x = b[0]; x < b[2]; x++)
          ASSERT_EQ(part[y * w + x], whole[y * w + x]) << sigma << " at " << x << "," << y;
    }
  }
  // Checked mode: no differences; the area is charged once.
  int64_t saved = lyr_blur_budget_get();
  lyr_blur_budget_set(1000000);
  int64_t diffs = lyr_bdrect_diff();
  for (double sigma : {1.0, 6.0, 140.0}) {
    std::vector<uint32_t> a = img;
    lyr_blur_box(a.data(), w, h, 0, 0, 64, 48, sigma, 5, 5, 40, 30, 2);
  }
  EXPECT_EQ(lyr_bdrect_diff(), diffs);
  EXPECT_EQ(lyr_blur_budget_get(), 1000000 - 3 * 64 * 48);
  // Mode 1 and mode 0 agree inside the box.
  std::vector<uint32_t> m0 = img, m1 = img;
  lyr_blur_box(m0.data(), w, h, 0, 0, 64, 48, 3.0, 5, 5, 40, 30, 0);
  lyr_blur_box(m1.data(), w, h, 0, 0, 64, 48, 3.0, 5, 5, 40, 30, 1);
  for (int64_t y = 5; y < 30; y++)
    for (int64_t x = 5; x < 40; x++) ASSERT_EQ(m0[y * w + x], m1[y * w + x]);
  EXPECT_EQ(lyr_blur_budget_get(), 1000000 - 5 * 64 * 48);
  lyr_blur_budget_set(saved);
}

TEST(FastBlur, BoxMeansAndReducedCopy) {
  // r = 1 three times over one bright pixel.
  std::vector<uint32_t> row(11, 0);
  row[5] = 255;
  std::vector<uint32_t> line(11);
  for (int i = 0; i < 3; i++) blur_rows(row.data(), 11, 0, 0, 11, 1, 1, line.data());
  EXPECT_EQ(row, (std::vector<uint32_t>{0, 0, 9, 28, 57, 66, 57, 28, 9, 0, 0}));
  // In a rectangle one pixel high a column pass divides by 3.
  blur_cols(row.data(), 11, 0, 0, 11, 1, 1, line.data());
  EXPECT_EQ(row[5], 22u);
  // Below about 0.798 the box is one pixel wide: nothing changes.
  std::vector<uint32_t> img = test_image(20, 20), a = img;
  lyr_blur_fast(a.data(), 20, 20, 0, 0, 20, 20, 0.79);
  EXPECT_EQ(a, img);
  // A transparent rectangle stays transparent on both paths.
  std::vector<uint32_t> clear(40 * 30, 0);
  lyr_blur_fast(clear.data(), 40, 30, 0, 0, 40, 30, 3);
  lyr_blur_fast(clear.data(), 40, 30, 0, 0, 40, 30, 20);
  EXPECT_EQ(clear, std::vector<uint32_t>(40 * 30, 0));
  // The reduced copy reads and writes only the rectangle, whatever its size.
  std::vector<uint32_t> big = test_image(53, 37), b2 = big;
  lyr_blur_fast(b2.data(), 53, 37, 3, 2, 50, 35, 9.0);
  for (uint64_t y = 0; y < 37; y++)
    for (uint64_t x = 0; x < 53; x++)
      if (x < 3 || x >= 50 || y < 2 || y >= 35) {
        ASSERT_EQ(b2[y * 53 + x], big[y * 53 + x]);
      }
  // An infinite or enormous sigma ends (the reduced copies stop at a
  // bounded depth) and stays inside the rectangle.
  int64_t saved = lyr_blur_budget_get();
  lyr_blur_budget_set(0);
  for (double sigma : {double(INFINITY), 1e300, 5e6}) {
    std::vector<uint32_t> huge = test_image(30, 20);
    lyr_blur(huge.data(), 30, 20, 1, 1, 29, 19, sigma);
    EXPECT_EQ(huge[0], 0u);
  }
  lyr_blur_budget_set(saved);
  // A uniform opaque rectangle stays uniform in its middle.
  std::vector<uint32_t> flat(64 * 64, 0xFF336699u);
  lyr_blur_fast(flat.data(), 64, 64, 0, 0, 64, 64, 10.0);
  EXPECT_EQ(flat[32 * 64 + 32], 0xFF336699u);
}

// Every blur path against a true Gaussian of the same sigma: the exact blur
// stays within one unit of its own three-box reference and within about 3%
// of full scale of the Gaussian; the fast paths, whose boxes have odd widths
// only and round every pass to 8 bits, within about 7%.
TEST(Blur, PathsAgainstGaussian) {
  uint64_t w = 96, h = 80;
  std::vector<uint32_t> img = test_image(w, h);
  struct Case {
    double sigma;
    bool exact;
    double box_tol, gauss_tol;
  } cases[] = {{1.5, true, 1.01, 8}, {4.0, true, 1.01, 8}, {10.0, true, 1.01, 8},
               {1.5, false, 0, 17},  {4.0, false, 0, 17},  {20.0, false, 0, 17}};
  int64_t saved = lyr_blur_budget_get();
  for (const Case& k : cases) {
    std::vector<uint32_t> out = img;
    if (k.exact) {
      lyr_blur_exact(out.data(), w, h, 0, 0, w, h, k.sigma);
      int64_t d = lyr_blur_box_size(k.sigma);
      double e = max_error(img, out, w, h, [d](const std::vector<double>& v) {
        std::vector<double> r = ref_box3(v, d);
        return r;
      });
      EXPECT_LE(e, k.box_tol) << "sigma " << k.sigma;
    } else {
      lyr_blur_budget_set(0);
      lyr_blur_fast(out.data(), w, h, 0, 0, w, h, k.sigma);
    }
    double g = max_error(img, out, w, h,
                         [&](const std::vector<double>& v) { return ref_gauss(v, k.sigma); });
    EXPECT_LE(g, k.gauss_tol) << "sigma " << k.sigma << (k.exact ? " exact" : " fast");
    std::printf("sigma %.1f %s: %.2f from the Gaussian\n", k.sigma, k.exact ? "exact" : "fast", g);
  }
  lyr_blur_budget_set(saved);
}
