// Outline paths of the analytic scan converter: glyph contours become moves,
// lines, quadratics and closes in fixed arrays (y flipped to grow downward),
// and the convexity test that picks the edge walker.
#include "font/raster/aaa.h"
#include "font/raster/contour_internal.h"

namespace aaa {

int64_t path_verbs[kMaxVerbs];
int64_t verb_count;
int64_t path_x[kMaxPoints], path_y[kMaxPoints];
int64_t point_count;
bool contour_open;
int64_t pen_x, pen_y;
int64_t side_dx[kMaxPoints], side_dy[kMaxPoints];
bool aaa_ok;

void pv_push(int64_t verb) {
  if (verb_count >= kMaxVerbs) {
    aaa_ok = false;
    return;
  }
  path_verbs[verb_count++] = verb;
}

void pp_push(int64_t x, int64_t y) {
  if (point_count >= kMaxPoints) {
    aaa_ok = false;
    return;
  }
  path_x[point_count] = x;
  path_y[point_count] = y;
  point_count++;
}

void sk_move(int64_t x, int64_t y) {
  if (contour_open) {
    pv_push(kClose);
    contour_open = false;
  }
  pen_x = x;
  pen_y = y;
}

void sk_going_to(int64_t x, int64_t y) {
  if (!contour_open) {
    pv_push(kMove);
    pp_push(pen_x, pen_y);
    contour_open = true;
  }
  pen_x = x;
  pen_y = y;
}

void sk_line(int64_t x, int64_t y) {
  if (x == pen_x && y == pen_y) return;
  sk_going_to(x, y);
  pv_push(kLine);
  pp_push(x, y);
}

void sk_quad(int64_t cx, int64_t cy, int64_t x, int64_t y) {
  if (cx == pen_x && cy == pen_y && x == pen_x && y == pen_y) return;
  sk_going_to(x, y);
  pv_push(kQuad);
  pp_push(cx, cy);
  pp_push(x, y);
}

namespace {

inline bool in_range(int64_t v) {
  return v >= -kMaxCoord && v <= kMaxCoord;
}

}  // namespace

bool path_from_outline(const int64_t* xs, const int64_t* ys, const int64_t* tags,
                       const int64_t* ends, int64_t n_contours) {
  verb_count = 0;
  point_count = 0;
  contour_open = false;
  pen_x = pen_y = 0;
  aaa_ok = true;
  int64_t first = 0;
  for (int64_t c = 0; c < n_contours; c++) {
    int64_t last = ends[c];
    if (last < 0 || last < first) return false;
    for (int64_t i = first; i <= last; i++)
      if (!in_range(xs[i]) || !in_range(ys[i])) return false;
    // The path keeps the outline's units with y flipped to grow downward.
    contour::walk(
        xs, ys, tags, first, last, [](int64_t x, int64_t y) { sk_move(x, -y); },
        [](int64_t x, int64_t y) { sk_line(x, -y); },
        [](int64_t cx, int64_t cy, int64_t x, int64_t y) { sk_quad(cx, -cy, x, -y); });
    first = last + 1;
  }
  if (contour_open) {
    pv_push(kClose);
    contour_open = false;
  }
  return aaa_ok;
}

bool path_is_convex() {
  int64_t moves = 0;
  for (int64_t v = 0; v < verb_count; v++)
    if (path_verbs[v] == kMove) moves++;
  if (moves != 1 || point_count < 3) return false;

  int64_t sides = 0;
  for (int64_t i = 0; i < point_count; i++) {
    int64_t j = (i + 1) % point_count;
    int64_t dx = path_x[j] - path_x[i], dy = path_y[j] - path_y[i];
    if (dx == 0 && dy == 0) continue;
    side_dx[sides] = dx;
    side_dy[sides] = dy;
    sides++;
  }
  if (sides < 3) return false;

  int64_t turn = 0;
  for (int64_t k = 0; k < sides; k++) {
    int64_t k2 = (k + 1) % sides;
    int64_t cross = side_dx[k] * side_dy[k2] - side_dy[k] * side_dx[k2];
    int64_t dot = side_dx[k] * side_dx[k2] + side_dy[k] * side_dy[k2];
    if (cross == 0) {
      if (dot < 0) return false;  // the outline doubles back
      continue;
    }
    if (turn != 0 && sgn(cross) != turn) return false;
    turn = sgn(cross);
  }
  if (turn == 0) return false;

  // A polygon that turns one way but winds round more than once changes the
  // direction of x or y more than twice.
  int64_t changes[2] = {0, 0};
  for (int axis = 0; axis < 2; axis++) {
    const int64_t* d = axis == 0 ? side_dx : side_dy;
    int64_t first_sign = 0, last_sign = 0;
    for (int64_t k = 0; k < sides; k++) {
      int64_t s = sgn(d[k]);
      if (s == 0) continue;
      if (first_sign == 0) first_sign = s;
      if (last_sign != 0 && s != last_sign) changes[axis]++;
      last_sign = s;
    }
    if (first_sign != 0 && first_sign != last_sign) changes[axis]++;
  }
  return changes[0] <= 2 && changes[1] <= 2;
}

}  // namespace aaa
