// Fixed-position rows: the vertical ranges of the viewport that visible
// painting of viewport-fixed boxes covers, recorded for each new operation
// list so that the shell can repaint them after a scroll moved the canvas
// pixels; beside them, notes of the individual pieces for the run
// statistics. One table for the program; painting thread only.
#include "css/style/style.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

struct FixedTable {
  uint64_t n;
  double y0[kFixedRows];
  double y1[kFixedRows];
  uint64_t notes;
  int64_t note[4][kFixedNotes];  // top, bottom, kind code * 10 + has-transform, x * 100000 + width
};

FixedTable g_fixed;

bool paints_visibly(const Cmd* c) {
  switch (c->kind) {
    case kCmdClipPush:
    case kCmdClipPop:
    case kCmdLayerPush:
    case kCmdLayerPop:
      return false;
    default:
      break;
  }
  if (!(c->opacity > 0)) return false;
  if (c->kind == kCmdRect || c->kind == kCmdText) return (c->color >> 24) != 0;
  return true;
}

// Records the rows of one measured command.
void measure(const Cmd* c) {
  double top, bottom, x0, x1;
  if (c->kind == kCmdText) {
    const TextRun* run = static_cast<const TextRun*>(c->payload.get());
    if (run == nullptr) return;
    double fs = c->style.get() == nullptr ? 0 : c->style->font_size;
    double b = run->y + c->y;
    top = b - 1.3 * fs;
    bottom = b + 0.6 * fs;
    x0 = run->x;
    x1 = run->x + run->w;
  } else {
    top = c->y;
    bottom = c->y + c->h;
    x0 = c->x;
    x1 = c->x + c->w;
  }
  if (c->kind == kCmdShadow) {
    double m = c->p1 + c->p2 + 4;
    top -= m;
    bottom += m;
    x0 -= m;
    x1 += m;
  }
  if (c->has_transform != 0) {
    const double* t = c->transform;
    double ys[4] = {t[1] * x0 + t[3] * top + t[5], t[1] * x1 + t[3] * top + t[5],
                    t[1] * x0 + t[3] * bottom + t[5], t[1] * x1 + t[3] * bottom + t[5]};
    double lo = ys[0];
    double hi = ys[0];
    for (double y : ys) {
      if (y < lo) lo = y;
      if (y > hi) hi = y;
    }
    top = lo - 2;
    bottom = hi + 2;
  }
  if (top < c->clip_y0) top = c->clip_y0;
  if (bottom > c->clip_y1) bottom = c->clip_y1;
  if (!(top < bottom)) return;
  int64_t permille = trunc_i64(c->opacity * 1000);
  if (permille > 9999) permille = 9999;
  int64_t code = static_cast<int64_t>(c->kind) * 10000 + permille;
  fxd_note(top - 2, bottom + 2, x0, x1 - x0, c->has_transform, code);
  fixed_add(top - 2, bottom + 2);
}

}  // namespace

uint32_t fixed_rows_build(rt::GcVec* ops) {
  g_fixed.n = 0;
  g_fixed.notes = 0;
  uint64_t n = rt::gcvec_length(ops);
  for (uint64_t i = 0; i < n; ++i) {
    const PaintOp* op = rt::gcvec_read<PaintOp>(ops, i);
    if (op == nullptr || op->box.get() == nullptr) continue;
    Box* b = op->box;
    if ((b->flags & box::kFlagInFixed) == 0) continue;
    if (op->kind == stack::kOpBeginLayer || op->kind == stack::kOpEndLayer) continue;
    Result<DisplayList> scratch = dl_new();
    if (scratch.status != 0) return scratch.status;
    uint32_t st = op->kind == stack::kOpBox
                      ? emit_box(scratch.value, b)
                      : emit_text(scratch.value, b, op->texts, -kNoClip, kNoClip);
    if (st != 0) return st;
    uint64_t k = dl_count(scratch.value);
    for (uint64_t j = 0; j < k; ++j) {
      const Cmd* c = dl_at(scratch.value, j);
      if (c != nullptr && paints_visibly(c)) measure(c);
    }
  }
  fixed_merge();
  return 0;
}

void fixed_add(double y0, double y1) {
  if (g_fixed.n >= kFixedRows) fixed_merge();
  if (g_fixed.n >= kFixedRows) {
    uint64_t last = kFixedRows - 1;
    if (y0 < g_fixed.y0[last]) g_fixed.y0[last] = y0;
    if (y1 > g_fixed.y1[last]) g_fixed.y1[last] = y1;
    return;
  }
  g_fixed.y0[g_fixed.n] = y0;
  g_fixed.y1[g_fixed.n] = y1;
  ++g_fixed.n;
}

void fixed_merge() {
  uint64_t n = g_fixed.n;
  for (uint64_t i = 1; i < n; ++i) {
    double a = g_fixed.y0[i];
    double b = g_fixed.y1[i];
    uint64_t j = i;
    while (j > 0 && g_fixed.y0[j - 1] > a) {
      g_fixed.y0[j] = g_fixed.y0[j - 1];
      g_fixed.y1[j] = g_fixed.y1[j - 1];
      --j;
    }
    g_fixed.y0[j] = a;
    g_fixed.y1[j] = b;
  }
  uint64_t out = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (out > 0 && g_fixed.y0[i] <= g_fixed.y1[out - 1] + 2) {
      if (g_fixed.y1[i] > g_fixed.y1[out - 1]) g_fixed.y1[out - 1] = g_fixed.y1[i];
      continue;
    }
    g_fixed.y0[out] = g_fixed.y0[i];
    g_fixed.y1[out] = g_fixed.y1[i];
    ++out;
  }
  g_fixed.n = out;
}

uint64_t fixed_n() {
  return g_fixed.n;
}
double fixed_y0(uint64_t i) {
  return i < kFixedRows ? g_fixed.y0[i] : 0;
}
double fixed_y1(uint64_t i) {
  return i < kFixedRows ? g_fixed.y1[i] : 0;
}

void fxd_note(double y0, double y1, double x, double w, int32_t has_transform, int64_t code) {
  if (g_fixed.notes >= kFixedNotes) return;
  uint64_t i = g_fixed.notes++;
  g_fixed.note[0][i] = trunc_i64(y0);
  g_fixed.note[1][i] = trunc_i64(y1);
  g_fixed.note[2][i] = code * 10 + has_transform;
  // Saturating arithmetic: hostile coordinates must not overflow.
  int64_t xs = trunc_i64(x);
  int64_t ws = trunc_i64(w);
  __int128 packed = static_cast<__int128>(xs) * 100000 + ws;
  if (packed > INT64_MAX) packed = INT64_MAX;
  if (packed < INT64_MIN) packed = INT64_MIN;
  g_fixed.note[3][i] = static_cast<int64_t>(packed);
}

uint64_t fxd_n() {
  return g_fixed.notes;
}

int64_t fxd_get(uint64_t i, uint64_t field) {
  if (i >= kFixedNotes || field > 3) return 0;
  return g_fixed.note[field][i];
}

}  // namespace display
