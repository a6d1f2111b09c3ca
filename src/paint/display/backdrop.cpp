// Backdrop rows: the viewport rows covered by layers with backdrop filters
// or with filters that paint beyond the box, each widened by how far the
// effect reaches, for the shell's scroll, band and damage painters; the
// rows' geometry and statistics, and the switches that decide whether
// layer boxes are measured through their transforms.
#include "css/style/style.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

struct BackdropTable {
  double geom[kBackdropRows][6];
  double xr[kBackdropRows][2];
  int64_t dbg[kBackdropRows][3];
  int32_t mode = 2;
  int32_t scope = 0;
};

BackdropTable g_bdr;

}  // namespace

void bdr_tm_set(int32_t mode) {
  g_bdr.mode = mode;
}
void bdr_scope_set(int32_t flag) {
  g_bdr.scope = flag;
}

void bdr_screen_rect(const Box* b, double out[4]) {
  double x0 = b->x;
  double y0 = b->y;
  double x1 = b->x + b->w;
  double y1 = b->y + b->h;
  bool through = b->has_xf != 0 && (g_bdr.mode == 1 || (g_bdr.mode == 2 && g_bdr.scope != 0));
  if (!through) {
    out[0] = x0;
    out[1] = y0;
    out[2] = x1;
    out[3] = y1;
    return;
  }
  double m[6] = {1, 0, 0, 1, 0, 0};
  const box::BoxXf* xf = b->xf;
  if (xf != nullptr) {
    m[0] = xf->a;
    m[1] = xf->b;
    m[2] = xf->c;
    m[3] = xf->d;
    m[4] = xf->e;
    m[5] = xf->f;
  }
  const double px[4] = {x0, x1, x0, x1};
  const double py[4] = {y0, y0, y1, y1};
  for (uint32_t i = 0; i < 4; ++i) {
    double tx = m[0] * px[i] + m[2] * py[i] + m[4];
    double ty = m[1] * px[i] + m[3] * py[i] + m[5];
    if (i == 0 || tx < out[0]) out[0] = tx;
    if (i == 0 || ty < out[1]) out[1] = ty;
    if (i == 0 || tx > out[2]) out[2] = tx;
    if (i == 0 || ty > out[3]) out[3] = ty;
  }
}

uint64_t backdrop_rows(const rt::GcVec* ops, double out_y0[16], double out_y1[16], double v) {
  uint64_t rows = 0;
  uint64_t n = rt::gcvec_length(ops);
  for (uint64_t i = 0; i < n && rows < kBackdropRows; ++i) {
    const PaintOp* op = rt::gcvec_read<PaintOp>(ops, i);
    if (op == nullptr || op->kind != stack::kOpBeginLayer || op->box.get() == nullptr) continue;
    const Box* b = op->box;
    const Style* s = b->style;
    double r[4];
    bdr_screen_rect(b, r);
    const cascade::FltSide* f = s == nullptr ? nullptr : s->flt_side.get();
    uint32_t nf = f == nullptr ? 0 : (f->filter_count > 6 ? 6 : f->filter_count);
    uint32_t nb = f == nullptr ? 0 : (f->backdrop_count > 6 ? 6 : f->backdrop_count);
    double d = 0;
    bool counts = false;
    if (nb != 0) {
      for (uint32_t k = 0; k < nb; ++k) {
        if (f->backdrop_kinds[k] == 1) d += 3 * f->backdrop_values[k] + 1;
      }
      counts = true;
    }
    double spread = layer_spread(s);
    double m = d;
    double e = 0;
    if (spread > 0) {
      double g = (b->w > b->h ? b->w : b->h) * 0.25;
      m = spread + d + g;
      e = spread + g;
      counts = true;
    }
    // A blurred layer the layer cache serves repaints from its cached
    // pixels; its rows need no special treatment.
    if (counts && nb == 0 && nf == 1 && f->filter_kinds[0] == 1 && lcache_cnt(b) != 0) continue;
    if (!counts) continue;
    double* g = g_bdr.geom[rows];
    g[0] = r[0];
    g[1] = r[1];
    g[2] = r[2];
    g[3] = r[3];
    g[4] = d;
    g[5] = e;
    g_bdr.xr[rows][0] = r[0] - m;
    g_bdr.xr[rows][1] = r[2] + m;
    g_bdr.dbg[rows][0] = trunc_i64(r[1]);
    g_bdr.dbg[rows][1] = trunc_i64(r[3] - r[1]);
    uint32_t blend = s == nullptr ? 0 : s->blend_mode;
    uint32_t kind0 = nf > 0 ? f->filter_kinds[0] : 0;
    g_bdr.dbg[rows][2] = static_cast<int64_t>(nf) * 1000000 + static_cast<int64_t>(nb) * 100000 +
                         static_cast<int64_t>(blend) * 10000 + static_cast<int64_t>(kind0) * 1000 +
                         lcache_cnt(b);
    out_y0[rows] = r[1] - v - m;
    out_y1[rows] = r[3] - v + m;
    ++rows;
  }
  return rows;
}

double bdr_geom(uint64_t i, uint64_t k) {
  return (i < kBackdropRows && k < 6) ? g_bdr.geom[i][k] : 0;
}

double bdr_x(uint64_t i, uint64_t k) {
  if (i >= kBackdropRows) return 0;
  return k == 0 ? g_bdr.xr[i][0] : g_bdr.xr[i][1];
}

int64_t bdr_dbg(uint64_t i, uint64_t k) {
  if (i >= kBackdropRows) return 0;
  return g_bdr.dbg[i][k < 2 ? k : 2];
}

}  // namespace display
