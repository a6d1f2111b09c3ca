// The static render of one HTML document, shared by the page-render test
// driver, its fuzz target and its benchmark: parse (UTF-8), cascade with
// the user-agent sheet, the document's <style> sheets and style attributes,
// box-tree construction, layout, stamps, the whole-page display list, and
// the painter into a canvas of the viewport size.
//
// Layout is a temporary step (layout_page_pending): the layout entry of the
// document is not part of this build yet, so every box keeps the empty
// geometry construction gives it and only the canvas background paints.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/rules.h"
#include "css/cascade/ua_sheet.h"
#include "css/cascade/ua_textarea.h"
#include "css/queries/media.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/parser/driver.h"
#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"
#include "std/text/mem.h"

namespace page_render {

inline constexpr uint32_t kPageWhite = 0xFFFFFFFFu;
inline constexpr uint64_t kMaxInput = 64ull << 20;

// The pinned faces: DejaVu Sans, Serif and Sans Mono from the system, and
// Ahem from the shared test data when present.
struct Fonts {
  std::vector<std::vector<uint8_t>> files;
  std::unique_ptr<painter::FontSet> set{new painter::FontSet};
  Fonts() {
    painter::fontset_new(set.get());
    static const char* const kPaths[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        TAVREL_SHARED_DATA "/fonts/ahem/Ahem.ttf",
    };
    files.reserve(4);
    for (const char* path : kPaths) {
      std::vector<uint8_t> b;
      if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
        std::fclose(f);
      }
      if (b.empty()) continue;
      files.push_back(std::move(b));
      painter::fontset_add(set.get(), files.back().data(), files.back().size());
    }
  }
};

// CSS text (code points) through the tokenizer and a parser entry.
inline cv::Cv* parse_css(const std::u32string& text, cv::Result<cv::Cv> (*entry)(cv::Cursor*)) {
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(text.data()), text.size());
  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Result<cv::Cv> r = entry(&c);
  tok::tokens_free(&t);
  return r.status == 0 ? r.value : nullptr;
}

inline std::u32string chain_text(const node::Chain* c) {
  std::u32string s;
  uint64_t n = node::chain_len(c);
  s.reserve(n);
  for (uint64_t i = 0; i < n; ++i) s += static_cast<char32_t>(node::chain_at(c, i));
  return s;
}

// The whole user-agent sheet as the application assembles it.
inline std::u32string ua_sheet() {
  static const char kJoin[] =
      "input,select,textarea{overflow:hidden;white-space:nowrap} input[type=hidden]{display:none} "
      "select{max-width:100%} details:not([open])>*{display:none} "
      "details:not([open])>summary{display:block} dialog:not([open]){display:none}";
  mem::MemBuf b;
  mem::buf_new(&b);
  ua_data::ua_bytes(&b);
  mem::buf_push_bytes(&b, kJoin, sizeof kJoin - 1);
  ua_textarea::ua_textarea_bytes(&b);
  std::u32string s(b.data, b.data + b.len);
  mem::buf_free(&b);
  return s;
}

// Everything one render keeps alive between its steps.
struct Page {
  driver::ParseRun run;
  names::Names* names = nullptr;
  uint32_t style_atom = 0, id_style = 0;
};

inline cascade::Rule* collect(Page* pg, const std::u32string& css, int32_t origin, uint32_t order,
                              uint32_t* next, double width, double height) {
  cv::Cv* sheet = parse_css(css, cv::parse_stylesheet);
  if (sheet == nullptr) return nullptr;
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  cascade::Media m;
  cascade::media_new(&m, width, height);
  cascade::Result<cascade::Rule> r =
      cascade::collect_rules_media(sheet, origin, order, pg->names, &scratch, next, &m);
  mem::cp_free(&scratch);
  return r.status == 0 ? r.value : nullptr;
}

// The text of every <style> element, in document order.
inline void style_sheets(Page* pg, node::Node* n, uint32_t depth, std::u32string* out) {
  for (node::Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    if (node::elem_name(c) == pg->style_atom) {
      for (node::Node* t = c->first_child; t != nullptr; t = t->next_sibling) {
        if (t->kind == node::kText) *out += chain_text(static_cast<node::Text*>(t)->data.get());
      }
      *out += U"\n";
    }
    if (depth < 512) style_sheets(pg, c, depth + 1, out);
  }
}

inline bool style_tree(Page* pg, node::Node* n, cascade::Style* parent, cascade::Rule* chain,
                       sel::MatchCtx* ctx, cascade::WinnerTable* t, rt::GcMap* out,
                       uint32_t depth) {
  for (node::Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    rt::GcVec* decls = nullptr;
    if (node::Chain* v = node::attr_value(c, pg->id_style, 0)) {
      cv::Cv* block = parse_css(chain_text(v), cv::parse_component_value_list);
      if (block != nullptr) decls = cascade::parse_inline_declarations(block).value;
    }
    cascade::Result<cascade::Style> s =
        cascade::cascade_elem_inline(chain, c, parent, ctx, t, decls);
    if (s.status != 0) return false;
    if (rt::gcmap_set(out, reinterpret_cast<uint64_t>(c), reinterpret_cast<uint64_t>(s.value))
            .status != 0) {
      return false;
    }
    // Deeper elements inherit from the deepest styled ancestor.
    if (depth < 512 && !style_tree(pg, c, s.value, chain, ctx, t, out, depth + 1)) return false;
  }
  return true;
}

// Temporary layout step: the document's layout entry is not in this build,
// so this lays out nothing and every box keeps its empty geometry.
inline void layout_page_pending(box::Box*, double, double) {}

// Renders the document into the painter (already sized to the viewport);
// false when the document could not be parsed or styled.
inline bool render(const uint8_t* html, uint64_t n, painter::Painter* p, painter::FontSet* fonts,
                   uint64_t* commands = nullptr) {
  double width = static_cast<double>(p->canvas.width);
  double height = static_cast<double>(p->canvas.height);
  std::unique_ptr<Page> pg(new Page);
  driver::ParseRun* run = driver::run_new(&pg->run);
  if (!driver::run_init(run)) return false;
  driver::run_text_out_bytes(run, html, n);
  bool ok = driver::run_document_build(run) == driver::kBuildOk;
  node::Document* doc = ok ? driver::run_document(run) : nullptr;
  pg->names = driver::run_names(run);
  pg->style_atom = names::names_of_bytes(pg->names, "style", 5);
  pg->id_style = pg->style_atom;
  box::Box* root = nullptr;
  if (doc != nullptr) {
    cascade::layer_reset();
    uint32_t next = 0;
    cascade::Rule* head = nullptr;
    cascade::Rule* tail = nullptr;
    cascade::append_chain(&head, &tail, collect(pg.get(), ua_sheet(), 0, 0, &next, width, height));
    std::u32string author;
    style_sheets(pg.get(), doc, 0, &author);
    cascade::append_chain(&head, &tail, collect(pg.get(), author, 2, next, &next, width, height));
    rt::GcMap* map = rt::gcmap_new(false, true).map;
    sel::MatchCtx ctx;
    sel::ctx_new(&ctx, pg->names);
    sel::ctx_init(&ctx);
    std::unique_ptr<cascade::WinnerTable> t(new cascade::WinnerTable);
    cascade::winner_new(t.get());
    bool styled = map != nullptr && style_tree(pg.get(), doc, cascade::style_root().value, head,
                                               &ctx, t.get(), map, 0);
    sel::ctx_free(&ctx);
    if (styled)
      root = build::build_document(doc, map, cascade::style_root().value, pg->names).value;
  }
  canvas::canvas_clear(&p->canvas, kPageWhite);
  if (root == nullptr) {
    driver::run_free(run);
    return false;
  }
  layout_page_pending(root, width, height);
  box::box_stamp_alpha(root, 1.0);
  box::box_stamp_transform(root, box::kIdentity);
  box::box_stamp_clip(root, -1e9, -1e9, 1e9, 1e9);
  display::Result<display::DisplayList> list =
      display::build_display_list(root, kPageWhite, width, height);
  p->fonts = fonts;
  uint64_t ran = list.status == 0 ? painter::painter_run(p, list.value) : 0;
  if (commands != nullptr) *commands = ran;
  driver::run_free(run);
  return true;
}

// The canvas as a binary PPM (P6): premultiplied pixels over white.
inline std::string ppm(const painter::Painter* p) {
  const canvas::Canvas* c = &p->canvas;
  std::string out = "P6\n" + std::to_string(c->width) + " " + std::to_string(c->height) + "\n255\n";
  out.reserve(out.size() + c->width * c->height * 3);
  for (uint64_t i = 0; i < c->width * c->height; ++i) {
    uint32_t v = c->pixels[i];
    uint32_t a = v >> 24, inv = 255 - a;
    for (int s = 0; s < 24; s += 8) {
      uint32_t ch = ((v >> s) & 255) + (inv * 255 + 127) / 255;
      out += static_cast<char>(ch > 255 ? 255 : ch);
    }
  }
  return out;
}

}  // namespace page_render
