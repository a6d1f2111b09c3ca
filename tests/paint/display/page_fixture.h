// Fixture pages for the display-list tests: HTML and a page style sheet go
// through the HTML parser, the cascade (user-agent sheet, page sheet and
// style attributes) and box-tree construction. Layout is not run: the
// geometry is taken from each element's own 'left', 'top', 'width' and
// 'height' (px; missing ones from the parent: its left and top, its content
// width, height 0), with border widths and paddings from the style, and
// the stamps then set opacity, transforms and clips. Text runs are placed
// by the test. Also a compact text form of display lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/winner.h"
#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "paint/display/display.h"
#include "support/cascade_support.h"

namespace pagefix {

using box::Box;
using cascade::Style;
using display::Cmd;
using display::DisplayList;
using node::Node;

inline rt::GcVec* inline_decls(Node* e) {
  node::Chain* v = node::attr_value(e, castest::atom("style"), 0);
  if (v == nullptr) return nullptr;
  cascade::Result<rt::GcVec> d =
      cascade::parse_inline_declarations(castest::cv_list(castest::text_of(v)));
  return d.value;
}

inline void style_tree(Node* n, Style* parent, cascade::Rule* chain, sel::MatchCtx* ctx,
                       cascade::WinnerTable* t, rt::GcMap* out) {
  for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    cascade::Result<Style> s =
        cascade::cascade_elem_inline(chain, c, parent, ctx, t, inline_decls(c));
    ASSERT_EQ(s.status, 0u);
    rt::gcmap_set(out, reinterpret_cast<uint64_t>(c), reinterpret_cast<uint64_t>(s.value));
    style_tree(c, s.value, chain, ctx, t, out);
  }
}

inline double px_or(const Style* s, uint32_t slot, double dflt) {
  return s != nullptr && s->units[slot] == cascade::kUnitPx ? s->lengths[slot] : dflt;
}

// The fixture geometry (see the file comment).
inline void place(Box* b, double px, double py, double pw) {
  const Style* s = b->style;
  if (b->kind != box::kTextBox) {
    b->padding_top = px_or(s, 4, 0);
    b->padding_right = px_or(s, 5, 0);
    b->padding_bottom = px_or(s, 6, 0);
    b->padding_left = px_or(s, 7, 0);
    for (uint32_t i = 0; i < 4; ++i) {
      double w = px_or(s, 8 + i, 0);
      if (s != nullptr && s->border_styles[i] <= 1) w = 0;  // none, hidden
      (&b->border_top)[i] = w;
    }
  }
  b->x = px_or(s, 21, px);
  b->y = px_or(s, 18, py);
  b->w = px_or(s, 12, pw);
  b->h = px_or(s, 13, 0);
  double cw = b->w - b->border_left - b->border_right - b->padding_left - b->padding_right;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    place(box::box_kid(b, i), b->x + b->border_left + b->padding_left,
          b->y + b->border_top + b->padding_top, cw);
  }
}

struct Page {
  node::Document* doc;
  Box* root;
};

// Builds, places and stamps a page of the given width.
inline Page page(const std::string& html, const std::string& css, double width = 800) {
  node::Document* doc = castest::build(html);
  cascade::layer_reset();
  uint32_t next = 0;
  cascade::Rule* head = nullptr;
  cascade::Rule* tail = nullptr;
  cascade::append_chain(&head, &tail,
                        castest::collect(castest::ua_sheet_text(), 0, nullptr, 0, &next));
  cascade::append_chain(&head, &tail, castest::collect(css, 2, nullptr, next, &next));
  rt::GcMap* map = rt::gcmap_new(false, true).map;
  sel::MatchCtx ctx;
  sel::ctx_new(&ctx, castest::names());
  sel::ctx_init(&ctx);
  std::unique_ptr<cascade::WinnerTable> t(new cascade::WinnerTable);
  cascade::winner_new(t.get());
  style_tree(doc, cascade::style_root().value, head, &ctx, t.get(), map);
  sel::ctx_free(&ctx);
  Box* root = build::build_document(doc, map, cascade::style_root().value, castest::names()).value;
  if (root != nullptr) {
    place(root, 0, 0, width);
    box::box_stamp_alpha(root, 1.0);
    box::box_stamp_transform(root, box::kIdentity);
    box::box_stamp_clip(root, -1e9, -1e9, 1e9, 1e9);
  }
  return {doc, root};
}

// The box of the element with that id.
inline Box* by_id(Box* b, const std::string& id) {
  if (b == nullptr) return nullptr;
  if (b->node != nullptr && b->node->kind == node::kElement) {
    node::Chain* v = node::attr_value(b->node, castest::atom("id"), 0);
    if (v != nullptr && castest::text_of(v) == id) return b;
  }
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    Box* r = by_id(box::box_kid(b, i), id);
    if (r != nullptr) return r;
  }
  return nullptr;
}

// The first text box below b.
inline Box* text_box(Box* b) {
  if (b == nullptr) return nullptr;
  if (b->kind == box::kTextBox) return b;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    Box* r = text_box(box::box_kid(b, i));
    if (r != nullptr) return r;
  }
  return nullptr;
}

// Places one run of the text box's whole text on a line of its block.
inline box::TextRun* add_run(Box* block, Box* text, double x, double baseline, double w) {
  if (block->runs.get() == nullptr) block->runs = rt::gcvec_new().vec;
  box::TextRun* r = box::textrun_new(text, text->style).value;
  node::Text* t = static_cast<node::Text*>(text->node.get());
  r->start = 0;
  r->end = static_cast<int32_t>(node::chain_len(t->data));
  r->x = x;
  r->y = baseline;
  r->w = w;
  rt::gcvec_append_raw(block->runs, reinterpret_cast<uint64_t>(r));
  return r;
}

inline node::Chain* chain(const std::string& s) {
  return castest::chain(s);
}

// A value node standing for url(text), as a style's image fields hold it.
inline cv::Cv* url_value(const std::string& text) {
  cv::Cv* v = cv::cv_new(5).value;
  v->text = chain(text);
  return v;
}

inline std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// One command: kind letter, variant, rectangle, colour, and the fields
// that matter for the kind.
inline std::string show(const Cmd* c) {
  static const char* const kKinds[] = {"rect", "grad",   "border", "text", "shadow",
                                       "clip", "unclip", "img",    "push", "pop"};
  std::string s = (c->kind >= 0 && c->kind <= 9) ? kKinds[c->kind] : "?";
  if (c->variant != 0) s += "/" + std::to_string(c->variant);
  if (c->kind == display::kCmdText) {
    const box::TextRun* r = static_cast<const box::TextRun*>(c->payload.get());
    s += " @" + num(c->x) + "," + num(c->y);
    if (r != nullptr) s += " run " + num(r->x) + "," + num(r->y) + "+" + num(r->w);
  } else {
    s += " " + num(c->x) + "," + num(c->y) + " " + num(c->w) + "x" + num(c->h);
  }
  if (c->color != 0) {
    char b[16];
    std::snprintf(b, sizeof b, " #%08x", c->color);
    s += b;
  }
  if (c->opacity != 1.0) s += " a" + num(c->opacity);
  bool r = false;
  for (double v : c->radii) r = r || v != 0;
  if (r) {
    s += " r";
    for (int i = 0; i < 8; ++i) s += (i ? "," : "") + num(c->radii[i]);
  }
  if (c->kind == display::kCmdShadow) s += " b" + num(c->p1) + " s" + num(c->p2);
  return s;
}

inline std::string show(const DisplayList* l, uint64_t from = 0) {
  std::string s;
  for (uint64_t i = from; i < display::dl_count(l); ++i) {
    if (!s.empty()) s += "\n";
    s += show(display::dl_at(l, i));
  }
  return s;
}

}  // namespace pagefix
