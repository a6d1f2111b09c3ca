// Fuzz target: random outlines into the analytic anti-aliasing rasteriser
// (and the cell sweep as its fallback). The first byte picks the coordinate
// range (glyph-sized, large, or any 32-bit value); then every 5 bytes are a
// point: x and y (16 bits each, scaled by the range) and a flag byte (bit 0
// on-curve, bit 1 ends the contour). Checked: a render writes only its
// width x height bytes of the caller's buffer and only its own pixels and
// two guard bytes of the mask, and its box obeys the limits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "font/raster/aaa.h"
#include "font/raster/fgray.h"
#include "fuzz_support.h"

namespace {

constexpr int64_t kCapacity = 2048;
constexpr int64_t kWatched = 4096;  // mask bytes watched for stray writes
constexpr uint8_t kSentinel = 0xA5;

int64_t read16(const uint8_t* p) {
  return (int16_t)(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  std::vector<int64_t> xs, ys, tags, ends;
  for (size_t i = 1; i + 5 <= size; i += 5) {
    int64_t x = read16(data + i), y = read16(data + i + 2);
    uint8_t fl = data[i + 4];
    switch (mode & 3) {
      case 0:  // within about +-32 pixels, 1/64 steps
        x >>= 4, y >>= 4;
        break;
      case 1:  // 26.6 values as they come: +-512 pixels
        break;
      case 2:  // large: up to 2^31
        x *= 65536, y *= 65536;
        break;
      default:  // huge: toward the 64-bit limits
        x *= int64_t(1) << 47, y *= int64_t(1) << 47;
        break;
    }
    xs.push_back(x);
    ys.push_back(y);
    tags.push_back(fl & 1);
    if (fl & 2) ends.push_back((int64_t)xs.size() - 1);
  }
  if (xs.empty()) return 0;
  if (ends.empty() || ends.back() != (int64_t)xs.size() - 1) ends.push_back((int64_t)xs.size() - 1);
  // Sometimes let the contour ends go wrong (not rising, past the points).
  if ((mode & 4) && ends.size() > 1) std::swap(ends.front(), ends.back());
  int64_t n = (int64_t)xs.size(), nc = (int64_t)ends.size();

  std::vector<uint8_t> buf(kCapacity + 64, kSentinel);
  std::memset(aaa::mask, kSentinel, kWatched);
  int64_t box[4] = {-1, -1, -1, -1};
  bool ok = aaa::aaa_render(xs.data(), ys.data(), tags.data(), ends.data(), n, nc, box, buf.data(),
                            kCapacity);
  if (ok) {
    int64_t w = box[2], h = box[3];
    fuzz::trap_unless(w >= 0 && h >= 0 && w <= aaa::kMaxWidth);
    fuzz::trap_unless(((w + 3) & ~int64_t(3)) * h <= aaa::kMaxPaddedArea && w * h <= kCapacity);
    for (int64_t i = w * h; i < (int64_t)buf.size(); i++) fuzz::trap_unless(buf[i] == kSentinel);
    // Renders that swept write nothing past their pixels and the guard bytes.
    if (w > 0)
      for (int64_t i = w * h + 2; i < kWatched; i++) fuzz::trap_unless(aaa::mask[i] == kSentinel);
  } else {
    fuzz::trap_unless(box[0] == -1 && buf[0] == kSentinel);
  }

  // The cell sweep on the same outline over a small bitmap.
  if (mode & 8) {
    std::vector<uint8_t> bm(40 * 40 + 16, kSentinel);
    bool g =
        fgray::fg_render(xs.data(), ys.data(), tags.data(), ends.data(), n, nc, 40, 40, bm.data());
    for (size_t i = 40 * 40; i < bm.size(); i++) fuzz::trap_unless(bm[i] == kSentinel);
    if (!g)
      for (size_t i = 0; i < 40 * 40; i++) fuzz::trap_unless(bm[i] == 0);
  }
  return 0;
}
