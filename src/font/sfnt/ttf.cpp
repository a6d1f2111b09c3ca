// The sfnt font record: opening a font, the table directory, the bounded
// big-endian readers, the simple accessors, character mapping (cmap formats
// 0, 4, 6 and 12), and advances and kerning (hmtx, kern, GPOS).
#include "font/sfnt/ttf.h"

#include "font/sfnt/otl.h"

namespace ttf {

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

uint32_t rd8(const Font* f, uint64_t off) {
  return off < f->length ? f->data[off] : 0;
}

uint32_t rd16(const Font* f, uint64_t off) {
  return rd8(f, off) << 8 | rd8(f, off + 1);
}

int32_t rds16(const Font* f, uint64_t off) {
  uint32_t v = rd16(f, off);
  return v >= 0x8000 ? (int32_t)v - 0x10000 : (int32_t)v;
}

uint32_t rd32(const Font* f, uint64_t off) {
  return rd16(f, off) << 16 | rd16(f, off + 2);
}

int32_t rds32(const Font* f, uint64_t off) {
  return (int32_t)rd32(f, off);
}

double f2dot14(const Font* f, uint64_t off) {
  return rds16(f, off) / 16384.0;
}

int32_t sbyte(uint32_t b) {
  return b >= 0x80 ? (int32_t)b - 0x100 : (int32_t)b;
}

int64_t mulfix64(int64_t a, int64_t b) {
  // The callers' 16.16 products stay far inside 64 bits; a hostile value
  // that does not saturates instead of wrapping.
  int64_t p;
  if (__builtin_mul_overflow(a, b, &p)) p = (a < 0) != (b < 0) ? INT64_MIN / 2 : INT64_MAX / 2;
  bool neg = p < 0;
  p += 0x8000;
  if (neg) p -= 1;
  return p >> 16;
}

// ---------------------------------------------------------------------------
// Table directory and opening
// ---------------------------------------------------------------------------

static constexpr uint32_t tag(char a, char b, char c, char d) {
  return (uint32_t)(uint8_t)a << 24 | (uint32_t)(uint8_t)b << 16 | (uint32_t)(uint8_t)c << 8 |
         (uint8_t)d;
}

bool tag_eq(const Font* f, uint64_t off, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) {
  return rd8(f, off) == c1 && rd8(f, off + 1) == c2 && rd8(f, off + 2) == c3 &&
         rd8(f, off + 3) == c4;
}

bool find_table(const Font* f, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint64_t* off,
                uint64_t* len) {
  uint32_t n = rd16(f, f->directory_offset + 4);
  for (uint32_t i = 0; i < n; i++) {
    uint64_t rec = f->directory_offset + 12 + 16 * (uint64_t)i;
    if (!tag_eq(f, rec, c1, c2, c3, c4)) continue;
    uint64_t o = rd32(f, rec + 8);
    if (o >= f->length) return false;
    *off = o;
    *len = rd32(f, rec + 12);
    return true;
  }
  return false;
}

Font* font_new(Font* f) {
  *f = Font{};
  f->units_per_em = 1000;
  f->ascent = 800;
  f->descent = 200;
  cff::cff_new(&f->cff);
  return f;
}

// Opens the CFF or CFF2 table at off; its directory length is cut to the
// bytes that exist, since every CFF read is bounded by that length alone.
static bool open_cff(Font* f, uint64_t off, uint64_t len) {
  uint64_t room = f->length - off;
  if (len > room) len = room;
  return cff::cff_init(&f->cff, f->data + off, len, f->units_per_em);
}

bool font_init(Font* f, const uint8_t* data, uint64_t length) {
  f->data = data;
  f->length = length;
  f->ok = 0;
  f->directory_offset = 0;
  if (length < 12) return false;
  uint32_t version = rd32(f, 0);
  if (version == tag('t', 't', 'c', 'f')) {
    if (rd32(f, 8) == 0) return false;
    uint64_t first = rd32(f, 12);
    if (first + 12 > length) return false;
    f->directory_offset = first;
    version = rd32(f, first);
  }
  if (version != 0x00010000 && version != tag('t', 'r', 'u', 'e') &&
      version != tag('O', 'T', 'T', 'O'))
    return false;
  uint64_t off, len;
  if (!find_table(f, 'h', 'e', 'a', 'd', &off, &len)) return false;
  f->units_per_em = rd16(f, off + 18);
  if (f->units_per_em == 0) f->units_per_em = 1000;
  f->loca_format = rds16(f, off + 50);
  if (!find_table(f, 'h', 'h', 'e', 'a', &off, &len)) return false;
  f->ascent = rds16(f, off + 4);
  f->descent = -rds16(f, off + 6);
  f->line_gap = rds16(f, off + 8);
  f->hmetric_count = rd16(f, off + 34);
  if (!find_table(f, 'm', 'a', 'x', 'p', &off, &len)) return false;
  f->glyph_count = rd16(f, off + 4);
  if (!find_table(f, 'h', 'm', 't', 'x', &f->hmtx, &f->hmtx_length)) return false;
  if (find_table(f, 'l', 'o', 'c', 'a', &f->loca, &f->loca_length) &&
      find_table(f, 'g', 'l', 'y', 'f', &f->glyf, &f->glyf_length))
    f->outline_kind = 1;
  if (f->outline_kind == 0) {
    if (find_table(f, 'C', 'F', 'F', ' ', &off, &len)) {
      if (open_cff(f, off, len)) f->outline_kind = 2;
    } else if (find_table(f, 'C', 'F', 'F', '2', &off, &len)) {
      if (open_cff(f, off, len)) f->outline_kind = 3;
    }
  }
  color_tables(f);
  if (f->outline_kind == 0 && f->cb_ppem == 0) return false;
  find_table(f, 'G', 'P', 'O', 'S', &f->gpos, &f->gpos_length);
  find_table(f, 'G', 'S', 'U', 'B', &f->gsub, &f->gsub_length);
  find_table(f, 'k', 'e', 'r', 'n', &f->kern, &f->kern_length);
  if (find_table(f, 'c', 'm', 'a', 'p', &off, &len)) pick_cmap(f, off);
  f->axis_count = 0;
  f->single_state = 0;
  f->var_active = 0;
  f->gvar = 0;
  f->avar = 0;
  f->hvar = 0;
  f->mvar = 0;
  f->base_ascent = f->ascent;
  f->base_descent = f->descent;
  f->base_line_gap = f->line_gap;
  if (f->outline_kind == 1 && find_table(f, 'f', 'v', 'a', 'r', &off, &len)) vf_init(f, off);
  f->ok = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------

bool font_ok(const Font* f) {
  return f->ok != 0;
}
const uint8_t* font_table(const Font* f) {
  return f->data;
}
uint32_t font_upem(const Font* f) {
  return f->units_per_em;
}
uint32_t font_num_glyphs(const Font* f) {
  return f->glyph_count;
}
int32_t font_ascent(const Font* f) {
  return f->ascent;
}
int32_t font_descent(const Font* f) {
  return f->descent;
}
int32_t font_line_gap(const Font* f) {
  return f->line_gap;
}
int32_t font_outline_kind(const Font* f) {
  return f->outline_kind;
}
uint32_t font_cmap_format(const Font* f) {
  return f->cmap_format;
}
const cff::Cff* font_cff(const Font* f) {
  return &f->cff;
}
bool font_has_gpos(const Font* f) {
  return f->gpos_length != 0;
}
bool font_has_gsub(const Font* f) {
  return f->gsub_length != 0;
}
uint64_t font_gpos_off(const Font* f) {
  return f->gpos;
}
uint64_t font_gpos_len(const Font* f) {
  return f->gpos_length;
}
uint64_t font_gsub_off(const Font* f) {
  return f->gsub;
}
uint64_t font_gsub_len(const Font* f) {
  return f->gsub_length;
}
bool font_has_kern(const Font* f) {
  return f->kern_length != 0 || f->gpos_length != 0;
}

// The table `t` when it is found, at least `need` bytes long by the
// directory, and its first `need` bytes lie within the data.
static bool table_with(const Font* f, uint32_t t, uint64_t need, uint64_t* off) {
  uint64_t len;
  if (!find_table(f, t >> 24, (t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF, off, &len)) return false;
  return len >= need && *off + need <= f->length;
}

int32_t font_typo_ascent(const Font* f) {
  uint64_t off;
  if (table_with(f, tag('O', 'S', '/', '2'), 72, &off)) return rds16(f, off + 68);
  return f->ascent;
}

int32_t font_typo_descent(const Font* f) {
  uint64_t off;
  if (table_with(f, tag('O', 'S', '/', '2'), 72, &off)) return rds16(f, off + 70);
  return -f->descent;
}

int32_t font_x_height(const Font* f) {
  uint64_t off;
  if (table_with(f, tag('O', 'S', '/', '2'), 90, &off) && rd16(f, off) >= 2)
    return rds16(f, off + 86);
  return 0;
}

int32_t font_avg_char_width(const Font* f) {
  uint64_t off;
  if (table_with(f, tag('O', 'S', '/', '2'), 4, &off)) return rds16(f, off + 2);
  return 0;
}

int32_t font_bbox_width(const Font* f) {
  uint64_t off;
  if (table_with(f, tag('h', 'e', 'a', 'd'), 44, &off))
    return rds16(f, off + 40) - rds16(f, off + 36);
  return 0;
}

// ---------------------------------------------------------------------------
// Character mapping
// ---------------------------------------------------------------------------

static int cmap_score(uint32_t platform, uint32_t encoding, uint32_t format) {
  if (platform == 3 && encoding == 10 && format == 12) return 5;
  if (platform == 0 && format == 12) return 4;
  if (platform == 3 && encoding == 1 && format == 4) return 3;
  if (platform == 0 && format == 4) return 3;
  if (platform == 3 && encoding == 1 && format == 6) return 2;
  if (platform == 0 && format == 6) return 2;
  if (platform == 1 && encoding == 0 && format == 6) return 2;
  if (platform == 3 && encoding == 0) return 1;
  if (platform == 1 && encoding == 0) return 1;
  return 0;
}

void pick_cmap(Font* f, uint64_t cmap) {
  uint32_t n = rd16(f, cmap + 2);
  int best = 0;
  uint64_t best_off = 0;
  for (uint32_t i = 0; i < n; i++) {
    uint64_t rec = cmap + 4 + 8 * (uint64_t)i;
    uint64_t sub = cmap + rd32(f, rec + 4);
    uint32_t format = rd16(f, sub);
    int score = cmap_score(rd16(f, rec), rd16(f, rec + 2), format);
    if (score > best) {
      f->cmap_format = format;
      best_off = sub;
      best = score;
    }
  }
  f->cmap_subtable = best_off;
}

uint32_t cmap4(const Font* f, uint64_t t, uint32_t cp) {
  if (cp >= 0x10000) return 0;
  uint32_t seg2 = rd16(f, t + 6);
  uint32_t segs = seg2 >> 1;
  uint64_t ends = t + 14, starts = ends + seg2 + 2, deltas = starts + seg2, ranges = deltas + seg2;
  uint32_t lo = 0, hi = segs;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (rd16(f, ends + 2 * (uint64_t)mid) < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == segs) return 0;
  uint32_t start = rd16(f, starts + 2 * (uint64_t)lo);
  if (cp < start) return 0;
  uint64_t ro_pos = ranges + 2 * (uint64_t)lo;
  uint32_t ro = rd16(f, ro_pos);
  uint32_t g = cp;
  if (ro != 0) {
    g = rd16(f, ro_pos + ro + 2 * (uint64_t)(cp - start));
    if (g == 0) return 0;
  }
  return (g + rd16(f, deltas + 2 * (uint64_t)lo)) & 0xFFFF;
}

uint32_t cmap12(const Font* f, uint64_t t, uint32_t cp) {
  uint32_t n = rd32(f, t + 12);
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (rd32(f, t + 16 + 12 * (uint64_t)mid + 4) < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == n) return 0;
  uint64_t grp = t + 16 + 12 * (uint64_t)lo;
  uint32_t start = rd32(f, grp);
  if (cp < start) return 0;
  uint64_t g = (uint64_t)rd32(f, grp + 8) + (cp - start);
  return g > 0xFFFFFFFFull ? 0 : (uint32_t)g;
}

uint32_t font_glyph_for(const Font* f, uint32_t cp) {
  if (!f->ok || f->cmap_subtable == 0) return 0;
  uint64_t t = f->cmap_subtable;
  switch (rd16(f, t)) {
    case 4:
      return cmap4(f, t, cp);
    case 12:
      return cmap12(f, t, cp);
    case 6: {
      uint32_t first = rd16(f, t + 6), count = rd16(f, t + 8);
      if (cp < first || cp >= first + count) return 0;
      return rd16(f, t + 10 + 2 * (uint64_t)(cp - first));
    }
    case 0:
      return cp > 255 ? 0 : rd8(f, t + 6 + cp);
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Advances and kerning
// ---------------------------------------------------------------------------

// Sum of font-unit values that a hostile font could push outside i32.
static int32_t sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

int32_t font_advance(Font* f, uint32_t g) {
  if (!f->ok || f->hmetric_count == 0) return 0;
  uint32_t i = g < f->hmetric_count ? g : f->hmetric_count - 1;
  int64_t a = rd16(f, f->hmtx + 4 * (uint64_t)i);
  if (f->var_active && f->outline_kind == 1) {
    a += f->hvar != 0 ? vf_hvar_delta(f, g) : vf_phantom_adv_delta(f, g);
    if (a < 0) a = 0;
  }
  if (f->gpos_length != 0 && f->single_state != 1) {
    int32_t adv, place;
    gpos_single(f, g, &adv, &place);
    a += adv;
  }
  return sat32(a);
}

int32_t font_lsb(const Font* f, uint32_t g) {
  if (!f->ok) return 0;
  if (g < f->hmetric_count) return rds16(f, f->hmtx + 4 * (uint64_t)g + 2);
  return rds16(f, f->hmtx + 4 * (uint64_t)f->hmetric_count + 2 * (uint64_t)(g - f->hmetric_count));
}

int32_t font_kern(const Font* f, uint32_t left, uint32_t right) {
  if (f->kern_length == 0) return gpos_kern(f, left, right);
  uint32_t n = rd16(f, f->kern + 2);
  uint32_t key = left << 16 | (right & 0xFFFF);
  uint64_t pos = f->kern + 4;
  for (uint32_t t = 0; t < n; t++) {
    uint32_t len = rd16(f, pos + 2);
    uint32_t format = rd8(f, pos + 4), coverage = rd8(f, pos + 5);
    if ((coverage & 1) && format == 0) {
      uint32_t pairs = rd16(f, pos + 6);
      uint32_t lo = 0, hi = pairs;
      while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (rd32(f, pos + 14 + 6 * (uint64_t)mid) < key)
          lo = mid + 1;
        else
          hi = mid;
      }
      if (lo < pairs && rd32(f, pos + 14 + 6 * (uint64_t)lo) == key)
        return rds16(f, pos + 14 + 6 * (uint64_t)lo + 4);
    }
    if (len == 0) break;
    pos += len;
  }
  return gpos_kern(f, left, right);
}

int32_t gpos_kern(const Font* f, uint32_t left, uint32_t right) {
  if (f->gpos_length == 0) return 0;
  int32_t idx[4] = {-1, -1, -1, -1};
  uint32_t count = 0;
  int64_t v = otl::otl_core(f->data, f->length, f->gpos, left, right, idx, &count);
  if (f->var_active)
    for (uint32_t i = 0; i < count; i++) v += gdef_var_delta(f, idx[i]);
  return sat32(v);
}

void gpos_single(Font* f, uint32_t g, int32_t* adv, int32_t* place) {
  *adv = 0;
  *place = 0;
  if (f->gpos_length == 0 || f->single_state == 1) return;
  if (f->single_state == 0) {
    f->single_count =
        (uint32_t)otl::otl_core_single_subs(f->data, f->length, f->gpos, f->single_subtables, 4);
    if (f->single_count == 0) {
      f->single_state = 1;
      return;
    }
    f->single_state = 2;
  }
  int64_t a = 0, p = 0;
  for (uint32_t i = 0; i < f->single_count && i < 4; i++) {
    int32_t xa = 0, xav = -1, xp = 0, xpv = -1;
    if (!otl::otl_single_in(f->data, f->length, f->single_subtables[i], g, &xa, &xav, &xp, &xpv))
      continue;
    a += xa + (int64_t)gdef_var_delta(f, xav);
    p += xp + (int64_t)gdef_var_delta(f, xpv);
  }
  *adv = sat32(a);
  *place = sat32(p);
}

int32_t font_single_adv(Font* f, uint32_t g) {
  int32_t a, p;
  gpos_single(f, g, &a, &p);
  return a;
}

int32_t font_single_place(Font* f, uint32_t g) {
  int32_t a, p;
  gpos_single(f, g, &a, &p);
  return p;
}

int32_t gdef_var_delta(const Font* f, int32_t v) {
  if (v < 0 || !f->var_active) return 0;
  uint64_t off, len;
  if (!find_table(f, 'G', 'D', 'E', 'F', &off, &len) || len < 18) return 0;
  uint32_t store = rd32(f, off + 14);
  if (store == 0 || rd16(f, off + 2) < 3) return 0;
  return sat32(vf_ivs_delta(f, off + store, (uint32_t)v >> 16, (uint32_t)v & 0xFFFF));
}

}  // namespace ttf
