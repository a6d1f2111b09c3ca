// Font variations: the fvar axes, normalisation with avar segment maps,
// instances of weight, width and optical size, MVAR metric deltas, the item
// variation store, and HVAR advance deltas (OpenType font variations).
#include "font/sfnt/ttf.h"
#include "font/sfnt/ttfvar.h"

namespace ttf {

using ttfvar::vf_muldiv;

static constexpr uint32_t tag(char a, char b, char c, char d) {
  return (uint32_t)(uint8_t)a << 24 | (uint32_t)(uint8_t)b << 16 | (uint32_t)(uint8_t)c << 8 |
         (uint8_t)d;
}

static int32_t sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

void vf_init(Font* f, uint64_t fvar) {
  uint64_t axes = fvar + rd16(f, fvar + 4);
  uint32_t count = rd16(f, fvar + 8), size = rd16(f, fvar + 10);
  if (count == 0 || count > 6 || size < 20) return;
  for (uint32_t i = 0; i < count; i++) {
    uint64_t rec = axes + (uint64_t)i * size;
    f->axis_tag[i] = rd32(f, rec);
    f->axis_min[i] = rds32(f, rec + 4);
    f->axis_default[i] = rds32(f, rec + 8);
    f->axis_max[i] = rds32(f, rec + 12);
    f->coords[i] = 0;
  }
  uint64_t off, len;
  if (find_table(f, 'a', 'v', 'a', 'r', &off, &len)) f->avar = off;
  if (find_table(f, 'g', 'v', 'a', 'r', &off, &len) && rd16(f, off + 4) == count) {
    f->gvar = off;
    f->gvar_shared_count = rd16(f, off + 6);
    f->gvar_shared_tuples = rd32(f, off + 8);
    f->gvar_glyph_count = rd16(f, off + 12);
    f->gvar_long_offsets = rd16(f, off + 14) & 1;
    f->gvar_data = rd32(f, off + 16);
  }
  if (find_table(f, 'H', 'V', 'A', 'R', &off, &len)) f->hvar = off;
  if (find_table(f, 'M', 'V', 'A', 'R', &off, &len)) f->mvar = off;
  f->axis_count = count;
}

bool font_is_variable(const Font* f) {
  return f->axis_count != 0;
}

bool font_var_axis(const Font* f, uint64_t axis, uint32_t* t, int64_t* min, int64_t* def,
                   int64_t* max) {
  if (axis >= f->axis_count) return false;
  *t = f->axis_tag[axis];
  *min = f->axis_min[axis];
  *def = f->axis_default[axis];
  *max = f->axis_max[axis];
  return true;
}

int64_t vf_normalize(const Font* f, uint64_t axis, int64_t v) {
  int64_t min = f->axis_min[axis], def = f->axis_default[axis], max = f->axis_max[axis];
  if (v < min) v = min;
  if (v > max) v = max;
  int64_t n = 0;
  if (v > def)
    n = max > def ? vf_muldiv(v - def, 65536, max - def) : 0;
  else if (v < def)
    n = def > min ? vf_muldiv(v - def, 65536, def - min) : 0;
  if (f->avar != 0) {
    uint64_t map = f->avar + 8;
    for (uint64_t i = 0; i < axis; i++) map += 2 + 4 * (uint64_t)rd16(f, map);
    uint32_t count = rd16(f, map);
    if (count >= 2) {
      auto from = [&](uint32_t i) { return (int64_t)rds16(f, map + 2 + 4 * (uint64_t)i) * 4; };
      auto to = [&](uint32_t i) { return (int64_t)rds16(f, map + 4 + 4 * (uint64_t)i) * 4; };
      uint32_t i = 1;
      while (n > from(i) && i != count - 1) i++;
      if (from(i) == from(i - 1) || n <= from(i - 1))
        n = to(i - 1);
      else if (n >= from(i))
        n = to(i);
      else
        n = to(i - 1) + vf_muldiv(n - from(i - 1), to(i) - to(i - 1), from(i) - from(i - 1));
    }
  }
  return (n + 2) >> 2;
}

bool font_var_set(Font* f, int64_t wght, int64_t wdth, int64_t opsz) {
  if (f->axis_count == 0) return false;
  bool any = false;
  for (uint32_t i = 0; i < f->axis_count; i++) {
    int64_t v = f->axis_default[i];
    uint32_t t = f->axis_tag[i];
    if (t == tag('w', 'g', 'h', 't') && wght >= 0) v = wght;
    if (t == tag('w', 'd', 't', 'h') && wdth >= 0) v = wdth;
    if (t == tag('o', 'p', 's', 'z') && opsz >= 0) v = opsz;
    f->coords[i] = vf_normalize(f, i, v);
    if (f->coords[i] != 0) any = true;
  }
  f->var_active = any ? 1 : 0;
  vf_apply_mvar(f);
  return true;
}

void vf_apply_mvar(Font* f) {
  f->ascent = f->base_ascent;
  f->descent = f->base_descent;
  f->line_gap = f->base_line_gap;
  if (f->mvar == 0 || f->var_active == 0) return;
  uint32_t size = rd16(f, f->mvar + 6), count = rd16(f, f->mvar + 8);
  uint64_t store = f->mvar + rd16(f, f->mvar + 10);
  if (size < 8 || count > 200) return;
  for (uint32_t r = 0; r < count; r++) {
    uint64_t rec = f->mvar + 12 + (uint64_t)r * size;
    uint32_t t = rd32(f, rec);
    if (t != tag('h', 'a', 's', 'c') && t != tag('h', 'd', 's', 'c') &&
        t != tag('h', 'l', 'g', 'p'))
      continue;
    int64_t d = vf_ivs_delta(f, store, rd16(f, rec + 4), rd16(f, rec + 6));
    // A damaged store can give deltas beyond i32; the metric saturates.
    if (t == tag('h', 'a', 's', 'c'))
      f->ascent = sat32((int64_t)f->base_ascent + d);
    else if (t == tag('h', 'd', 's', 'c'))
      f->descent = sat32((int64_t)f->base_descent - d);
    else
      f->line_gap = sat32((int64_t)f->base_line_gap + d);
  }
}

bool vf_var_active(const Font* f) {
  return f->var_active != 0 && f->outline_kind == 1;
}

int64_t vf_region_scalar(const Font* f, uint64_t list, uint32_t index) {
  uint32_t list_axes = rd16(f, list), regions = rd16(f, list + 2);
  if (index >= regions) return 0;
  uint64_t region = list + 4 + (uint64_t)index * list_axes * 6;
  int64_t s = 65536;
  uint32_t axes = list_axes < f->axis_count ? list_axes : f->axis_count;
  for (uint32_t i = 0; i < axes; i++) {
    int64_t start = rds16(f, region + 6 * (uint64_t)i);
    int64_t peak = rds16(f, region + 6 * (uint64_t)i + 2);
    int64_t end = rds16(f, region + 6 * (uint64_t)i + 4);
    int64_t c = f->coords[i];
    if (start > peak || peak > end || (start < 0 && end > 0 && peak != 0) || peak == 0 || c == peak)
      continue;
    if (c <= start || c >= end) return 0;
    int64_t factor = c < peak ? vf_muldiv(c - start, 65536, peak - start)
                              : vf_muldiv(end - c, 65536, end - peak);
    s = ttfvar::vf_mulfix(s, factor);
  }
  return s;
}

int64_t vf_ivs_delta(const Font* f, uint64_t store, uint32_t outer, uint32_t inner) {
  uint64_t regions = store + rd32(f, store + 2);
  if (outer >= rd16(f, store + 6)) return 0;
  uint64_t data = store + rd32(f, store + 8 + 4 * (uint64_t)outer);
  uint32_t items = rd16(f, data), wdc = rd16(f, data + 2), r = rd16(f, data + 4);
  bool long_words = wdc & 0x8000;
  uint32_t w = wdc & 0x7FFF;
  if (inner >= items || w > r) return 0;
  uint64_t row_size =
      long_words ? 4 * (uint64_t)w + 2 * (uint64_t)(r - w) : 2 * (uint64_t)w + (uint64_t)(r - w);
  uint64_t pos = data + 6 + 2 * (uint64_t)r + (uint64_t)inner * row_size;
  int64_t sum = 0;
  for (uint32_t j = 0; j < r; j++) {
    int64_t delta;
    if (long_words) {
      if (j < w) {
        delta = rds32(f, pos);
        pos += 4;
      } else {
        delta = rds16(f, pos);
        pos += 2;
      }
    } else if (j < w) {
      delta = rds16(f, pos);
      pos += 2;
    } else {
      delta = sbyte(rd8(f, pos));
      pos += 1;
    }
    if (delta == 0) continue;
    int64_t s = vf_region_scalar(f, regions, rd16(f, data + 6 + 2 * (uint64_t)j));
    if (s != 0) sum += vf_muldiv(delta, s, 65536);
  }
  return sum;
}

int64_t vf_hvar_delta(const Font* f, uint32_t glyph) {
  uint64_t store = f->hvar + rd32(f, f->hvar + 4);
  uint32_t map_off = rd32(f, f->hvar + 8);
  if (map_off == 0) return vf_ivs_delta(f, store, 0, glyph);
  uint64_t map = f->hvar + map_off;
  uint32_t format = rd8(f, map), entry_format = rd8(f, map + 1);
  uint64_t count, entries;
  if (format == 0) {
    count = rd16(f, map + 2);
    entries = map + 4;
  } else {
    count = rd32(f, map + 2);
    entries = map + 6;
  }
  if (count == 0) return 0;
  uint64_t idx = glyph < count ? glyph : count - 1;
  uint32_t width = ((entry_format & 0x30) >> 4) + 1;
  uint32_t entry = 0;
  for (uint32_t b = 0; b < width; b++) entry = entry << 8 | rd8(f, entries + idx * width + b);
  uint32_t inner_bits = (entry_format & 0x0F) + 1;
  return vf_ivs_delta(f, store, entry >> inner_bits, entry & ((1u << inner_bits) - 1));
}

int64_t vf_adv_static(const Font* f, uint32_t glyph) {
  if (f->hmetric_count == 0) return 0;
  uint32_t i = glyph < f->hmetric_count ? glyph : f->hmetric_count - 1;
  return rd16(f, f->hmtx + 4 * (uint64_t)i);
}

int64_t vf_adv_delta(const Font* f, uint32_t glyph) {
  return f->hvar != 0 ? vf_hvar_delta(f, glyph) : vf_phantom_adv_delta(f, glyph);
}

}  // namespace ttf
