// OpenType layout tables: readers, Coverage and ClassDef, the feature and
// lookup walks, GSUB single/multiple/ligature substitution and GPOS pair and
// single adjustment, as the OpenType specification defines the structures.
#include "font/sfnt/otl.h"

namespace otl {

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

uint32_t rd8(const uint8_t* d, uint64_t len, uint64_t off) {
  return off < len ? d[off] : 0;
}

uint32_t rd16(const uint8_t* d, uint64_t len, uint64_t off) {
  return rd8(d, len, off) << 8 | rd8(d, len, off + 1);
}

int32_t rds16(const uint8_t* d, uint64_t len, uint64_t off) {
  uint32_t v = rd16(d, len, off);
  return v >= 32768 ? (int32_t)v - 65536 : (int32_t)v;
}

uint32_t rd32(const uint8_t* d, uint64_t len, uint64_t off) {
  return rd16(d, len, off) << 16 | rd16(d, len, off + 2);
}

namespace {

// A damaged or hostile table can chain its counts (features x lookups x
// subtables x ligatures) into billions of steps inside a file of a few
// kilobytes; each driver call stops after this many steps, far beyond what
// any real font needs for one glyph.
struct Budget {
  int64_t left = 1 << 20;
  bool spend(int64_t n = 1) {
    left -= n;
    return left >= 0;
  }
};

// Lower-bound search over `n` records of `size` bytes from `first`, comparing
// the 16-bit value at byte `key` of each record with `glyph`.
uint32_t lower_bound(const uint8_t* d, uint64_t len, uint64_t first, uint32_t n, uint64_t size,
                     uint64_t key, uint32_t glyph) {
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (rd16(d, len, first + (uint64_t)mid * size + key) < glyph)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

// ---------------------------------------------------------------------------
// Coverage, ClassDef, lists
// ---------------------------------------------------------------------------

int32_t coverage_index(const uint8_t* d, uint64_t len, uint64_t cov, uint32_t glyph) {
  uint32_t fmt = rd16(d, len, cov);
  uint32_t n = rd16(d, len, cov + 2);
  if (fmt == 1) {
    uint32_t lo = lower_bound(d, len, cov + 4, n, 2, 0, glyph);
    if (lo == n || rd16(d, len, cov + 4 + 2 * (uint64_t)lo) != glyph) return -1;
    return (int32_t)lo;
  }
  if (fmt == 2) {
    uint32_t lo = lower_bound(d, len, cov + 4, n, 6, 2, glyph);
    if (lo == n) return -1;
    uint64_t rec = cov + 4 + 6 * (uint64_t)lo;
    uint32_t start = rd16(d, len, rec), end = rd16(d, len, rec + 2);
    if (glyph < start || glyph > end) return -1;
    return (int32_t)(rd16(d, len, rec + 4) + (glyph - start));
  }
  return -1;
}

uint32_t class_of(const uint8_t* d, uint64_t len, uint64_t cd, uint32_t glyph) {
  if (cd == 0) return 0;
  uint32_t fmt = rd16(d, len, cd);
  if (fmt == 1) {
    uint32_t start = rd16(d, len, cd + 2), n = rd16(d, len, cd + 4);
    if (glyph < start || glyph >= start + n) return 0;
    return rd16(d, len, cd + 6 + 2 * (uint64_t)(glyph - start));
  }
  if (fmt == 2) {
    uint32_t n = rd16(d, len, cd + 2);
    uint32_t lo = lower_bound(d, len, cd + 4, n, 6, 2, glyph);
    if (lo == n) return 0;
    uint64_t rec = cd + 4 + 6 * (uint64_t)lo;
    if (glyph < rd16(d, len, rec) || glyph > rd16(d, len, rec + 2)) return 0;
    return rd16(d, len, rec + 4);
  }
  return 0;
}

uint64_t feature_list(const uint8_t* d, uint64_t len, uint64_t table) {
  return table + rd16(d, len, table + 6);
}

uint64_t lookup_list(const uint8_t* d, uint64_t len, uint64_t table) {
  return table + rd16(d, len, table + 8);
}

uint64_t lookup_at(const uint8_t* d, uint64_t len, uint64_t table, uint64_t index) {
  uint64_t ll = lookup_list(d, len, table);
  if (index >= rd16(d, len, ll)) return 0;
  return ll + rd16(d, len, ll + 2 + 2 * index);
}

void unwrap_ext(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t type, uint32_t ext_type,
                uint64_t* out_sub, uint32_t* out_type) {
  for (int i = 0; i < 2 && type == ext_type; i++) {
    if (rd16(d, len, sub) != 1) break;
    type = rd16(d, len, sub + 2);
    sub = sub + rd32(d, len, sub + 4);
  }
  *out_sub = sub;
  *out_type = type;
}

bool otl_has_feature(const uint8_t* d, uint64_t len, uint64_t table, uint32_t tag) {
  if (table == 0) return false;
  uint64_t fl = feature_list(d, len, table);
  uint32_t n = rd16(d, len, fl);
  for (uint32_t i = 0; i < n; i++)
    if (rd32(d, len, fl + 2 + 6 * (uint64_t)i) == tag) return true;
  return false;
}

uint64_t core_feature(const uint8_t* d, uint64_t len, uint64_t gpos) {
  uint64_t fl = feature_list(d, len, gpos);
  uint32_t n = rd16(d, len, fl);
  for (uint32_t i = 0; i < n; i++) {
    uint64_t rec = fl + 2 + 6 * (uint64_t)i;
    if (rd32(d, len, rec) == tag4('k', 'e', 'r', 'n')) return fl + rd16(d, len, rec + 4);
  }
  return 0;
}

namespace {

// Visits the subtables of one Lookup in order, unwrapped; `visit` (subtable,
// type) answers true to stop. Answers true when a visit stopped the walk.
template <typename Visit>
bool each_subtable(const uint8_t* d, uint64_t len, uint64_t lookup, uint32_t ext_type,
                   Budget* budget, Visit visit) {
  uint32_t type = rd16(d, len, lookup);
  uint32_t count = rd16(d, len, lookup + 4);
  for (uint32_t k = 0; k < count; k++) {
    if (!budget->spend()) return true;
    uint64_t sub;
    uint32_t t;
    unwrap_ext(d, len, lookup + rd16(d, len, lookup + 6 + 2 * (uint64_t)k), type, ext_type, &sub,
               &t);
    if (visit(sub, t)) return true;
  }
  return false;
}

// The GSUB feature walk: every FeatureRecord with the tag, its lookups in
// LookupListIndex order, each lookup's subtables in order.
template <typename Visit>
void feature_walk(const uint8_t* d, uint64_t len, uint64_t gsub, uint32_t tag, Budget* budget,
                  Visit visit) {
  uint64_t fl = feature_list(d, len, gsub);
  uint32_t nf = rd16(d, len, fl);
  for (uint32_t i = 0; i < nf; i++) {
    if (!budget->spend()) return;
    uint64_t rec = fl + 2 + 6 * (uint64_t)i;
    if (rd32(d, len, rec) != tag) continue;
    uint64_t feat = fl + rd16(d, len, rec + 4);
    uint32_t nl = rd16(d, len, feat + 2);
    for (uint32_t j = 0; j < nl; j++) {
      if (!budget->spend()) return;
      uint64_t lookup = lookup_at(d, len, gsub, rd16(d, len, feat + 4 + 2 * (uint64_t)j));
      if (lookup == 0) continue;
      if (each_subtable(d, len, lookup, 7, budget, visit)) return;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Substitution
// ---------------------------------------------------------------------------

int32_t single_subst_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t glyph) {
  int32_t idx = coverage_index(d, len, sub + rd16(d, len, sub + 2), glyph);
  if (idx < 0) return -1;
  uint32_t fmt = rd16(d, len, sub);
  if (fmt == 1) return (int32_t)((glyph + (uint32_t)rds16(d, len, sub + 4)) & 0xFFFF);
  if (fmt == 2) {
    if ((uint32_t)idx >= rd16(d, len, sub + 4)) return -1;
    return (int32_t)rd16(d, len, sub + 6 + 2 * (uint64_t)idx);
  }
  return -1;
}

bool multiple_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t glyph, uint32_t* out,
                 uint64_t capacity, uint64_t* count) {
  if (rd16(d, len, sub) != 1) return false;
  int32_t idx = coverage_index(d, len, sub + rd16(d, len, sub + 2), glyph);
  if (idx < 0 || (uint32_t)idx >= rd16(d, len, sub + 4)) return false;
  uint64_t seq = sub + rd16(d, len, sub + 6 + 2 * (uint64_t)idx);
  uint32_t n = rd16(d, len, seq);
  if (n == 0 || n > capacity) return false;
  for (uint32_t i = 0; i < n; i++) out[i] = rd16(d, len, seq + 2 + 2 * (uint64_t)i);
  *count = n;
  return true;
}

// The ligature search, with its candidates charged to `budget`.
static bool ligature_in_b(const uint8_t* d, uint64_t len, uint64_t sub, const uint32_t* glyphs,
                          uint64_t n, uint32_t* lig, uint64_t* consumed, Budget* budget) {
  if (rd16(d, len, sub) != 1 || n < 1) return false;
  int32_t idx = coverage_index(d, len, sub + rd16(d, len, sub + 2), glyphs[0]);
  if (idx < 0 || (uint32_t)idx >= rd16(d, len, sub + 4)) return false;
  uint64_t set = sub + rd16(d, len, sub + 6 + 2 * (uint64_t)idx);
  uint32_t m = rd16(d, len, set);
  uint64_t best = 0;
  uint32_t best_glyph = 0;
  for (uint32_t i = 0; i < m; i++) {
    if (!budget->spend()) break;
    uint64_t l = set + rd16(d, len, set + 2 + 2 * (uint64_t)i);
    uint32_t c = rd16(d, len, l + 2);
    if (c < 1 || c > 16 || c > n) continue;
    bool match = true;
    for (uint32_t k = 1; k < c && match; k++)
      match = rd16(d, len, l + 4 + 2 * (uint64_t)(k - 1)) == glyphs[k];
    if (match && c > best) {
      best = c;
      best_glyph = rd16(d, len, l);
    }
  }
  if (best == 0) return false;
  *lig = best_glyph;
  *consumed = best;
  return true;
}

bool ligature_in(const uint8_t* d, uint64_t len, uint64_t sub, const uint32_t* glyphs, uint64_t n,
                 uint32_t* lig, uint64_t* consumed) {
  Budget budget;
  return ligature_in_b(d, len, sub, glyphs, n, lig, consumed, &budget);
}

uint32_t otl_subst_single(const uint8_t* d, uint64_t len, uint64_t gsub, uint32_t tag,
                          uint32_t glyph) {
  if (gsub == 0) return glyph;
  Budget budget;
  feature_walk(d, len, gsub, tag, &budget, [&](uint64_t sub, uint32_t type) {
    if (type == 1) {
      int32_t r = single_subst_in(d, len, sub, glyph);
      if (r >= 0) glyph = (uint32_t)r;
    }
    return false;
  });
  return glyph;
}

bool otl_multiple(const uint8_t* d, uint64_t len, uint64_t gsub, uint32_t tag, uint32_t glyph,
                  uint32_t* out, uint64_t capacity, uint64_t* count) {
  // With no room at all nothing is written, not even the input glyph.
  if (capacity == 0) {
    *count = 0;
    return false;
  }
  out[0] = glyph;
  *count = 1;
  if (gsub == 0) return false;
  bool changed = false;
  Budget budget;
  feature_walk(d, len, gsub, tag, &budget, [&](uint64_t sub, uint32_t type) {
    if (*count != 1) return false;
    if (type == 1) {
      int32_t r = single_subst_in(d, len, sub, out[0]);
      if (r >= 0) {
        out[0] = (uint32_t)r;
        changed = true;
      }
    } else if (type == 2) {
      if (multiple_in(d, len, sub, out[0], out, capacity, count)) changed = true;
    }
    return false;
  });
  return changed;
}

bool otl_ligature(const uint8_t* d, uint64_t len, uint64_t gsub, uint32_t tag,
                  const uint32_t* glyphs, uint64_t n, uint32_t* lig, uint64_t* consumed) {
  if (gsub == 0 || n == 0) return false;
  bool found = false;
  Budget budget;
  feature_walk(d, len, gsub, tag, &budget, [&](uint64_t sub, uint32_t type) {
    if (type == 4 && ligature_in_b(d, len, sub, glyphs, n, lig, consumed, &budget)) found = true;
    return found;
  });
  return found;
}

// ---------------------------------------------------------------------------
// Positioning
// ---------------------------------------------------------------------------

static uint32_t bits_below(uint32_t format, int bit) {
  return (uint32_t)__builtin_popcount(format & ((1u << bit) - 1));
}

uint64_t value_size(uint32_t format) {
  return 2 * (uint64_t)__builtin_popcount(format & 0xFF);
}

int32_t value_xadv(const uint8_t* d, uint64_t len, uint64_t rec, uint32_t format) {
  if (!(format & 4)) return 0;
  return rds16(d, len, rec + 2 * bits_below(format, 2));
}

// A device offset (relative to `base`) resolved to a packed variation index.
static int32_t device_index(const uint8_t* d, uint64_t len, uint64_t base, uint32_t off) {
  if (off == 0) return -1;
  uint64_t dev = base + off;
  if (rd16(d, len, dev + 4) != 0x8000) return -1;
  uint32_t outer = rd16(d, len, dev), inner = rd16(d, len, dev + 2);
  // An outer index from 0x8000 cannot be packed into a non-negative i32.
  if (outer >= 0x8000) return -1;
  return (int32_t)(outer << 16 | inner);
}

int32_t value_xadv_dev(const uint8_t* d, uint64_t len, uint64_t base, uint64_t rec,
                       uint32_t format) {
  if (!(format & 0x40)) return -1;
  return device_index(d, len, base, rd16(d, len, rec + 2 * bits_below(format, 6)));
}

bool pair_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t first, uint32_t second,
             int32_t* xadv, int32_t* var_index) {
  uint32_t fmt = rd16(d, len, sub);
  uint32_t vf1 = rd16(d, len, sub + 4), vf2 = rd16(d, len, sub + 6);
  uint64_t s1 = value_size(vf1), s2 = value_size(vf2);
  int32_t i = coverage_index(d, len, sub + rd16(d, len, sub + 2), first);
  if (i < 0) return false;
  if (fmt == 1) {
    if ((uint32_t)i >= rd16(d, len, sub + 8)) return false;
    uint64_t set = sub + rd16(d, len, sub + 10 + 2 * (uint64_t)i);
    uint32_t n = rd16(d, len, set);
    uint64_t size = 2 + s1 + s2;
    uint32_t lo = lower_bound(d, len, set + 2, n, size, 0, second);
    if (lo == n) return false;
    uint64_t rec = set + 2 + (uint64_t)lo * size;
    if (rd16(d, len, rec) != second) return false;
    *xadv = value_xadv(d, len, rec + 2, vf1);
    *var_index = value_xadv_dev(d, len, set, rec + 2, vf1);
    return true;
  }
  if (fmt == 2) {
    uint64_t cd1 = rd16(d, len, sub + 8), cd2 = rd16(d, len, sub + 10);
    uint32_t n1 = rd16(d, len, sub + 12), n2 = rd16(d, len, sub + 14);
    uint32_t c1 = class_of(d, len, cd1 ? sub + cd1 : 0, first);
    uint32_t c2 = class_of(d, len, cd2 ? sub + cd2 : 0, second);
    if (c1 >= n1 || c2 >= n2) return false;
    uint64_t rec = sub + 16 + ((uint64_t)c1 * n2 + c2) * (s1 + s2);
    *xadv = value_xadv(d, len, rec, vf1);
    *var_index = value_xadv_dev(d, len, sub, rec, vf1);
    return true;
  }
  return false;
}

int32_t otl_core(const uint8_t* d, uint64_t len, uint64_t gpos, uint32_t first, uint32_t second,
                 int32_t* var_indices, uint32_t* count) {
  *count = 0;
  if (gpos == 0) return 0;
  uint64_t ll = lookup_list(d, len, gpos);
  uint32_t nl = rd16(d, len, ll);
  Budget budget;
  uint64_t feat = core_feature(d, len, gpos);
  if (feat != 0) {
    int64_t sum = 0;
    bool found = false;
    uint32_t n = rd16(d, len, feat + 2);
    for (uint32_t j = 0; j < n && j < 32; j++) {
      uint32_t li = rd16(d, len, feat + 4 + 2 * (uint64_t)j);
      if (li >= nl) continue;
      uint64_t lookup = ll + rd16(d, len, ll + 2 + 2 * (uint64_t)li);
      each_subtable(d, len, lookup, 9, &budget, [&](uint64_t sub, uint32_t type) {
        if (type != 2) return false;
        int32_t xa = 0, vi = -1;
        if (!pair_in(d, len, sub, first, second, &xa, &vi)) return false;
        sum += xa;
        if (vi >= 0 && *count < 4) var_indices[(*count)++] = vi;
        if (xa != 0 || vi >= 0) found = true;
        return true;  // the rest of this lookup's subtables are left
      });
    }
    if (found) {
      // Values beyond i32 come only from hostile fonts; saturate.
      if (sum > INT32_MAX) sum = INT32_MAX;
      if (sum < INT32_MIN) sum = INT32_MIN;
      return (int32_t)sum;
    }
    *count = 0;
  }
  int32_t result = 0;
  for (uint32_t li = 0; li < nl; li++) {
    if (!budget.spend()) break;
    uint64_t lookup = ll + rd16(d, len, ll + 2 + 2 * (uint64_t)li);
    bool decided = each_subtable(d, len, lookup, 9, &budget, [&](uint64_t sub, uint32_t type) {
      if (type != 2) return false;
      int32_t xa = 0, vi = -1;
      if (!pair_in(d, len, sub, first, second, &xa, &vi)) return false;
      if (xa == 0 && vi < 0) return false;
      if (vi >= 0) {
        var_indices[0] = vi;
        *count = 1;
      }
      result = xa;
      return true;
    });
    if (decided) break;
  }
  return result;
}

uint64_t otl_core_single_subs(const uint8_t* d, uint64_t len, uint64_t gpos, uint64_t* out,
                              uint64_t capacity) {
  if (gpos == 0) return 0;
  uint64_t feat = core_feature(d, len, gpos);
  if (feat == 0) return 0;
  uint64_t ll = lookup_list(d, len, gpos);
  uint32_t nl = rd16(d, len, ll);
  uint64_t stored = 0;
  Budget budget;
  uint32_t n = rd16(d, len, feat + 2);
  for (uint32_t j = 0; j < n; j++) {
    if (!budget.spend()) break;
    uint32_t li = rd16(d, len, feat + 4 + 2 * (uint64_t)j);
    if (li >= nl) continue;
    uint64_t lookup = ll + rd16(d, len, ll + 2 + 2 * (uint64_t)li);
    each_subtable(d, len, lookup, 9, &budget, [&](uint64_t sub, uint32_t type) {
      if (type == 1 && stored < capacity) out[stored++] = sub;
      return false;
    });
  }
  return stored;
}

bool otl_single_in(const uint8_t* d, uint64_t len, uint64_t sub, uint32_t glyph, int32_t* xadv,
                   int32_t* xadv_var, int32_t* xplace, int32_t* xplace_var) {
  int32_t i = coverage_index(d, len, sub + rd16(d, len, sub + 2), glyph);
  if (i < 0) return false;
  uint32_t fmt = rd16(d, len, sub), vf = rd16(d, len, sub + 4);
  uint64_t rec;
  if (fmt == 1) {
    rec = sub + 6;
  } else if (fmt == 2) {
    if ((uint32_t)i >= rd16(d, len, sub + 6)) return false;
    rec = sub + 8 + (uint64_t)i * value_size(vf);
  } else {
    return false;
  }
  *xadv = value_xadv(d, len, rec, vf);
  *xadv_var = value_xadv_dev(d, len, sub, rec, vf);
  *xplace = (vf & 1) ? rds16(d, len, rec) : 0;
  *xplace_var =
      (vf & 0x10) ? device_index(d, len, sub, rd16(d, len, rec + 2 * bits_below(vf, 4))) : -1;
  return true;
}

}  // namespace otl
