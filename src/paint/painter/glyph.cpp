// Per-glyph services of the text painters: the code point at an index of a
// text node's chain, the choice of where kerning comes from, and hinted
// glyph bitmaps made by the analytic rasteriser with the cell-sweep
// rasteriser as fallback.
#include "dom/node/node.h"
#include "font/raster/aaa.h"
#include "font/raster/fgray.h"
#include "paint/painter/painter.h"
#include "paint/painter/standin_hint.h"
#include "std/text/mem.h"

namespace painter {

namespace {

constexpr uint64_t kHintBlock = 65536;
constexpr int64_t kGrayRows = 690;

autohint::HintOutline* hint_outline = nullptr;
uint64_t hint_done = 0;
uint64_t hint_failed = 0;

int64_t floor64(int64_t v) {
  return v >= 0 ? v / 64 * 64 : -((-v + 63) / 64) * 64;
}

int64_t ceil64(int64_t v) {
  return -floor64(-v);
}

}  // namespace

uint32_t chain_char(const node::Node* text, uint32_t index) {
  if (text == nullptr || text->kind != node::kText) return 0;
  const node::Chain* ch = static_cast<const node::Text*>(text)->data;
  if (ch == nullptr || index >= ch->length) return 0;
  if (index < node::kChainInline) return ch->inline_points[index];
  uint64_t i = index - node::kChainInline;
  for (const node::Strand* s = ch->first; s != nullptr; s = s->next) {
    uint32_t used = s->used > node::kStrandPoints ? node::kStrandPoints : s->used;
    if (i < used) return s->points[i];
    i -= used;
  }
  return 0;
}

uint64_t painter_hint_count() {
  return hint_done;
}

uint64_t painter_hint_failed() {
  return hint_failed;
}

bool hint_glyph(Painter* p, Font* font, uint32_t glyph, uint32_t cp, uint32_t size64,
                uint32_t phase, int32_t* left, int32_t* top, uint32_t* width, uint32_t* height) {
  if (!painter_hint_on() || p->glyph_buf == nullptr) return false;
  if (hint_outline == nullptr) {
    void* block = mem::heap_alloc(kHintBlock);
    if (block == nullptr) {
      painter_hint_set(false);
      return false;
    }
    hint_outline = autohint::ah_out_new(block);
  }
  autohint::HintOutline* o = hint_outline;
  if (!autohint::ah_hint(font, glyph, cp, size64, o)) {
    ++hint_failed;
    return false;
  }
  if (o->n_points <= 0) {
    *left = 0;
    *top = 0;
    *width = 1;
    *height = 1;
    p->glyph_buf[0] = 0;
    return true;
  }
  int64_t n = o->n_points;
  int64_t shift = static_cast<int64_t>(phase & 3) * 16;
  if (painter_aaa_on()) {
    for (int64_t i = 0; i < n; ++i) o->x[i] += shift;
    int64_t box[4];
    if (aaa::aaa_render(o->x, o->y, o->flags, o->ends, n, o->n_contours, box, p->glyph_buf,
                        static_cast<int64_t>(kGlyphBufBytes))) {
      *left = static_cast<int32_t>(box[0]);
      *top = static_cast<int32_t>(box[1]);
      *width = static_cast<uint32_t>(box[2]);
      *height = static_cast<uint32_t>(box[3]);
      ++hint_done;
      return true;
    }
    for (int64_t i = 0; i < n; ++i) o->x[i] -= shift;
  }
  int64_t minx = o->x[0] + shift, maxx = minx, miny = o->y[0], maxy = miny;
  for (int64_t i = 1; i < n; ++i) {
    int64_t x = o->x[i] + shift, y = o->y[i];
    minx = x < minx ? x : minx;
    maxx = x > maxx ? x : maxx;
    miny = y < miny ? y : miny;
    maxy = y > maxy ? y : maxy;
  }
  int64_t x0 = floor64(minx), y0 = floor64(miny), x1 = ceil64(maxx), y1 = ceil64(maxy);
  int64_t w = (x1 - x0) / 64, h = (y1 - y0) / 64;
  if (w < 1 || h < 1 || w > static_cast<int64_t>(kGlyphBufBytes) / h || h > kGrayRows) {
    ++hint_failed;
    return false;
  }
  for (int64_t i = 0; i < n; ++i) {
    o->x[i] += shift - x0;
    o->y[i] -= y0;
  }
  if (!fgray::fg_render(o->x, o->y, o->flags, o->ends, n, o->n_contours, w, h, p->glyph_buf)) {
    ++hint_failed;
    return false;
  }
  *left = static_cast<int32_t>(x0 / 64);
  *top = static_cast<int32_t>(-(y1 / 64));
  *width = static_cast<uint32_t>(w);
  *height = static_cast<uint32_t>(h);
  ++hint_done;
  return true;
}

int32_t paint_core(FontSet* set, uint32_t face, Font* font, uint32_t prev_cp, uint32_t cp,
                   uint32_t prev_glyph, uint32_t glyph) {
  if (!painter_kern_direct()) return metrics::fm_core_units(set, face, prev_cp, cp);
  return ttf::font_kern(font, prev_glyph, glyph);
}

}  // namespace painter
