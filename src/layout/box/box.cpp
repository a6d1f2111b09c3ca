// The box tree's records and their constructors.
#include "layout/box/box.h"

#include <cstddef>

#include "css/style/style.h"

namespace box {

static gc::TypeReg<Box> reg_box(
    gc::kTypeBox, "Box", 0,
    {offsetof(Box, style), offsetof(Box, node), offsetof(Box, kids), offsetof(Box, lines),
     offsetof(Box, frags), offsetof(Box, prev_frags), offsetof(Box, runs), offsetof(Box, grid_cols),
     offsetof(Box, grid_rows), offsetof(Box, flex_items), offsetof(Box, flex_lines),
     offsetof(Box, form_text), offsetof(Box, xf), offsetof(Box, ifc_memo)});
static gc::TypeReg<BoxXf> reg_boxxf(gc::kTypeBoxXf, "BoxXf", 0);
static gc::TypeReg<IfcMemo> reg_ifc_memo(gc::kTypeIfcMemo, "IfcMemo", 0,
                                         {offsetof(IfcMemo, saved0), offsetof(IfcMemo, saved1),
                                          offsetof(IfcMemo, saved2), offsetof(IfcMemo, saved3)});
static gc::TypeReg<GSize> reg_gsize(gc::kTypeGSize, "GSize", 0);
static gc::TypeReg<TextRun> reg_textrun(gc::kTypeTextRun, "TextRun", 0,
                                        {offsetof(TextRun, box), offsetof(TextRun, style)});
static gc::TypeReg<Item> reg_item(gc::kTypeItem, "Item", 0,
                                  {offsetof(Item, style), offsetof(Item, box)});
static gc::TypeReg<Frag> reg_frag(gc::kTypeFrag, "Frag", 0, {offsetof(Frag, box)});

namespace {

uint64_t g_boxes_made = 0;

// The item pool: its two words form a registered root range once set up, so
// that pooled items stay alive between uses.
struct ItemPool {
  rt::GcVec* items;
  uint64_t used;
};
ItemPool g_pool = {nullptr, 0};
bool g_pool_ready = false;
bool g_pool_tried = false;

constexpr uint64_t kPoolMax = 1048576;
constexpr double kNoClip = 1e9;

template <typename T>
Result<T> make(uint32_t type) {
  T* r = rt::gc_new<T>(type);
  if (r == nullptr) return {1, nullptr};
  return {0, r};
}

}  // namespace

// ---------------------------------------------------------------------------
// Constructors
// ---------------------------------------------------------------------------

Result<Box> box_new(int32_t kind, Style* style, Node* node) {
  ++g_boxes_made;
  rt::VecResult kids = rt::gcvec_new();
  if (kids.status != 0) return {kids.status, nullptr};
  Box* b = rt::gc_new<Box>(gc::kTypeBox);
  if (b == nullptr) return {1, nullptr};
  b->style = style;
  b->node = node;
  b->kids = kids.vec;
  b->alpha = 1.0;
  b->clip_x0 = -kNoClip;
  b->clip_y0 = -kNoClip;
  b->clip_x1 = kNoClip;
  b->clip_y1 = kNoClip;
  b->kid_clip_x0 = -kNoClip;
  b->kid_clip_y0 = -kNoClip;
  b->kid_clip_x1 = kNoClip;
  b->kid_clip_y1 = kNoClip;
  b->kind = kind;
  return {0, b};
}

uint64_t box_alloc_n() {
  return g_boxes_made;
}

Result<BoxXf> boxxf_new() {
  Result<BoxXf> r = make<BoxXf>(gc::kTypeBoxXf);
  if (r.value != nullptr) {
    r.value->a = 1.0;
    r.value->d = 1.0;
  }
  return r;
}

Result<IfcMemo> ifc_memo_new(uint64_t key, double out0, double out1, double baseline) {
  Result<IfcMemo> r = make<IfcMemo>(gc::kTypeIfcMemo);
  if (r.value != nullptr) {
    r.value->key = key;
    r.value->out0 = out0;
    r.value->out1 = out1;
    r.value->baseline = baseline;
  }
  return r;
}

Result<GSize> gsize_new(double size) {
  Result<GSize> r = make<GSize>(gc::kTypeGSize);
  if (r.value != nullptr) r.value->size = size;
  return r;
}

Result<TextRun> textrun_new(Box* b, Style* style) {
  Result<TextRun> r = make<TextRun>(gc::kTypeTextRun);
  if (r.value != nullptr) {
    r.value->box = b;
    r.value->style = style;
  }
  return r;
}

Result<Frag> frag_new(Box* b) {
  Result<Frag> r = make<Frag>(gc::kTypeFrag);
  if (r.value != nullptr) r.value->box = b;
  return r;
}

Result<Item> item_alloc(int32_t kind, Style* style, Box* b) {
  Result<Item> r = make<Item>(gc::kTypeItem);
  if (r.value != nullptr) {
    r.value->style = style;
    r.value->box = b;
    r.value->kind = kind;
  }
  return r;
}

Result<Item> item_new(int32_t kind, Style* style, Box* b) {
  if (!g_pool_ready) {
    if (g_pool_tried) return item_alloc(kind, style, b);
    g_pool_tried = true;
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) return {v.status, nullptr};
    g_pool.items = v.vec;
    g_pool.used = 0;
    if (!rt::gc_root_register(&g_pool, sizeof(g_pool))) {
      g_pool.items = nullptr;
      return item_alloc(kind, style, b);
    }
    g_pool_ready = true;
  }
  uint64_t len = rt::gcvec_length(g_pool.items);
  if (g_pool.used < len) {
    Item* it = rt::gcvec_read<Item>(g_pool.items, g_pool.used);
    it->style = style;
    it->box = b;
    it->kind = kind;
    it->w = 0;
    it->end = 0;
    it->start = 0;
    ++g_pool.used;
    return {0, it};
  }
  Result<Item> r = item_alloc(kind, style, b);
  if (r.status != 0) return r;
  if (g_pool.used == len && len < kPoolMax) {
    rt::AppendResult a = rt::gcvec_append_raw(g_pool.items, reinterpret_cast<uint64_t>(r.value));
    if (a.status != 0) return {a.status, nullptr};
    ++g_pool.used;
  }
  return r;
}

uint64_t item_pool_top() {
  return g_pool.used;
}

void item_pool_release(uint64_t mark) {
  if (!g_pool_ready || mark >= g_pool.used) return;
  for (uint64_t i = mark; i < g_pool.used; ++i) {
    Item* it = rt::gcvec_read<Item>(g_pool.items, i);
    if (it == nullptr) continue;
    it->style = nullptr;
    it->box = nullptr;
  }
  g_pool.used = mark;
}

// ---------------------------------------------------------------------------
// Child list, span word, transform entries
// ---------------------------------------------------------------------------

uint32_t box_add(Box* parent, Box* child) {
  return rt::gcvec_append_raw(parent->kids, reinterpret_cast<uint64_t>(child)).status;
}

uint64_t box_kids(const Box* b) {
  return b == nullptr ? 0 : rt::gcvec_length(b->kids);
}

Box* box_kid(const Box* b, uint64_t i) {
  return b == nullptr ? nullptr : rt::gcvec_read<Box>(b->kids, i);
}

uint32_t box_colspan(const Box* b) {
  uint32_t v = b->span >> 16;
  return v == 0 ? 1 : v;
}

uint32_t box_rowspan(const Box* b) {
  uint32_t v = b->span & 0xFFFF;
  return v == 0 ? 1 : v;
}

void box_set_span(Box* b, uint64_t cols, uint64_t rows) {
  if (cols > 65535) cols = 65535;
  if (rows > 65535) rows = 65535;
  b->span = static_cast<uint32_t>(cols << 16 | rows);
}

double box_tm(const Box* b, uint32_t index) {
  rt::check_index(index, 6);
  const BoxXf* m = b->xf;
  if (m == nullptr) return (index == 0 || index == 3) ? 1.0 : 0.0;
  switch (index) {
    case 0:
      return m->a;
    case 1:
      return m->b;
    case 2:
      return m->c;
    case 3:
      return m->d;
    case 4:
      return m->e;
    default:
      return m->f;
  }
}

// ---------------------------------------------------------------------------
// Margin pairs
// ---------------------------------------------------------------------------

MarginPair margin_empty() {
  return {0.0, 0.0};
}

MarginPair margin_add(MarginPair p, double m) {
  if (m >= 0) {
    p.pos = fmax2(p.pos, m);
  } else {
    p.neg = fmin2(p.neg, m);
  }
  return p;
}

MarginPair margin_join(MarginPair a, MarginPair b) {
  return {fmax2(a.pos, b.pos), fmin2(a.neg, b.neg)};
}

double margin_value(MarginPair p) {
  return p.pos + p.neg;
}

double fmax2(double a, double b) {
  return a > b ? a : b;
}
double fmin2(double a, double b) {
  return b > a ? a : b;
}

}  // namespace box
