// CFF and CFF2 tables: bounded readers, INDEX and DICT parsing, the font
// setup, and the Type 2 charstring interpreter that draws into a raster.
#include "font/sfnt/cff.h"

namespace cff {

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

uint32_t rd8(const Cff* c, uint64_t off) {
  return off < c->length ? c->data[off] : 0;
}

uint32_t rd16(const Cff* c, uint64_t off) {
  return rd8(c, off) << 8 | rd8(c, off + 1);
}

uint32_t rd24(const Cff* c, uint64_t off) {
  return rd8(c, off) << 16 | rd16(c, off + 1);
}

uint32_t rd32(const Cff* c, uint64_t off) {
  return rd8(c, off) << 24 | rd24(c, off + 1);
}

int32_t rds16(const Cff* c, uint64_t off) {
  uint32_t v = rd16(c, off);
  return v >= 32768 ? (int32_t)v - 65536 : (int32_t)v;
}

// A DICT value used as an offset or size: false unless it is a whole-number
// range value that cannot make u64 sums wrap.
static bool as_offset(double v, uint64_t* out) {
  if (!(v >= 0) || v >= 9007199254740992.0) return false;
  *out = (uint64_t)v;
  return true;
}

// ---------------------------------------------------------------------------
// INDEX
// ---------------------------------------------------------------------------

uint64_t index_hdr(const Cff* c) {
  return c->is_cff2 ? 4 : 2;
}

uint32_t index_count(const Cff* c, uint64_t off) {
  return c->is_cff2 ? rd32(c, off) : rd16(c, off);
}

uint64_t off_at(const Cff* c, uint64_t array, uint32_t off_size, uint64_t i) {
  uint64_t p = array + i * off_size;
  switch (off_size) {
    case 1:
      return rd8(c, p);
    case 2:
      return rd16(c, p);
    case 3:
      return rd24(c, p);
    default:
      return rd32(c, p);
  }
}

uint64_t index_end(const Cff* c, uint64_t off) {
  uint64_t n = index_count(c, off);
  uint64_t h = index_hdr(c);
  if (n == 0) return off + h;
  uint32_t os = rd8(c, off + h);
  if (os == 0 || os > 4) return off + h;
  uint64_t a = off + h + 1;
  return a + os * (n + 1) + off_at(c, a, os, n) - 1;
}

bool index_get(const Cff* c, uint64_t off, uint64_t i, uint64_t* start, uint64_t* len) {
  uint64_t n = index_count(c, off);
  if (i >= n) return false;
  uint64_t h = index_hdr(c);
  uint32_t os = rd8(c, off + h);
  if (os == 0 || os > 4) return false;
  uint64_t a = off + h + 1;
  uint64_t base = a + os * (n + 1) - 1;
  uint64_t o1 = off_at(c, a, os, i), o2 = off_at(c, a, os, i + 1);
  if (o2 < o1) return false;
  if (base + o2 > c->length) return false;
  *start = base + o1;
  *len = o2 - o1;
  return true;
}

// ---------------------------------------------------------------------------
// DICT
// ---------------------------------------------------------------------------

// Reads a nibble-coded real number from pos (just after the 30 byte).
static double read_real(const Cff* c, uint64_t* pos, uint64_t end) {
  double ipart = 0, frac = 0, div = 1;
  int64_t exp = 0;
  int phase = 0;  // 0 integer, 1 fraction, 2 exponent
  bool exp_neg = false, neg = false, done = false;
  while (!done && *pos < end) {
    uint32_t b = rd8(c, *pos);
    *pos += 1;
    for (int k = 0; k < 2 && !done; k++) {
      uint32_t nib = k == 0 ? b >> 4 : b & 15;
      if (nib <= 9) {
        if (phase == 0) {
          ipart = ipart * 10 + nib;
        } else if (phase == 1) {
          div *= 10;
          frac += nib / div;
        } else if (exp < 100000) {
          exp = exp * 10 + nib;
        }
      } else if (nib == 0xA) {
        phase = 1;
      } else if (nib == 0xB) {
        phase = 2;
      } else if (nib == 0xC) {
        phase = 2;
        exp_neg = true;
      } else if (nib == 0xE) {
        neg = true;
      } else if (nib == 0xF) {
        done = true;
      }
    }
  }
  double v = ipart + frac;
  // Past 400 steps every finite value has become 0 or infinity already.
  for (int64_t i = 0; i < exp && i < 400; i++) v = exp_neg ? v / 10 : v * 10;
  return neg ? -v : v;
}

int64_t dict_get(const Cff* c, uint64_t start, uint64_t end, uint32_t op, double* out,
                 int64_t max) {
  double vals[48];
  int64_t n = 0;
  uint64_t pos = start;
  while (pos < end) {
    uint32_t b0 = rd8(c, pos);
    // CFF2's vstore operator ends its operand list like any operator, so the
    // store offset is never taken as an operand of the entry after it.
    if (b0 <= 21 || (b0 == 24 && c->is_cff2)) {
      uint32_t o = b0;
      if (b0 == 12) {
        o = 1200 + rd8(c, pos + 1);
        pos += 2;
      } else {
        pos += 1;
      }
      if (o == op) {
        int64_t k = n < max ? n : max;
        for (int64_t i = 0; i < k; i++) out[i] = vals[i];
        return k;
      }
      n = 0;
      continue;
    }
    double v;
    bool push = true;
    if (b0 == 28) {
      v = (int16_t)rd16(c, pos + 1);
      pos += 3;
    } else if (b0 == 29) {
      v = (int32_t)rd32(c, pos + 1);
      pos += 5;
    } else if (b0 == 30) {
      pos += 1;
      v = read_real(c, &pos, end);
    } else if (b0 >= 32 && b0 <= 246) {
      v = (double)b0 - 139;
      pos += 1;
    } else if (b0 >= 247 && b0 <= 250) {
      v = (double)((b0 - 247) * 256 + rd8(c, pos + 1) + 108);
      pos += 2;
    } else if (b0 >= 251 && b0 <= 254) {
      v = -(double)((b0 - 251) * 256 + rd8(c, pos + 1) + 108);
      pos += 2;
    } else {
      v = 0;
      push = false;
      pos += 1;
    }
    if (push && n < 48) vals[n++] = v;
  }
  return -1;
}

void read_private(const Cff* c, uint64_t start, uint64_t end, uint64_t* subrs,
                  uint32_t* subr_count) {
  *subrs = 0;
  *subr_count = 0;
  double v[4];
  if (dict_get(c, start, end, 18, v, 4) < 2) return;
  uint64_t size, off;
  if (!as_offset(v[0], &size) || !as_offset(v[1], &off)) return;
  if (off == 0 || off + size > c->length) return;
  double s[1];
  if (dict_get(c, off, off + size, 19, s, 1) < 1) return;
  uint64_t rel;
  if (!as_offset(s[0], &rel)) return;
  uint64_t at = off + rel;
  if (at >= c->length) return;
  *subrs = at;
  *subr_count = index_count(c, at);
}

// ---------------------------------------------------------------------------
// Font level
// ---------------------------------------------------------------------------

Cff* cff_new(Cff* c) {
  *c = Cff{};
  c->scale = 1.0;
  return c;
}

bool cff_init(Cff* c, const uint8_t* data, uint64_t length, uint32_t units_per_em) {
  c->data = data;
  c->length = length;
  c->ok = 0;
  c->scale = 1.0;
  if (length < 8) return false;
  uint32_t major = rd8(c, 0);
  uint64_t top_start, top_end;
  if (major == 2) {
    c->is_cff2 = 1;
    uint64_t hdr = rd8(c, 2);
    top_start = hdr;
    top_end = hdr + rd16(c, 3);
    if (top_end > length) return false;
    if (top_end < length) {
      c->gsubrs = top_end;
      c->gsubr_count = index_count(c, top_end);
    }
  } else if (major == 1) {
    c->is_cff2 = 0;
    uint64_t hdr = rd8(c, 2);
    if (hdr >= length) return false;
    uint64_t top_index = index_end(c, hdr);
    if (top_index >= length) return false;
    uint64_t len;
    if (!index_get(c, top_index, 0, &top_start, &len)) return false;
    top_end = top_start + len;
    uint64_t strings = index_end(c, top_index);
    uint64_t gsubrs = index_end(c, strings);
    if (gsubrs >= length) return false;
    c->gsubrs = gsubrs;
    c->gsubr_count = index_count(c, gsubrs);
  } else {
    return false;
  }
  double v[8];
  uint64_t off;
  if (dict_get(c, top_start, top_end, 17, v, 8) < 1) return false;
  if (!as_offset(v[0], &off) || off == 0 || off >= length) return false;
  c->charstrings = off;
  c->glyph_count = index_count(c, off);
  if (c->glyph_count == 0) return false;
  if (dict_get(c, top_start, top_end, 1230, v, 8) >= 0) c->is_cid = 1;
  if (dict_get(c, top_start, top_end, 1236, v, 8) >= 1 && as_offset(v[0], &off) && off < length) {
    c->fdarray = off;
    c->fd_count = index_count(c, off);
  }
  if (dict_get(c, top_start, top_end, 1237, v, 8) >= 1 && as_offset(v[0], &off) && off < length)
    c->fdselect = off;
  read_private(c, top_start, top_end, &c->subrs, &c->subr_count);
  if (c->is_cff2 && dict_get(c, top_start, top_end, 24, v, 8) >= 1 && as_offset(v[0], &off) &&
      off < length)
    c->vstore = off;
  if (dict_get(c, top_start, top_end, 1207, v, 8) >= 4 && v[0] != 0)
    c->scale = v[0] * (double)units_per_em;
  c->ok = 1;
  return true;
}

bool cff_ok(const Cff* c) {
  return c->ok != 0;
}
uint32_t cff_num_glyphs(const Cff* c) {
  return c->glyph_count;
}
bool cff_is_cid(const Cff* c) {
  return c->is_cid != 0;
}
bool cff_is_cff2(const Cff* c) {
  return c->is_cff2 != 0;
}

uint32_t fd_of(const Cff* c, uint32_t glyph) {
  if (c->fdselect == 0) return 0;
  uint64_t fs = c->fdselect;
  uint32_t fmt = rd8(c, fs);
  if (fmt == 0) return rd8(c, fs + 1 + glyph);
  if (fmt == 3) {
    uint32_t n = rd16(c, fs + 1);
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      if (glyph >= rd16(c, fs + 3 + 3 * (uint64_t)mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == 0) return 0;
    return rd8(c, fs + 3 + 3 * (uint64_t)(lo - 1) + 2);
  }
  return 0;
}

int64_t blend_regions(const Cff* c, uint32_t vsindex) {
  if (c->vstore == 0) return -1;
  uint64_t store = c->vstore + 2;  // past the 16-bit length
  if (vsindex >= rd16(c, store + 6)) return -1;
  uint64_t data = store + rd32(c, store + 8 + 4 * (uint64_t)vsindex);
  if (data + 6 > c->length) return -1;
  return rd16(c, data + 4);
}

int64_t subr_bias(uint64_t count) {
  if (count < 1240) return 107;
  if (count < 33900) return 1131;
  return 32768;
}

// ---------------------------------------------------------------------------
// Charstring interpreter
// ---------------------------------------------------------------------------

double devx(const CffRun* s, double x, double y) {
  return s->origin_x + s->scale * (s->a * x + s->c * y);
}

double devy(const CffRun* s, double x, double y) {
  return s->origin_y - s->scale * (s->b * x + s->d * y);
}

void push(CffRun* s, double v) {
  if (s->height >= 48) {
    s->overflow = 1;
    return;
  }
  s->stack[s->height++] = v;
}

// Emits one straight segment between two charstring-unit points.
static void segment(CffRun* s, double x0, double y0, double x1, double y1) {
  raster::Raster* r = s->raster;
  if (r->ok == 0) return;
  raster::accumulate(r, devx(s, x0, y0) - r->origin_x, devy(s, x0, y0) - r->origin_y,
                     devx(s, x1, y1) - r->origin_x, devy(s, x1, y1) - r->origin_y);
}

void close_path(CffRun* s) {
  if (s->open) segment(s, s->cur_x, s->cur_y, s->start_x, s->start_y);
  s->open = 0;
}

void move_to(CffRun* s, double dx, double dy) {
  close_path(s);
  s->cur_x += dx;
  s->cur_y += dy;
  s->start_x = s->cur_x;
  s->start_y = s->cur_y;
  s->open = 1;
}

void line_to(CffRun* s, double dx, double dy) {
  double nx = s->cur_x + dx, ny = s->cur_y + dy;
  segment(s, s->cur_x, s->cur_y, nx, ny);
  s->cur_x = nx;
  s->cur_y = ny;
}

void curve_to(CffRun* s, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
  double x1 = s->cur_x + dx1, y1 = s->cur_y + dy1;
  double x2 = x1 + dx2, y2 = y1 + dy2;
  double x3 = x2 + dx3, y3 = y2 + dy3;
  raster::raster_cubic(s->raster, devx(s, s->cur_x, s->cur_y), devy(s, s->cur_x, s->cur_y),
                       devx(s, x1, y1), devy(s, x1, y1), devx(s, x2, y2), devy(s, x2, y2),
                       devx(s, x3, y3), devy(s, x3, y3));
  s->cur_x = x3;
  s->cur_y = y3;
}

// Truncates an operand to an integer; NaN and huge values become a number
// that no INDEX holds.
static int64_t trunc_i(double v) {
  if (!(v > -1e15 && v < 1e15)) return INT64_MIN / 2;
  return (int64_t)v;
}

// callsubr / callgsubr: pops the number and runs the subroutine.
static bool call(CffRun* s, uint64_t index, uint32_t count, int32_t depth) {
  if (s->height == 0) return false;
  int64_t n = trunc_i(s->stack[--s->height]);
  if (index == 0 || count == 0) return false;
  n += subr_bias(count);
  if (n < 0 || (uint64_t)n >= count) return false;
  uint64_t start, len;
  if (!index_get(s->cff, index, (uint64_t)n, &start, &len)) return false;
  return run(s, start, len, depth + 1);
}

bool run(CffRun* s, uint64_t start, uint64_t length, int32_t depth) {
  if (depth > 10) return false;
  const Cff* c = s->cff;
  uint64_t pos = start, end = start + length;
  double* v = s->stack;
  while (true) {
    if (pos >= end) return true;
    if (s->overflow) return false;
    uint32_t b0 = rd8(c, pos);
    // Numbers.
    if (b0 == 28) {
      push(s, rds16(c, pos + 1));
      pos += 3;
      continue;
    }
    if (b0 >= 32 && b0 <= 246) {
      push(s, (double)b0 - 139);
      pos += 1;
      continue;
    }
    if (b0 >= 247 && b0 <= 250) {
      push(s, (double)((b0 - 247) * 256 + rd8(c, pos + 1) + 108));
      pos += 2;
      continue;
    }
    if (b0 >= 251 && b0 <= 254) {
      push(s, -(double)((b0 - 251) * 256 + rd8(c, pos + 1) + 108));
      pos += 2;
      continue;
    }
    if (b0 == 255) {
      push(s, rds16(c, pos + 1) + rd16(c, pos + 3) / 65536.0);
      pos += 5;
      continue;
    }
    // Operators.
    pos += b0 == 12 ? 2 : 1;
    uint64_t h = s->height;
    switch (b0) {
      case 1:
      case 3:
      case 18:
      case 23:
        s->hint_count += h / 2;
        break;
      case 19:
      case 20:
        s->hint_count += h / 2;
        pos += (s->hint_count + 7) / 8;
        break;
      case 21:
        if (h < 2) return false;
        move_to(s, v[h - 2], v[h - 1]);
        break;
      case 22:
        if (h < 1) return false;
        move_to(s, v[h - 1], 0);
        break;
      case 4:
        if (h < 1) return false;
        move_to(s, 0, v[h - 1]);
        break;
      case 5:
        for (uint64_t i = 0; i + 1 < h; i += 2) line_to(s, v[i], v[i + 1]);
        break;
      case 6:
      case 7:
        for (uint64_t i = 0; i < h; i++) {
          bool horizontal = (i % 2 == 0) == (b0 == 6);
          if (horizontal)
            line_to(s, v[i], 0);
          else
            line_to(s, 0, v[i]);
        }
        break;
      case 8:
        for (uint64_t i = 0; i + 5 < h; i += 6)
          curve_to(s, v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5]);
        break;
      case 24: {
        uint64_t i = 0;
        for (; h - i >= 8; i += 6)
          curve_to(s, v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5]);
        if (h - i == 2) line_to(s, v[i], v[i + 1]);
        break;
      }
      case 25: {
        uint64_t i = 0;
        for (; h - i >= 8; i += 2) line_to(s, v[i], v[i + 1]);
        if (h - i == 6) curve_to(s, v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5]);
        break;
      }
      case 26:
      case 27: {
        uint64_t i = 0;
        double first = 0;
        if (h % 2 == 1) first = v[i++];
        for (; h - i >= 4; i += 4) {
          if (b0 == 26)
            curve_to(s, first, v[i], v[i + 1], v[i + 2], 0, v[i + 3]);
          else
            curve_to(s, v[i], first, v[i + 1], v[i + 2], v[i + 3], 0);
          first = 0;
        }
        break;
      }
      case 30:
      case 31: {
        bool vertical = b0 == 30;
        for (uint64_t i = 0; h - i >= 4; i += 4) {
          double e = h - i == 5 ? v[i + 4] : 0;
          if (vertical)
            curve_to(s, 0, v[i], v[i + 1], v[i + 2], v[i + 3], e);
          else
            curve_to(s, v[i], 0, v[i + 1], v[i + 2], e, v[i + 3]);
          vertical = !vertical;
        }
        break;
      }
      case 10:
        if (!call(s, s->subrs, s->subr_count, depth)) return false;
        continue;  // the stack stays as the subroutine left it
      case 29:
        if (!call(s, c->gsubrs, c->gsubr_count, depth)) return false;
        continue;
      case 11:
        return true;
      case 14:
        close_path(s);
        s->height = 0;
        return true;
      case 15:
        if (h > 0) {
          int64_t n = trunc_i(v[h - 1]);
          s->vsindex = n >= 0 && n < 65536 ? (uint32_t)n : 65535;
        }
        break;
      case 16: {
        if (h == 0) break;
        int64_t n = trunc_i(v[--s->height]);
        // The n default values lie below their n * k deltas: keep the
        // defaults (the default instance) and whatever lies beneath them.
        int64_t k = blend_regions(c, s->vsindex);
        if (k >= 0 && n >= 0 && (uint64_t)n * (uint64_t)(k + 1) <= s->height)
          s->height -= (uint64_t)n * (uint64_t)k;
        else if (n >= 0 && (uint64_t)n <= s->height)
          s->height = (uint64_t)n;
        else
          s->height = 0;
        continue;  // blend leaves the kept values on the stack
      }
      case 12: {
        uint32_t b1 = rd8(c, pos - 1);
        if (b1 == 35 && h >= 13) {
          curve_to(s, v[0], v[1], v[2], v[3], v[4], v[5]);
          curve_to(s, v[6], v[7], v[8], v[9], v[10], v[11]);
        } else if (b1 == 34 && h >= 7) {
          curve_to(s, v[0], 0, v[1], v[2], v[3], 0);
          curve_to(s, v[4], 0, v[5], -v[2], v[6], 0);
        } else if (b1 == 36 && h >= 9) {
          curve_to(s, v[0], v[1], v[2], v[3], v[4], 0);
          curve_to(s, v[5], 0, v[6], v[7], v[8], -(v[1] + v[3] + v[7]));
        } else if (b1 == 37 && h >= 11) {
          double dx = v[0] + v[2] + v[4] + v[6] + v[8];
          double dy = v[1] + v[3] + v[5] + v[7] + v[9];
          double adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
          curve_to(s, v[0], v[1], v[2], v[3], v[4], v[5]);
          if (adx > ady)
            curve_to(s, v[6], v[7], v[8], v[9], v[10], -dy);
          else
            curve_to(s, v[6], v[7], v[8], v[9], -dx, v[10]);
        }
        break;
      }
      default:  // unknown and unexecuted operators
        break;
    }
    s->height = 0;
  }
}

bool cff_outline(const Cff* c, uint32_t glyph, raster::Raster* r, double ox, double oy,
                 double scale, double a, double b, double cc, double d) {
  if (!c->ok || glyph >= c->glyph_count) return false;
  uint64_t start, len;
  if (!index_get(c, c->charstrings, glyph, &start, &len)) return false;
  if (len == 0) return true;
  CffRun s{};
  s.cff = c;
  s.raster = r;
  s.origin_x = ox;
  s.origin_y = oy;
  s.scale = scale * c->scale;
  s.a = a, s.b = b, s.c = cc, s.d = d;
  s.subrs = c->subrs;
  s.subr_count = c->subr_count;
  // CID-keyed fonts keep their local subroutines in each Font DICT's Private
  // DICT; so do CFF2 fonts, whose Top DICT has no Private entry.
  if ((c->is_cid || c->is_cff2) && c->fdarray != 0) {
    uint32_t fd = fd_of(c, glyph);
    uint64_t fs, fl;
    if (fd < c->fd_count && index_get(c, c->fdarray, fd, &fs, &fl))
      read_private(c, fs, fs + fl, &s.subrs, &s.subr_count);
  }
  bool ok = run(&s, start, len, 0);
  close_path(&s);
  return ok;
}

}  // namespace cff
