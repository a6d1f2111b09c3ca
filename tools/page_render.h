// The static render of one HTML document, shared by the page-render test
// driver, its fuzz target and its benchmark: parse (UTF-8), cascade with
// the user-agent sheet, the document's <style> sheets and style attributes,
// box-tree construction, document layout at the viewport size, stamps, the
// display list of the viewport band, and the painter into a canvas of the
// viewport size, on the page font set the browser builds: the UI face, the script
// fallback fonts and the system faces, with Ahem installed as a page font of
// family "Ahem" when the shared test data is present.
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
#include "font/select/fallback.h"
#include "font/select/metrics.h"
#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "layout/flow/document.h"
#include "lib/gc/heap.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"
#include "std/text/mem.h"

namespace page_render {

inline constexpr uint32_t kPageWhite = 0xFFFFFFFFu;
inline constexpr uint64_t kMaxInput = 64ull << 20;

inline constexpr const char* kUiFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kAhemFace = TAVREL_SHARED_DATA "/fonts/ahem/Ahem.ttf";

// The page font set, built in the order the browser builds it: the UI face
// as face 0, every script fallback font as a fallback face, then the system
// faces (DejaVu, Liberation and Noto Sans Mono from their Debian packages).
// Ahem follows as a page font. The font bytes stay mapped for the process.
struct Fonts {
  std::unique_ptr<metrics::FontSet> set{new metrics::FontSet};
  Fonts() {
    fallback::sysfaces_init();
    fallback::fallback_init(nullptr);
    metrics::fontset_new(set.get());
    uint8_t* bytes = nullptr;
    uint64_t n = 0;
    if (fallback::fb_read(kUiFace, &bytes, &n) && metrics::fontset_load(set.get(), bytes, n)) {
      fallback::fallback_add_all(set.get());
      fallback::sysfaces_add_all(set.get());
    }
    if (fallback::fb_read(kAhemFace, &bytes, &n)) {
      metrics::fontset_add_var(set.get(), bytes, n, metrics::family_hash_ascii("ahem", 4),
                               metrics::kGenNone, 400, 400, 0, 0, 0, 16);
    }
  }
  // A hash of every face's bytes and description: pictures are comparable
  // between runs only when it is the same.
  uint64_t fingerprint() const {
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](uint64_t v) {
      for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 255)) * 0x100000001B3ull;
    };
    uint64_t count = metrics::fontset_count(set.get());
    mix(count);
    for (uint64_t i = 0; i < count; ++i) {
      const metrics::FontFace* f = metrics::fontset_face(set.get(), i);
      mix(f->family), mix(static_cast<uint32_t>(f->generic)), mix(f->weight);
      mix(static_cast<uint32_t>(f->italic)), mix(f->font.length);
      for (uint64_t j = 0; j < f->font.length; ++j) h = (h ^ f->font.data[j]) * 0x100000001B3ull;
    }
    return h;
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

inline cascade::Rule* collect(names::Names* names, cv::Cv* sheet, int32_t origin, uint32_t order,
                              uint32_t* next, double width, double height) {
  if (sheet == nullptr) return nullptr;
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  cascade::Media m;
  cascade::media_new(&m, width, height);
  cascade::Result<cascade::Rule> r =
      cascade::collect_rules_media(sheet, origin, order, names, &scratch, next, &m);
  mem::cp_free(&scratch);
  return r.status == 0 ? r.value : nullptr;
}

// The rules of the user-agent sheet, parsed and collected once per process
// over a names table that every page shares, as the browser keeps them; made
// again when the viewport size changes or the shared table has grown large.
struct UaRules {
  names::Names names;
  gc::Global<cascade::Rule> head, tail;
  uint32_t next = 0;
  double width = -1, height = -1;
  bool ready = false;
};
inline constexpr uint64_t kSharedNamesLimit = 65536;

inline UaRules* ua_rules(double width, double height) {
  static UaRules ua;
  if (ua.ready && ua.width == width && ua.height == height &&
      names::names_count(&ua.names) <= kSharedNamesLimit) {
    return &ua;
  }
  if (ua.ready) names::names_free(&ua.names);
  ua.ready = false;
  names::names_new(&ua.names);
  if (!names::names_init(&ua.names)) return nullptr;
  uint32_t next = 0;
  cascade::Rule* head =
      collect(&ua.names, parse_css(ua_sheet(), cv::parse_stylesheet), 0, 0, &next, width, height);
  cascade::Rule* tail = head;
  while (tail != nullptr && tail->next.get() != nullptr) tail = tail->next;
  ua.head = head;
  ua.tail = tail;
  ua.next = next;
  ua.width = width;
  ua.height = height;
  ua.ready = true;
  return &ua;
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

// Parses, styles, builds and lays out the document at the viewport size on
// the font set, with the stamps painting needs; the root box, or null when
// the document could not be parsed or styled. The caller keeps the root in
// a local (the box tree is collected) and the page until it is done with
// the tree, then calls page_free.
inline box::Box* build_page(Page* pg, const uint8_t* html, uint64_t n, metrics::FontSet* fonts,
                            double width, double height) {
  UaRules* ua = ua_rules(width, height);
  driver::ParseRun* run = driver::run_new(&pg->run);
  if (ua == nullptr || !driver::run_init(run)) return nullptr;
  driver::run_set_names(run, &ua->names);
  driver::run_text_out_bytes(run, html, n);
  bool ok = driver::run_document_build(run) == driver::kBuildOk;
  node::Document* doc = ok ? driver::run_document(run) : nullptr;
  if (doc == nullptr) return nullptr;
  pg->names = driver::run_names(run);
  pg->style_atom = names::names_of_bytes(pg->names, "style", 5);
  pg->id_style = pg->style_atom;
  cascade::layer_reset();
  // The page's own rules follow the user-agent rules, cut from the last page's.
  uint32_t next = ua->next;
  cascade::Rule* head = ua->head;
  cascade::Rule* tail = ua->tail;
  if (tail != nullptr) tail->next = nullptr;
  std::u32string author;
  style_sheets(pg, doc, 0, &author);
  cascade::append_chain(
      &head, &tail,
      collect(pg->names, parse_css(author, cv::parse_stylesheet), 2, next, &next, width, height));
  rt::GcMap* map = rt::gcmap_new(false, true).map;
  if (map == nullptr) return nullptr;
  sel::MatchCtx ctx;
  sel::ctx_new(&ctx, pg->names);
  sel::ctx_init(&ctx);
  std::unique_ptr<cascade::WinnerTable> t(new cascade::WinnerTable);
  cascade::winner_new(t.get());
  bool styled = style_tree(pg, doc, cascade::style_root().value, head, &ctx, t.get(), map, 0);
  sel::ctx_free(&ctx);
  if (!styled) return nullptr;
  box::Box* root = build::build_document(doc, map, cascade::style_root().value, pg->names).value;
  if (root == nullptr) return nullptr;
  box::box_stamp_font(root, reinterpret_cast<uint64_t>(fonts));
  box::box_stamp_alpha(root, 1.0);
  flow::layout_document(root, width, height);
  box::box_stamp_transform(root, box::kIdentity);
  box::box_stamp_clip2(root, box::kNoClipRect, box::kNoClipRect, box::kNoClipRect);
  return root;
}

inline void page_free(Page* pg) {
  driver::run_free(&pg->run);
}

// Renders the document into the painter (already sized to the viewport);
// false when the document could not be parsed or styled.
inline bool render(const uint8_t* html, uint64_t n, painter::Painter* p, metrics::FontSet* fonts,
                   uint64_t* commands = nullptr) {
  double width = static_cast<double>(p->canvas.width);
  double height = static_cast<double>(p->canvas.height);
  std::unique_ptr<Page> pg(new Page);
  box::Box* root = build_page(pg.get(), html, n, fonts, width, height);
  canvas::canvas_clear(&p->canvas, kPageWhite);
  if (root == nullptr) {
    page_free(pg.get());
    return false;
  }
  display::Result<display::DisplayList> list =
      display::build_display_list_band(root, kPageWhite, width, height, 0, height);
  painter::painter_set_font(p, fonts);
  uint64_t ran = list.status == 0 ? painter::painter_run(p, list.value) : 0;
  if (commands != nullptr) *commands = ran;
  page_free(pg.get());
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
