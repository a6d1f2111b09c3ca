// Edge building of the analytic scan converter: the outline path becomes one
// edge per line (consecutive vertical lines at one x merged) and one or two
// per quadratic (split at its y extremum), sorted by their top and linked
// between a head and a tail sentinel.
#include "font/raster/aaa.h"
#include "font/raster/aaa_internal.h"

namespace aaa {

AaEdge edge_store[kEdgeSlots];
int64_t store_used;
int64_t edge_list[kEdgeList];
int64_t edge_count;
int64_t head_slot = 900, tail_slot = 901;
float chop_out[10];
float unit_t;

namespace {

inline float to_px(int64_t v) {
  return (float)v / 64.0f;
}

}  // namespace

bool approx_equal(int64_t a, int64_t b) {
  return a_abs(a - b) < 256;
}

float f_interp(float a, float b, float t) {
  return a + (b - a) * t;
}

float f_abs(float x) {
  return x < 0 ? 0 - x : x;
}

bool valid_unit_divide(float numer, float denom) {
  if (numer < 0) {
    numer = -numer;
    denom = -denom;
  }
  if (denom == 0 || numer == 0 || numer >= denom) return false;
  float r = numer / denom;
  if (r != r || r == 0) return false;
  unit_t = r;
  return true;
}

int64_t chop_quad_at_y_extrema(float x0, float y0, float x1, float y1, float x2, float y2) {
  float a = y0 - y1, b = y1 - y2;
  bool monotonic = a != 0 && (a < 0 ? -b : b) >= 0;
  if (!monotonic && valid_unit_divide(a, a - y1 + y2)) {
    float t = unit_t;
    float p01x = f_interp(x0, x1, t), p01y = f_interp(y0, y1, t);
    float p12x = f_interp(x1, x2, t), p12y = f_interp(y1, y2, t);
    float p012x = f_interp(p01x, p12x, t), p012y = f_interp(p01y, p12y, t);
    // Both inner control points take the extremum's y, so each half is flat
    // there and monotonic.
    float out[10] = {x0, y0, p01x, p012y, p012x, p012y, p12x, p012y, x2, y2};
    for (int i = 0; i < 10; i++) chop_out[i] = out[i];
    return 1;
  }
  if (!monotonic) {
    // No extremum could be located: move the control point onto the nearer
    // end's y instead.
    y1 = f_abs(a) < f_abs(b) ? y0 : y2;
  }
  float out[6] = {x0, y0, x1, y1, x2, y2};
  for (int i = 0; i < 6; i++) chop_out[i] = out[i];
  return 0;
}

int64_t combine_vertical(int64_t edge, int64_t last) {
  AaEdge& e = E(edge);
  AaEdge& l = E(last);
  if (l.kind != 0 || l.dx != 0 || e.x != l.x) return 0;
  if (e.winding == l.winding) {
    if (e.lower_y == l.upper_y) {
      l.upper_y = e.upper_y;
      l.y = l.upper_y;
      return 1;
    }
    if (approx_equal(e.upper_y, l.lower_y)) {
      l.lower_y = e.lower_y;
      return 1;
    }
    return 0;
  }
  if (approx_equal(e.upper_y, l.upper_y)) {
    if (approx_equal(e.lower_y, l.lower_y)) return 2;
    if (e.lower_y < l.lower_y) {
      l.upper_y = e.lower_y;
      l.y = l.upper_y;
      return 1;
    }
    l.upper_y = l.lower_y;
    l.y = l.upper_y;
    l.lower_y = e.lower_y;
    l.winding = e.winding;
    return 1;
  }
  if (approx_equal(e.lower_y, l.lower_y)) {
    if (l.upper_y < e.upper_y) {
      l.lower_y = e.upper_y;
      return 1;
    }
    l.lower_y = l.upper_y;
    l.upper_y = e.upper_y;
    l.y = l.upper_y;
    l.winding = e.winding;
    return 1;
  }
  return 0;
}

void add_line_edge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (store_used >= kMaxEdges) {
    aaa_ok = false;
    return;
  }
  int64_t slot = store_used;
  if (!ae_set_line(slot, x0 * 4, y0 * 4, x1 * 4, y1 * 4)) return;
  int64_t outcome = 0;
  if (E(slot).dx == 0 && E(slot).kind == 0 && edge_count > 0)
    outcome = combine_vertical(slot, edge_list[edge_count - 1]);
  if (outcome == 0) {
    edge_list[edge_count++] = slot;
    store_used++;
  } else if (outcome == 2) {
    edge_count--;
  }
}

void add_quad_edge_f(float x0, float y0, float x1, float y1, float x2, float y2) {
  if (store_used >= kMaxEdges) {
    aaa_ok = false;
    return;
  }
  int64_t slot = store_used;
  auto fix = [](float v) { return (int64_t)(v * 256.0f); };
  if (!ae_set_quad(slot, fix(x0), fix(y0), fix(x1), fix(y1), fix(x2), fix(y2))) return;
  edge_list[edge_count++] = slot;
  store_used++;
}

void add_quad_path(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  int64_t split =
      chop_quad_at_y_extrema(to_px(x0), to_px(y0), to_px(x1), to_px(y1), to_px(x2), to_px(y2));
  add_quad_edge_f(chop_out[0], chop_out[1], chop_out[2], chop_out[3], chop_out[4], chop_out[5]);
  if (split)
    add_quad_edge_f(chop_out[4], chop_out[5], chop_out[6], chop_out[7], chop_out[8], chop_out[9]);
}

void build_edges() {
  store_used = 0;
  edge_count = 0;
  int64_t sx = 0, sy = 0, lx = 0, ly = 0, cur = 0;
  for (int64_t v = 0; v < verb_count; v++) {
    switch (path_verbs[v]) {
      case kMove:
        if (cur >= point_count) return;
        sx = lx = path_x[cur];
        sy = ly = path_y[cur];
        cur += 1;
        break;
      case kLine:
        if (cur >= point_count) return;
        add_line_edge(lx, ly, path_x[cur], path_y[cur]);
        lx = path_x[cur];
        ly = path_y[cur];
        cur += 1;
        break;
      case kQuad:
        if (cur + 1 >= point_count) return;
        add_quad_path(lx, ly, path_x[cur], path_y[cur], path_x[cur + 1], path_y[cur + 1]);
        lx = path_x[cur + 1];
        ly = path_y[cur + 1];
        cur += 2;
        break;
      default:
        if (lx != sx || ly != sy) add_line_edge(lx, ly, sx, sy);
        lx = sx;
        ly = sy;
        break;
    }
  }
}

bool edge_less(int64_t a, int64_t b) {
  const AaEdge& ea = E(a);
  const AaEdge& eb = E(b);
  if (ea.upper_y != eb.upper_y) return ea.upper_y < eb.upper_y;
  if (ea.x != eb.x) return ea.x < eb.x;
  return ea.dx < eb.dx;
}

void sort_and_link() {
  for (int64_t i = 1; i < edge_count; i++) {
    int64_t moved = edge_list[i];
    int64_t j = i;
    while (j > 0 && edge_less(moved, edge_list[j - 1])) {
      edge_list[j] = edge_list[j - 1];
      j--;
    }
    edge_list[j] = moved;
  }
  for (int64_t i = 0; i < edge_count; i++) {
    AaEdge& e = E(edge_list[i]);
    e.prev = i == 0 ? head_slot : edge_list[i - 1];
    e.next = i + 1 == edge_count ? tail_slot : edge_list[i + 1];
  }
  AaEdge& h = E(head_slot);
  h.prev = -1;
  h.next = edge_count > 0 ? edge_list[0] : tail_slot;
  h.upper_y = h.lower_y = h.x = h.upper_x = kFxMin;
  h.dx = 0;
  h.dy = kFxMax;
  h.curve_count = 0;
  AaEdge& t = E(tail_slot);
  t.prev = edge_count > 0 ? edge_list[edge_count - 1] : head_slot;
  t.next = -1;
  t.upper_y = t.lower_y = t.x = t.upper_x = kFxMax;
  t.dx = 0;
  t.dy = kFxMax;
  t.curve_count = 0;
}

}  // namespace aaa
