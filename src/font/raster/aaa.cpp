// The render entry of the analytic scan converter: outline to path, the
// glyph box and its limits, the choice between the rectangle fill, the
// convex walker and the general walker, and the copy of the mask into the
// caller's bitmap; with the rectangle fast path and its area-to-alpha rule.
#include "font/raster/aaa.h"

namespace aaa {

int64_t floor_div64(int64_t v) {
  if (v >= 0) return v / 64;
  return -((-v + 63) / 64);
}

int64_t ceil_div64(int64_t v) {
  return -floor_div64(-v);
}

int64_t fat_alpha(int64_t area) {
  int64_t a = (area * 255) >> 12;
  if (a >= 248) return 255;
  if (a < 8) return 0;
  return a;
}

void fat_put(int64_t x, int64_t y, int64_t alpha) {
  int64_t i = 1 + y * mask_width + x;
  if (i < 0 || i >= kMaskBytes) return;
  mask[i] = (uint8_t)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

bool path_is_rect(int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
  if (point_count < 4 || point_count > 5 || verb_count < 4 || x0 == x1 || y0 == y1) return false;
  int64_t moves = 0;
  for (int64_t v = 0; v < verb_count; v++) {
    if (path_verbs[v] == kQuad) return false;
    if (path_verbs[v] == kMove) moves++;
  }
  if (moves != 1) return false;
  int seen = 0;
  for (int64_t i = 0; i < point_count; i++) {
    int64_t x = path_x[i], y = path_y[i];
    if ((x != x0 && x != x1) || (y != y0 && y != y1)) return false;
    int64_t j = i + 1 == point_count ? 0 : i + 1;
    if (path_x[j] != x && path_y[j] != y) return false;
    seen |= 1 << ((x != x0 ? 1 : 0) + (y != y0 ? 2 : 0));
  }
  return seen == 15;
}

void blit_fat_anti_rect(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t w, int64_t h) {
  int64_t lc = 64 - x0, rc = x1 - 64 * (w - 1);
  int64_t tc = 64 - y0, bc = y1 - 64 * (h - 1);
  if (h == 1) tc = y1 - y0;
  auto row = [&](int64_t y, int64_t side, int64_t inner) {
    fat_put(0, y, fat_alpha(lc * side));
    for (int64_t x = 1; x < w - 1; x++) fat_put(x, y, inner);
    fat_put(w - 1, y, fat_alpha(rc * side));
  };
  row(0, tc, fat_alpha(tc * 64));
  for (int64_t y = 1; y < h - 1; y++) row(y, 64, 255);
  if (h >= 2) row(h - 1, bc, fat_alpha(bc * 64));
}

namespace {

bool decline() {
  renders_declined++;
  return false;
}

}  // namespace

bool aaa_render(const int64_t* xs, const int64_t* ys, const int64_t* flags, const int64_t* ends,
                int64_t n_points, int64_t n_contours, int64_t* box, uint8_t* buffer,
                int64_t capacity) {
  if (n_points <= 0 || n_contours <= 0) return decline();
  // The path builder trusts the contour ends: they must rise and stay
  // inside the points.
  for (int64_t c = 0; c < n_contours; c++)
    if (ends[c] < (c == 0 ? 0 : ends[c - 1] + 1) || ends[c] >= n_points) return decline();
  if (!path_from_outline(xs, ys, flags, ends, n_contours)) return decline();
  if (point_count == 0) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return true;
  }
  int64_t min_x = path_x[0], max_x = path_x[0], min_y = path_y[0], max_y = path_y[0];
  for (int64_t i = 1; i < point_count; i++) {
    min_x = a_min(min_x, path_x[i]);
    max_x = a_max(max_x, path_x[i]);
    min_y = a_min(min_y, path_y[i]);
    max_y = a_max(max_y, path_y[i]);
  }
  int64_t left = floor_div64(min_x), right = ceil_div64(max_x);
  int64_t top = floor_div64(min_y), bottom = ceil_div64(max_y);
  int64_t width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0 || width > kMaxWidth ||
      ((width + 3) & ~int64_t(3)) * height > kMaxPaddedArea || width * height > capacity)
    return decline();
  for (int64_t i = 0; i < point_count; i++) {
    path_x[i] -= 64 * left;
    path_y[i] -= 64 * top;
  }
  trace_len = 0;
  mask_width = width;
  mask_height = height;
  for (int64_t i = 0; i < width * height + 2; i++) mask[i] = 0;

  int64_t rx0 = min_x - 64 * left, rx1 = max_x - 64 * left;
  int64_t ry0 = min_y - 64 * top, ry1 = max_y - 64 * top;
  bool is_rect = path_is_rect(rx0, rx1, ry0, ry1);
  bool is_convex = path_is_convex();
  if (is_rect && width >= 3) {
    blit_fat_anti_rect(rx0, rx1, ry0, ry1, width, height);
    edge_count = 0;
  } else {
    build_edges();
  }
  if (!aaa_ok) return decline();
  if (edge_count > 0) {
    sort_and_link();
    if (is_convex && edge_count >= 2)
      aaa_walk_convex_edges(head_slot, 0, height, 0, width * 65536);
    else
      aaa_walk_edges(head_slot, tail_slot, 0, height, 0, width * 65536, point_count > 2 * height);
  }
  for (int64_t k = 0; k < width * height; k++) buffer[k] = mask[k + 1];
  box[0] = left;
  box[1] = top;
  box[2] = width;
  box[3] = height;
  renders_ok++;
  return true;
}

}  // namespace aaa
