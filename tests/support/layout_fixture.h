// Test fixtures for the box tree: parsing an HTML snippet into a document,
// giving every element a style of its own from its tag and a small "s"
// attribute (declarations like "display:flex;position:absolute;z:3"), and
// printing a box tree compactly.
//
// Compact form: one letter per box kind (B block, I inline, T text, X
// atomic inline, A anonymous block, F flex, G grid, K table), ":tag" for an
// element box, 'text' for a text box, '^' / '$' for generated ::before /
// ::after boxes, children in braces.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/driver.h"
#include "layout/box/box.h"
#include "lib/gc/vec.h"

namespace fixture {

using box::Box;
using cascade::Style;
using node::Node;

inline driver::ParseRun* parse_run() {
  static driver::ParseRun run;
  static bool ready = false;
  if (!ready) {
    driver::run_new(&run);
    driver::run_init(&run);
    ready = true;
  }
  return &run;
}

inline names::Names* names_of() {
  return driver::run_names(parse_run());
}

inline node::Document* parse(const std::string& html) {
  driver::ParseRun* r = parse_run();
  driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  driver::run_document_build(r);
  return driver::run_document(r);
}

inline std::string tag_of(const Node* n) {
  uint32_t atom = node::elem_name(n);
  const uint8_t* p = names::names_ptr(names_of(), atom);
  return p == nullptr
             ? std::string()
             : std::string(reinterpret_cast<const char*>(p), names::names_length(names_of(), atom));
}

inline std::string text_of(const node::Chain* c) {
  std::string s;
  uint64_t n = node::chain_len(c);
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t cp = node::chain_at(c, i);
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return s;
}

inline node::Chain* chain_of(const std::string& s) {
  node::Chain* c = node::chain_new().value;
  for (unsigned char ch : s) node::chain_push(c, ch);
  return c;
}

inline node::Chain* attr_text(const Node* e, const char* name) {
  uint32_t atom = names::names_find_bytes(names_of(), name, std::strlen(name));
  if (atom == 0) return nullptr;
  node::Attr* a = node::attr_find(e, atom, 0);
  return a == nullptr ? nullptr : a->value.get();
}

// Display code of a display keyword; 99 for an unknown one.
inline uint32_t display_code(const std::string& v) {
  static const char* const kNames[] = {"inline",
                                       "block",
                                       "inline-block",
                                       "none",
                                       "list-item",
                                       "flex",
                                       "inline-flex",
                                       "grid",
                                       "table",
                                       "table-row",
                                       "table-cell",
                                       "inline-table",
                                       "table-row-group",
                                       "table-header-group",
                                       "table-footer-group",
                                       "table-column",
                                       "table-column-group",
                                       "table-caption",
                                       "inline-grid",
                                       "contents"};
  for (uint32_t i = 0; i < 20; ++i) {
    if (v == kNames[i]) return i;
  }
  return 99;
}

inline uint32_t default_display(const std::string& tag) {
  static const char* const kBlock[] = {"html",   "body",    "div", "p",   "ul",
                                       "ol",     "section", "h1",  "h2",  "article",
                                       "header", "footer",  "nav", "main"};
  for (const char* t : kBlock) {
    if (tag == t) return 1;
  }
  static const char* const kNone[] = {"head", "script", "style", "title", "meta", "link"};
  for (const char* t : kNone) {
    if (tag == t) return 3;
  }
  if (tag == "li") return 4;
  if (tag == "table") return 8;
  if (tag == "tr") return 9;
  if (tag == "td" || tag == "th") return 10;
  if (tag == "tbody") return 12;
  if (tag == "thead") return 13;
  if (tag == "tfoot") return 14;
  if (tag == "col") return 15;
  if (tag == "colgroup") return 16;
  if (tag == "caption") return 17;
  return 0;
}

inline cv::Cv* string_value(const std::string& text) {
  cv::Cv* v = cv::cv_new(5).value;
  v->text = chain_of(text);
  return v;
}

// A generated-content style: "display:text".
inline Style* pseudo_style(Style* parent, const std::string& spec) {
  Style* s = cascade::style_initial().value;
  size_t colon = spec.find(':');
  s->display = display_code(spec.substr(0, colon));
  s->font_size = parent->font_size;
  s->text_transform = parent->text_transform;
  s->content = string_value(colon == std::string::npos ? "" : spec.substr(colon + 1));
  return s;
}

// Applies "name:value;name:value" to a style.
inline void apply_decls(Style* s, const std::string& decls) {
  size_t i = 0;
  while (i < decls.size()) {
    size_t end = decls.find(';', i);
    if (end == std::string::npos) end = decls.size();
    std::string d = decls.substr(i, end - i);
    i = end + 1;
    size_t colon = d.find(':');
    if (colon == std::string::npos) continue;
    std::string k = d.substr(0, colon);
    std::string v = d.substr(colon + 1);
    double num = std::atof(v.c_str());
    if (k == "display")
      s->display = display_code(v);
    else if (k == "position")
      s->position = v == "relative"   ? 1
                    : v == "absolute" ? 2
                    : v == "fixed"    ? 3
                    : v == "sticky"   ? 4
                                      : 0;
    else if (k == "float")
      s->float_ = v == "left" ? 1 : v == "right" ? 2 : 0;
    else if (k == "z") {
      s->z_index = num;
      s->z_index_auto = 0;
    } else if (k == "opacity")
      s->opacity = num;
    else if (k == "overflow")
      s->overflow = v == "hidden" ? 1 : v == "scroll" ? 2 : v == "auto" ? 3 : 0;
    else if (k == "contain")
      s->contain = static_cast<uint32_t>(num);
    else if (k == "blend")
      s->blend_mode = static_cast<uint32_t>(num);
    else if (k == "tt")
      s->text_transform = v == "upper" ? 1 : v == "lower" ? 2 : v == "cap" ? 3 : 0;
    else if (k == "height-pct") {
      s->lengths[13] = num;
      s->units[13] = cascade::kUnitPercent;
    } else if (k == "font-size")
      s->font_size = num;
    else if (k == "scale") {
      cascade::TxSide* t = cascade::style_tx_fresh(s);
      t->kinds[0] = 2;
      t->args[0] = num;
      t->args[1] = num;
      s->transform_count = 1;
      s->has_transform = 1;
    }
  }
}

// Gives every element of the subtree a style of its own.
inline void style_tree(Node* n, Style* parent, rt::GcMap* map) {
  for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    Style* s = cascade::style_initial().value;
    s->display = default_display(tag_of(c));
    if (parent != nullptr) {
      s->font_size = parent->font_size;
      s->text_transform = parent->text_transform;
    }
    node::Chain* a = attr_text(c, "s");
    if (a != nullptr) apply_decls(s, text_of(a));
    node::Chain* bf = attr_text(c, "bf");
    if (bf != nullptr) s->before_style = pseudo_style(s, text_of(bf));
    node::Chain* af = attr_text(c, "af");
    if (af != nullptr) s->after_style = pseudo_style(s, text_of(af));
    rt::gcmap_set(map, reinterpret_cast<uint64_t>(c), reinterpret_cast<uint64_t>(s));
    style_tree(c, s, map);
    if (node::Fragment* f = node::elem_content_read(c)) style_tree(f, s, map);
  }
}

inline rt::GcMap* styles_for(Node* doc) {
  rt::GcMap* map = rt::gcmap_new(true, true).map;
  style_tree(doc, nullptr, map);
  return map;
}

inline Style* style_in(rt::GcMap* map, const Node* n) {
  return reinterpret_cast<Style*>(rt::gcmap_get(map, reinterpret_cast<uint64_t>(n), 0));
}

// The first element with that tag in pre-order.
inline Node* find(Node* n, const std::string& tag) {
  for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (node::node_is_elem(c) && tag_of(c) == tag) return c;
    Node* r = find(c, tag);
    if (r != nullptr) return r;
  }
  return nullptr;
}

inline std::string dump(const Box* b) {
  if (b == nullptr) return "null";
  static const char kLetters[] = "BITXAF?GK";
  std::string s(1, (b->kind >= 0 && b->kind <= 8) ? kLetters[b->kind] : '?');
  if ((b->flags & box::kFlagBefore) != 0) s += '^';
  if ((b->flags & box::kFlagAfter) != 0) s += '$';
  const Node* n = b->node;
  if (n != nullptr && n->kind == node::kElement) s += ":" + tag_of(n);
  if (n != nullptr && n->kind == node::kText)
    s += "'" + text_of(static_cast<const node::Text*>(n)->data) + "'";
  uint64_t k = box::box_kids(b);
  if (k > 0) {
    s += "{";
    for (uint64_t i = 0; i < k; ++i) {
      if (i > 0) s += " ";
      s += dump(box::box_kid(b, i));
    }
    s += "}";
  }
  return s;
}

// The first box in pre-order whose element has that tag.
inline Box* box_of(Box* b, const std::string& tag) {
  if (b == nullptr) return nullptr;
  if (b->node != nullptr && b->node->kind == node::kElement && tag_of(b->node) == tag) return b;
  uint64_t k = box::box_kids(b);
  for (uint64_t i = 0; i < k; ++i) {
    Box* r = box_of(box::box_kid(b, i), tag);
    if (r != nullptr) return r;
  }
  return nullptr;
}

}  // namespace fixture
