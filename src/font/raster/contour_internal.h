// The decomposition of one TrueType-style contour, shared by both glyph
// rasterisers: on-curve points and quadratic control points, two control
// points in a row implying the on-curve point between them.
#pragma once

#include <cstdint>

namespace contour {

// Halving truncated toward zero, as implied points and starts are found.
inline int64_t half(int64_t v) {
  return v / 2;
}

// Walks points first ... last (tag 1 on-curve, anything else a control
// point): move(x, y) with the start, then line(x, y) and quad(cx, cy, x, y)
// for the pieces, and finally a line back to the start unless a quadratic
// already closed the contour there. The start is the first point when it is
// on-curve, else the last point when that one is, else the midpoint of the
// two.
template <class Move, class Line, class Quad>
void walk(const int64_t* xs, const int64_t* ys, const int64_t* tags, int64_t first, int64_t last,
          Move move, Line line, Quad quad) {
  int64_t sx, sy, i = first, limit = last;
  if (tags[first] == 1) {
    sx = xs[first];
    sy = ys[first];
    i = first + 1;
  } else if (tags[last] == 1) {
    sx = xs[last];
    sy = ys[last];
    limit = last - 1;
  } else {
    sx = half(xs[first] + xs[last]);
    sy = half(ys[first] + ys[last]);
  }
  move(sx, sy);
  while (i <= limit) {
    if (tags[i] == 1) {
      line(xs[i], ys[i]);
      i++;
      continue;
    }
    int64_t cx = xs[i], cy = ys[i];
    for (i++;; i++) {
      if (i > limit) {
        quad(cx, cy, sx, sy);
        return;
      }
      if (tags[i] == 1) {
        quad(cx, cy, xs[i], ys[i]);
        i++;
        break;
      }
      quad(cx, cy, half(cx + xs[i]), half(cy + ys[i]));
      cx = xs[i];
      cy = ys[i];
    }
  }
  line(sx, sy);
}

}  // namespace contour
