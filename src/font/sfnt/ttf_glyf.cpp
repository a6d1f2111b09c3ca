// Glyph outlines: TrueType (glyf) simple and composite glyphs emitted into a
// coverage raster, CFF glyphs handed to the charstring interpreter, and glyph
// points loaded into caller arrays for the auto-hinter.
#include "font/sfnt/ttf.h"

namespace ttf {

int64_t points_loaded = 0;
int64_t contours_loaded = 0;

namespace {

// Work done for one top-level glyph (points decoded plus components
// visited). A composite that lists itself or a huge simple glyph many times
// could otherwise multiply into billions of steps within the depth limit.
constexpr int64_t kWorkLimit = 1 << 17;
int64_t work_left = kWorkLimit;

bool spend(int32_t depth, int64_t n) {
  if (depth == 0 && n == 0) work_left = kWorkLimit;
  work_left -= n;
  return work_left >= 0;
}

// Decodes the flags and coordinates of a simple glyph's P points, starting
// at the flags, through `put` (index, x, y, flag byte).
template <typename Put>
void decode_points(const Font* f, uint64_t pos, int64_t P, Put put) {
  // The flags are read twice, which keeps the decoder free of a P-sized
  // buffer: the first pass finds where the x coordinates start, and the
  // coordinate passes read each point's flag again. A repeat count that runs
  // past the last point is cut there.
  int64_t i = 0;
  uint64_t p = pos;
  while (i < P) {
    uint32_t flag = rd8(f, p++);
    i++;
    if (flag & 8) {
      uint32_t cnt = rd8(f, p++);
      int64_t rep = cnt < P - i ? cnt : P - i;
      i += rep;
    }
  }
  uint64_t xs = p;
  uint64_t fp = pos;
  int64_t x = 0, k = 0;
  uint32_t flag = 0;
  int64_t repeat = 0;
  auto next_flag = [&]() {
    if (repeat > 0) {
      repeat--;
      return flag;
    }
    flag = rd8(f, fp++);
    if (flag & 8) repeat = rd8(f, fp++);
    return flag;
  };
  uint64_t xp = xs;
  for (k = 0; k < P; k++) {
    uint32_t fl = next_flag();
    if (fl & 2) {
      int64_t b = rd8(f, xp++);
      x += (fl & 16) ? b : -b;
    } else if (!(fl & 16)) {
      x += rds16(f, xp);
      xp += 2;
    }
    put(k, x, INT64_MIN, fl);
  }
  // Y coordinates.
  fp = pos;
  repeat = 0;
  int64_t y = 0;
  uint64_t yp = xp;
  for (k = 0; k < P; k++) {
    uint32_t fl = next_flag();
    if (fl & 4) {
      int64_t b = rd8(f, yp++);
      y += (fl & 32) ? b : -b;
    } else if (!(fl & 32)) {
      y += rds16(f, yp);
      yp += 2;
    }
    put(k, INT64_MIN, y, fl);
  }
}

}  // namespace

bool glyph_range(const Font* f, uint32_t g, uint64_t* off, uint64_t* len) {
  if (!f->ok || g >= f->glyph_count || f->outline_kind != 1) return false;
  uint64_t a, b;
  if (f->loca_format == 0) {
    a = 2 * (uint64_t)rd16(f, f->loca + 2 * (uint64_t)g);
    b = 2 * (uint64_t)rd16(f, f->loca + 2 * (uint64_t)g + 2);
  } else {
    a = rd32(f, f->loca + 4 * (uint64_t)g);
    b = rd32(f, f->loca + 4 * (uint64_t)g + 4);
  }
  if (b <= a) return false;
  *off = f->glyf + a;
  *len = b - a;
  return true;
}

bool font_glyph_bbox(const Font* f, uint32_t g, int32_t* x_min, int32_t* y_min, int32_t* x_max,
                     int32_t* y_max) {
  uint64_t off, len;
  if (!glyph_range(f, g, &off, &len)) return false;
  *x_min = rds16(f, off + 2);
  *y_min = rds16(f, off + 4);
  *x_max = rds16(f, off + 6);
  *y_max = rds16(f, off + 8);
  return true;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

bool outline_at(const Font* f, uint32_t g, raster::Raster* r, uint8_t* scratch,
                uint64_t scratch_size, int32_t depth, double x0, double y0, double s, double m00,
                double m01, double m10, double m11, double dx, double dy) {
  if (depth > 6) return false;
  if (!spend(depth, 0)) return false;
  if (f->outline_kind == 2 || f->outline_kind == 3)
    return cff::cff_outline(&f->cff, g, r, x0 + s * (dx * m00 + dy * m10),
                            y0 - s * (dx * m01 + dy * m11), s, m00, m01, m10, m11);
  uint64_t off, len;
  if (!glyph_range(f, g, &off, &len)) return true;
  int32_t n = rds16(f, off);
  if (n >= 0)
    return simple(f, g, off, n, r, scratch, scratch_size, x0, y0, s, m00, m01, m10, m11, dx, dy);
  return composite(f, g, off + 10, r, scratch, scratch_size, depth, x0, y0, s, m00, m01, m10, m11,
                   dx, dy);
}

bool font_outline(const Font* f, uint32_t g, raster::Raster* r, uint8_t* scratch,
                  uint64_t scratch_size, int32_t depth, double x0, double y0, double s) {
  return outline_at(f, g, r, scratch, scratch_size, depth, x0, y0, s, 1, 0, 0, 1, 0, 0);
}

bool font_outline_m(const Font* f, uint32_t g, raster::Raster* r, uint8_t* scratch,
                    uint64_t scratch_size, int32_t depth, double x0, double y0, double s,
                    double m00, double m01, double m10, double m11) {
  return outline_at(f, g, r, scratch, scratch_size, depth, x0, y0, s, m00, m01, m10, m11, 0, 0);
}

bool simple(const Font* f, uint32_t g, uint64_t off, int32_t n, raster::Raster* r, uint8_t* scratch,
            uint64_t scratch_size, double x0, double y0, double s, double m00, double m01,
            double m10, double m11, double dx, double dy) {
  if (n == 0) return true;
  int64_t P = 1 + (int64_t)rd16(f, off + 10 + 2 * (uint64_t)(n - 1));
  if (font_scratch_needed((uint64_t)P, (uint64_t)n) > scratch_size) return false;
  if (!spend(1, P)) return false;
  for (int32_t c = 0; c < n; c++) sc_seti(scratch, c, (int32_t)rd16(f, off + 10 + 2 * (uint64_t)c));
  uint64_t ins = off + 10 + 2 * (uint64_t)n;
  uint64_t flags = ins + 2 + rd16(f, ins);
  uint64_t base = (uint64_t)n;
  decode_points(f, flags, P, [&](int64_t i, int64_t x, int64_t y, uint32_t fl) {
    uint64_t at = base + 3 * (uint64_t)i;
    if (x != INT64_MIN) sc_seti(scratch, at, (int32_t)x);
    if (y != INT64_MIN) sc_seti(scratch, at + 1, (int32_t)y);
    sc_seti(scratch, at + 2, (int32_t)fl);
  });
  if (f->var_active && f->outline_kind == 1)
    vf_vary_simple(f, g, off, n, P, scratch, scratch + 4 * base);
  int64_t start = 0;
  for (int32_t c = 0; c < n; c++) {
    int64_t end = sc_geti(scratch, c);
    // End points must increase. One that goes back is no contour, and the
    // next contour still starts after the last one drawn: otherwise every
    // backward step would draw the same points again, P points per contour.
    if (end < start) continue;
    if (end < P)
      emit_contour(r, scratch, base, (uint64_t)start, (uint64_t)end, x0, y0, s, m00, m01, m10, m11,
                   dx, dy);
    start = end + 1;
  }
  return true;
}

void emit_contour(raster::Raster* r, const uint8_t* scratch, uint64_t contours, uint64_t first,
                  uint64_t last, double x0, double y0, double s, double m00, double m01, double m10,
                  double m11, double dx, double dy) {
  uint64_t n = last - first + 1;
  if (n < 2) return;
  auto px = [&](uint64_t i) { return (double)sc_geti(scratch, contours + 3 * i); };
  auto py = [&](uint64_t i) { return (double)sc_geti(scratch, contours + 3 * i + 1); };
  auto on = [&](uint64_t i) { return (sc_geti(scratch, contours + 3 * i + 2) & 1) != 0; };
  auto line = [&](double ax, double ay, double bx, double by) {
    if (r->ok == 0) return;
    raster::accumulate(r, devx(ax, ay, x0, s, m00, m10, dx) - r->origin_x,
                       devy(ax, ay, y0, s, m01, m11, dy) - r->origin_y,
                       devx(bx, by, x0, s, m00, m10, dx) - r->origin_x,
                       devy(bx, by, y0, s, m01, m11, dy) - r->origin_y);
  };
  auto quad = [&](double ax, double ay, double cx, double cy, double bx, double by) {
    raster::raster_quad(r, devx(ax, ay, x0, s, m00, m10, dx), devy(ax, ay, y0, s, m01, m11, dy),
                        devx(cx, cy, x0, s, m00, m10, dx), devy(cx, cy, y0, s, m01, m11, dy),
                        devx(bx, by, x0, s, m00, m10, dx), devy(bx, by, y0, s, m01, m11, dy));
  };
  double sx, sy;
  uint64_t k0;
  if (on(first)) {
    sx = px(first), sy = py(first), k0 = 1;
  } else if (on(last)) {
    sx = px(last), sy = py(last), k0 = 0;
  } else {
    sx = (px(first) + px(last)) / 2, sy = (py(first) + py(last)) / 2, k0 = 0;
  }
  double cx = sx, cy = sy, qx = 0, qy = 0;
  bool pending = false;
  for (uint64_t k = 0; k < n; k++) {
    uint64_t p = first + (k + k0) % n;
    double x = px(p), y = py(p);
    if (!on(p)) {
      if (pending) {
        double mx = (qx + x) / 2, my = (qy + y) / 2;
        quad(cx, cy, qx, qy, mx, my);
        cx = mx, cy = my;
      }
      qx = x, qy = y;
      pending = true;
    } else if (pending) {
      quad(cx, cy, qx, qy, x, y);
      cx = x, cy = y;
      pending = false;
    } else {
      line(cx, cy, x, y);
      cx = x, cy = y;
    }
  }
  if (pending)
    quad(cx, cy, qx, qy, sx, sy);
  else
    line(cx, cy, sx, sy);
}

namespace {

// One component record of a composite glyph, as far as drawing and point
// loading read it.
struct Component {
  uint32_t flags, glyph;
  int32_t arg1, arg2;
  int32_t m[4];  // F2Dot14 matrix (a, b, c, d); 16384 = 1
  bool transform;
  uint64_t next;
};

Component read_component(const Font* f, uint64_t pos) {
  Component c{};
  c.flags = rd16(f, pos) & 0xFF;
  c.glyph = rd16(f, pos + 2);
  pos += 4;
  if (c.flags & 1) {
    c.arg1 = rds16(f, pos), c.arg2 = rds16(f, pos + 2);
    pos += 4;
  } else {
    c.arg1 = sbyte(rd8(f, pos)), c.arg2 = sbyte(rd8(f, pos + 1));
    pos += 2;
  }
  c.m[0] = c.m[3] = 16384;
  c.transform = true;
  if (c.flags & 8) {
    c.m[0] = c.m[3] = rds16(f, pos);
    pos += 2;
  } else if (c.flags & 0x40) {
    c.m[0] = rds16(f, pos), c.m[3] = rds16(f, pos + 2);
    pos += 4;
  } else if (c.flags & 0x80) {
    for (int i = 0; i < 4; i++) c.m[i] = rds16(f, pos + 2 * i);
    pos += 8;
  } else {
    c.transform = false;
  }
  c.next = pos;
  return c;
}

}  // namespace

bool composite(const Font* f, uint32_t g, uint64_t off, raster::Raster* r, uint8_t* scratch,
               uint64_t scratch_size, int32_t depth, double x0, double y0, double s, double m00,
               double m01, double m10, double m11, double dx, double dy) {
  int64_t ddx[32] = {}, ddy[32] = {};
  if (f->var_active && f->outline_kind == 1) vf_vary_comp(f, g, off, ddx, ddy);
  bool result = true;
  uint64_t pos = off;
  for (int64_t k = 0;; k++) {
    if (!spend(1, 1)) return false;
    Component c = read_component(f, pos);
    pos = c.next;
    double a = c.m[0] / 16384.0, b = c.m[1] / 16384.0, cc = c.m[2] / 16384.0, d = c.m[3] / 16384.0;
    double ox = 0, oy = 0;
    if (c.flags & 2) {
      ox = c.arg1 + (k < 32 ? ddx[k] : 0);
      oy = c.arg2 + (k < 32 ? ddy[k] : 0);
    }
    if (!outline_at(f, c.glyph, r, scratch, scratch_size, depth + 1, x0, y0, s, a * m00 + b * m10,
                    a * m01 + b * m11, cc * m00 + d * m10, cc * m01 + d * m11,
                    dx + ox * m00 + oy * m10, dy + ox * m01 + oy * m11))
      result = false;
    if (!(c.flags & 0x20)) break;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Point loading
// ---------------------------------------------------------------------------

bool points_at(const Font* f, uint32_t g, int64_t* xs, int64_t* ys, int64_t* flags, int64_t* ends,
               int64_t point_cap, int64_t contour_cap, int32_t depth) {
  if (depth > 6) return false;
  if (!spend(depth, 0)) return false;
  uint64_t off, len;
  if (!glyph_range(f, g, &off, &len)) return true;
  int32_t n = rds16(f, off);
  if (n >= 0) {
    if (n == 0) return true;
    int64_t P = 1 + (int64_t)rd16(f, off + 10 + 2 * (uint64_t)(n - 1));
    if (points_loaded + P > point_cap || contours_loaded + n > contour_cap) return false;
    if (!spend(1, P)) return false;
    int64_t base = points_loaded;
    for (int32_t c = 0; c < n; c++)
      ends[contours_loaded + c] = base + rd16(f, off + 10 + 2 * (uint64_t)c);
    uint64_t ins = off + 10 + 2 * (uint64_t)n;
    decode_points(f, ins + 2 + rd16(f, ins), P, [&](int64_t i, int64_t x, int64_t y, uint32_t fl) {
      if (x != INT64_MIN) xs[base + i] = x;
      if (y != INT64_MIN) ys[base + i] = y;
      flags[base + i] = fl & 1;
    });
    if (vf_var_active(f)) vf_vary_points(f, g, off, n, P, xs, ys, ends, base, contours_loaded);
    points_loaded += P;
    contours_loaded += n;
    return true;
  }
  int64_t ddx[32] = {}, ddy[32] = {};
  if (vf_var_active(f)) vf_vary_comp(f, g, off + 10, ddx, ddy);
  uint64_t pos = off + 10;
  for (int64_t k = 0;; k++) {
    if (!spend(1, 1)) return false;
    Component c = read_component(f, pos);
    pos = c.next;
    int64_t ox = 0, oy = 0;
    if (c.flags & 2) {
      ox = c.arg1 + (k < 32 ? ddx[k] : 0);
      oy = c.arg2 + (k < 32 ? ddy[k] : 0);
    }
    int64_t first = points_loaded;
    if (!points_at(f, c.glyph, xs, ys, flags, ends, point_cap, contour_cap, depth + 1))
      return false;
    int64_t a = (int64_t)c.m[0] * 4, b = (int64_t)c.m[1] * 4, cc = (int64_t)c.m[2] * 4,
            d = (int64_t)c.m[3] * 4;
    for (int64_t i = first; i < points_loaded; i++) {
      int64_t x = xs[i], y = ys[i];
      if (c.transform) {
        int64_t nx = mulfix64(x, a) + mulfix64(y, cc);
        int64_t ny = mulfix64(x, b) + mulfix64(y, d);
        x = nx, y = ny;
      }
      xs[i] = x + ox;
      ys[i] = y + oy;
    }
    if (!(c.flags & 0x20)) break;
  }
  return true;
}

int64_t font_points(const Font* f, uint32_t g, int64_t* xs, int64_t* ys, int64_t* flags,
                    int64_t* ends, int64_t point_cap, int64_t contour_cap, int64_t* contours) {
  if (f->outline_kind != 1) return -1;
  points_loaded = 0;
  contours_loaded = 0;
  if (!points_at(f, g, xs, ys, flags, ends, point_cap, contour_cap, 0)) return -1;
  *contours = contours_loaded;
  return points_loaded;
}

}  // namespace ttf
