// Box-tree construction from the DOM and the computed styles.
#include "layout/build/build.h"

#include "breath/breath.h"
#include "css/style/style.h"
#include "dom/node/shadow.h"
#include "layout/box/length.h"

namespace build {

using box::is_block_level;

namespace {

// Display codes.
enum : uint32_t {
  kDispInline = 0,
  kDispBlock = 1,
  kDispInlineBlock = 2,
  kDispNone = 3,
  kDispFlex = 5,
  kDispInlineFlex = 6,
  kDispGrid = 7,
  kDispTable = 8,
  kDispTableCell = 10,
  kDispInlineTable = 11,
  kDispInlineGrid = 18,
  kDispContents = 19,
};

constexpr uint32_t kBreathSite = 3;
constexpr uint32_t kOutOfFlow = box::kFlagAbs | box::kFlagFloat;

// Element nesting of the build under way.
uint32_t g_depth = 0;

struct DepthGuard {
  DepthGuard() { ++g_depth; }
  ~DepthGuard() { --g_depth; }
};

bool positioned(const Style* s) {
  uint32_t p = cascade::style_position(s);
  return p == 2 || p == 3;
}

bool name_is(const Node* n, const Names* names, const char* lit, uint64_t len) {
  uint32_t atom = node::elem_name(n);
  return atom != 0 && names::names_equal_ascii(names, atom, lit, len);
}

template <uint64_t N>
bool name_is(const Node* n, const Names* names, const char (&lit)[N]) {
  return name_is(n, names, lit, N - 1);
}

uint32_t append(Box* parent, Box* child) {
  return box::box_add(parent, child);
}

// A new anonymous block box (kind 4) with the anonymous style of `style`.
Result<Box> anon_block(Style* style) {
  Result<cascade::Style> s = cascade::style_anonymous(style);
  if (s.status != 0) return {s.status, nullptr};
  return box::box_new(box::kAnonBlock, s.value, nullptr);
}

// Appends an inline-level child to the open wrapper, opening one first.
uint32_t to_wrapper(Box* b, Box* child, Box** wrapper, Style* style) {
  if (*wrapper == nullptr) {
    Result<Box> w = anon_block(style);
    if (w.status != 0) return w.status;
    uint32_t st = append(b, w.value);
    if (st != 0) return st;
    *wrapper = w.value;
  }
  return append(*wrapper, child);
}

bool text_all_space(const Node* n) {
  return n != nullptr && n->kind == node::kText &&
         chain_all_space(static_cast<const node::Text*>(n)->data);
}

// The span count of a table-cell attribute: 1 unless it reads as a number
// of at least 1; truncated and limited to 65535.
uint32_t span_count(Node* element, Names* names, const char* lit, uint64_t len) {
  uint32_t atom = names::names_of_bytes(names, lit, len);
  double v = 1.0;
  if (atom != 0) {
    node::Attr* a = node::attr_find(element, atom, 0);
    double r = 0;
    if (a != nullptr && chain_num(a->value, &r) && r >= 1.0) v = r;
  }
  if (v > 65535.0) v = 65535.0;
  return static_cast<uint32_t>(v);
}

bool has_block_children_at(Node* n, rt::GcMap* styles, Style* style, bool in_flex_grid,
                           uint32_t depth) {
  if (in_flex_grid) return true;
  bool contents = cascade::contents_seen();
  for (Node* c = shadow::ff_first(n); c != nullptr; c = shadow::ff_next(c)) {
    if (!node::node_is_elem(c)) continue;
    Style* cs = style_of(styles, c, style);
    if (cs == nullptr) continue;
    uint32_t d = cascade::style_display(cs);
    if (contents && d == kDispContents) {
      // Nesting past the bound is taken as a block: that is what the walk
      // makes of display: contents it can no longer look through.
      if (depth >= kMaxBuildDepth) return true;
      if (has_block_children_at(c, styles, cs, false, depth + 1)) return true;
      continue;
    }
    if (d == kDispNone || positioned(cs) || cascade::style_float(cs) != 0) continue;
    if (is_block_level(box_kind_in(cs, false, false))) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Small tests
// ---------------------------------------------------------------------------

Style* style_of(const rt::GcMap* styles, const Node* n, Style* fallback) {
  uint64_t v = rt::gcmap_get(styles, reinterpret_cast<uint64_t>(n), 0);
  return v != 0 ? reinterpret_cast<Style*>(v) : fallback;
}

bool is_br(const Node* n, const Names* names) {
  return name_is(n, names, "br");
}

bool is_replaced_tag(const Node* n, const Names* names) {
  return name_is(n, names, "img") || name_is(n, names, "video") || name_is(n, names, "canvas") ||
         name_is(n, names, "iframe") || name_is(n, names, "embed") || name_is(n, names, "object");
}

bool is_inline_block_control(const Node* n, const Names* names) {
  return name_is(n, names, "button") || name_is(n, names, "select") ||
         name_is(n, names, "textarea");
}

bool chain_all_space(const Chain* c) {
  uint64_t n = node::chain_len(c);
  if (n == 0) return true;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(c));
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t cp = node::run_char(&r);
    if (cp != 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D && cp != 0x0C) return false;
  }
  return true;
}

bool chain_num(const Chain* c, double* out) {
  if (c == nullptr) return false;
  uint64_t n = node::chain_len(c);
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(c));
  uint64_t i = 0;
  uint32_t cp = 0;
  auto next = [&]() -> uint32_t { return i < n ? (++i, node::run_char(&r)) : 0; };
  cp = next();
  while (cp == 0x20 || cp == 0x09 || cp == 0x0A || cp == 0x0D || cp == 0x0C) cp = next();
  double v = 0;
  bool digits = false;
  while (cp >= '0' && cp <= '9') {
    v = v * 10 + (cp - '0');
    digits = true;
    cp = next();
  }
  if (cp == '.') {
    cp = next();
    double f = 0.1;
    while (cp >= '0' && cp <= '9') {
      v += (cp - '0') * f;
      f /= 10;
      digits = true;
      cp = next();
    }
  }
  if (!digits) return false;
  *out = v;
  return true;
}

int32_t box_kind_in(const Style* s, bool blockified, bool in_flex_grid) {
  switch (cascade::style_display(s)) {
    case kDispInline:
      return (in_flex_grid || blockified) ? box::kBlock : box::kInline;
    case kDispInlineBlock:
      return (in_flex_grid || blockified) ? box::kBlock : box::kAtomic;
    case kDispFlex:
      return box::kFlex;
    case kDispInlineFlex:
      return (in_flex_grid || blockified) ? box::kFlex : box::kAtomic;
    case kDispGrid:
      return box::kGrid;
    case kDispTable:
      return in_flex_grid ? box::kBlock : box::kTable;
    case kDispInlineTable:
      if (in_flex_grid) return box::kBlock;
      return blockified ? box::kTable : box::kAtomic;
    case kDispInlineGrid:
      return (in_flex_grid || blockified) ? box::kGrid : box::kAtomic;
    default:
      return box::kBlock;
  }
}

int32_t box_kind_for(const Style* s, bool blockified) {
  return box_kind_in(s, blockified, false);
}

bool bfc_for(const Style* s, int32_t kind, bool blockified, bool is_root, bool in_flex_grid) {
  if (is_root || blockified || in_flex_grid) return true;
  if (kind == box::kAtomic || kind == box::kFlex || kind == box::kGrid || kind == box::kTable)
    return true;
  if (cascade::style_overflow(s) != 0) return true;
  if (kind == box::kInline) return false;
  return (cascade::style_contain(s) & (4 | 8)) != 0 && cascade::style_display(s) != kDispInline;
}

bool depends_on_height(const Box* b) {
  if ((b->flags & (box::kFlagHeightDep | box::kFlagFlexBox | box::kFlagGridBox)) != 0) return true;
  const Style* s = b->style;
  if (s == nullptr) return false;
  for (uint32_t slot : {13u, 16u, 17u, 18u}) {
    uint32_t u = cascade::style_unit(s, slot);
    if (u == cascade::kUnitPercent || u == cascade::kUnitCalc) return true;
  }
  if (cascade::style_unit(s, 20) != cascade::kUnitAuto) return true;
  for (uint32_t slot : {13u, 16u, 17u}) {
    if (cascade::style_unit(s, slot) == cascade::kUnitStretch) return true;
  }
  return false;
}

bool has_block_children(Node* n, rt::GcMap* styles, Style* style, bool in_flex_grid) {
  return has_block_children_at(n, styles, style, in_flex_grid, 0);
}

// ---------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------

Result<Box> build_document(Node* document, rt::GcMap* styles, Style* default_style, Names* names) {
  if (document == nullptr) return {0, nullptr};
  Node* root = nullptr;
  for (Node* c = document->first_child; c != nullptr; c = c->next_sibling) {
    if (node::node_is_elem(c)) {
      root = c;
      break;
    }
  }
  if (root == nullptr) return {0, nullptr};
  Style* s = style_of(styles, root, default_style);
  if (s == nullptr || cascade::style_display(s) == kDispNone) return {0, nullptr};
  Result<Box> r = box::box_new(box::kBlock, s, root);
  if (r.status != 0) return r;
  r.value->flags |= box::kFlagBfc;
  uint32_t saved = g_depth;
  g_depth = 0;
  uint32_t st;
  {
    DepthGuard guard;
    st = build_children(r.value, root, styles, s, names);
  }
  g_depth = saved;
  if (st != 0) return {st, nullptr};
  return r;
}

Result<Box> build_node_in(Node* n, rt::GcMap* styles, Style* parent_style, Names* names,
                          bool is_root, bool in_flex_grid) {
  breath::breath_tick_s(kBreathSite);
  if (n == nullptr) return {0, nullptr};
  if (n->kind == node::kText) {
    // A text node with no style to take makes no box: every reader of a
    // box expects its style.
    if (parent_style == nullptr) return {0, nullptr};
    node::Text* t = static_cast<node::Text*>(n);
    Node* shown = n;
    uint32_t tt = cascade::style_text_transform(parent_style);
    if (tt != 0) {
      Result<node::Text> nt = text_transformed(t->data, tt);
      if (nt.status != 0) return {nt.status, nullptr};
      nt.value->parent = n->parent.get();
      shown = nt.value;
    }
    return box::box_new(box::kTextBox, parent_style, shown);
  }
  if (n->kind != node::kElement) return {0, nullptr};
  Style* s = style_of(styles, n, parent_style);
  if (s == nullptr || cascade::style_display(s) == kDispNone) return {0, nullptr};

  bool pos = positioned(s);
  uint32_t fl = (!pos && !in_flex_grid) ? cascade::style_float(s) : 0;
  bool blockified = pos || fl != 0;
  int32_t kind = box_kind_in(s, blockified, in_flex_grid);
  if (kind == box::kInline && (is_replaced_tag(n, names) || is_inline_block_control(n, names)))
    kind = box::kAtomic;

  uint32_t ov = cascade::style_overflow(s);
  if ((ov == 2 || ov == 3) && (is_root || name_is(n, names, "body")))
    cascade::style_set_overflow(s, 0);

  Result<Box> r = box::box_new(kind, s, n);
  if (r.status != 0) return r;
  Box* b = r.value;
  uint32_t d = cascade::style_display(s);
  if (pos) b->flags |= box::kFlagAbs;
  if (fl != 0) b->flags |= box::kFlagFloat;
  if (bfc_for(s, kind, blockified, is_root, in_flex_grid)) b->flags |= box::kFlagBfc;
  if (d == kDispFlex || d == kDispInlineFlex) b->flags |= box::kFlagFlexBox;
  if (d == kDispGrid || d == kDispInlineGrid) b->flags |= box::kFlagGridBox;
  if (d == kDispTable || d == kDispInlineTable) b->flags |= box::kFlagTableBox;
  if (d == kDispTableCell) {
    uint32_t cols = span_count(n, names, "colspan", 7);
    uint32_t rows = span_count(n, names, "rowspan", 7);
    b->span = cols * 65536u + rows;
  }
  if (in_flex_grid && !pos) b->flags |= box::kFlagItem;
  if (is_br(n, names)) {
    b->kind = box::kInline;
    b->flags |= box::kFlagBr;
    return r;
  }
  if (replaced_attach(b, n, names)) return r;
  if (g_depth >= kMaxBuildDepth) return r;
  uint32_t st;
  {
    DepthGuard guard;
    st = build_children(b, n, styles, s, names);
  }
  if (st != 0) return {st, nullptr};
  return r;
}

Result<Box> build_node(Node* n, rt::GcMap* styles, Style* parent_style, Names* names,
                       bool is_root) {
  return build_node_in(n, styles, parent_style, names, is_root, false);
}

Result<Box> build_subtree(Node* n, rt::GcMap* styles, Style* parent_style, Names* names) {
  return build_node_in(n, styles, parent_style, names, true, false);
}

uint32_t build_children(Box* b, Node* n, rt::GcMap* styles, Style* style, Names* names) {
  bool in_grid = b->kind == box::kGrid || (b->flags & box::kFlagGridBox) != 0;
  bool in_flex = b->kind == box::kFlex || (b->flags & box::kFlagFlexBox) != 0;
  bool in_fg = in_grid || in_flex;
  Style* before = cascade::style_before(style);
  Style* after = cascade::style_after(style);
  bool blocky = has_block_children(n, styles, style, in_fg) || pseudo_blocky(before, in_fg) ||
                pseudo_blocky(after, in_fg);
  if (blocky) b->flags |= box::kFlagBlockKids;
  Box* wrapper = nullptr;
  uint32_t st;

  if (before != nullptr) {
    Result<Box> g = pseudo_box(before, n, names, in_fg);
    if (g.status != 0) return g.status;
    g.value->flags |= box::kFlagBefore;
    st = place_generated(b, g.value, blocky, &wrapper, in_grid, style);
    if (st != 0) return st;
  }

  struct Entry {
    Node* node;
    Style* style;
  };
  Entry stack[kContentsStack];
  uint32_t depth = 0;
  bool contents = cascade::contents_seen();
  Node* cursor = shadow::ff_first(n);
  Style* cur = style;
  for (;;) {
    while (cursor == nullptr) {
      if (depth == 0) break;
      --depth;
      cursor = shadow::ff_next(stack[depth].node);
      cur = stack[depth].style;
    }
    if (cursor == nullptr) break;
    if (contents && node::node_is_elem(cursor) && depth < kContentsStack) {
      Style* cs = style_of(styles, cursor, cur);
      if (cs != nullptr && cascade::style_display(cs) == kDispContents) {
        stack[depth++] = {cursor, cur};
        cursor = shadow::ff_first(cursor);
        cur = cs;
        continue;
      }
    }
    Result<Box> cr = build_node_in(cursor, styles, cur, names, false, in_fg);
    if (cr.status != 0) return cr.status;
    Box* child = cr.value;
    if (child != nullptr) {
      if (depends_on_height(child)) b->flags |= box::kFlagHeightDep;
      if (in_grid && (child->flags & box::kFlagAbs) == 0) child->flags |= box::kFlagGridItem;
      bool oof = (child->flags & kOutOfFlow) != 0;
      bool block = is_block_level(child->kind);
      if (!blocky || oof) {
        st = append(b, child);
      } else if (block) {
        wrapper = nullptr;
        st = append(b, child);
      } else if (child->kind == box::kTextBox && wrapper == nullptr && text_all_space(cursor)) {
        st = 0;
      } else {
        st = to_wrapper(b, child, &wrapper, style);
      }
      if (st != 0) return st;
      if (b->kind == box::kInline && block && !oof) {
        b->kind = box::kBlock;
        b->flags |= box::kFlagBlockKids | box::kFlagTurnedBlock;
      }
    }
    cursor = shadow::ff_next(cursor);
  }

  if (after != nullptr) {
    Result<Box> g = pseudo_box(after, n, names, in_fg);
    if (g.status != 0) return g.status;
    g.value->flags |= box::kFlagAfter;
    st = place_generated(b, g.value, blocky, &wrapper, in_grid, style);
    if (st != 0) return st;
  }
  if (!blocky) {
    st = fix_late_blocks(b, style);
    if (st != 0) return st;
  }
  return fix_table_boxes(b);
}

uint32_t rebuild_children(Box* b, Node* n, rt::GcMap* styles, Names* names) {
  Style* s = style_of(styles, n, b->style);
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return v.status;
  b->kids = v.vec;
  b->lines = nullptr;
  b->frags = nullptr;
  b->runs = nullptr;
  b->ifc_memo = nullptr;
  b->style = s;
  DepthGuard guard;
  return build_children(b, n, styles, s, names);
}

uint32_t fix_late_blocks(Box* b, Style* style) {
  uint64_t n = box::box_kids(b);
  if (n == 0) return 0;
  bool any_block = false;
  bool any_inline = false;
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = box::box_kid(b, i);
    if (c == nullptr || (c->flags & kOutOfFlow) != 0) continue;
    if (is_block_level(c->kind)) any_block = true;
    if (box::is_inline_level(c->kind)) any_inline = true;
  }
  if (!any_block) return 0;
  b->flags |= box::kFlagBlockKids;
  if (b->kind == box::kInline) {
    b->kind = box::kBlock;
    b->flags |= box::kFlagTurnedBlock;
  }
  if (!any_inline) return 0;
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return v.status;
  rt::GcVec* old = b->kids;
  b->kids = v.vec;
  Box* wrapper = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    Box* c = rt::gcvec_read<Box>(old, i);
    if (c == nullptr) continue;
    uint32_t st;
    if ((c->flags & kOutOfFlow) != 0) {
      st = append(b, c);
    } else if (is_block_level(c->kind)) {
      wrapper = nullptr;
      st = append(b, c);
    } else if (c->kind == box::kTextBox && wrapper == nullptr && text_all_space(c->node)) {
      st = 0;
    } else {
      st = to_wrapper(b, c, &wrapper, style);
    }
    if (st != 0) {
      b->kids = old;
      return st;
    }
  }
  return 0;
}

}  // namespace build
