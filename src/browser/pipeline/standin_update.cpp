// Stand-in page-update, hit-test and ancestor-index services (see the
// header).
#include "browser/pipeline/standin_update.h"

#include <cstdio>

#include "browser/pipeline/page.h"
#include "layout/box/stamp.h"

namespace page {

UpdState upd_state;

namespace {

cascade::Style* style_in(const rt::GcMap* map, const node::Node* n) {
  if (map == nullptr || n == nullptr) return nullptr;
  return reinterpret_cast<cascade::Style*>(rt::gcmap_get(map, reinterpret_cast<uint64_t>(n), 0));
}

bool name_is(const node::Node* e, const char* name, uint64_t n) {
  names::Names* t = upd_state.box_names;
  if (t == nullptr) return false;
  uint32_t atom = names::names_find_bytes(t, name, n);
  return atom != 0 && node::elem_name(e) == atom;
}

}  // namespace

void bx_note(uint32_t kind) {
  upd_state.box_note_code = 4;
  upd_state.box_notes += kind;
}

// Conservative: every element of the document is flagged for a restyle.
void casc_flag_sibs(node::Node* document) {
  for (node::Node* n = document; n != nullptr; n = next_in_order(n, document)) {
    if (node::node_is_elem(n)) n->marks |= 1;
  }
}

void dbg_node(uint32_t code, const node::Node* n, uint32_t flags) {
  if (upd_state.debug == 0) return;
  std::fprintf(stderr, "PND %u %u %u\n", code, node::elem_name(n), flags);
}

void dbg_num(uint64_t value) {
  std::fprintf(stderr, "%llu ", static_cast<unsigned long long>(value));
}

bool nobox_name(const node::Node* elem) {
  return name_is(elem, "script", 6) || name_is(elem, "style", 5) || name_is(elem, "head", 4) ||
         name_is(elem, "title", 5) || name_is(elem, "template", 8);
}

void page_gc_tick() {}

bool pos_relevant(const node::Node*, sel::MatchCtx*) {
  return true;
}

// Conservative: a recomputed style never lets the restyle stop below it.
bool restyle_stops_here(const cascade::Style*, const cascade::Style*) {
  return false;
}

// Conservative: every dependence is assumed.
void rule_flags(const cascade::Rule*) {
  for (uint32_t i = 0; i < 6; ++i) upd_state.rule_flag[i] = 1;
}

bool sd_hidden_anc(const rt::GcMap* new_styles, const rt::GcMap* old_styles,
                   const node::Node* elem) {
  for (const node::Node* a = elem == nullptr ? nullptr : elem->parent.get(); a != nullptr;
       a = a->parent) {
    const cascade::Style* n = style_in(new_styles, a);
    const cascade::Style* o = style_in(old_styles, a);
    if (n != nullptr && o != nullptr && n->display == 3 && o->display == 3) return true;
  }
  return false;
}

uint32_t sd_why_code(const cascade::Style* a, const cascade::Style* b) {
  if (a == b) return 0;
  if (a == nullptr || b == nullptr || a->display != b->display) return 1;
  if (a->position != b->position) return 2;
  if (a->float_ != b->float_) return 3;
  return style_change_kind(a, b) == 0 ? 0 : 4;
}

bool style_paint_equal(const cascade::Style* a, const cascade::Style* b) {
  return a == b;
}

void upd_clear_intrinsic(box::Box* root) {
  if (root == nullptr) return;
  root->widths_ok = 0;
  for (uint64_t i = 0; i < box::box_kids(root); ++i) upd_clear_intrinsic(box::box_kid(root, i));
}

void upd_note(const cascade::Style* old_style, const cascade::Style* new_style) {
  uint32_t k = style_change_kind(old_style, new_style);
  if (k == kChangeRebuild) upd_state.box_rebuild = 1;
  if (k == kChangeRelayout) upd_state.relayout_needed = 1;
}

void upd_refresh_runs(box::Box*) {}

void upd_refresh_styles(const rt::GcMap* styles, box::Box* root, cascade::Style* initial) {
  if (root == nullptr) return;
  if (node::node_is_elem(root->node)) {
    cascade::Style* s = style_in(styles, root->node);
    root->style = s != nullptr ? s : initial;
  }
  for (uint64_t i = 0; i < box::box_kids(root); ++i) {
    box::Box* k = box::box_kid(root, i);
    if (k->node != nullptr && k->node->kind == node::kText) k->style = root->style.get();
    upd_refresh_styles(styles, k, initial);
  }
}

void page_sheet_delta_arm() {
  upd_state.sheet_delta_armed = 1;
}

}  // namespace page

namespace hit {

uint32_t target_atom = 0;

namespace {

bool inside(const box::Box* b, double x, double y) {
  return x >= b->x && x < b->x + b->w && y >= b->y && y < b->y + b->h;
}

node::Node* deepest(box::Box* b, double x, double y) {
  node::Node* found = nullptr;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = n; i-- > 0;) {
    found = deepest(box::box_kid(b, i), x, y);
    if (found != nullptr) return found;
  }
  if (b->node != nullptr && inside(b, x, y)) return b->node;
  return nullptr;
}

}  // namespace

node::Node* hit_node_at(node::Node* document, box::Box* root, double x, double y) {
  if (document == nullptr || root == nullptr) return nullptr;
  return deepest(root, x, y);
}

bool node_is_link(const node::Node* n, uint32_t area_atom) {
  uint32_t name = node::elem_name(n);
  if (name != names::kAtomA && (name == 0 || name != area_atom)) return false;
  return node::attr_find(n, names::kAtomHref, 0) != nullptr;
}

node::Chain* elem_attr_chain(const node::Node* elem, uint32_t atom) {
  return node::attr_value(elem, atom, 0);
}

bool hit_resolve(const url::Url* base, const node::Chain* href, mem::MemBuf* scratch,
                 url::Url* out) {
  scratch->len = 0;
  uint64_t n = node::chain_len(href);
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c = node::chain_at(href, i);
    uint8_t u[4];
    uint64_t k = 0;
    if (c < 0x80) {
      u[k++] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      u[k++] = static_cast<uint8_t>(0xC0 | (c >> 6));
      u[k++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      u[k++] = static_cast<uint8_t>(0xE0 | (c >> 12));
      u[k++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      u[k++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      u[k++] = static_cast<uint8_t>(0xF0 | (c >> 18));
      u[k++] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      u[k++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      u[k++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
    if (!mem::buf_push_bytes(scratch, u, k)) return false;
  }
  return url::url_parse_rel(base, scratch->data, scratch->len, out);
}

bool hit_link_blank(node::Node* document, box::Box* root, uint32_t area_atom, double x, double y) {
  node::Node* n = hit_node_at(document, root, x, y);
  while (n != nullptr && !node_is_link(n, area_atom)) n = n->parent;
  if (n == nullptr || target_atom == 0) return false;
  const node::Chain* t = node::attr_value(n, target_atom, 0);
  return t != nullptr && node::chain_equal_ascii(t, "_blank", 6);
}

}  // namespace hit

namespace anc {

AncState anc_state;

}  // namespace anc
