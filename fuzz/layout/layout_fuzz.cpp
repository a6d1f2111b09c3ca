// Document layout of generated pages: the input bytes choose a tree of up
// to 48 elements with random display types, positions, sizes (huge,
// negative, percentages, sizing keywords, calc() that overflows to infinity
// or NaN) and flex, grid and table properties. The page is laid out as a
// document: after two warm-up layouts, once in one go and once in time
// slices whose budget runs out at every check; every box must have finite
// geometry and both layouts must agree.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "font/select/metrics.h"
#include "fuzz_support.h"
#include "layout/flow/document.h"
#include "layout/flow/entry.h"
#include "support/layout_pages.h"

namespace {

const char* const kDisplay[] = {"block",
                                "inline",
                                "inline-block",
                                "flex",
                                "inline-flex",
                                "grid",
                                "inline-grid",
                                "table",
                                "table-row",
                                "table-cell",
                                "table-caption",
                                "table-row-group",
                                "none",
                                "contents",
                                "list-item",
                                "table-header-group",
                                "table-footer-group",
                                "table-column",
                                "flow-root",
                                "block"};
const char* const kPosition[] = {"static", "relative", "absolute", "fixed", "sticky"};
const char* const kLength[] = {"auto",
                               "0",
                               "10px",
                               "37.5px",
                               "50%",
                               "-20px",
                               "1e30px",
                               "min-content",
                               "max-content",
                               "fit-content",
                               "calc(50% - 10px)",
                               "calc(1e308px * 10 - 1e308px * 10)",
                               "100px",
                               "3px",
                               "100%",
                               "calc(1e308px * 10)"};
const char* const kProperty[] = {"width",        "height",     "min-width",      "max-width",
                                 "min-height",   "max-height", "margin-left",    "margin-top",
                                 "margin-right", "margin",     "padding",        "left",
                                 "top",          "right",      "bottom",         "flex-basis",
                                 "gap",          "row-gap",    "border-spacing", "border-width"};
const char* const kDeclaration[] = {
    "flex-direction:column",
    "flex-direction:row-reverse",
    "flex-direction:column-reverse",
    "flex-wrap:wrap",
    "flex-wrap:wrap-reverse",
    "flex-grow:1",
    "flex-grow:1e30",
    "flex-shrink:0",
    "flex-shrink:3",
    "order:-1",
    "order:2",
    "justify-content:center",
    "justify-content:space-between",
    "justify-content:space-evenly",
    "justify-content:end",
    "align-items:baseline",
    "align-items:center",
    "align-items:flex-end",
    "align-self:stretch",
    "align-content:space-around",
    "align-content:center",
    "margin:auto",
    "margin-left:auto",
    "overflow:hidden",
    "box-sizing:border-box",
    "aspect-ratio:2",
    "float:left",
    "float:right",
    "clear:both",
    "contain:paint",
    "margin-trim:block",
    "scrollbar-gutter:stable",
    "white-space:nowrap",
    "grid-template-columns:100px 1fr 2fr",
    "grid-template-columns:repeat(auto-fill,minmax(30px,1fr))",
    "grid-template-columns:repeat(auto-fit,40px)",
    "grid-template-columns:[a] minmax(10px,auto) [b] fit-content(50px) [c]",
    "grid-template-columns:subgrid",
    "grid-template-rows:repeat(3,20px) auto",
    "grid-template-areas:'x x y' 'z z y'",
    "grid-auto-flow:dense",
    "grid-auto-flow:column",
    "grid-auto-rows:minmax(5px,auto)",
    "grid-auto-columns:1fr 20px",
    "grid-column:span 2",
    "grid-column:2 / -1",
    "grid-row:span 3",
    "grid-column:-5",
    "grid-area:x",
    "grid-column:b / c",
    "grid-row:1000",
    "justify-self:center",
    "justify-items:end",
    "table-layout:fixed",
    "border-collapse:collapse",
    "caption-side:bottom",
    "vertical-align:middle",
    "vertical-align:bottom",
    "line-height:0",
    "font-size:0",
    "font-size:1e6px",
};

template <size_t N>
const char* pick(const char* const (&table)[N], uint8_t b) {
  return table[b % N];
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t next() { return at < size ? data[at++] : 0; }
};

// One element with its rule; children follow while the bytes say so.
void element(Reader* r, int depth, int* count, std::string* html, std::string* css) {
  int id = (*count)++;
  std::string cls = "e" + std::to_string(id);
  std::string rule = "." + cls + "{display:" + pick(kDisplay, r->next()) +
                     ";position:" + pick(kPosition, r->next());
  int decls = r->next() % 6;
  for (int i = 0; i < decls; ++i) {
    uint8_t b = r->next();
    if (b & 1) {
      rule += std::string(";") + pick(kProperty, b >> 1) + ":" + pick(kLength, r->next());
    } else {
      rule += std::string(";") + pick(kDeclaration, b >> 1);
    }
  }
  *css += rule + "}";
  uint8_t a = r->next();
  std::string attrs;
  if (a & 1) attrs += " colspan=" + std::to_string(a >> 5);
  if (a & 2) attrs += " rowspan=" + std::to_string((a >> 2) & 7);
  *html += "<div class=" + cls + attrs + ">";
  if (a & 4) *html += (a & 8) ? "x xx" : "xxxxxxx x";
  while (r->more() && *count < 48 && depth < 12 && (r->next() & 3) != 0) {
    element(r, depth + 1, count, html, css);
  }
  *html += "</div>";
}

bool finite_tree(const box::Box* b) {
  for (double v : {b->x, b->y, b->w, b->h, b->static_x, b->static_y}) {
    if (!std::isfinite(v)) return false;
  }
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    if (!finite_tree(box::box_kid(b, i))) return false;
  }
  return true;
}

void geometry(const box::Box* b, std::vector<double>* out) {
  out->insert(out->end(), {b->x, b->y, b->w, b->h});
  for (uint64_t i = 0; i < box::box_kids(b); ++i) geometry(box::box_kid(b, i), out);
}

metrics::FontSet* font_set() {
  static metrics::FontSet* set = [] {
    auto* s = new metrics::FontSet();
    metrics::fontset_new(s);
    return s;
  }();
  return set;
}

void no_op() {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r = {data, size};
  std::string html, css = "body{font:10px/1 sans-serif}";
  int count = 0;
  while (r.more() && count < 48) element(&r, 0, &count, &html, &css);
  box::Box* root = layoutpages::build_page(html, css, reinterpret_cast<uint64_t>(font_set()));
  if (root == nullptr) return 0;
  double vw = 100 + (size % 7) * 150, vh = 600;

  flow::fl_slice_budget(0);
  fuzz::trap_unless(flow::relayout_document(root, vw, vh) == 0);
  fuzz::trap_unless(finite_tree(root));
  // Both compared layouts start from the state an earlier layout left (the
  // inline memo notes, then stores; intrinsic widths are cached).
  fuzz::trap_unless(flow::relayout_document(root, vw, vh) == 0);
  fuzz::trap_unless(flow::relayout_document(root, vw, vh) == 0);
  std::vector<double> plain;
  geometry(root, &plain);

  // Sliced: every eighth check finds the slice spent.
  flow::fl_slice_budget(1);
  flow::fl_between_fn(no_op);
  flow::fl_slice_start();
  flow::fl_slices()->slice_t0 = 0;
  uint32_t st = flow::relayout_document(root, vw, vh);
  flow::fl_slice_budget(0);
  flow::fl_between_fn(nullptr);
  fuzz::trap_unless(st == 0);
  std::vector<double> sliced;
  geometry(root, &sliced);
  fuzz::trap_unless(sliced.size() == plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    fuzz::trap_unless(sliced[i] == plain[i] || (std::isnan(sliced[i]) && std::isnan(plain[i])));
  }
  return 0;
}
