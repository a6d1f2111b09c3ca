// The edge walkers of the analytic scan converter: the two-edge sweep of
// convex outlines (whole pixel rows as trapezoids, vertical-sided bands as
// rectangles) and the general sweep with a sorted active edge list, the
// nonzero rule and steps of a whole, a half or a quarter pixel.
#include <utility>

#include "font/raster/aaa.h"
#include "font/raster/aaa_internal.h"

namespace aaa {

namespace {

// Snapping a side to 1/16 pixel (after adding half of it) keeps very thin
// triangles out of the row blitter.
inline int64_t snap16(int64_t v) {
  return v & ~int64_t(0xFFF);
}

// ---------------------------------------------------------------------------
// Convex walker
// ---------------------------------------------------------------------------

// The alpha of a product of two 16.16 fractions.
inline int64_t alpha_of2(int64_t f, int64_t g) {
  return fixed_to_alpha(fx_mul(f, g));
}

// The three pieces of a partial row of a rectangle band: a corner, the
// whole columns and the other corner.
void rect_partial_row(int64_t row, int64_t part, int64_t full_left, int64_t full_rite,
                      int64_t partial_left, int64_t partial_rite) {
  int64_t ro = m_row(row);
  if (partial_left > 0) m_add_alpha(ro, full_left - 1, alpha_of2(part, partial_left));
  int64_t a = fixed_to_alpha(part);
  for (int64_t c = full_left; c < full_rite; c++) m_add_alpha(ro, c, a);
  if (partial_rite > 0) m_add_alpha(ro, full_rite, alpha_of2(part, partial_rite));
}

// A band whose two sides are vertical, from y0 to y1, between x = L and R.
void rect_band(int64_t L, int64_t R, int64_t y0, int64_t y1) {
  int64_t full_left = fx_ceil_to_int(L), full_rite = fx_floor_to_int(R);
  int64_t partial_left = full_left * 65536 - L, partial_rite = R - full_rite * 65536;
  int64_t full_top = fx_ceil_to_int(y0), full_bot = fx_floor_to_int(y1);
  int64_t partial_top = full_top * 65536 - y0, partial_bot = y1 - full_bot * 65536;
  if (full_top > full_bot) {  // the band lies inside one pixel row
    partial_top -= 0x10000 - partial_bot;
    partial_bot = 0;
  }
  if (full_rite >= full_left) {
    if (partial_top > 0)
      rect_partial_row(full_top - 1, partial_top, full_left, full_rite, partial_left, partial_rite);
    int64_t al = fixed_to_alpha(partial_left), ar = fixed_to_alpha(partial_rite);
    if (full_bot > full_top && (full_rite > full_left || al > 0 || ar > 0)) {
      mb_blit_v(full_left - 1, full_top, full_bot - full_top, al);
      mb_blit_v(full_rite, full_top, full_bot - full_top, ar);
      mb_blit_rect(full_left, full_top, full_rite - full_left, full_bot - full_top);
    }
    if (partial_bot > 0)
      rect_partial_row(full_bot, partial_bot, full_left, full_rite, partial_left, partial_rite);
    return;
  }
  // Both sides inside one pixel column.
  int64_t width = R - L;
  if (width <= 0) return;
  if (partial_top > 0)
    m_add_alpha(m_row(full_top - 1), full_left - 1, alpha_of2(partial_top, width));
  if (full_bot > full_top)
    mb_blit_v(full_left - 1, full_top, full_bot - full_top, fixed_to_alpha(width));
  if (partial_bot > 0) m_add_alpha(m_row(full_bot), full_left - 1, alpha_of2(partial_bot, width));
}

// A band with at least one sloped side: whole rows go to the row blitter
// with full alpha, partial first and last rows with the alpha of their
// height. L and R come in as the sides at y0 and leave as the sides at y1.
void trapezoid_band(int64_t* pL, int64_t* pR, int64_t dL, int64_t dR, int64_t l_dy, int64_t r_dy,
                    int64_t y0, int64_t y1, int64_t left_bound, int64_t right_bound) {
  int64_t L = *pL + 0x800, R = *pR + 0x800;
  int64_t count = fx_ceil_to_int(y1) - fx_floor_to_int(y0);
  if (count > 1) {
    if (y0 & 0xFFFF) {
      count--;
      int64_t next = fx_floor_to_fixed(y0) + 0x10000;
      int64_t d = next - y0;
      int64_t nL = L + fx_mul(dL, d), nR = R + fx_mul(dR, d);
      blit_trapezoid_row(y0 >> 16, snap16(L), snap16(R), snap16(nL), snap16(nR), l_dy, r_dy,
                         fixed_to_alpha(d), false);
      L = nL;
      R = nR;
      y0 = next;
    }
    while (count > 1) {
      count--;
      int64_t nL = L + dL, nR = R + dR;
      blit_trapezoid_row(y0 >> 16, snap16(L), snap16(R), snap16(nL), snap16(nR), l_dy, r_dy, 255,
                         false);
      L = nL;
      R = nR;
      y0 += 0x10000;
    }
  }
  int64_t d = y1 - y0;
  int64_t nL = a_max(L + fx_mul(dL, d), left_bound + 0x800);
  int64_t nR = a_min(R + fx_mul(dR, d), right_bound + 0x800);
  blit_trapezoid_row(y0 >> 16, snap16(L), snap16(R), snap16(nL), snap16(nR), l_dy, r_dy,
                     fixed_to_alpha(d), false);
  *pL = nL - 0x800;
  *pR = nR - 0x800;
}

// Moves a side of the convex sweep on to its next segment or the next edge
// of the list while it ends at or above y; false when no edge is left above
// the stop row.
bool refresh(int64_t* side, int64_t* next_edge, int64_t y, int64_t stop_row) {
  while (E(*side).lower_y <= y) {
    if (E(*side).curve_count > 0 && ae_update_quad(*side)) continue;
    int64_t n = *next_edge;
    if (n < 0 || (E(n).upper_y >> 16) >= stop_row) return false;
    *side = n;
    *next_edge = E(n).next;
  }
  return true;
}

}  // namespace

void aaa_walk_convex_edges(int64_t head, int64_t start_row, int64_t stop_row, int64_t left_bound,
                           int64_t right_bound) {
  (void)start_row;
  int64_t left = E(head).next;
  if (left < 0) return;
  int64_t right = E(left).next;
  if (right < 0) return;
  int64_t next_edge = E(right).next;
  int64_t y = a_max(E(left).upper_y, E(right).upper_y);
  for (;;) {
    if (!refresh(&left, &next_edge, y, stop_row) || !refresh(&right, &next_edge, y, stop_row))
      return;
    if ((y >> 16) >= stop_row) return;
    ae_go_y(left, y);
    ae_go_y(right, y);
    if (E(right).x < E(left).x || (E(right).x == E(left).x && E(right).dx < E(left).dx))
      std::swap(left, right);
    int64_t band_bottom = a_min(E(left).lower_y, E(right).lower_y);
    if (next_edge >= 0 && smooth3(left, right, next_edge, stop_row))
      band_bottom = fx_ceil_to_fixed(band_bottom);
    band_bottom = a_min(band_bottom, stop_row * 65536);
    int64_t L = a_max(left_bound, E(left).x), R = a_min(right_bound, E(right).x);
    int64_t dL = E(left).dx, dR = E(right).dx;
    if (dL == 0 && dR == 0)
      rect_band(L, R, y, band_bottom);
    else
      trapezoid_band(&L, &R, dL, dR, E(left).dy, E(right).dy, y, band_bottom, left_bound,
                     right_bound);
    E(left).x = L;
    E(right).x = R;
    E(left).y = band_bottom;
    E(right).y = band_bottom;
    y = band_bottom;
  }
}

// ---------------------------------------------------------------------------
// General walker
// ---------------------------------------------------------------------------

int64_t update_next_next_y(int64_t candidate, int64_t y, int64_t next_next_y) {
  return candidate > y && candidate < next_next_y ? candidate : next_next_y;
}

int64_t check_intersection(int64_t edge, int64_t y, int64_t next_next_y) {
  int64_t p = E(edge).prev;
  if (p < 0 || E(p).prev < 0) return next_next_y;
  if (E(p).x + E(p).dx > E(edge).x + E(edge).dx) return y + 0x4000;
  return next_next_y;
}

int64_t check_intersection_fwd(int64_t edge, int64_t y, int64_t next_next_y) {
  int64_t n = E(edge).next;
  if (n < 0 || E(n).next < 0) return next_next_y;
  if (E(edge).x + E(edge).dx > E(n).x + E(n).dx) return y + 0x4000;
  return next_next_y;
}

bool edges_too_close_e(int64_t left, int64_t right, int64_t lower_y) {
  if (left < 0 || right < 0) return false;
  return E(right).upper_y < lower_y && E(left).x + 0x10000 >= E(right).x - a_abs(E(right).dx);
}

bool edges_too_close_i(int64_t last_right_col, int64_t a, int64_t b) {
  return last_right_col > (a >> 16) || last_right_col > (b >> 16);
}

int64_t insert_new_edges(int64_t e, int64_t y, int64_t n) {
  if (E(e).upper_y > y) return update_next_next_y(E(e).upper_y, y, n);
  int64_t prev = E(e).prev;
  if (E(e).x >= E(prev).x) {
    int64_t it = e;
    for (; E(it).upper_y <= y; it = E(it).next) {
      n = check_intersection(it, y, n);
      n = update_next_next_y(E(it).lower_y, y, n);
    }
    return update_next_next_y(E(it).upper_y, y, n);
  }
  int64_t place = prev;
  while (E(place).prev >= 0 && E(place).x > E(e).x) place = E(place).prev;
  int64_t it = e;
  while (E(it).upper_y <= y) {
    int64_t nxt = E(it).next;
    while (E(place).next != it && E(place).next >= 0 && E(it).x > E(E(place).next).x)
      place = E(place).next;
    if (E(place).next != it) {
      remove_edge(it);
      insert_edge_after(it, place);
    }
    n = check_intersection_fwd(it, y, check_intersection(it, y, n));
    n = update_next_next_y(E(it).lower_y, y, n);
    place = it;
    it = nxt;
  }
  return update_next_next_y(E(it).upper_y, y, n);
}

void aaa_walk_edges(int64_t head, int64_t tail, int64_t start_row, int64_t stop_row,
                    int64_t left_bound, int64_t right_bound, bool skip_crossings) {
  E(head).x = E(head).upper_x = left_bound;
  E(tail).x = E(tail).upper_x = right_bound;
  int64_t first = E(head).next;
  if (first < 0) return;
  int64_t y = a_max(E(first).upper_y, start_row * 65536);
  int64_t next_next_y = kFxMax;
  int64_t e = first;
  for (; E(e).upper_y <= y; e = E(e).next) {
    ae_go_y(e, y);
    next_next_y = update_next_next_y(E(e).lower_y, y, next_next_y);
  }
  next_next_y = update_next_next_y(E(e).upper_y, y, next_next_y);

  for (int64_t steps = 0; steps < 100000; steps++) {
    int64_t prev_x = E(head).x;
    int64_t next_y = a_min(fx_floor_to_fixed(y) + 0x10000, next_next_y);
    int64_t d = next_y - y;
    int64_t shift;
    if (d & 0x4000) {
      next_y = y + 0x4000;
      shift = 2;
    } else {
      shift = (d & 0x8000) ? 1 : 0;
    }
    int64_t full_alpha = (((next_y - y) * 255 + 0x8000) >> 16) & 0xFF;
    bool full_row = full_alpha == 255;
    int64_t row = y >> 16;

    int64_t new_nny = kFxMax;
    int64_t winding = 0;
    bool inside = false;
    int64_t left = left_bound, left_dy = 0, left_edge = head;
    int64_t last_right_col = left_bound >> 16;

    int64_t cur = E(head).next;
    while (cur >= 0 && E(cur).upper_y <= y) {
      winding += E(cur).winding;
      if (winding != 0 && !inside) {
        left = a_max(E(cur).x, left_bound);
        left_dy = E(cur).dy;
        left_edge = cur;
      }
      if (winding == 0 && inside) {
        int64_t rite = a_min(E(cur).x, right_bound);
        ae_go_y_shift(cur, next_y, shift);
        int64_t next_left = a_max(left_bound, E(left_edge).x);
        int64_t next_rite = a_min(E(cur).x, right_bound);
        bool always_add = full_row && (edges_too_close_i(last_right_col, left, E(left_edge).x) ||
                                       edges_too_close_e(cur, E(cur).next, next_y));
        blit_trapezoid_row(row, left, rite, next_left, next_rite, left_dy, E(cur).dy, full_alpha,
                           always_add);
        last_right_col = fx_ceil_to_int(a_max(rite, E(cur).x));
      } else {
        ae_go_y_shift(cur, next_y, shift);
      }
      int64_t nxt = E(cur).next;
      while (E(cur).lower_y <= next_y && E(cur).curve_count > 0) {
        E(cur).snapped_x = E(cur).x;
        E(cur).snapped_y = E(cur).y;
        if (!ae_update_quad(cur)) break;
      }
      if (E(cur).lower_y > next_y) {
        int64_t cand = update_next_next_y(E(cur).lower_y, next_y, new_nny);
        if (E(cur).x < prev_x)
          backward_insert_edge_based_on_x(cur);
        else
          prev_x = E(cur).x;
        new_nny = skip_crossings ? cand : check_intersection(cur, next_y, cand);
      } else {
        remove_edge(cur);
      }
      inside = winding != 0;
      cur = nxt;
    }
    if (inside) {
      // An open winding at the end of the row (an unclosed contour) is
      // closed at the right bound.
      bool always_add = full_row && edges_too_close_e(E(left_edge).prev, left_edge, next_y);
      blit_trapezoid_row(row, left, right_bound, a_max(left_bound, E(left_edge).x), right_bound,
                         left_dy, 0, full_alpha, always_add);
    }
    y = next_y;
    // With no edge left in the list nothing more can be covered.
    if (y >= stop_row * 65536 || cur < 0 || E(head).next == tail) return;
    next_next_y = insert_new_edges(cur, y, new_nny);
  }
}

}  // namespace aaa
