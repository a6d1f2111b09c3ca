// Kerning across inline items (see kerncross.h).
#include "layout/kerncross/kerncross.h"

#include "css/style/style.h"
#include "layout/box/font.h"

namespace kerncross {

namespace {

// Item kinds as inline layout numbers them.
constexpr int32_t kText = 0;
constexpr int32_t kBoxStart = 3;
constexpr int32_t kBoxEnd = 4;

const node::Chain* text_chain(const box::Box* b) {
  const node::Node* n = b->node;
  if (n == nullptr || n->kind != node::kText) return nullptr;
  return static_cast<const node::Text*>(n)->data;
}

// The item's code-point count (the inline item keeps it in `end`).
int64_t count_of(const box::Item* it) {
  return it->end;
}

}  // namespace

bool same_font(const box::Box* a, const box::Box* b) {
  if (a->fonts != b->fonts || a->style == nullptr || b->style == nullptr) return false;
  if (cascade::style_font_size(a->style) != cascade::style_font_size(b->style)) return false;
  box::FontReqKey ka, kb;
  box::font_req_key(a->style, &ka);
  box::font_req_key(b->style, &kb);
  for (int i = 0; i < 7; ++i) {
    if (ka.words[i] != kb.words[i]) return false;
  }
  return true;
}

void core_across_items(rt::GcVec* items) {
  uint64_t n = rt::gcvec_length(items);
  if (n < 2) return;
  box::Item* prev = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    box::Item* s = rt::gcvec_read<box::Item>(items, i);
    if (s == nullptr) continue;
    if (s->kind != kText) {
      // An element boundary without margin, border or padding does not
      // interrupt the pair; anything else does.
      bool edge = (s->kind == kBoxStart || s->kind == kBoxEnd) && s->w == 0;
      if (!edge) prev = nullptr;
      continue;
    }
    if (prev == nullptr) {
      prev = s;
      continue;
    }
    box::Box* pb = prev->box;
    box::Box* sb = s->box;
    if (pb != nullptr && sb != nullptr && pb != sb && count_of(prev) > 0 && count_of(s) > 0 &&
        same_font(pb, sb)) {
      uint64_t last =
          static_cast<uint64_t>(prev->start) + static_cast<uint64_t>(count_of(prev)) - 1;
      uint32_t a = node::chain_at(text_chain(pb), last);
      uint32_t b = node::chain_at(text_chain(sb), static_cast<uint64_t>(s->start));
      if (a != 0 && b != 0 && a != 0x20 && b != 0x20) {
        const cascade::Style* st = s->style;
        if (st == nullptr) st = sb->style;
        metrics::FontReq req = box::font_req(st);
        double k =
            metrics::fm_kern(box::box_font_set(sb), &req, a, b, cascade::style_font_size(st));
        if (k != 0) prev->w += k;
      }
    }
    prev = s;
  }
}

}  // namespace kerncross
