// Layer sub-lists: copies of the commands of one layer of a display list,
// with coordinates and clips suited to an offscreen buffer, for the layer
// caches; and the table of layer-cache marks by which a cached layer is
// recognised on later frames.
#include "css/style/style.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

// A new command with every field of the source except the fixed flag.
Result<Cmd> cmd_copy(const Cmd* src) {
  Result<Cmd> r = cmd_new(src->kind);
  if (r.status != 0) return r;
  Cmd* c = r.value;
  c->style = src->style.get();
  c->box = src->box.get();
  c->payload = src->payload.get();
  for (uint32_t i = 0; i < 8; ++i) {
    c->radii[i] = src->radii[i];
    c->params[i] = src->params[i];
  }
  c->x = src->x;
  c->y = src->y;
  c->w = src->w;
  c->h = src->h;
  c->p1 = src->p1;
  c->p2 = src->p2;
  c->opacity = src->opacity;
  c->clip_x0 = src->clip_x0;
  c->clip_y0 = src->clip_y0;
  c->clip_x1 = src->clip_x1;
  c->clip_y1 = src->clip_y1;
  c->color = src->color;
  c->variant = src->variant;
  for (uint32_t i = 0; i < 6; ++i) c->transform[i] = src->transform[i];
  c->has_transform = src->has_transform;
  return r;
}

// How far the list's coordinates lie above the document's, read from the
// layer push: its box's y minus its own y.
double push_diff(const Cmd* push) {
  const Box* b = push->box;
  return b == nullptr ? 0 : b->y - push->y;
}

// The unclamped vertical clip of a box, in list coordinates.
void clip_from_box(Cmd* c, const Box* b, double diff) {
  if (b == nullptr) return;
  c->clip_y0 = b->clip_y0 - diff;
  c->clip_y1 = b->clip_y1 - diff;
}

bool range_ok(const DisplayList* list, uint64_t start, uint64_t end) {
  return list != nullptr && start <= end && end < dl_count(list);
}

}  // namespace

Result<DisplayList> layer_cache_list(const DisplayList* list, uint64_t start, uint64_t end,
                                     double dy) {
  Result<DisplayList> out = dl_new();
  if (out.status != 0 || !range_ok(list, start, end)) return out;
  double diff = push_diff(dl_at(list, start));
  for (uint64_t i = start + 1; i < end; ++i) {
    const Cmd* src = dl_at(list, i);
    if (src == nullptr) continue;
    Result<Cmd> r = cmd_copy(src);
    if (r.status != 0) return {r.status, nullptr};
    Cmd* c = r.value;
    c->y = src->y - dy;
    clip_from_box(c, src->box, diff);
    c->clip_y0 -= dy;
    c->clip_y1 -= dy;
    if (c->has_transform == 1) {
      // The same rule as a list shift: transformed points keep their place
      // relative to the moved origin.
      c->transform[4] += dy * c->transform[2];
      c->transform[5] += dy * (c->transform[3] - 1.0);
    }
    uint32_t st = dl_append(out.value, c);
    if (st != 0) return {st, nullptr};
  }
  return out;
}

Result<DisplayList> layer_pass_list(const DisplayList* list, uint64_t start, uint64_t end) {
  Result<DisplayList> out = dl_new();
  if (out.status != 0 || !range_ok(list, start, end)) return out;
  const Cmd* push = dl_at(list, start);
  double diff = push_diff(push);
  for (uint64_t i = start; i <= end; ++i) {
    const Cmd* src = dl_at(list, i);
    if (src == nullptr) continue;
    Result<Cmd> r = cmd_copy(src);
    if (r.status != 0) return {r.status, nullptr};
    clip_from_box(r.value, (i == start || i == end) ? push->box.get() : src->box.get(), diff);
    uint32_t st = dl_append(out.value, r.value);
    if (st != 0) return {st, nullptr};
  }
  return out;
}

Result<DisplayList> layer_edge_list(const DisplayList* list, uint64_t start, uint64_t end,
                                    double dx, double dy) {
  Result<DisplayList> out = dl_new();
  if (out.status != 0 || !range_ok(list, start, end)) return out;
  for (uint64_t i = start; i <= end; ++i) {
    const Cmd* src = dl_at(list, i);
    if (src == nullptr) continue;
    Result<Cmd> r = cmd_copy(src);
    if (r.status != 0) return {r.status, nullptr};
    Cmd* c = r.value;
    c->x -= dx;
    c->y -= dy;
    c->clip_x0 -= dx;
    c->clip_x1 -= dx;
    c->clip_y0 -= dy;
    c->clip_y1 -= dy;
    if (c->has_transform != 0) {
      double* t = c->transform;
      t[4] += (t[0] - 1) * dx + t[2] * dy;
      t[5] += t[1] * dx + (t[3] - 1) * dy;
    }
    uint32_t st = dl_append(out.value, c);
    if (st != 0) return {st, nullptr};
  }
  return out;
}

// ---------------------------------------------------------------------------
// Layer-cache marks
// ---------------------------------------------------------------------------

namespace {

struct LcacheTable {
  uint64_t n;
  double key[kLcacheEntries][5];
  int32_t mark[kLcacheEntries];
};

LcacheTable g_lcache;

void key_of(const Box* b, double out[5]) {
  out[0] = b->x;
  out[1] = b->y;
  out[2] = b->w;
  out[3] = b->h;
  const Style* s = b->style;
  out[4] = (s != nullptr && s->flt_side.get() != nullptr) ? s->flt_side->filter_values[0] : 0;
}

}  // namespace

uint64_t lcache_find(const Box* b) {
  double k[5];
  key_of(b, k);
  for (uint64_t i = 0; i < g_lcache.n; ++i) {
    const double* e = g_lcache.key[i];
    if (e[0] == k[0] && e[1] == k[1] && e[2] == k[2] && e[3] == k[3] && e[4] == k[4]) return i;
  }
  return kLcacheEntries;
}

void lcache_mark(const Box* b, int32_t mark) {
  uint64_t i = lcache_find(b);
  if (i < kLcacheEntries) {
    g_lcache.mark[i] = mark;
    return;
  }
  if (g_lcache.n >= kLcacheEntries) return;
  i = g_lcache.n++;
  key_of(b, g_lcache.key[i]);
  g_lcache.mark[i] = mark;
}

int32_t lcache_cnt(const Box* b) {
  uint64_t i = lcache_find(b);
  return i < kLcacheEntries ? g_lcache.mark[i] : 0;
}

}  // namespace display
