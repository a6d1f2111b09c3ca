// The reduced-resolution path of a wide layer blur once the blur budget is
// spent: the layer rectangle is averaged down by a whole factor, the small
// image is blurred, enlarged bilinearly and composited onto the destination
// with the layer's opacity inside a clip rectangle, in one step.
#include "breath/breath.h"
#include "paint/canvas/layer.h"
#include "paint/canvas/layer_internal.h"
#include "std/text/mem.h"

namespace layer {

namespace {

constexpr uint64_t kRB = 0x00FF00FFu;

// Column map entries keep small-column byte offsets in 20 bits.
constexpr uint64_t kMaxSmallColumns = (uint64_t{1} << 20) / 16;

}  // namespace

bool reduce_blocks(const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0, int64_t x1,
                   int64_t y1, int64_t k, uint32_t* small, uint64_t sw, uint64_t sh,
                   uint32_t site) {
  uint64_t acc_bytes = sw * 16;
  auto* acc = static_cast<uint64_t*>(mem::heap_alloc(acc_bytes));
  if (acc == nullptr) return false;
  int64_t w = x1 - x0;
  for (uint64_t j = 0; j < sh; j++) {
    if (site != 0) breath::breath_row_s(site);
    __builtin_memset(acc, 0, acc_bytes);
    int64_t ry0 = y0 + static_cast<int64_t>(j) * k;
    int64_t ry1 = ry0 + k < y1 ? ry0 + k : y1;
    int64_t rows = ry1 - ry0;
    for (int64_t y = ry0; y < ry1; y++) {
      const uint32_t* row = src + static_cast<uint64_t>(y) * stride + x0;
      for (uint64_t i = 0; i < sw; i++) {
        int64_t c = static_cast<int64_t>(i) * k;
        int64_t ce = c + k < w ? c + k : w;
        uint64_t rb = 0, ga = 0;
        while (c < ce) {
          if (c + 1 < ce) {
            uint64_t pair;
            __builtin_memcpy(&pair, row + c, 8);
            if (pair == 0) {
              c += 2;
              continue;
            }
          }
          uint64_t px = row[c++];
          if (px == 0) continue;
          rb += (px & 255) | ((px >> 16) & 255) << 32;
          ga += ((px >> 8) & 255) | (px >> 24) << 32;
        }
        if (rb != 0 || ga != 0) {
          acc[2 * i] += rb;
          acc[2 * i + 1] += ga;
        }
      }
    }
    for (uint64_t i = 0; i < sw; i++) {
      int64_t cw = w - static_cast<int64_t>(i) * k;
      if (cw > k) cw = k;
      auto n = static_cast<uint64_t>(cw * rows);
      uint64_t rb = acc[2 * i], ga = acc[2 * i + 1];
      uint32_t out = 0;
      if (n > 0 && (rb != 0 || ga != 0)) {
        uint64_t half = n >> 1;
        out = static_cast<uint32_t>(((rb & 0xFFFFFFFF) + half) / n) |
              static_cast<uint32_t>(((ga & 0xFFFFFFFF) + half) / n) << 8 |
              static_cast<uint32_t>(((rb >> 32) + half) / n) << 16 |
              static_cast<uint32_t>(((ga >> 32) + half) / n) << 24;
      }
      small[j * sw + i] = out;
    }
  }
  mem::heap_free(acc, acc_bytes);
  return true;
}

int64_t lyr_blur_k(double sigma) {
  if (lyr_blur_budget_get() > 0) return 0;
  if (!(sigma > 8.0)) return 0;
  double q = sigma / 4.0;
  int64_t k = q >= 32 ? 32 : static_cast<int64_t>(q);
  return k < 2 ? 0 : k;
}

bool bc_down(const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
             int64_t k, uint32_t* small, uint64_t sw, uint64_t sh) {
  return reduce_blocks(src, stride, x0, y0, x1, y1, k, small, sw, sh, 39);
}

bool bc_up(uint32_t* dst, uint64_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
           int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1, int64_t k, const uint32_t* small,
           uint64_t sw, uint64_t sh, uint32_t opacity) {
  uint32_t k1 = opacity + 1;
  int64_t ix0 = x0 > cx0 ? x0 : cx0, iy0 = y0 > cy0 ? y0 : cy0;
  int64_t ix1 = x1 < cx1 ? x1 : cx1, iy1 = y1 < cy1 ? y1 : cy1;
  if (ix1 <= ix0 || iy1 <= iy0) return true;
  if (sw == 0 || sh == 0 || sw >= kMaxSmallColumns) return false;
  auto w = static_cast<uint64_t>(x1 - x0);
  uint64_t map_bytes = w * 8, row_bytes = sw * 16;
  auto* map = static_cast<uint64_t*>(mem::heap_alloc(map_bytes));
  auto* rowbuf = static_cast<uint64_t*>(mem::heap_alloc(row_bytes));
  if (map == nullptr || rowbuf == nullptr) {
    mem::heap_free(map, map_bytes);
    mem::heap_free(rowbuf, row_bytes);
    return false;
  }
  for (int64_t x = ix0; x < ix1; x++) {
    Sample s = sample_at(x - x0, k, sw);
    map[x - x0] = uint64_t{s.i0} * 16 | (uint64_t{s.i1} * 16) << 20 | uint64_t{s.f} << 40;
  }
  const uint8_t* rb_base = reinterpret_cast<const uint8_t*>(rowbuf);
  for (int64_t y = iy0; y < iy1; y++) {
    breath::breath_row_s(40);
    Sample v = sample_at(y - y0, k, sh);
    uint64_t fy = v.f, gy = 256 - fy;
    const uint32_t* ra = small + uint64_t{v.i0} * sw;
    const uint32_t* rb = small + uint64_t{v.i1} * sw;
    bool any = false;
    for (uint64_t i = 0; i < sw; i++) {
      uint64_t a = ra[i], b = rb[i];
      if (a == 0 && b == 0) {
        rowbuf[2 * i] = rowbuf[2 * i + 1] = 0;
        continue;
      }
      rowbuf[2 * i] = (((a & kRB) * gy + (b & kRB) * fy) >> 8) & kRB;
      rowbuf[2 * i + 1] = ((((a >> 8) & kRB) * gy + ((b >> 8) & kRB) * fy) >> 8) & kRB;
      any = true;
    }
    if (!any) continue;
    uint32_t* drow = dst + static_cast<uint64_t>(y) * stride;
    for (int64_t x = ix0; x < ix1; x++) {
      uint64_t e = map[x - x0];
      const auto* A = reinterpret_cast<const uint64_t*>(rb_base + (e & 0xFFFFF));
      const auto* B = reinterpret_cast<const uint64_t*>(rb_base + ((e >> 20) & 0xFFFFF));
      if ((A[0] | A[1] | B[0] | B[1]) == 0) continue;
      uint64_t fx = (e >> 40) & 255, gx = 256 - fx;
      uint64_t srb = ((A[0] * gx + B[0] * fx + 0x800080) >> 8) & kRB;
      uint64_t sga = ((A[1] * gx + B[1] * fx + 0x800080) >> 8) & kRB;
      if (srb == 0 && sga == 0) continue;
      auto S = static_cast<uint32_t>(srb | sga << 8);
      uint64_t sa = sga >> 16;
      uint32_t D = drow[x];
      if (opacity != 255) {
        drow[x] = lyr_mix_op(D, S, k1);
      } else if (sa >= 255) {
        drow[x] = S;
      } else {
        uint64_t inv = 256 - sa;
        uint64_t orb = srb + ((((D & kRB) * inv) >> 8) & kRB);
        uint64_t oga = sga + (((((D >> 8) & kRB) * inv) >> 8) & kRB);
        drow[x] = static_cast<uint32_t>(orb | oga << 8);
      }
    }
  }
  mem::heap_free(map, map_bytes);
  mem::heap_free(rowbuf, row_bytes);
  return true;
}

bool lyr_blur_composite(uint32_t* dst, const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0,
                        int64_t x1, int64_t y1, double sigma, int64_t cx0, int64_t cy0, int64_t cx1,
                        int64_t cy1, uint32_t opacity) {
  if (opacity == 0) return true;
  if (opacity > 255) opacity = 255;
  int64_t k = lyr_blur_k(sigma);
  if (k == 0) return false;
  int64_t w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return true;
  auto sw = static_cast<uint64_t>((w + k - 1) / k), sh = static_cast<uint64_t>((h + k - 1) / k);
  if (sw >= kMaxSmallColumns) return false;
  uint32_t* small = lyr_alloc(sw, sh);
  if (small == nullptr) return false;
  if (!bc_down(src, stride, x0, y0, x1, y1, k, small, sw, sh)) {
    lyr_free(small, sw, sh);
    return false;
  }
  lyr_blur(small, sw, sh, 0, 0, static_cast<int64_t>(sw), static_cast<int64_t>(sh),
           sigma / static_cast<double>(k));
  bool ok = bc_up(dst, stride, x0, y0, x1, y1, cx0, cy0, cx1, cy1, k, small, sw, sh, opacity);
  mem::heap_free(small, sw * sh * 4);
  return ok;
}

}  // namespace layer
