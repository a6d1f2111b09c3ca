// Coverage of the analytic scan converter: the mask and its write
// primitives, the integer area formulas of triangles and trapezoids that an
// edge cuts out of a pixel, the row blitters that turn one strip between two
// edges into coverage, the active edge list and the smoothness tests.
#include <utility>

#include "font/raster/aaa.h"
#include "font/raster/aaa_internal.h"

namespace aaa {

uint8_t mask[kMaskBytes];
int64_t mask_width, mask_height;
int64_t row_alphas[kAlphaScratch], temp_alphas[kAlphaScratch];

namespace {

// Every mask write goes through here: an index outside the mask is dropped,
// and a stored value is kept to 0 ... 255.
inline void mask_store(int64_t i, int64_t v) {
  if (i < 0 || i >= kMaskBytes) return;
  mask[i] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline int64_t mask_load(int64_t i) {
  if (i < 0 || i >= kMaskBytes) return 0;
  return mask[i];
}

// Clamped add (min(255, old + a)).
inline void clamped_add(int64_t i, int64_t a) {
  mask_store(i, mask_load(i) + a);
}

// Scratch accessors; an index outside the 720 entries reads 0 and is not
// written.
inline int64_t ra_get(const int64_t* arr, int64_t i) {
  return i >= 0 && i < kAlphaScratch ? arr[i] : 0;
}
inline void ra_set(int64_t* arr, int64_t i, int64_t v) {
  if (i >= 0 && i < kAlphaScratch) arr[i] = v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Mask primitives
// ---------------------------------------------------------------------------

// The folded add turns a sum of 256 into 255; a larger sum (possible from
// the convex walker's partial rows) is stored as 255 as well.
void m_add_alpha(int64_t row_offset, int64_t x, int64_t a) {
  int64_t i = mi(row_offset, x);
  int64_t v = mask_load(i) + a;
  mask_store(i, v > 255 ? 255 : v);
}

void m_safe_add(int64_t row_offset, int64_t x, int64_t a) {
  clamped_add(mi(row_offset, x), a);
}

void mb_anti_h1(int64_t x, int64_t y, int64_t a) {
  m_add_alpha(m_row(y), x, a);
}

void mb_anti_h(int64_t x, int64_t y, int64_t w, int64_t a) {
  int64_t ro = m_row(y);
  for (int64_t i = 0; i < w; i++) m_add_alpha(ro, x + i, a);
}

void mb_blit_v(int64_t x, int64_t y, int64_t h, int64_t a) {
  if (a == 0) return;
  for (int64_t i = 0; i < h; i++) mask_store(mi(m_row(y + i), x), a);
}

void mb_blit_rect(int64_t x, int64_t y, int64_t w, int64_t h) {
  for (int64_t r = 0; r < h; r++) {
    int64_t ro = m_row(y + r);
    for (int64_t c = 0; c < w; c++) mask_store(mi(ro, x + c), 255);
  }
}

void mb_blit_anti_rect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t left_a,
                       int64_t right_a) {
  mb_blit_v(x, y, h, left_a);
  mb_blit_v(x + 1 + w, y, h, right_a);
  mb_blit_rect(x + 1, y, w, h);
}

// ---------------------------------------------------------------------------
// Alpha formulas
// ---------------------------------------------------------------------------

int64_t trapezoid_to_alpha(int64_t l1, int64_t l2) {
  return (((l1 + l2) / 2) >> 8) & 0xFF;
}

int64_t partial_triangle_to_alpha(int64_t a, int64_t b) {
  uint64_t a11 = (uint64_t)(a >> 11), b11 = (uint64_t)(b >> 11);
  return (i32w((int64_t)(a11 * a11 * b11)) >> 8) & 0xFF;
}

int64_t partial_alpha_fixed(int64_t alpha, int64_t h) {
  return ((alpha * h + 0x8000) >> 16) & 0xFF;
}

int64_t partial_alpha_alpha(int64_t alpha, int64_t full) {
  return (alpha * full) >> 8;
}

int64_t fixed_to_alpha(int64_t h) {
  return ((255 * h + 0x8000) >> 16) & 0xFF;
}

int64_t approximate_intersection(int64_t l1, int64_t r1, int64_t l2, int64_t r2) {
  if (l1 > r1) std::swap(l1, r1);
  if (l2 > r2) std::swap(l2, r2);
  return (a_max(l1, l2) + a_min(r1, r2)) / 2;
}

// ---------------------------------------------------------------------------
// Coverage writers
// ---------------------------------------------------------------------------

void blit_single_alpha(int64_t y, int64_t x, int64_t alpha, int64_t full_alpha, bool always_add) {
  int64_t i = mi(m_row(y), x);
  if (full_alpha == 255 && !always_add)
    mask_store(i, alpha);
  else
    clamped_add(i, partial_alpha_alpha(alpha, full_alpha));
}

void blit_two_alphas(int64_t y, int64_t x, int64_t a1, int64_t a2) {
  int64_t ro = m_row(y);
  clamped_add(mi(ro, x), a1);
  clamped_add(mi(ro, x + 1), a2);
}

void blit_full_alpha(int64_t y, int64_t x, int64_t len, int64_t full_alpha) {
  int64_t ro = m_row(y);
  for (int64_t i = 0; i < len; i++) clamped_add(mi(ro, x + i), full_alpha);
}

void compute_alpha_above_line(int64_t start, int64_t l, int64_t r, int64_t d_y,
                              int64_t full_alpha) {
  int64_t R = fx_ceil_to_int(r);
  if (R <= 0) return;
  if (R == 1) {
    ra_set(temp_alphas, start, ((((int64_t(1) << 17) - l - r) >> 9) * full_alpha) >> 8);
    return;
  }
  int64_t first = 0x10000 - l, last = r - (R - 1) * 65536;
  int64_t first_h = fx_mul(first, d_y);
  ra_set(temp_alphas, start, (fx_mul(first, first_h) >> 9) & 0xFF);
  int64_t a = sat_add(first_h, d_y >> 1);
  for (int64_t k = 1; k <= R - 2; k++) {
    ra_set(temp_alphas, start + k, (a >> 8) & 0xFF);
    a = sat_add(a, d_y);
  }
  ra_set(temp_alphas, start + R - 1, (full_alpha - partial_triangle_to_alpha(last, d_y)) & 0xFF);
}

void compute_alpha_below_line(int64_t start, int64_t l, int64_t r, int64_t d_y,
                              int64_t full_alpha) {
  int64_t R = fx_ceil_to_int(r);
  if (R <= 0) return;
  if (R == 1) {
    ra_set(temp_alphas, start, (trapezoid_to_alpha(l, r) * full_alpha) >> 8);
    return;
  }
  int64_t first = 0x10000 - l, last = r - (R - 1) * 65536;
  int64_t last_h = fx_mul(last, d_y);
  ra_set(temp_alphas, start + R - 1, (fx_mul(last, last_h) >> 9) & 0xFF);
  int64_t a = sat_add(last_h, d_y >> 1);
  for (int64_t k = R - 2; k >= 1; k--) {
    ra_set(temp_alphas, start + k, (a >> 8) & 0xFF);
    a = sat_add(a, d_y);
  }
  ra_set(temp_alphas, start, (full_alpha - partial_triangle_to_alpha(first, d_y)) & 0xFF);
}

namespace {

// row_alphas[j] loses a, staying at 0 or above.
inline void ra_take(int64_t j, int64_t a) {
  int64_t v = ra_get(row_alphas, j);
  ra_set(row_alphas, j, v > a ? v - a : 0);
}

}  // namespace

void blit_aaa_trapezoid_row(int64_t y, int64_t ul, int64_t ur, int64_t ll, int64_t lr, int64_t l_dy,
                            int64_t r_dy, int64_t full_alpha, bool always_add) {
  int64_t L = ul >> 16, R = fx_ceil_to_int(lr);
  int64_t len = R - L;
  if (len == 1) {
    blit_single_alpha(y, L, trapezoid_to_alpha(ur - ul, lr - ll), full_alpha, always_add);
    return;
  }
  if (len > 700 || len <= 0) return;
  for (int64_t i = 0; i < len; i++) row_alphas[i] = full_alpha;

  // Left edge: take away what lies left of it.
  int64_t uL = L, lL = fx_ceil_to_int(ll);
  if (uL + 2 == lL) {
    int64_t first = uL * 65536 + 0x10000 - ul, second = ll - ul - first;
    int64_t a1 = (full_alpha - partial_triangle_to_alpha(first, l_dy)) & 0xFF;
    int64_t a2 = partial_triangle_to_alpha(second, l_dy);
    ra_take(0, a1);
    ra_take(1, a2);
  } else {
    compute_alpha_below_line(0, ul - uL * 65536, ll - uL * 65536, l_dy, full_alpha);
    for (int64_t i = uL; i < lL; i++) ra_take(i - L, ra_get(temp_alphas, i - L));
  }

  // Right edge: take away what lies right of it.
  int64_t uR = ur >> 16, lR = fx_ceil_to_int(lr);
  if (uR + 2 == lR) {
    int64_t first = uR * 65536 + 0x10000 - ur, second = lr - ur - first;
    int64_t a1 = partial_triangle_to_alpha(first, r_dy);
    int64_t a2 = (full_alpha - partial_triangle_to_alpha(second, r_dy)) & 0xFF;
    ra_take(len - 2, a1);
    ra_take(len - 1, a2);
  } else {
    compute_alpha_above_line(uR - L, ur - uR * 65536, lr - uR * 65536, r_dy, full_alpha);
    for (int64_t i = uR; i < lR; i++) ra_take(i - L, ra_get(temp_alphas, i - L));
  }

  int64_t ro = m_row(y);
  for (int64_t i = 0; i < len; i++) clamped_add(mi(ro, L + i), row_alphas[i]);
}

void blit_trapezoid_row(int64_t y, int64_t ul, int64_t ur, int64_t ll, int64_t lr, int64_t l_dy,
                        int64_t r_dy, int64_t full_alpha, bool always_add) {
  trace_row(y, ul, ur, ll, lr, l_dy, r_dy, full_alpha, always_add);
  if (ul > ur) return;
  if (ll > lr) {
    // The edges cross inside the strip: both meet in the middle of the
    // overlap of their x ranges.
    ll = lr = approximate_intersection(ul, ll, ur, lr);
  }
  if (ul == ur && ll == lr) return;
  // Each edge is taken as leaning right downward: the area it leaves out on
  // its side is the same.
  if (ul > ll) std::swap(ul, ll);
  if (ur > lr) std::swap(ur, lr);
  int64_t join_left = fx_ceil_to_fixed(ll), join_right = fx_floor_to_fixed(ur);
  if (join_left > join_right) {
    blit_aaa_trapezoid_row(y, ul, ur, ll, lr, l_dy, r_dy, full_alpha, always_add);
    return;
  }
  if (ul < join_left) {
    int64_t n = fx_ceil_to_int(join_left - ul);
    if (n == 1) {
      blit_single_alpha(y, ul >> 16, trapezoid_to_alpha(join_left - ul, join_left - ll), full_alpha,
                        always_add);
    } else if (n == 2) {
      int64_t first = join_left - 0x10000 - ul, second = ll - ul - first;
      blit_two_alphas(y, ul >> 16, partial_triangle_to_alpha(first, l_dy),
                      (full_alpha - partial_triangle_to_alpha(second, l_dy)) & 0xFF);
    } else {
      blit_aaa_trapezoid_row(y, ul, join_left, ll, join_left, l_dy, kFxMax, full_alpha, always_add);
    }
  }
  if (join_left < join_right)
    blit_full_alpha(y, join_left >> 16, (join_right - join_left) >> 16, full_alpha);
  if (lr > join_right) {
    int64_t n = fx_ceil_to_int(lr - join_right);
    if (n == 1) {
      blit_single_alpha(y, join_right >> 16, trapezoid_to_alpha(ur - join_right, lr - join_right),
                        full_alpha, always_add);
    } else if (n == 2) {
      int64_t first = join_right + 0x10000 - ur, second = lr - ur - first;
      blit_two_alphas(y, join_right >> 16,
                      (full_alpha - partial_triangle_to_alpha(first, r_dy)) & 0xFF,
                      partial_triangle_to_alpha(second, r_dy));
    } else {
      blit_aaa_trapezoid_row(y, join_right, ur, join_right, lr, kFxMax, r_dy, full_alpha,
                             always_add);
    }
  }
}

// ---------------------------------------------------------------------------
// Active edge list
// ---------------------------------------------------------------------------

int64_t backward_insert_start(int64_t p, int64_t x) {
  while (E(p).prev >= 0 && E(p).x > x) p = E(p).prev;
  return p;
}

void backward_insert_edge_based_on_x(int64_t e) {
  int64_t p = backward_insert_start(E(e).prev, E(e).x);
  if (E(p).next == e) return;
  remove_edge(e);
  insert_edge_after(e, p);
}

// ---------------------------------------------------------------------------
// Smoothness
// ---------------------------------------------------------------------------

bool smooth2(int64_t e, int64_t n) {
  const AaEdge& a = E(e);
  if (a.curve_count > 0) {
    return (a_abs(a.qdx) >> 1) >= a_abs(a.qddx) && (a_abs(a.qdy) >> 1) >= a_abs(a.qddy) &&
           ((a.qdy - a.qddy) >> a.curve_shift) >= 0x10000;
  }
  const AaEdge& b = E(n);
  return a_abs(sat_sub(b.dx, a.dx)) <= 0x10000 && b.lower_y - b.upper_y >= 0x10000;
}

bool smooth3(int64_t left, int64_t right, int64_t curr, int64_t stop_y) {
  if (E(curr).upper_y >= stop_y * 65536) return false;
  if (E(left).lower_y + 0x10000 < E(right).lower_y) return smooth2(left, curr);
  if (E(left).lower_y > E(right).lower_y + 0x10000) return smooth2(right, curr);
  int64_t following = E(curr).next;
  if (following < 0 || E(following).upper_y >= stop_y * 65536) return false;
  int64_t nl = curr, nr = following;
  if (E(following).upper_x < E(curr).upper_x) {
    nl = following;
    nr = curr;
  }
  return smooth2(left, nl) && smooth2(right, nr);
}

}  // namespace aaa
