// Glyph variations (OpenType `gvar`): tuple variation data of one glyph
// weighed for the current instance, untouched points interpolated, deltas
// summed in 16.16 and rounded once per point; phantom points give advance
// deltas for fonts without HVAR.
#include "font/sfnt/ttf.h"
#include "font/sfnt/ttfvar.h"

namespace ttf {

int64_t var_base_x[kVarPoints], var_base_y[kVarPoints];
int64_t var_acc_x[kVarPoints], var_acc_y[kVarPoints];
int64_t var_delta_x[kVarPoints], var_delta_y[kVarPoints];
int64_t var_tuple_x[kVarPoints], var_tuple_y[kVarPoints];
uint8_t var_touched[kVarPoints];
uint32_t var_points[kVarPoints];
uint32_t var_shared_points[kVarPoints];
uint32_t var_contour_ends[kVarPoints];
int64_t var_contour_count = 0;

using ttfvar::vf_muldiv;
using ttfvar::vf_round;

void vf_phantoms(const Font* f, uint32_t glyph, uint64_t glyph_off, int64_t n) {
  int64_t x_min = glyph_off != 0 ? rds16(f, glyph_off + 2) : 0;
  int64_t lsb;
  if (glyph < f->hmetric_count)
    lsb = rds16(f, f->hmtx + 4 * (uint64_t)glyph + 2);
  else
    lsb = rds16(
        f, f->hmtx + 4 * (uint64_t)f->hmetric_count + 2 * (uint64_t)(glyph - f->hmetric_count));
  var_base_x[n] = x_min - lsb;
  var_base_y[n] = 0;
  var_base_x[n + 1] = x_min - lsb + vf_adv_static(f, glyph);
  var_base_y[n + 1] = 0;
  var_base_x[n + 2] = var_base_y[n + 2] = 0;
  var_base_x[n + 3] = var_base_y[n + 3] = 0;
}

int64_t gv_read_points(const Font* f, uint64_t* pos) {
  uint64_t p = *pos;
  uint32_t c = rd8(f, p++);
  if (c == 0) {
    *pos = p;
    return -1;
  }
  int64_t count = c;
  if (c & 0x80) count = (int64_t)((c & 0x7F) << 8) + rd8(f, p++);
  if (count > (int64_t)kVarPoints) return -2;
  uint32_t total = 0;
  int64_t i = 0;
  while (i < count) {
    uint32_t ctrl = rd8(f, p++);
    uint32_t run = (ctrl & 0x7F) + 1;
    for (uint32_t j = 0; j < run && i < count; j++) {
      uint32_t v;
      if (ctrl & 0x80) {
        v = rd16(f, p);
        p += 2;
      } else {
        v = rd8(f, p++);
      }
      total += v;
      var_points[i++] = total;
    }
  }
  *pos = p;
  return count;
}

void gv_read_deltas(const Font* f, uint64_t* pos, int64_t count, int axis) {
  int64_t* out = axis ? var_delta_y : var_delta_x;
  uint64_t p = *pos;
  int64_t i = 0;
  while (i < count) {
    uint32_t ctrl = rd8(f, p++);
    uint32_t run = (ctrl & 0x3F) + 1;
    for (uint32_t j = 0; j < run && i < count; j++) {
      if (ctrl & 0x80) {
        out[i++] = 0;
      } else if (ctrl & 0x40) {
        out[i++] = rds16(f, p);
        p += 2;
      } else {
        out[i++] = sbyte(rd8(f, p++));
      }
    }
  }
  *pos = p;
}

int64_t gv_scalar(const Font* f, uint64_t peak, bool intermediate, uint64_t start, uint64_t end) {
  int64_t s = 65536;
  for (uint32_t i = 0; i < f->axis_count; i++) {
    int64_t p = rds16(f, peak + 2 * (uint64_t)i);
    int64_t c = f->coords[i];
    if (p == 0) continue;
    if (c == 0) return 0;
    if (c == p) continue;
    if (!intermediate) {
      int64_t lo = p < 0 ? p : 0, hi = p > 0 ? p : 0;
      if (c < lo || c > hi) return 0;
      s = vf_muldiv(s, c, p);
    } else {
      int64_t a = rds16(f, start + 2 * (uint64_t)i), b = rds16(f, end + 2 * (uint64_t)i);
      if (c <= a || c >= b) return 0;
      s = c < p ? vf_muldiv(s, c - a, p - a) : vf_muldiv(s, b - c, b - p);
    }
    if (s == 0) return 0;
  }
  return s;
}

bool gvar_compute(const Font* f, uint32_t glyph, int64_t n) {
  int64_t clear = n < (int64_t)kVarPoints ? n : (int64_t)kVarPoints;
  for (int64_t i = 0; i < clear; i++) var_acc_x[i] = var_acc_y[i] = 0;
  if (f->gvar == 0 || f->axis_count == 0 || n > (int64_t)kVarPoints || glyph >= f->gvar_glyph_count)
    return false;
  uint64_t o1, o2;
  if (f->gvar_long_offsets) {
    o1 = rd32(f, f->gvar + 20 + 4 * (uint64_t)glyph);
    o2 = rd32(f, f->gvar + 20 + 4 * (uint64_t)glyph + 4);
  } else {
    o1 = 2 * (uint64_t)rd16(f, f->gvar + 20 + 2 * (uint64_t)glyph);
    o2 = 2 * (uint64_t)rd16(f, f->gvar + 20 + 2 * (uint64_t)glyph + 2);
  }
  if (o2 <= o1) return false;
  uint64_t gd = f->gvar + f->gvar_data + o1;
  uint32_t tvc = rd16(f, gd);
  uint64_t ser = gd + rd16(f, gd + 2);
  uint32_t tuples = tvc & 0x0FFF;
  bool shared_all = true;
  int64_t shared_count = 0;
  if (tvc & 0x8000) {
    int64_t k = gv_read_points(f, &ser);
    if (k == -2) return false;
    if (k >= 0) {
      for (int64_t i = 0; i < k; i++) var_shared_points[i] = var_points[i];
      shared_count = k;
      shared_all = false;
    }
  }
  uint64_t axes2 = 2 * (uint64_t)f->axis_count;
  uint64_t hdr = gd + 4;
  for (uint32_t t = 0; t < tuples; t++) {
    uint32_t size = rd16(f, hdr), index = rd16(f, hdr + 2);
    uint64_t h = hdr + 4, peak, start = 0, end = 0;
    if (index & 0x8000) {
      peak = h;
      h += axes2;
    } else {
      peak = f->gvar + f->gvar_shared_tuples + (uint64_t)(index & 0x0FFF) * axes2;
    }
    bool intermediate = index & 0x4000;
    if (intermediate) {
      start = h;
      end = h + axes2;
      h += 2 * axes2;
    }
    hdr = h;
    uint64_t data = ser;
    ser += size;
    int64_t s = gv_scalar(f, peak, intermediate, start, end);
    if (s == 0) continue;
    bool all;
    int64_t count;
    const uint32_t* list;
    if (index & 0x2000) {
      int64_t k = gv_read_points(f, &data);
      if (k == -2) return false;
      all = k == -1;
      count = k;
      list = var_points;
    } else {
      all = shared_all;
      count = shared_count;
      list = var_shared_points;
    }
    int64_t deltas = all ? n : count;
    gv_read_deltas(f, &data, deltas, 0);
    gv_read_deltas(f, &data, deltas, 1);
    if (all) {
      for (int64_t i = 0; i < n; i++) {
        var_acc_x[i] += var_delta_x[i] * s;
        var_acc_y[i] += var_delta_y[i] * s;
      }
      continue;
    }
    for (int64_t i = 0; i < n; i++) {
      var_tuple_x[i] = var_tuple_y[i] = 0;
      var_touched[i] = 0;
    }
    for (int64_t j = 0; j < count; j++) {
      uint32_t p = list[j];
      if (p >= (uint64_t)n) continue;
      var_touched[p] = 1;
      var_tuple_x[p] = var_delta_x[j] * s;
      var_tuple_y[p] = var_delta_y[j] * s;
    }
    ttfvar::gv_iup(var_base_x, var_tuple_x, var_touched, var_contour_ends, var_contour_count);
    ttfvar::gv_iup(var_base_y, var_tuple_y, var_touched, var_contour_ends, var_contour_count);
    for (int64_t i = 0; i < n; i++) {
      var_acc_x[i] += var_tuple_x[i];
      var_acc_y[i] += var_tuple_y[i];
    }
  }
  return true;
}

// Contour ends as the font stores them must rise and stay below the point
// count before interpolation indexes the scratch with them; a glyph whose
// ends do not is left unvaried.
static bool ends_usable(int64_t contours, int64_t n) {
  int64_t start = 0;
  for (int64_t c = 0; c < contours; c++) {
    int64_t e = var_contour_ends[c];
    if (e < start || e >= n) return false;
    start = e + 1;
  }
  return true;
}

void vf_vary_simple(const Font* f, uint32_t glyph, uint64_t glyph_off, int64_t contours, int64_t n,
                    const uint8_t* ends, uint8_t* records) {
  if (n + 4 > (int64_t)kVarPoints || contours > (int64_t)kVarPoints) return;
  for (int64_t i = 0; i < n; i++) {
    var_base_x[i] = sc_geti(records, 3 * (uint64_t)i);
    var_base_y[i] = sc_geti(records, 3 * (uint64_t)i + 1);
  }
  vf_phantoms(f, glyph, glyph_off, n);
  for (int64_t c = 0; c < contours; c++) var_contour_ends[c] = (uint32_t)sc_geti(ends, c);
  if (!ends_usable(contours, n)) return;
  var_contour_count = contours;
  if (!gvar_compute(f, glyph, n + 4)) return;
  for (int64_t i = 0; i < n; i++) {
    sc_seti(records, 3 * (uint64_t)i, (int32_t)(var_base_x[i] + vf_round(var_acc_x[i])));
    sc_seti(records, 3 * (uint64_t)i + 1, (int32_t)(var_base_y[i] + vf_round(var_acc_y[i])));
  }
}

void vf_vary_points(const Font* f, uint32_t glyph, uint64_t glyph_off, int64_t contours, int64_t n,
                    int64_t* xs, int64_t* ys, const int64_t* ends, int64_t base,
                    int64_t first_end) {
  if (n + 4 > (int64_t)kVarPoints || contours > (int64_t)kVarPoints) return;
  for (int64_t i = 0; i < n; i++) {
    var_base_x[i] = xs[base + i];
    var_base_y[i] = ys[base + i];
  }
  vf_phantoms(f, glyph, glyph_off, n);
  for (int64_t c = 0; c < contours; c++) {
    int64_t e = ends[first_end + c] - base;
    var_contour_ends[c] = e < 0 ? UINT32_MAX : (uint32_t)e;
  }
  if (!ends_usable(contours, n)) return;
  var_contour_count = contours;
  if (!gvar_compute(f, glyph, n + 4)) return;
  for (int64_t i = 0; i < n; i++) {
    xs[base + i] = var_base_x[i] + vf_round(var_acc_x[i]);
    ys[base + i] = var_base_y[i] + vf_round(var_acc_y[i]);
  }
}

// Steps over one component record; gives the position of the next.
static uint64_t skip_component(const Font* f, uint64_t pos, uint32_t* flags, int64_t* a1,
                               int64_t* a2) {
  *flags = rd16(f, pos) & 0xFF;
  if (*flags & 1) {
    *a1 = rds16(f, pos + 4), *a2 = rds16(f, pos + 6);
    pos += 8;
  } else {
    *a1 = sbyte(rd8(f, pos + 4)), *a2 = sbyte(rd8(f, pos + 5));
    pos += 6;
  }
  if (*flags & 0x08)
    pos += 2;
  else if (*flags & 0x40)
    pos += 4;
  else if (*flags & 0x80)
    pos += 8;
  return pos;
}

int64_t vf_comp_count(const Font* f, uint64_t first_component) {
  uint64_t pos = first_component;
  int64_t count = 0;
  while (count < 4000) {
    uint32_t flags;
    int64_t a1, a2;
    pos = skip_component(f, pos, &flags, &a1, &a2);
    count++;
    if (!(flags & 0x20)) break;
  }
  return count;
}

void vf_vary_comp(const Font* f, uint32_t glyph, uint64_t first_component, int64_t* dx,
                  int64_t* dy) {
  uint64_t pos = first_component;
  int64_t count = 0;
  while (count < 32) {
    uint32_t flags;
    int64_t a1, a2;
    pos = skip_component(f, pos, &flags, &a1, &a2);
    bool xy = flags & 0x02;
    var_base_x[count] = xy ? a1 : 0;
    var_base_y[count] = xy ? a2 : 0;
    count++;
    if (!(flags & 0x20)) break;
  }
  int64_t c = vf_comp_count(f, first_component);
  if (c > 32 || c + 4 > (int64_t)kVarPoints) return;
  vf_phantoms(f, glyph, first_component - 10, count);
  var_contour_count = 0;
  if (!gvar_compute(f, glyph, count + 4)) return;
  for (int64_t k = 0; k < count; k++) {
    dx[k] = vf_round(var_acc_x[k]);
    dy[k] = vf_round(var_acc_y[k]);
  }
}

int64_t vf_phantom_adv_delta(const Font* f, uint32_t glyph) {
  uint64_t off, len;
  int64_t n = 0;
  if (glyph_range(f, glyph, &off, &len)) {
    int32_t nc = rds16(f, off);
    if (nc > 0)
      n = (int64_t)rd16(f, off + 10 + 2 * (uint64_t)(nc - 1)) + 1;
    else if (nc < 0)
      n = vf_comp_count(f, off + 10);
  }
  if (n + 4 > (int64_t)kVarPoints) return 0;
  var_contour_count = 0;
  for (int64_t i = 0; i < n + 4; i++) var_base_x[i] = var_base_y[i] = 0;
  if (!gvar_compute(f, glyph, n + 4)) return 0;
  return vf_round(var_acc_x[n + 1]) - vf_round(var_acc_x[n]);
}

}  // namespace ttf
