// Gaussian blurs of layer buffers: the pixel budget that chooses between the
// exact blur (three box passes per axis) and the fast blur (8-bit box means,
// or a blur of a reduced copy enlarged bilinearly), the box-limited exact
// blur and its checking mode.
#include "breath/breath.h"
#include "paint/canvas/layer.h"
#include "paint/canvas/layer_internal.h"
#include "paint/canvas/span_internal.h"
#include "std/text/mem.h"

namespace layer {

namespace {

int64_t g_budget = kBlurBudgetFull;
int64_t g_bdrect_diff = 0;

constexpr double kBoxFactor = 1.8799712059398777;

// Largest standard deviation the fast blur works with (see lyr_blur_fast).
constexpr double kMaxSigma = 1e6;

// Columns blurred together through one block: 64 bytes of every row.
constexpr uint64_t kColumnGroup = 16;

// The rectangle is well-formed and lies inside the buffer.
bool rect_ok(uint64_t width, uint64_t height, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && static_cast<uint64_t>(x1) <= width &&
         static_cast<uint64_t>(y1) <= height;
}

int64_t area_of(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t a;
  if (__builtin_mul_overflow(x1 - x0, y1 - y0, &a)) rt::panic("size overflow");
  return a;
}

// Box size clamped to 1000, or 0 when sigma is too small for any blur.
uint64_t box_size(double sigma) {
  int64_t d = lyr_blur_box_size(sigma);
  if (d < 1) return 0;
  return d > 1000 ? 1000 : static_cast<uint64_t>(d);
}

uint64_t* scratch_alloc(uint64_t n) {
  return static_cast<uint64_t*>(mem::heap_alloc(bx_scratch_bytes(n)));
}

}  // namespace

void lyr_blur_budget_set(int64_t pixels) {
  g_budget = pixels;
}
int64_t lyr_blur_budget_get() {
  return g_budget;
}
int64_t lyr_bdrect_diff() {
  return g_bdrect_diff;
}

int64_t lyr_blur_box_size(double sigma) {
  double v = sigma * kBoxFactor + 0.5;
  if (!(v >= 0)) return 0;
  return v >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(v);
}

void lyr_blur(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0, int64_t x1,
              int64_t y1, double sigma) {
  if (!rect_ok(width, height, x0, y0, x1, y1)) return;
  int64_t area = area_of(x0, y0, x1, y1);
  if (g_budget < area) {
    lyr_blur_fast(buf, width, height, x0, y0, x1, y1, sigma);
    return;
  }
  g_budget -= area;
  lyr_blur_exact(buf, width, height, x0, y0, x1, y1, sigma);
}

void lyr_blur_exact(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                    int64_t x1, int64_t y1, double sigma) {
  if (!(sigma > 0) || !rect_ok(width, height, x0, y0, x1, y1) || x0 == x1 || y0 == y1) return;
  uint64_t d = box_size(sigma);
  if (d == 0) return;
  auto w = static_cast<uint64_t>(x1 - x0), h = static_cast<uint64_t>(y1 - y0);
  uint64_t* scratch = scratch_alloc(w > h ? w : h);
  if (scratch == nullptr) return;
  for (int64_t y = y0; y < y1; y++) {
    breath::breath_row_s(30);
    bx_line(buf + static_cast<uint64_t>(y) * width + x0, 4, w, d, scratch);
  }
  // Columns go through a block of kColumnGroup neighbouring columns copied
  // out row by row, so that each pass reads memory in whole cache lines;
  // the results are the same as blurring the columns in place, which is
  // done when the block cannot be had.
  uint64_t block_bytes = h * kColumnGroup * 4;
  auto* block = static_cast<uint32_t*>(mem::heap_alloc(block_bytes));
  for (int64_t x = x0; x < x1; x += static_cast<int64_t>(kColumnGroup)) {
    uint64_t g =
        static_cast<uint64_t>(x1 - x) < kColumnGroup ? static_cast<uint64_t>(x1 - x) : kColumnGroup;
    uint32_t* col = buf + static_cast<uint64_t>(y0) * width + x;
    if (block == nullptr) {
      for (uint64_t c = 0; c < g; c++) {
        breath::breath_row_s(41);
        bx_line(col + c, 4 * width, h, d, scratch);
      }
      continue;
    }
    for (uint64_t y = 0; y < h; y++) __builtin_memcpy(block + y * g, col + y * width, g * 4);
    for (uint64_t c = 0; c < g; c++) {
      breath::breath_row_s(41);
      bx_line(block + c, 4 * g, h, d, scratch);
    }
    for (uint64_t y = 0; y < h; y++) __builtin_memcpy(col + y * width, block + y * g, g * 4);
  }
  mem::heap_free(block, block_bytes);
  mem::heap_free(scratch, bx_scratch_bytes(w > h ? w : h));
}

void lyr_blur_exact_box(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                        int64_t x1, int64_t y1, double sigma, int64_t bx0, int64_t by0, int64_t bx1,
                        int64_t by1) {
  if (!(sigma > 0) || !rect_ok(width, height, x0, y0, x1, y1) || x0 == x1 || y0 == y1) return;
  uint64_t d = box_size(sigma);
  if (d == 0) return;
  if (d > 254 || bx1 <= bx0 || by1 <= by0) {
    lyr_blur_exact(buf, width, height, x0, y0, x1, y1, sigma);
    return;
  }
  // A box outside the rectangle is a caller error: nothing is blurred.
  if (bx0 < x0 || by0 < y0 || bx1 > x1 || by1 > y1) return;
  auto w = static_cast<uint64_t>(x1 - x0), h = static_cast<uint64_t>(y1 - y0);
  uint64_t n = w > h ? w : h;
  uint64_t* scratch = scratch_alloc(n);
  if (scratch == nullptr) return;
  BoxReach reach;
  bx_reach(h, d, by0 - y0, by1 - y0 - 1, &reach);
  for (int64_t y = y0 + reach.first_lo; y <= y0 + reach.first_hi; y++) {
    breath::breath_row_s(31);
    bx_line_r(buf + static_cast<uint64_t>(y) * width + x0, 4, w, d, scratch, bx0 - x0,
              bx1 - x0 - 1);
  }
  for (int64_t x = bx0; x < bx1; x++) {
    breath::breath_row_s(42);
    bx_line_r(buf + static_cast<uint64_t>(y0) * width + x, 4 * width, h, d, scratch, by0 - y0,
              by1 - y0 - 1);
  }
  mem::heap_free(scratch, bx_scratch_bytes(n));
}

void lyr_blur_box(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                  int64_t x1, int64_t y1, double sigma, int64_t bx0, int64_t by0, int64_t bx1,
                  int64_t by1, uint32_t mode) {
  if (!rect_ok(width, height, x0, y0, x1, y1)) return;
  // A box reaching outside the rectangle is a caller error: nothing is done.
  bool box_empty = bx1 <= bx0 || by1 <= by0;
  if (!box_empty && (bx0 < x0 || by0 < y0 || bx1 > x1 || by1 > y1)) return;
  int64_t area = area_of(x0, y0, x1, y1);
  if (mode == 0 || g_budget < area) {
    lyr_blur(buf, width, height, x0, y0, x1, y1, sigma);
    return;
  }
  g_budget -= area;
  if (mode == 2) {
    uint32_t* copy = lyr_alloc(width, height);
    if (copy != nullptr) {
      __builtin_memcpy(copy, buf, width * height * 4);
      lyr_blur_exact(copy, width, height, x0, y0, x1, y1, sigma);
      lyr_blur_exact_box(buf, width, height, x0, y0, x1, y1, sigma, bx0, by0, bx1, by1);
      for (int64_t y = by0; y < by1; y++)
        for (int64_t x = bx0; x < bx1; x++) {
          uint64_t i = static_cast<uint64_t>(y) * width + static_cast<uint64_t>(x);
          if (copy[i] != buf[i]) g_bdrect_diff++;
        }
      lyr_free(copy, width, height);
      return;
    }
  }
  lyr_blur_exact_box(buf, width, height, x0, y0, x1, y1, sigma, bx0, by0, bx1, by1);
}

// ---------------------------------------------------------------------------
// Fast blur
// ---------------------------------------------------------------------------

namespace {

// One box-mean pass over n pixels at `seg`, `step` words apart, through the
// copy in `line`: each channel becomes (sum + r) / (2r + 1), samples beyond
// the segment counting as 0.
void box_mean_line(uint32_t* seg, uint64_t step, int64_t n, int64_t r, uint32_t* line) {
  auto d = static_cast<uint64_t>(2 * r + 1);
  uint64_t R = (uint64_t{1} << 32) / d + 1;
  auto ur = static_cast<uint64_t>(r);
  for (int64_t i = 0; i < n; i++) line[i] = seg[static_cast<uint64_t>(i) * step];
  uint64_t s[4] = {0, 0, 0, 0};
  auto add = [&](uint32_t px) {
    for (int c = 0; c < 4; c++) s[c] += (px >> (8 * c)) & 255;
  };
  auto sub = [&](uint32_t px) {
    for (int c = 0; c < 4; c++) s[c] -= (px >> (8 * c)) & 255;
  };
  for (int64_t j = 0; j <= r && j < n; j++) add(line[j]);
  for (int64_t x = 0; x < n; x++) {
    uint32_t out = 0;
    for (int c = 0; c < 4; c++) out |= static_cast<uint32_t>(((s[c] + ur) * R) >> 32) << (8 * c);
    seg[static_cast<uint64_t>(x) * step] = out;
    if (x + r + 1 < n) add(line[x + r + 1]);
    if (x - r >= 0) sub(line[x - r]);
  }
}

}  // namespace

void blur_rows(uint32_t* buf, uint64_t width, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               int64_t r, uint32_t* line) {
  for (int64_t y = y0; y < y1; y++) {
    breath::breath_row_s(33);
    box_mean_line(buf + static_cast<uint64_t>(y) * width + x0, 1, x1 - x0, r, line);
  }
}

void blur_cols(uint32_t* buf, uint64_t width, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               int64_t r, uint32_t* line) {
  for (int64_t x = x0; x < x1; x++) {
    breath::breath_row_s(34);
    box_mean_line(buf + static_cast<uint64_t>(y0) * width + x, width, y1 - y0, r, line);
  }
}

void lyr_blur_fast(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                   int64_t x1, int64_t y1, double sigma) {
  if (!(sigma > 0) || !rect_ok(width, height, x0, y0, x1, y1) || x0 == x1 || y0 == y1) return;
  // Each reduced copy blurs with sigma / n through the budgeted choice
  // again; an infinite sigma would reduce forever. kMaxSigma lies far beyond
  // the size of any buffer, so larger values are treated as it.
  if (sigma > kMaxSigma) sigma = kMaxSigma;
  if (sigma > 8.0) {
    double q = sigma / 4.0;
    int64_t n = q >= 32 ? 32 : static_cast<int64_t>(q);
    blur_small(buf, width, x0, y0, x1, y1, n, sigma);
    return;
  }
  int64_t k = lyr_blur_box_size(sigma);
  if (k < 1) k = 1;
  if (k > 400) k = 400;
  int64_t r = k / 2;
  auto w = static_cast<uint64_t>(x1 - x0), h = static_cast<uint64_t>(y1 - y0);
  uint64_t bytes = (w > h ? w : h) * 4;
  auto* line = static_cast<uint32_t*>(mem::heap_alloc(bytes));
  if (line == nullptr) return;
  for (int pass = 0; pass < 3; pass++) {
    blur_rows(buf, width, x0, y0, x1, y1, r, line);
    blur_cols(buf, width, x0, y0, x1, y1, r, line);
  }
  mem::heap_free(line, bytes);
}

void blur_small(uint32_t* buf, uint64_t width, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                int64_t n, double sigma) {
  if (n < 1 || x1 <= x0 || y1 <= y0) return;
  auto W = static_cast<uint64_t>(x1 - x0), H = static_cast<uint64_t>(y1 - y0);
  auto un = static_cast<uint64_t>(n);
  uint64_t sw = (W + un - 1) / un, sh = (H + un - 1) / un;
  if (sw < 1 || sh < 1 || sw > UINT32_MAX || sh > UINT32_MAX) return;
  uint32_t* small = lyr_alloc(sw, sh);
  if (small == nullptr) return;
  uint64_t table_bytes = canvas::mul_checked(W, sizeof(Sample));
  auto* table = static_cast<Sample*>(mem::heap_alloc(table_bytes));
  if (table == nullptr) {
    lyr_free(small, sw, sh);
    return;
  }
  for (uint64_t i = 0; i < W; i++) table[i] = sample_at(static_cast<int64_t>(i), n, sw);
  if (!reduce_blocks(buf, width, x0, y0, x1, y1, n, small, sw, sh, 0)) {
    mem::heap_free(table, table_bytes);
    lyr_free(small, sw, sh);
    return;
  }
  lyr_blur(small, sw, sh, 0, 0, static_cast<int64_t>(sw), static_cast<int64_t>(sh),
           sigma / static_cast<double>(n));
  const uint32_t M = 0x00FF00FFu;
  for (int64_t y = y0; y < y1; y++) {
    breath::breath_row_s(32);
    Sample v = sample_at(y - y0, n, sh);
    const uint32_t* r0 = small + v.i0 * sw;
    const uint32_t* r1 = small + v.i1 * sw;
    uint32_t fy = v.f;
    uint32_t* out = buf + static_cast<uint64_t>(y) * width + x0;
    for (uint64_t i = 0; i < W; i++) {
      const Sample& s = table[i];
      uint32_t fx = s.f;
      uint32_t p00 = r0[s.i0], p01 = r0[s.i1], p10 = r1[s.i0], p11 = r1[s.i1];
      uint32_t word = 0;
      for (int shift = 0; shift <= 8; shift += 8) {
        uint32_t a = (p00 >> shift) & M, b = (p01 >> shift) & M;
        uint32_t c = (p10 >> shift) & M, e = (p11 >> shift) & M;
        uint32_t top = ((a * (256 - fx) + b * fx) >> 8) & M;
        uint32_t bottom = ((c * (256 - fx) + e * fx) >> 8) & M;
        uint32_t value = ((top * (256 - fy) + bottom * fy + 0x00800080u) >> 8) & M;
        word |= value << shift;
      }
      out[i] = word;
    }
  }
  mem::heap_free(table, table_bytes);
  lyr_free(small, sw, sh);
}

}  // namespace layer
