// Colour glyphs: COLR version 0 layers coloured from the first CPAL palette,
// and CBLC/CBDT colour bitmaps (PNG image formats 17 and 18).
#include "font/sfnt/ttf.h"

namespace ttf {

uint32_t last_cb_advance = 0;

void color_tables(Font* f) {
  uint64_t off, len;
  if (find_table(f, 'C', 'O', 'L', 'R', &off, &len)) {
    uint32_t nbase = rd16(f, off + 2);
    uint32_t base_off = rd32(f, off + 4), layer_off = rd32(f, off + 8);
    uint32_t nlayers = rd16(f, off + 12);
    uint64_t base = off + base_off, layers = off + layer_off;
    if (nbase > 0 && base_off != 0 && layer_off != 0 && base + 6 * (uint64_t)nbase <= f->length &&
        layers + 4 * (uint64_t)nlayers <= f->length) {
      f->colr_base_count = nbase;
      f->colr_base = base;
      f->colr_layers = layers;
      f->colr_layer_count = nlayers;
    }
  }
  if (find_table(f, 'C', 'P', 'A', 'L', &off, &len)) {
    uint32_t entries = rd16(f, off + 2), palettes = rd16(f, off + 4);
    uint32_t records = rd16(f, off + 6);
    uint64_t colors = off + rd32(f, off + 8);
    if (palettes > 0 && entries > 0 && colors + 4 * (uint64_t)records <= f->length) {
      f->cpal_colors = colors;
      f->cpal_first = rd16(f, off + 12);
      f->cpal_entries = entries;
      f->cpal_color_count = records;
    }
  }
  uint64_t cblc, cblc_len, cbdt, cbdt_len;
  if (find_table(f, 'C', 'B', 'L', 'C', &cblc, &cblc_len) &&
      find_table(f, 'C', 'B', 'D', 'T', &cbdt, &cbdt_len)) {
    uint32_t sizes = rd32(f, cblc + 4);
    uint32_t best = 0;
    for (uint32_t i = 0; i < sizes && i < 64; i++) {
      uint64_t rec = cblc + 8 + 48 * (uint64_t)i;
      uint32_t ppem = rd8(f, rec + 45), subtables = rd32(f, rec + 8);
      if (ppem > best && subtables > 0) {
        f->cb_index = cblc + rd32(f, rec);
        f->cb_index_count = subtables;
        best = ppem;
      }
    }
    if (best != 0) {
      f->cb_ppem = best;
      f->cbdt = cbdt;
      f->cbdt_length = cbdt_len;
    }
  }
}

bool font_is_color(const Font* f) {
  return f->colr_base_count != 0 || f->cb_ppem != 0;
}
bool font_has_colr(const Font* f) {
  return f->colr_base_count != 0;
}
uint32_t font_cb_ppem(const Font* f) {
  return f->cb_ppem;
}

bool font_colr_find(const Font* f, uint32_t glyph, uint32_t* first, uint32_t* count) {
  if (f->colr_base_count == 0) return false;
  int64_t lo = 0, hi = (int64_t)f->colr_base_count - 1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    uint64_t rec = f->colr_base + 6 * (uint64_t)mid;
    uint32_t gid = rd16(f, rec);
    if (gid == glyph) {
      uint32_t fl = rd16(f, rec + 2), n = rd16(f, rec + 4);
      if (n == 0 || (uint64_t)fl + n > f->colr_layer_count) return false;
      *first = fl;
      *count = n;
      return true;
    }
    if (gid < glyph)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

void font_colr_layer(const Font* f, uint32_t layer, uint32_t* glyph, uint32_t* palette_index) {
  uint64_t rec = f->colr_layers + 4 * (uint64_t)layer;
  *glyph = rd16(f, rec);
  *palette_index = rd16(f, rec + 2);
}

bool font_cpal_argb(const Font* f, uint32_t palette_index, uint32_t* argb) {
  if (palette_index == 0xFFFF || f->cpal_colors == 0 || palette_index >= f->cpal_entries)
    return false;
  uint64_t record = (uint64_t)f->cpal_first + palette_index;
  if (record >= f->cpal_color_count) return false;
  uint64_t at = f->cpal_colors + 4 * record;
  *argb = rd8(f, at + 3) << 24 | rd8(f, at + 2) << 16 | rd8(f, at + 1) << 8 | rd8(f, at);
  return true;
}

bool font_cbdt_glyph(const Font* f, uint32_t glyph, uint64_t* data_off, uint64_t* data_len,
                     int32_t* width, int32_t* height, int32_t* bearing_x, int32_t* bearing_y) {
  if (f->cb_ppem == 0) return false;
  uint64_t sub = 0;
  uint32_t first = 0;
  bool found = false;
  for (uint32_t i = 0; i < f->cb_index_count; i++) {
    uint64_t e = f->cb_index + 8 * (uint64_t)i;
    if (e >= f->length) break;  // the rest of the array reads as zeros
    uint32_t lo = rd16(f, e), hi = rd16(f, e + 2);
    if (lo <= glyph && glyph <= hi) {
      sub = f->cb_index + rd32(f, e + 4);
      first = lo;
      found = true;
      break;
    }
  }
  if (!found) return false;
  uint32_t index_format = rd16(f, sub), image_format = rd16(f, sub + 2);
  uint64_t image_data = rd32(f, sub + 4);
  uint64_t k = glyph - first;
  uint64_t o1, o2;
  if (index_format == 1) {
    o1 = rd32(f, sub + 8 + 4 * k);
    o2 = rd32(f, sub + 8 + 4 * k + 4);
  } else if (index_format == 3) {
    o1 = rd16(f, sub + 8 + 2 * k);
    o2 = rd16(f, sub + 8 + 2 * k + 2);
  } else {
    return false;
  }
  if (o2 <= o1) return false;
  uint64_t start = f->cbdt + image_data + o1, size = o2 - o1;
  if (start + size > f->length) return false;
  uint64_t header;
  if (image_format == 17)
    header = 9;
  else if (image_format == 18)
    header = 12;
  else
    return false;
  if (size < header) return false;
  *height = (int32_t)rd8(f, start);
  *width = (int32_t)rd8(f, start + 1);
  *bearing_x = sbyte(rd8(f, start + 2));
  *bearing_y = sbyte(rd8(f, start + 3));
  last_cb_advance = rd8(f, start + 4);
  uint64_t png = rd32(f, start + header - 4);
  if (png == 0 || header + png > size) return false;
  *data_off = start + header;
  *data_len = png;
  return true;
}

uint32_t font_cb_advance(const Font* f, uint32_t glyph) {
  last_cb_advance = 0;
  uint64_t o, l;
  int32_t w, h, bx, by;
  if (!font_cbdt_glyph(f, glyph, &o, &l, &w, &h, &bx, &by)) return 0;
  return last_cb_advance;
}

double font_adv_px(Font* f, uint32_t glyph, double size) {
  if (f->cb_ppem != 0) {
    uint32_t adv = font_cb_advance(f, glyph);
    if (adv != 0) return adv * size / f->cb_ppem;
  }
  double upem = f->units_per_em ? f->units_per_em : 1000;
  return font_advance(f, glyph) * size / upem;
}

}  // namespace ttf
