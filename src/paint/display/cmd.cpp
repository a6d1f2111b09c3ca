// The Cmd and DisplayList records, the list operations every builder, the
// painter and the layer caches share, and the corner-radius and clip
// routines that give each command the geometry of its box.
#include <cmath>
#include <cstddef>

#include "css/style/style.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

gc::TypeReg<Cmd> reg_cmd(gc::kTypeCmd, "Cmd", 0,
                         {offsetof(Cmd, style), offsetof(Cmd, box), offsetof(Cmd, payload)});
gc::TypeReg<DisplayList> reg_list(gc::kTypeDisplayList, "DisplayList", 0,
                                  {offsetof(DisplayList, cmds)});

inline Cmd* cmd_at(rt::GcVec* v, uint64_t i) {
  return rt::gcvec_read<Cmd>(v, i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Commands and lists
// ---------------------------------------------------------------------------

Result<Cmd> cmd_new(int32_t kind) {
  Cmd* c = rt::gc_new<Cmd>(gc::kTypeCmd);
  if (c == nullptr) return {1, nullptr};
  c->opacity = 1.0;
  c->clip_x0 = -kNoClip;
  c->clip_y0 = -kNoClip;
  c->clip_x1 = kNoClip;
  c->clip_y1 = kNoClip;
  c->kind = kind;
  c->transform[0] = 1.0;
  c->transform[3] = 1.0;
  return {0, c};
}

Result<DisplayList> dl_new() {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  DisplayList* l = rt::gc_new<DisplayList>(gc::kTypeDisplayList);
  if (l == nullptr) return {1, nullptr};
  l->cmds = v.vec;
  return {0, l};
}

Result<DisplayList> dl_single(Cmd* cmd) {
  Result<DisplayList> r = dl_new();
  if (r.status != 0) return r;
  uint32_t st = dl_append(r.value, cmd);
  if (st != 0) return {st, nullptr};
  return r;
}

uint32_t dl_append(DisplayList* list, Cmd* cmd) {
  return rt::gcvec_append_raw(list->cmds, reinterpret_cast<uint64_t>(cmd)).status;
}

uint64_t dl_count(const DisplayList* list) {
  return list == nullptr ? 0 : rt::gcvec_length(list->cmds);
}

Cmd* dl_at(const DisplayList* list, uint64_t i) {
  if (list == nullptr || i >= dl_count(list)) return nullptr;
  return rt::gcvec_read<Cmd>(list->cmds, i);
}

void dl_shift(DisplayList* list, double dy) {
  if (list != nullptr) shift_cmds(list->cmds, 0, dy);
}

void shift_cmds(rt::GcVec* cmds, uint64_t start, double dy) {
  uint64_t n = rt::gcvec_length(cmds);
  for (uint64_t i = start; i < n; ++i) {
    Cmd* c = cmd_at(cmds, i);
    if (c == nullptr) continue;
    c->y -= dy;
    c->clip_y0 -= dy;
    c->clip_y1 -= dy;
    if (c->has_transform == 1) {
      // With y' = y - dy on both sides, the mapped point keeps its place
      // relative to the list's new origin.
      c->transform[4] += dy * c->transform[2];
      c->transform[5] += dy * (c->transform[3] - 1.0);
    }
  }
}

void cmds_reverse(rt::GcVec* cmds, uint64_t start, uint64_t end) {
  uint64_t n = rt::gcvec_length(cmds);
  if (end > n) end = n;
  if (end <= start + 1) return;
  uint64_t* w = rt::gcslots_addr(cmds);
  // Swapping two references of the same vector moves nothing in or out of
  // it, so the barrier is not needed for the collector's view; it still
  // runs for the incremental marker's sake.
  for (uint64_t lo = start, hi = end - 1; lo < hi; ++lo, --hi) {
    uint64_t a = w[lo];
    uint64_t b = w[hi];
    rt::gc_barrier(&w[lo], reinterpret_cast<void*>(b));
    rt::gc_barrier(&w[hi], reinterpret_cast<void*>(a));
  }
}

// ---------------------------------------------------------------------------
// Corner radii
// ---------------------------------------------------------------------------

double shrink(double f, double length, double sum) {
  if (sum <= 0 || length <= 0) return f;
  double q = length / sum;
  return q < f ? q : f;
}

void resolve_radii(const Style* style, double out[8], double width, double height) {
  for (uint32_t i = 0; i < 8; ++i) {
    double v = 0;
    if (style != nullptr) {
      double len = cascade::style_radius(style, i);
      uint32_t unit = cascade::style_radius_unit(style, i);
      if (unit == cascade::kUnitPercent) {
        v = len * ((i & 1) != 0 ? height : width) / 100.0;
      } else if (unit == cascade::kUnitPx) {
        v = len;
      }
    }
    out[i] = v > 0 ? v : 0;  // negative and NaN become 0
  }
  double f = 1.0;
  f = shrink(f, width, out[0] + out[2]);
  f = shrink(f, width, out[6] + out[4]);
  f = shrink(f, height, out[1] + out[7]);
  f = shrink(f, height, out[3] + out[5]);
  if (f < 1.0) {
    for (uint32_t i = 0; i < 8; ++i) out[i] *= f;
  }
}

double less(double a, double b) {
  return a > b ? a - b : 0;
}

double fabs_d(double x) {
  return x >= 0 ? x : 0 - x;
}

void shrink_radii(double radii[8], double top, double right, double bottom, double left) {
  radii[0] = less(radii[0], left);
  radii[6] = less(radii[6], left);
  radii[2] = less(radii[2], right);
  radii[4] = less(radii[4], right);
  radii[1] = less(radii[1], top);
  radii[3] = less(radii[3], top);
  radii[5] = less(radii[5], bottom);
  radii[7] = less(radii[7], bottom);
}

bool radius_used(const double radii[8]) {
  for (uint32_t i = 0; i < 8; ++i) {
    if (radii[i] > 0) return true;
  }
  return false;
}

void clip_corners(double radii[8], double code) {
  if (!(code > 0) || !std::isfinite(code)) return;
  double mask = std::trunc(code / 1000000.0);
  double r = code - mask * 1000000.0;
  if (r <= 0) return;
  // Only the four corner bits mean anything; a code beyond them is damaged.
  uint32_t bits = mask < 16.0 ? static_cast<uint32_t>(mask) : 0;
  for (uint32_t corner = 0; corner < 4; ++corner) {
    if ((bits & (1u << corner)) == 0) continue;
    if (radii[2 * corner] < r) radii[2 * corner] = r;
    if (radii[2 * corner + 1] < r) radii[2 * corner + 1] = r;
  }
}

void copy_rad(Cmd* cmd, const double radii[8]) {
  for (uint32_t i = 0; i < 8; ++i) cmd->radii[i] = radii[i];
}

// ---------------------------------------------------------------------------
// Command clips
// ---------------------------------------------------------------------------

namespace {

void set_clip_from(Cmd* cmd, const Box* b, double x0, double y0, double x1, double y1) {
  cmd->clip_x0 = x0;
  cmd->clip_y0 = y0;
  cmd->clip_x1 = x1;
  cmd->clip_y1 = y1;
  const box::BoxXf* xf = b->xf;
  if (xf != nullptr) {
    cmd->transform[0] = xf->a;
    cmd->transform[1] = xf->b;
    cmd->transform[2] = xf->c;
    cmd->transform[3] = xf->d;
    cmd->transform[4] = xf->e;
    cmd->transform[5] = xf->f;
  } else {
    cmd->transform[0] = 1.0;
    cmd->transform[1] = 0.0;
    cmd->transform[2] = 0.0;
    cmd->transform[3] = 1.0;
    cmd->transform[4] = 0.0;
    cmd->transform[5] = 0.0;
  }
  cmd->has_transform = b->has_xf;
  const Style* s = b->style;
  cmd->pos_fixed = (s != nullptr && cascade::style_position(s) == 3) ? 1 : 0;
}

}  // namespace

void set_clip(Cmd* cmd, const Box* b) {
  set_clip_from(cmd, b, b->clip_x0, b->clip_y0, b->clip_x1, b->clip_y1);
}

void set_clip_inner(Cmd* cmd, const Box* b) {
  set_clip_from(cmd, b, b->kid_clip_x0, b->kid_clip_y0, b->kid_clip_x1, b->kid_clip_y1);
}

void narrow_clip(Cmd* c, double x, double y, double w, double h) {
  if (c->clip_x0 < x) c->clip_x0 = x;
  if (c->clip_y0 < y) c->clip_y0 = y;
  if (c->clip_x1 > x + w) c->clip_x1 = x + w;
  if (c->clip_y1 > y + h) c->clip_y1 = y + h;
}

int64_t trunc_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

double image_natural_w(const image::DecodedImage* img) {
  if (img->natural_width != 0) return static_cast<double>(img->natural_width);
  uint64_t d = img->density < 2 ? 1 : img->density;
  return static_cast<double>(img->width / d + ((img->width % d) >= d - d / 2 ? 1 : 0));
}

double image_natural_h(const image::DecodedImage* img) {
  if (img->natural_height != 0) return static_cast<double>(img->natural_height);
  uint64_t d = img->density < 2 ? 1 : img->density;
  return static_cast<double>(img->height / d + ((img->height % d) >= d - d / 2 ? 1 : 0));
}

}  // namespace display
