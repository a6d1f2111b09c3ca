// The page that the paint benchmarks share: the largest document of the
// HTML corpus in ../shared/data (else a generated page), parsed, styled by
// the cascade with the user-agent sheet and a small page sheet of
// backgrounds, borders, radii and shadows, and built into a box tree once.
// Layout is not available to the benchmarks, so the geometry is generated:
// every leaf box is one 18-px row below the one before, containers span
// their children, and each text box gets one run on its block.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/rules.h"
#include "css/cascade/ua_sheet.h"
#include "css/cascade/ua_textarea.h"
#include "css/cascade/winner.h"
#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "paint/display/display.h"
#include "std/text/mem.h"
#include "support/css_text.h"
#include "support/layout_fixture.h"

namespace page_tree {

using box::Box;
using cascade::Style;

using box::Box;
using cascade::Style;

inline const char kPageCss[] =
    "div,section,article,header,footer,nav,main{background:#f4f4f4;border:1px solid #ccc}"
    "p{color:#222} h1,h2,h3{background:#eef;border-radius:4px;box-shadow:0 1px 2px rgba(0,0,0,.3)}"
    "a{text-decoration:underline;color:#00e} table{border:1px solid #999} td,th{border:1px solid "
    "#ddd}"
    "pre,code{background:#f0f0f0;border-radius:3px} li{outline:0 none}";

inline std::string generated_page() {
  std::string page = "<!DOCTYPE html><html><body>\n";
  std::string block =
      "<div><h2>Title of the entry</h2><p>Some <b>bold</b>, <i>italic</i> text and <a "
      "href=\"/x\">a link</a>."
      "</p><ul><li>One<li>Two</ul><table><tr><td>1<td>2</tr></table><pre><code>x = "
      "1</code></pre></div>\n";
  while (page.size() < (4u << 20)) page += block;
  return page + "</body></html>\n";
}

// The largest corpus document by its size on disk, read once.
inline std::string largest_page() {
  std::string path;
  std::uintmax_t size = 0;
  for (const std::string& f : bench_support::corpus_files("html", ".html")) {
    std::error_code ec;
    std::uintmax_t n = std::filesystem::file_size(f, ec);
    if (!ec && n > size) size = n, path = f;
  }
  return path.empty() ? generated_page() : bench_support::read_file(path);
}

inline cascade::Rule* rules_of(const std::string& css, int32_t origin, uint32_t order,
                               uint32_t* next) {
  cv::Cv* sheet = css_text::parse(css, cv::parse_stylesheet).value;
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  cascade::Media m;
  cascade::media_new(&m, 800, 600);
  cascade::Rule* r =
      cascade::collect_rules_media(sheet, origin, order, fixture::names_of(), &scratch, next, &m)
          .value;
  mem::cp_free(&scratch);
  return r;
}

inline void style_tree(node::Node* n, Style* parent, cascade::Rule* chain, sel::MatchCtx* ctx,
                       cascade::WinnerTable* t, rt::GcMap* out, uint32_t depth) {
  if (depth > 1000) return;
  for (node::Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    Style* s = cascade::cascade_elem_inline(chain, c, parent, ctx, t, nullptr).value;
    rt::gcmap_set(out, reinterpret_cast<uint64_t>(c), reinterpret_cast<uint64_t>(s));
    style_tree(c, s, chain, ctx, t, out, depth + 1);
  }
}

// Generated geometry; returns the y below the box.
inline double place(Box* b, Box* block, double x, double y, double w, uint32_t depth) {
  b->x = x;
  b->y = y;
  b->w = w;
  if (b->kind == box::kTextBox) {
    b->h = 18;
    node::Text* t = static_cast<node::Text*>(b->node.get());
    if (block != nullptr && t != nullptr) {
      if (block->runs.get() == nullptr) block->runs = rt::gcvec_new().vec;
      box::TextRun* r = box::textrun_new(b, b->style).value;
      r->start = 0;
      r->end =
          static_cast<int32_t>(node::chain_len(t->data) > 100 ? 100 : node::chain_len(t->data));
      r->x = x;
      r->y = y + 14;
      r->w = 7.0 * r->end < w ? 7.0 * r->end : w;
      rt::gcvec_append_raw(block->runs, reinterpret_cast<uint64_t>(r));
    }
    return y + 18;
  }
  if (b->kind != box::kInline) block = b;
  const Style* s = b->style;
  double bw = s != nullptr && s->border_styles[0] > 1 ? s->lengths[8] : 0;
  b->border_top = b->border_right = b->border_bottom = b->border_left = bw;
  double in = depth < 40 ? 4 : 0;
  double cy = y + bw;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i)
    cy = place(box::box_kid(b, i), block, x + in, cy, w - 2 * in, depth + 1);
  b->h = (n == 0 ? 18 : cy - y) + bw;
  return y + b->h;
}

inline Box* page_tree() {
  static Box* root = nullptr;
  if (root != nullptr) return root;
  node::Document* doc = fixture::parse(largest_page());
  cascade::layer_reset();
  mem::MemBuf ua;
  mem::buf_new(&ua);
  ua_data::ua_bytes(&ua);
  ua_textarea::ua_textarea_bytes(&ua);
  uint32_t next = 0;
  cascade::Rule* head = nullptr;
  cascade::Rule* tail = nullptr;
  cascade::append_chain(
      &head, &tail, rules_of(std::string(reinterpret_cast<char*>(ua.data), ua.len), 0, 0, &next));
  mem::buf_free(&ua);
  cascade::append_chain(&head, &tail, rules_of(kPageCss, 2, next, &next));
  rt::GcMap* map = rt::gcmap_new(false, true).map;
  sel::MatchCtx ctx;
  sel::ctx_new(&ctx, fixture::names_of());
  sel::ctx_init(&ctx);
  std::unique_ptr<cascade::WinnerTable> t(new cascade::WinnerTable);
  cascade::winner_new(t.get());
  style_tree(doc, cascade::style_root().value, head, &ctx, t.get(), map, 0);
  sel::ctx_free(&ctx);
  root = build::build_document(doc, map, cascade::style_root().value, fixture::names_of()).value;
  place(root, nullptr, 0, 0, 800, 0);
  box::box_stamp_alpha(root, 1.0);
  box::box_stamp_transform(root, box::kIdentity);
  box::box_stamp_clip(root, -1e9, -1e9, 1e9, 1e9);
  static void* keep = nullptr;
  keep = root;
  rt::gc_root_register(&keep, sizeof keep);
  return root;
}

}  // namespace page_tree
