// The page pipeline up to layout, for the layout tests and benchmarks (no
// test framework here): style sheets collected into one rule chain, every
// element of a document cascaded (parents first, style attributes included)
// into a map from element to style, the box tree built from it, a font set
// stamped on it, and the root laid out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/rules.h"
#include "css/cascade/winner.h"
#include "css/queries/media.h"
#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "layout/flow/flow.h"
#include "std/text/mem.h"
#include "support/css_text.h"

namespace pagelayout {

using box::Box;
using node::Node;

// The rules of the user-agent sheet text followed by the page's sheet text
// (origins 0 and 2), at a 800 x 600 viewport; null when either fails.
inline cascade::Rule* rules(names::Names* names, const std::string& ua, const std::string& css) {
  cascade::layer_reset();
  cascade::Rule* head = nullptr;
  cascade::Rule* tail = nullptr;
  uint32_t order = 0;
  const std::string* texts[2] = {&ua, &css};
  for (int i = 0; i < 2; ++i) {
    cv::Cv* sheet = css_text::parse(*texts[i], cv::parse_stylesheet).value;
    if (sheet == nullptr) return nullptr;
    mem::CpBuf scratch;
    mem::cp_init(&scratch);
    cascade::Media media;
    cascade::media_new(&media, 800, 600);
    uint32_t next = 0;
    cascade::Result<cascade::Rule> r =
        cascade::collect_rules_media(sheet, i == 0 ? 0 : 2, order, names, &scratch, &next, &media);
    mem::cp_free(&scratch);
    if (r.status != 0) return nullptr;
    order = next;
    cascade::append_chain(&head, &tail, r.value);
  }
  return head;
}

inline bool attr_text(const Node* e, uint32_t atom, std::string* out) {
  node::Attr* a = atom == 0 ? nullptr : node::attr_find(e, atom, 0);
  if (a == nullptr) return false;
  out->clear();
  const node::Chain* c = a->value;
  for (uint64_t i = 0; i < node::chain_len(c); ++i) {
    uint32_t cp = node::chain_at(c, i);
    out->push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
  }
  return true;
}

// Cascades every element below n, parents first, into the map.
inline void cascade_tree(Node* n, cascade::Style* parent, cascade::Rule* chain, sel::MatchCtx* ctx,
                         cascade::WinnerTable* table, rt::GcMap* map, uint32_t style_atom) {
  for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    rt::GcVec* inline_decls = nullptr;
    std::string text;
    if (attr_text(c, style_atom, &text)) {
      cv::Cv* list = css_text::parse(text, cv::parse_component_value_list).value;
      if (list != nullptr) inline_decls = cascade::parse_inline_declarations(list).value;
    }
    cascade::Result<cascade::Style> s =
        inline_decls != nullptr
            ? cascade::cascade_elem_inline(chain, c, parent, ctx, table, inline_decls)
            : cascade::cascade_elem(chain, c, parent, ctx, table);
    if (s.status != 0 || s.value == nullptr) continue;
    rt::gcmap_set(map, reinterpret_cast<uint64_t>(c), reinterpret_cast<uint64_t>(s.value));
    cascade_tree(c, s.value, chain, ctx, table, map, style_atom);
  }
}

// The style map of a document.
inline rt::GcMap* cascade_doc(Node* doc, cascade::Rule* chain, names::Names* names) {
  sel::MatchCtx ctx;
  sel::ctx_new(&ctx, names);
  sel::ctx_init(&ctx);
  std::unique_ptr<cascade::WinnerTable> table(new cascade::WinnerTable);
  cascade::winner_new(table.get());
  rt::GcMap* map = rt::gcmap_new(true, true).map;
  uint32_t style_atom = names::names_find_bytes(names, "style", 5);
  cascade_tree(doc, cascade::style_root().value, chain, &ctx, table.get(), map, style_atom);
  sel::ctx_free(&ctx);
  return map;
}

// The box tree of a cascaded document with the font set stamped on it.
inline box::Result<Box> build(Node* doc, rt::GcMap* map, names::Names* names, uint64_t fonts) {
  box::Result<Box> r = build::build_document(doc, map, cascade::style_initial().value, names);
  if (r.value != nullptr) box::box_stamp_font(r.value, fonts);
  return r;
}

// Lays the tree out at a width (geometry reset first when asked).
inline uint32_t layout(Box* root, double width, double height, bool reset) {
  if (reset) box::reset_box_geometry(root);
  box::FloatCtx fc = box::floatctx_new();
  return flow::layout_block(root, true, &fc, width, height);
}

inline uint64_t count_boxes(const Box* b) {
  uint64_t n = 1;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) n += count_boxes(box::box_kid(b, i));
  return n;
}

}  // namespace pagelayout
