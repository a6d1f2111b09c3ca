// Fixed-point arithmetic of the analytic scan converter, the analytic edges
// made from lines and quadratics and stepped from row to row, and the
// converter's row trace and render counters.
#include <utility>

#include "font/raster/aaa.h"
#include "font/raster/aaa_internal.h"

namespace aaa {

int64_t trace[kTraceWords];
int64_t trace_len;
uint64_t renders_ok, renders_declined;

// ---------------------------------------------------------------------------
// Fixed point
// ---------------------------------------------------------------------------

namespace {

inline int64_t clamp32(__int128 v) {
  if (v > kFxMax) return kFxMax;
  if (v < kFxMin) return kFxMin;
  return (int64_t)v;
}

// (a << 16) / b truncated toward zero, in 64 bits when a allows it.
inline __int128 div16(int64_t a, int64_t b) {
  if (a > -(int64_t(1) << 46) && a < (int64_t(1) << 46)) return (a * 65536) / b;
  return ((__int128)a * 65536) / b;
}

}  // namespace

int64_t fx_div(int64_t a, int64_t b) {
  return clamp32(div16(a, b));
}

int64_t sat_add(int64_t a, int64_t b) {
  return clamp32((__int128)a + b);
}

int64_t sat_sub(int64_t a, int64_t b) {
  return clamp32((__int128)a - b);
}

int64_t fd6_div(int64_t a, int64_t b) {
  __int128 q = div16(a, b);
  if (a < -32768 || a > 32767) return clamp32(q);
  return (int64_t)q;
}

int64_t diff_to_shift(int64_t dx, int64_t dy, int64_t shift_aa) {
  int64_t ax = a_abs(dx), ay = a_abs(dy);
  int64_t dist = ax > ay ? ax + (ay >> 1) : ay + (ax >> 1);
  dist = (dist + (int64_t(1) << (2 + shift_aa))) >> (3 + shift_aa);
  int64_t bits = 0;
  for (uint64_t v = (uint64_t)dist; v != 0; v >>= 1) bits++;
  return bits >> 1;
}

// ---------------------------------------------------------------------------
// Edges
// ---------------------------------------------------------------------------

namespace {

// Makes the edge's current segment the one from (x0, y0) down to y1 with the
// given slope. Its absolute inverse slope comes from the inverse table at
// `s` when s < 1024, else from a division; none for an upright segment.
void set_segment(AaEdge& e, int64_t x0, int64_t y0, int64_t y1, int64_t slope, int64_t dx6,
                 int64_t dy6, int64_t s) {
  e.x = x0;
  e.dx = slope;
  e.upper_x = x0;
  e.y = y0;
  e.upper_y = y0;
  e.lower_y = y1;
  if (dx6 == 0 || slope == 0)
    e.dy = kFxMax;
  else if (s < 1024)
    e.dy = quick_inverse(s);
  else
    e.dy = a_abs(quick_div(dy6, dx6));
}

// The slope of the chord from the end of the edge's last segment to (x, y);
// kFxMax when it does not leave the 1/64-pixel row.
int64_t chord_slope(const AaEdge& e, int64_t x, int64_t y) {
  int64_t dy6 = (y - e.snapped_y) >> 10;
  return dy6 == 0 ? kFxMax : quick_div((x - e.snapped_x) >> 10, dy6);
}

}  // namespace

bool ae_set_line(int64_t slot, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t X0 = x0 * 256, Y0 = snap_y(y0 * 256), X1 = x1 * 256, Y1 = snap_y(y1 * 256);
  int64_t winding = 1;
  if (Y0 > Y1) {
    std::swap(X0, X1);
    std::swap(Y0, Y1);
    winding = -1;
  }
  int64_t dy6 = (Y1 - Y0) >> 10;
  if (dy6 == 0) return false;
  int64_t dx6 = (X1 - X0) >> 10;
  int64_t slope = quick_div(dx6, dy6);
  AaEdge& e = E(slot);
  // The table takes the 16.16 slope itself here.
  set_segment(e, X0, Y0, Y1, slope, dx6, dy6, a_abs(slope));
  e.kind = 0;
  e.curve_count = 0;
  e.winding = winding;
  e.curve_shift = 0;
  return true;
}

bool ae_update_line(int64_t slot, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t slope) {
  AaEdge& e = E(slot);
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    e.winding = -e.winding;
  }
  int64_t dx6 = (x1 - x0) >> 10, dy6 = (y1 - y0) >> 10;
  if (dy6 == 0) return false;
  // The table takes the slope in 26.6 here.
  set_segment(e, x0, y0, y1, slope, dx6, dy6, a_abs(slope >> 10));
  return true;
}

bool ae_set_quad(int64_t slot, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2,
                 int64_t y2) {
  int64_t winding = 1;
  if (y0 > y2) {
    std::swap(x0, x2);
    std::swap(y0, y2);
    winding = -1;
  }
  if (((y0 + 32) >> 6) == ((y2 + 32) >> 6)) return false;
  int64_t shift = diff_to_shift((x1 * 2 - x0 - x2) >> 2, (y1 * 2 - y0 - y2) >> 2, 2);
  if (shift == 0) shift = 1;
  if (shift > 6) shift = 6;
  AaEdge& e = E(slot);
  e.winding = winding;
  e.kind = 1;
  e.curve_count = int64_t(1) << shift;
  e.curve_shift = shift - 1;
  int64_t Ax = (x0 - 2 * x1 + x2) * 512, Bx = (x1 - x0) * 1024;
  int64_t Ay = (y0 - 2 * y1 + y2) * 512, By = (y1 - y0) * 1024;
  e.qx = (x0 * 1024) >> 2;
  e.qy = snap_y((y0 * 1024) >> 2);
  e.qdx = (Bx + (Ax >> shift)) >> 2;
  e.qdy = (By + (Ay >> shift)) >> 2;
  e.qddx = (Ax >> (shift - 1)) >> 2;
  e.qddy = (Ay >> (shift - 1)) >> 2;
  e.q_last_x = (x2 * 1024) >> 2;
  e.q_last_y = snap_y((y2 * 1024) >> 2);
  e.snapped_x = e.qx;
  e.snapped_y = e.qy;
  return ae_update_quad(slot);
}

bool ae_update_quad(int64_t slot) {
  AaEdge& e = E(slot);
  int64_t count = e.curve_count;
  int64_t old_x = e.qx, old_y = e.qy;
  int64_t d_x = e.qdx, d_y = e.qdy;
  int64_t shift = e.curve_shift;
  bool success = false;
  int64_t new_x = old_x, new_y = old_y, end_x = e.snapped_x, end_y = e.snapped_y;
  // A count of 0 (a used-up curve) has no segment left.
  if (count <= 0) return false;
  do {
    int64_t slope;
    count--;
    if (count > 0) {
      new_x = old_x + (d_x >> shift);
      int64_t step = d_y >> shift;
      new_y = old_y + step;
      if (a_abs(step) >= 0x20000 && a_abs(d_y) * 64 > a_abs(d_x)) {
        // A long, steep step: end it on a whole pixel row along its chord.
        slope = chord_slope(e, new_x, new_y);
        end_y = a_min(fx_round_to_fixed(new_y), e.q_last_y);
        end_x = new_x - fx_mul(slope, new_y - end_y);
      } else {
        end_y = a_min(snap_y(new_y), e.q_last_y);
        slope = chord_slope(e, new_x, end_y);
        end_x = new_x;
      }
      d_x += e.qddx;
      d_y += e.qddy;
    } else {
      new_x = end_x = e.q_last_x;
      new_y = end_y = e.q_last_y;
      slope = chord_slope(e, e.q_last_x, e.q_last_y);
    }
    old_x = new_x;
    old_y = new_y;
    if (slope < kFxMax)
      success = ae_update_line(slot, e.snapped_x, e.snapped_y, end_x, end_y, slope);
  } while (count > 0 && !success);
  e.qx = new_x;
  e.qy = new_y;
  e.qdx = d_x;
  e.qdy = d_y;
  e.snapped_x = end_x;
  e.snapped_y = end_y;
  e.curve_count = count;
  return success;
}

bool ae_update(int64_t slot) {
  if (E(slot).curve_count > 0) return ae_update_quad(slot);
  return false;
}

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

void trace_row(int64_t y, int64_t ul, int64_t ur, int64_t ll, int64_t lr, int64_t l_dy,
               int64_t r_dy, int64_t full_alpha, bool always_add) {
  if (trace_len + 9 > kTraceWords) return;
  int64_t* t = trace + trace_len;
  t[0] = y;
  t[1] = ul;
  t[2] = ur;
  t[3] = ll;
  t[4] = lr;
  t[5] = l_dy;
  t[6] = r_dy;
  t[7] = full_alpha;
  t[8] = always_add ? 1 : 0;
  trace_len += 9;
}

int64_t aaa_trace_n() {
  return trace_len;
}

int64_t aaa_trace_at(int64_t i) {
  if (i < 0 || i >= kTraceWords) return 0;
  return trace[i];
}

void aaa_stats(uint64_t* out_ok, uint64_t* out_declined) {
  *out_ok = renders_ok;
  *out_declined = renders_declined;
}

}  // namespace aaa
