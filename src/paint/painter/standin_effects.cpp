// Stand-in for the shadow and layer painters (see standin_effects.h).
#include "paint/painter/standin_effects.h"

#include "css/style/style.h"
#include "paint/canvas/layer.h"
#include "paint/painter/painter.h"
#include "std/text/mem.h"

namespace painter {

namespace {

uint64_t open_layers = 0;
uint64_t lyt[8];
uint64_t t_layer = 0;

// Buffers replaced by edge_ras_grow, put back by edge_ras_restore.
struct SavedRas {
  bool held;
  double *cells, *cells2, *cells3;
  uint64_t* line_buf;
  uint64_t cells_bytes, line_bytes;
} saved;

// One box pass of size n along a line of len values at stride step, using
// scratch for len + 1 prefix sums.
void box_line(double* v, uint64_t step, uint64_t len, int64_t n, double* scratch) {
  scratch[0] = 0;
  for (uint64_t i = 0; i < len; ++i) scratch[i + 1] = scratch[i] + v[i * step];
  int64_t lo = n / 2, hi = n - 1 - n / 2;
  auto L = static_cast<int64_t>(len);
  for (int64_t i = 0; i < L; ++i) {
    int64_t a = i - lo < 0 ? 0 : i - lo;
    int64_t b = i + hi + 1 > L ? L : i + hi + 1;
    v[static_cast<uint64_t>(i) * step] = (scratch[b] - scratch[a]) / static_cast<double>(n);
  }
}

// The offset, blur, spread, colour and inset flag of a style's shadow n.
struct ShadowSpec {
  double x, y, blur, spread;
  uint32_t colour;
  bool inset;
};

ShadowSpec shadow_of(const cascade::Style* s, uint32_t n) {
  if (n == 0) {
    return {s->box_shadow[0], s->box_shadow[1],    s->box_shadow[2],
            s->box_shadow[3], s->box_shadow_color, s->box_shadow_inset != 0};
  }
  uint32_t k = n - 1;
  return {s->more_shadows[4 * k],     s->more_shadows[4 * k + 1], s->more_shadows[4 * k + 2],
          s->more_shadows[4 * k + 3], s->more_shadow_colors[k],   s->more_shadow_inset[k] != 0};
}

// Paints one shadow of the box (bx, by, bw, bh) CSS px with its outer radii.
void shadow_one(Painter* p, const double* radii, double bx, double by, double bw, double bh,
                const ShadowSpec& sh, double opacity) {
  double k = p->scale;
  uint32_t colour = with_alpha(sh.colour, opacity);
  if ((colour >> 24) == 0 || !(bw > 0) || !(bh > 0)) return;
  double blur = sh.blur > 0 ? sh.blur * k : 0;
  double spread = sh.spread * k;
  if (!(blur < 1e6) || !(spread > -1e8 && spread < 1e8)) return;
  int64_t reach = blur > 0 ? skg_plan(blur / 2) + 1 : 0;
  double x0 = bx * k, y0 = by * k, x1 = (bx + bw) * k, y1 = (by + bh) * k;
  double box_r[8];
  for (int i = 0; i < 8; ++i) box_r[i] = radii[i] * k;
  // The shape whose coverage is blurred: the box moved and spread (outer),
  // or the hole of an inset shadow.
  double s = sh.inset ? -spread : spread;
  double sx0 = x0 + sh.x * k - s, sy0 = y0 + sh.y * k - s;
  double sx1 = x1 + sh.x * k + s, sy1 = y1 + sh.y * k + s;
  double sr[8];
  for (int i = 0; i < 8; ++i) {
    double v = box_r[i] > 0 ? box_r[i] + s : 0;
    sr[i] = v > 0 ? v : 0;
  }
  double wx0, wy0, wx1, wy1;
  if (sh.inset) {
    tbounds(p, &wx0, &wy0, &wx1, &wy1, x0, y0, x1, y1);
  } else {
    tbounds(p, &wx0, &wy0, &wx1, &wy1, sx0, sy0, sx1, sy1);
  }
  double m = static_cast<double>(reach);
  int64_t ix, iy, iw, ih;
  if (!window(p, &ix, &iy, &iw, &ih, wx0 - m, wy0 - m, wx1 + m, wy1 + m)) return;
  auto w = static_cast<uint64_t>(iw), h = static_cast<uint64_t>(ih);
  double fx = static_cast<double>(ix), fy = static_cast<double>(iy);
  if (!raster::raster_begin(&p->ras, w, h, fx, fy)) return;
  if (sx0 < sx1 && sy0 < sy1) path_round_rect_m(p, &p->ras, sr, sx0, sy0, sx1, sy1);
  raster::raster_finish(&p->ras);
  if (blur > 0) {
    int64_t n = box_size(blur);
    for (int i = 0; i < 3; ++i) blur_pass(p, w, h, n);
  }
  if (!raster::raster_begin(&p->ras2, w, h, fx, fy)) return;
  path_round_rect_m(p, &p->ras2, box_r, x0, y0, x1, y1);
  raster::raster_finish(&p->ras2);
  auto ux = static_cast<uint64_t>(ix), uy = static_cast<uint64_t>(iy);
  if (sh.inset) {
    canvas::canvas_shadow_compose(&p->canvas, &p->ras2, &p->ras, ux, uy, colour);
  } else {
    canvas::canvas_shadow_compose(&p->canvas, &p->ras, &p->ras2, ux, uy, colour);
  }
}

}  // namespace

void paint_shadow(Painter* p, const display::Cmd* c) {
  ShadowSpec sh{c->params[0], c->params[1], c->p1, c->p2, c->color, c->variant == 1};
  double bx = sh.inset ? c->x : c->x - sh.x;
  double by = sh.inset ? c->y : c->y - sh.y;
  shadow_one(p, c->radii, bx, by, c->w, c->h, sh, c->opacity);
}

void paint_shadow_group(Painter* p, const display::Cmd* c) {
  const cascade::Style* s = c->style;
  if (s == nullptr || s->has_box_shadow == 0) return;
  uint32_t more = s->more_shadow_count > 3 ? 3 : s->more_shadow_count;
  for (uint32_t n = more + 1; n-- > 0;) {
    ShadowSpec sh = shadow_of(s, n);
    if (!sh.inset) shadow_one(p, c->radii, c->x, c->y, c->w, c->h, sh, c->opacity);
  }
}

uint64_t layer_cache_apply(Painter*, display::DisplayList*, uint64_t, uint64_t) {
  return 0;
}
uint64_t pass_cache_apply(Painter*, display::DisplayList*, uint64_t, uint64_t) {
  return 0;
}
uint64_t edge_layer_apply(Painter*, display::DisplayList*, uint64_t, uint64_t) {
  return 0;
}
void layer_window(Painter*, display::DisplayList*, uint64_t) {}

void painter_layer_push(Painter*, const display::Cmd*) {
  ++open_layers;
}

void painter_layer_pop(Painter*, const display::Cmd*) {
  if (open_layers > 0) --open_layers;
}

uint64_t painter_open_layers() {
  return open_layers;
}

uint64_t painter_lyt(uint64_t i) {
  return i < 8 ? lyt[i] : 0;
}
void painter_lyt_add(uint64_t i, uint64_t us) {
  if (i < 8) lyt[i] += us;
}
uint64_t painter_t_layer() {
  return t_layer;
}
void painter_t_layer_add(uint64_t us) {
  t_layer += us;
}

bool edge_ras_grow(Painter* p, uint64_t cells_bytes, uint64_t line_bytes) {
  if (saved.held || cells_bytes <= p->cells_bytes) return false;
  auto* c1 = static_cast<double*>(mem::heap_alloc(cells_bytes));
  auto* c2 = static_cast<double*>(mem::heap_alloc(cells_bytes));
  auto* c3 = static_cast<double*>(mem::heap_alloc(cells_bytes));
  uint64_t lb = line_bytes > p->line_bytes ? line_bytes : p->line_bytes;
  auto* lines = static_cast<uint64_t*>(mem::heap_alloc(lb));
  if (c1 == nullptr || c2 == nullptr || c3 == nullptr || lines == nullptr) {
    if (c1 != nullptr) mem::heap_free(c1, cells_bytes);
    if (c2 != nullptr) mem::heap_free(c2, cells_bytes);
    if (c3 != nullptr) mem::heap_free(c3, cells_bytes);
    if (lines != nullptr) mem::heap_free(lines, lb);
    return false;
  }
  saved = {true, p->cells, p->cells2, p->cells3, p->line_buf, p->cells_bytes, p->line_bytes};
  p->cells = c1;
  p->cells2 = c2;
  p->cells3 = c3;
  p->line_buf = lines;
  p->cells_bytes = cells_bytes;
  p->line_bytes = lb;
  raster::raster_attach(&p->ras, c1, cells_bytes);
  raster::raster_attach(&p->ras2, c2, cells_bytes);
  raster::raster_attach(&p->ras3, c3, cells_bytes);
  return true;
}

void edge_ras_restore(Painter* p) {
  if (!saved.held) return;
  mem::heap_free(p->cells, p->cells_bytes);
  mem::heap_free(p->cells2, p->cells_bytes);
  mem::heap_free(p->cells3, p->cells_bytes);
  mem::heap_free(p->line_buf, p->line_bytes);
  p->cells = saved.cells;
  p->cells2 = saved.cells2;
  p->cells3 = saved.cells3;
  p->line_buf = saved.line_buf;
  p->cells_bytes = saved.cells_bytes;
  p->line_bytes = saved.line_bytes;
  raster::raster_attach(&p->ras, p->cells, p->cells_bytes);
  raster::raster_attach(&p->ras2, p->cells2, p->cells_bytes);
  raster::raster_attach(&p->ras3, p->cells3, p->cells_bytes);
  saved.held = false;
}

int64_t skg_plan(double sigma) {
  return layer::lyr_blur_sigma_extent(sigma);
}

void blur_skia(Painter* p, uint64_t width, uint64_t height, double sigma) {
  int64_t n = layer::lyr_blur_box_size(sigma);
  for (int i = 0; i < 3; ++i) blur_pass(p, width, height, n);
}

void sk_a8_compose(Painter* p, uint64_t, uint64_t, int64_t x0, int64_t y0, uint32_t colour) {
  if (x0 < 0 || y0 < 0) return;
  canvas::canvas_fill_raster(&p->canvas, &p->ras, static_cast<uint64_t>(x0),
                             static_cast<uint64_t>(y0), colour);
}

int64_t box_size(double blur) {
  if (!(blur > 0)) return 0;
  return layer::lyr_blur_box_size(blur / 2);
}

void blur_pass(Painter* p, uint64_t width, uint64_t height, int64_t n) {
  Raster* r = &p->ras;
  if (n <= 1 || r->ok == 0 || width > r->width || height > r->height) return;
  uint64_t need = (width > height ? width : height) + 1;
  if (need * 8 > p->line_bytes) return;
  auto* scratch = reinterpret_cast<double*>(p->line_buf);
  for (uint64_t y = 0; y < height; ++y) box_line(r->cells + y * r->stride, 1, width, n, scratch);
  for (uint64_t x = 0; x < width; ++x) box_line(r->cells + x, r->stride, height, n, scratch);
}

}  // namespace painter
