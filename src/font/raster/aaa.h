// The analytic anti-aliasing scan converter for small glyphs. A hinted glyph
// outline (TrueType-style contours in 26.6 fixed point) becomes an outline
// path of moves, lines and quadratics; the path becomes analytic edges (16.16
// fixed point, y ends snapped to quarter pixels), and an edge walker sweeps
// them down the mask, turning each strip between a left and a right edge
// into exact 8-bit coverage with integer area formulas. Axis-aligned
// rectangles are written directly, convex outlines take a two-edge walker,
// everything else the general walker with the nonzero rule.
//
// All working state is fixed module storage reused by every render: the
// converter is not re-entrant, allocates nothing, and serves glyphs of at
// most 32 columns and 1024 padded pixels; a declined glyph goes to the
// caller's other rasteriser.
#pragma once

#include <cstdint>

#include "font/raster/aaa_data.h"

namespace aaa {

// ---------------------------------------------------------------------------
// Limits of the module storage
// ---------------------------------------------------------------------------

inline constexpr int64_t kMaxVerbs = 400;
inline constexpr int64_t kMaxPoints = 800;
inline constexpr int64_t kEdgeSlots = 902;  // 0-897 edges, 900 head, 901 tail
inline constexpr int64_t kMaxEdges = 898;
inline constexpr int64_t kEdgeList = 900;
inline constexpr int64_t kMaskBytes = 160000;
inline constexpr int64_t kAlphaScratch = 720;
inline constexpr int64_t kTraceWords = 4096;
inline constexpr int64_t kMaxWidth = 32;
inline constexpr int64_t kMaxPaddedArea = 1024;
// Outline coordinates further from 0 than this (26.6, about eight million
// pixels) make the path builder fail: sums, negations and the convexity
// test's cross products then always fit in 64 bits.
inline constexpr int64_t kMaxCoord = int64_t(1) << 29;
inline constexpr int64_t kFxMax = 2147483647;
inline constexpr int64_t kFxMin = -2147483648ll;

// Path verbs.
inline constexpr int64_t kMove = 0, kLine = 1, kQuad = 2, kClose = 3;

// ---------------------------------------------------------------------------
// Analytic edges
// ---------------------------------------------------------------------------

// One analytic edge; all positions, slopes and inverse slopes are 16.16.
struct AaEdge {
  int64_t next = -1;  // slot of the next edge in the active list, -1 for none
  int64_t prev = -1;  // slot of the previous edge, -1 for none
  int64_t x = 0;      // x of the current segment at `y`
  int64_t dx = 0;     // change of x per pixel of y
  int64_t upper_x = 0;
  int64_t y = 0;
  int64_t upper_y = 0;
  int64_t lower_y = 0;
  int64_t dy = 0;                        // absolute inverse slope, kFxMax for no x change
  int64_t kind = 0;                      // 0 line, 1 quadratic
  int64_t curve_count = 0;               // quadratic: segments still to produce
  int64_t curve_shift = 0;               // quadratic: forward-difference shift
  int64_t winding = 1;                   // +1 given top to bottom, -1 bottom to top
  int64_t qx = 0, qy = 0;                // quadratic: current point
  int64_t qdx = 0, qdy = 0;              // first forward differences
  int64_t qddx = 0, qddy = 0;            // second forward differences
  int64_t q_last_x = 0, q_last_y = 0;    // end point (y snapped)
  int64_t snapped_x = 0, snapped_y = 0;  // end of the last produced segment
};
static_assert(sizeof(AaEdge) == 23 * 8);

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------

// The outline path (y grows downward, 26.6).
extern int64_t path_verbs[kMaxVerbs];
extern int64_t verb_count;
extern int64_t path_x[kMaxPoints], path_y[kMaxPoints];
extern int64_t point_count;
extern bool contour_open;
extern int64_t pen_x, pen_y;
extern int64_t side_dx[kMaxPoints], side_dy[kMaxPoints];
// Success flag of path and edge building; cleared when a table is full.
extern bool aaa_ok;

// Edges: slots, the build list and the two sentinels.
extern AaEdge edge_store[kEdgeSlots];
extern int64_t store_used;
extern int64_t edge_list[kEdgeList];
extern int64_t edge_count;
extern int64_t head_slot, tail_slot;
extern float chop_out[10];
extern float unit_t;

// The coverage mask: pixel (x, y) is byte 1 + y * mask_width + x; bytes 0
// and mask_width * mask_height + 1 are guard bytes.
extern uint8_t mask[kMaskBytes];
extern int64_t mask_width, mask_height;
extern int64_t row_alphas[kAlphaScratch], temp_alphas[kAlphaScratch];

// Diagnostics: the row trace of the current render and the render counters.
extern int64_t trace[kTraceWords];
extern int64_t trace_len;
extern uint64_t renders_ok, renders_declined;

// ---------------------------------------------------------------------------
// Outline paths
// ---------------------------------------------------------------------------

// Rebuilds the path from an outline (tags 1 on-curve, else quadratic control
// points; ends[c] the last point of contour c). False when a contour end is
// negative or below the previous contour's first point, a coordinate lies
// beyond kMaxCoord, or a verb or point did not fit.
bool path_from_outline(const int64_t* xs, const int64_t* ys, const int64_t* tags,
                       const int64_t* ends, int64_t n_contours);
bool path_is_convex();
void sk_move(int64_t x, int64_t y);
void sk_going_to(int64_t x, int64_t y);
void sk_line(int64_t x, int64_t y);
void sk_quad(int64_t cx, int64_t cy, int64_t x, int64_t y);
void pv_push(int64_t verb);
void pp_push(int64_t x, int64_t y);
inline int64_t sgn(int64_t v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Fixed point
// ---------------------------------------------------------------------------

// The small steps are inline: the walkers call them for every edge and step.
inline int64_t a_abs(int64_t x) {
  return x < 0 ? -x : x;
}
inline int64_t a_min(int64_t a, int64_t b) {
  return a < b ? a : b;
}
inline int64_t a_max(int64_t a, int64_t b) {
  return a > b ? a : b;
}
// The low 32 bits of x read as a signed 32-bit value.
inline int64_t i32w(int64_t x) {
  return (int32_t)(uint32_t)(uint64_t)x;
}
// 16.16 product, wrapped to 32 bits (the product itself wraps like the
// machine's: only the bits kept are used).
inline int64_t fx_mul(int64_t a, int64_t b) {
  return i32w((int64_t)((uint64_t)a * (uint64_t)b) >> 16);
}
int64_t fx_div(int64_t a, int64_t b);
int64_t sat_add(int64_t a, int64_t b);
int64_t sat_sub(int64_t a, int64_t b);
int64_t fd6_div(int64_t a, int64_t b);
inline int64_t fx_ceil_to_int(int64_t x) {
  return (x + 0xFFFF) >> 16;
}
inline int64_t fx_floor_to_int(int64_t x) {
  return x >> 16;
}
inline int64_t fx_round_to_int(int64_t x) {
  return (x + 0x8000) >> 16;
}
inline int64_t fx_ceil_to_fixed(int64_t x) {
  return fx_ceil_to_int(x) * 65536;
}
inline int64_t fx_floor_to_fixed(int64_t x) {
  return fx_floor_to_int(x) * 65536;
}
inline int64_t fx_round_to_fixed(int64_t x) {
  return fx_round_to_int(x) * 65536;
}
// The nearest quarter pixel, halves upward.
inline int64_t snap_y(int64_t y) {
  return ((y + 0x2000) >> 14) * 16384;
}
// 4194304 / x as 16.16 for a 26.6 x from -1024 to 1024 (0 for 0).
inline int64_t quick_inverse(int64_t x) {
  if (x <= 0) return aaa_data::aaa_inv_table(1024 + x);
  return -aaa_data::aaa_inv_table(1024 - x);
}
// 26.6 a / 26.6 b as 16.16: through the table for small operands.
inline int64_t quick_div(int64_t a, int64_t b) {
  int64_t ab = a_abs(b);
  if (ab >= 8 && ab < 1024 && a_abs(a) < 4096) return i32w(a * quick_inverse(b)) >> 6;
  return fd6_div(a, b);
}
int64_t diff_to_shift(int64_t dx, int64_t dy, int64_t shift_aa);

// ---------------------------------------------------------------------------
// Edge operations (slot: an edge_store index)
// ---------------------------------------------------------------------------

bool ae_set_line(int64_t slot, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
bool ae_set_quad(int64_t slot, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2,
                 int64_t y2);
bool ae_update_line(int64_t slot, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t slope);
bool ae_update_quad(int64_t slot);
bool ae_update(int64_t slot);
// Moves the edge's row position to y and its x to the current segment's x there.
inline void ae_go_y(int64_t slot, int64_t y) {
  AaEdge& e = edge_store[slot];
  if (y == e.y + 0x10000)
    e.x += e.dx;
  else if (y != e.y)
    e.x = e.upper_x + fx_mul(e.dx, y - e.upper_y);
  e.y = y;
}
// One sub-row step of height 1 / 2^y_shift.
inline void ae_go_y_shift(int64_t slot, int64_t y, int64_t y_shift) {
  AaEdge& e = edge_store[slot];
  e.y = y;
  e.x += e.dx >> y_shift;
}

// Diagnostics.
void trace_row(int64_t y, int64_t ul, int64_t ur, int64_t ll, int64_t lr, int64_t l_dy,
               int64_t r_dy, int64_t full_alpha, bool always_add);
int64_t aaa_trace_n();
int64_t aaa_trace_at(int64_t i);
void aaa_stats(uint64_t* out_ok, uint64_t* out_declined);

// ---------------------------------------------------------------------------
// Coverage and row blitters
// ---------------------------------------------------------------------------

inline int64_t mi(int64_t row_offset, int64_t x) {
  return 1 + row_offset + x;
}
inline int64_t m_row(int64_t y) {
  return y * mask_width;
}
void m_add_alpha(int64_t row_offset, int64_t x, int64_t a);
void m_safe_add(int64_t row_offset, int64_t x, int64_t a);
void mb_anti_h1(int64_t x, int64_t y, int64_t a);
void mb_anti_h(int64_t x, int64_t y, int64_t w, int64_t a);
void mb_blit_v(int64_t x, int64_t y, int64_t h, int64_t a);
void mb_blit_rect(int64_t x, int64_t y, int64_t w, int64_t h);
void mb_blit_anti_rect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t left_a, int64_t right_a);

int64_t trapezoid_to_alpha(int64_t l1, int64_t l2);
int64_t partial_triangle_to_alpha(int64_t a, int64_t b);
int64_t partial_alpha_fixed(int64_t alpha, int64_t h);
int64_t partial_alpha_alpha(int64_t alpha, int64_t full);
int64_t fixed_to_alpha(int64_t h);
int64_t approximate_intersection(int64_t l1, int64_t r1, int64_t l2, int64_t r2);

void blit_single_alpha(int64_t y, int64_t x, int64_t alpha, int64_t full_alpha, bool always_add);
void blit_two_alphas(int64_t y, int64_t x, int64_t a1, int64_t a2);
void blit_full_alpha(int64_t y, int64_t x, int64_t len, int64_t full_alpha);
void compute_alpha_above_line(int64_t start, int64_t l, int64_t r, int64_t d_y, int64_t full_alpha);
void compute_alpha_below_line(int64_t start, int64_t l, int64_t r, int64_t d_y, int64_t full_alpha);
void blit_aaa_trapezoid_row(int64_t y, int64_t ul, int64_t ur, int64_t ll, int64_t lr, int64_t l_dy,
                            int64_t r_dy, int64_t full_alpha, bool always_add);
void blit_trapezoid_row(int64_t y, int64_t ul, int64_t ur, int64_t ll, int64_t lr, int64_t l_dy,
                        int64_t r_dy, int64_t full_alpha, bool always_add);

// The active edge list.
inline void remove_edge(int64_t e) {
  int64_t p = edge_store[e].prev, n = edge_store[e].next;
  if (p >= 0) edge_store[p].next = n;
  if (n >= 0) edge_store[n].prev = p;
}
inline void insert_edge_after(int64_t e, int64_t after) {
  int64_t n = edge_store[after].next;
  edge_store[e].prev = after;
  edge_store[e].next = n;
  if (n >= 0) edge_store[n].prev = e;
  edge_store[after].next = e;
}
int64_t backward_insert_start(int64_t p, int64_t x);
void backward_insert_edge_based_on_x(int64_t e);

// Smoothness tests of the convex walker.
bool smooth2(int64_t e, int64_t n);
bool smooth3(int64_t left, int64_t right, int64_t curr, int64_t stop_y);

// ---------------------------------------------------------------------------
// Edge building
// ---------------------------------------------------------------------------

void build_edges();
void add_line_edge(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
void add_quad_path(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
void add_quad_edge_f(float x0, float y0, float x1, float y1, float x2, float y2);
int64_t combine_vertical(int64_t edge, int64_t last);
bool approx_equal(int64_t a, int64_t b);
int64_t chop_quad_at_y_extrema(float x0, float y0, float x1, float y1, float x2, float y2);
bool valid_unit_divide(float numer, float denom);
float f_interp(float a, float b, float t);
float f_abs(float x);
bool edge_less(int64_t a, int64_t b);
void sort_and_link();

// ---------------------------------------------------------------------------
// Edge walkers
// ---------------------------------------------------------------------------

void aaa_walk_convex_edges(int64_t head, int64_t start_row, int64_t stop_row, int64_t left_bound,
                           int64_t right_bound);
void aaa_walk_edges(int64_t head, int64_t tail, int64_t start_row, int64_t stop_row,
                    int64_t left_bound, int64_t right_bound, bool skip_crossings);
int64_t insert_new_edges(int64_t e, int64_t y, int64_t next_next_y);
int64_t check_intersection(int64_t edge, int64_t y, int64_t next_next_y);
int64_t check_intersection_fwd(int64_t edge, int64_t y, int64_t next_next_y);
int64_t update_next_next_y(int64_t candidate, int64_t y, int64_t next_next_y);
bool edges_too_close_e(int64_t left, int64_t right, int64_t lower_y);
bool edges_too_close_i(int64_t last_right_col, int64_t a, int64_t b);

// ---------------------------------------------------------------------------
// Rectangles and the render entry
// ---------------------------------------------------------------------------

// Renders the outline (point count, contour count as for path_from_outline)
// into `buffer`: true with box = {left column, top row, width, height} in
// whole pixels of the path's space (y down) and width x height coverage
// bytes; false (declined, nothing written) for outlines it does not serve.
bool aaa_render(const int64_t* xs, const int64_t* ys, const int64_t* flags, const int64_t* ends,
                int64_t n_points, int64_t n_contours, int64_t* box, uint8_t* buffer,
                int64_t capacity);
bool path_is_rect(int64_t x0, int64_t x1, int64_t y0, int64_t y1);
void blit_fat_anti_rect(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t width,
                        int64_t height);
int64_t fat_alpha(int64_t area);
void fat_put(int64_t x, int64_t y, int64_t alpha);
int64_t floor_div64(int64_t v);
int64_t ceil_div64(int64_t v);

}  // namespace aaa
