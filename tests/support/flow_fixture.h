// Layout fixtures: an HTML page with its style sheet is parsed, cascaded
// under the user-agent sheet, built into a box tree, given a font set with
// the pinned test faces (Ahem under the family name "Ahem", DejaVu Sans under
// "DejaVu Sans") and laid out at a viewport width; helpers find boxes by
// element id and give their border boxes, lines and text runs in page
// coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "layout/box/font.h"
#include "layout/box/stamp.h"
#include "layout/flow/flow.h"
#include "support/cascade_support.h"
#include "support/font_set.h"
#include "support/page_layout.h"

namespace flowtest {

using box::Box;
using node::Node;

// The test faces: Ahem first (when present), then DejaVu Sans. Lives for
// the process: the caches of font selection are keyed by its address.
struct TestFonts {
  testfont::Faces faces;
  bool ahem = false;
  bool dejavu = false;
  TestFonts() {
    ahem = faces.add_file(testfont::ahem_path(), testfont::hash("ahem"), metrics::kGenSansSerif);
    dejavu = faces.add_file(testfont::dejavu_sans_path(), testfont::hash("dejavu sans"),
                            metrics::kGenSansSerif);
  }
};

inline TestFonts& fonts() {
  static TestFonts* f = new TestFonts();
  return *f;
}

// Skips the calling test when Ahem is not available.
#define NEED_AHEM()                                                            \
  do {                                                                         \
    if (!flowtest::fonts().ahem)                                               \
      GTEST_SKIP() << "needs the Ahem test font at " << testfont::ahem_path(); \
  } while (0)

#define NEED_DEJAVU()                                                                       \
  do {                                                                                      \
    if (!flowtest::fonts().dejavu) GTEST_SKIP() << "needs DejaVu Sans (fonts-dejavu-core)"; \
  } while (0)

struct Page {
  node::Document* doc;
  Box* root;
  uint32_t status;
};

// Cascades, builds and lays out a document.
inline Page layout_doc(node::Document* doc, const std::string& css, double width = 800,
                       double height = 600) {
  Page p = {doc, nullptr, 0};
  cascade::Rule* chain = pagelayout::rules(castest::names(), castest::ua_sheet_text(), css);
  if (chain == nullptr) {
    p.status = 98;
    return p;
  }
  rt::GcMap* map = pagelayout::cascade_doc(doc, chain, castest::names());
  box::Result<Box> r = pagelayout::build(doc, map, castest::names(), fonts().faces.handle());
  p.root = r.value;
  if (p.root == nullptr) {
    p.status = r.status == 0 ? 99 : r.status;
    return p;
  }
  p.status = pagelayout::layout(p.root, width, height, false);
  return p;
}

// Parses, cascades, builds and lays out a page.
inline Page layout_page(const std::string& html, const std::string& css, double width = 800,
                        double height = 600) {
  return layout_doc(castest::build(html), css, width, height);
}

// Lays the page out again (same tree) at a width.
inline uint32_t relayout(Page* p, double width, double height = 600) {
  return pagelayout::layout(p->root, width, height, true);
}

// Lays the page out again without resetting its geometry first (as a
// partial relayout does).
inline uint32_t relayout_keep(Page* p, double width, double height = 600) {
  return pagelayout::layout(p->root, width, height, false);
}

inline bool has_id(const Node* n, const std::string& id) {
  if (n == nullptr || !node::node_is_elem(n)) return false;
  node::Attr* a = node::attr_find(n, castest::atom("id"), 0);
  return a != nullptr && castest::text_of(a->value) == id;
}

// A box and the page position of its parent's content box.
struct Found {
  Box* box;
  double ox;  // page x of the content box the box's x is relative to
  double oy;
};

inline bool find_in(Box* b, const std::string& id, double ox, double oy, Found* out) {
  if (b == nullptr) return false;
  double cx = ox + b->x + b->border_left + b->padding_left;
  double cy = oy + b->y + b->border_top + b->padding_top;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    // Inline boxes do not offset their children: their positions stay
    // relative to the block that holds the line.
    double kx = b->kind == box::kInline ? ox : cx;
    double ky = b->kind == box::kInline ? oy : cy;
    if (has_id(k->node, id)) {
      *out = {k, kx, ky};
      return true;
    }
    if (find_in(k, id, kx, ky, out)) return true;
  }
  return false;
}

struct Rect {
  double x, y, w, h;
};

inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
inline bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The border box of the element with that id, in page coordinates
// (relative offsets not applied); all -1 when not found.
inline Rect rect(const Page& p, const std::string& id) {
  Found f;
  if (!find_in(p.root, id, 0, 0, &f)) return {-1, -1, -1, -1};
  return {f.ox + f.box->x, f.oy + f.box->y, f.box->w, f.box->h};
}

inline Box* box_of(const Page& p, const std::string& id) {
  Found f;
  return find_in(p.root, id, 0, 0, &f) ? f.box : nullptr;
}

// The element's box and the page position of its content box; false when
// there is no such element.
inline bool content_of(const Page& p, const std::string& id, Box** b, double* cx, double* cy) {
  Found f;
  if (!find_in(p.root, id, 0, 0, &f)) return false;
  *b = f.box;
  *cx = f.ox + f.box->x + f.box->border_left + f.box->padding_left;
  *cy = f.oy + f.box->y + f.box->border_top + f.box->padding_top;
  return true;
}

// Lines of the element's inline content, in page coordinates.
inline std::vector<Rect> lines(const Page& p, const std::string& id) {
  std::vector<Rect> out;
  Box* b = nullptr;
  double cx = 0, cy = 0;
  if (!content_of(p, id, &b, &cx, &cy)) return out;
  for (uint64_t i = 0; i < rt::gcvec_length(b->lines); ++i) {
    const box::Frag* l = rt::gcvec_read<box::Frag>(b->lines, i);
    out.push_back({cx + l->x, cy + l->y, l->w, l->h});
  }
  return out;
}

// The text runs of the element's lines: page x, baseline y, width, text.
struct Run {
  double x, y, w;
  std::string text;
};

inline std::vector<Run> runs(const Page& p, const std::string& id) {
  std::vector<Run> out;
  Box* b = nullptr;
  double cx = 0, cy = 0;
  if (!content_of(p, id, &b, &cx, &cy)) return out;
  for (uint64_t i = 0; i < rt::gcvec_length(b->runs); ++i) {
    const box::TextRun* r = rt::gcvec_read<box::TextRun>(b->runs, i);
    std::string text;
    const node::Node* n = r->box->node;
    const node::Chain* c = (n != nullptr && n->kind == node::kText)
                               ? static_cast<const node::Text*>(n)->data.get()
                               : nullptr;
    for (int32_t k = r->start; k < r->end; ++k) {
      uint32_t cp = node::chain_at(c, static_cast<uint64_t>(k));
      text += cp < 0x80 ? static_cast<char>(cp) : '?';
    }
    out.push_back({cx + r->x, cy + r->y, r->w, text});
  }
  return out;
}

inline bool near64(const Rect& a, const Rect& b) {
  return std::fabs(a.x - b.x) <= 1.0 / 64 && std::fabs(a.y - b.y) <= 1.0 / 64 &&
         std::fabs(a.w - b.w) <= 1.0 / 64 && std::fabs(a.h - b.h) <= 1.0 / 64;
}

// The fragments of an inline element in page coordinates.
inline std::vector<Rect> inline_frags(const Page& p, const std::string& id) {
  std::vector<Rect> out;
  Found f;
  if (!find_in(p.root, id, 0, 0, &f)) return out;
  for (uint64_t i = 0; i < rt::gcvec_length(f.box->frags); ++i) {
    const box::Frag* g = rt::gcvec_read<box::Frag>(f.box->frags, i);
    out.push_back({f.ox + g->x, f.oy + g->y, g->w, g->h});
  }
  return out;
}

// Checks border boxes against "id:x,y,w,h ..." and the fragments of inline
// elements against "id*x,y,w,h;x,y,w,h", within 1/64 px.
inline void expect_geometry(const Page& p, const std::string& expected, const std::string& name) {
  std::istringstream in(expected);
  std::string item;
  while (in >> item) {
    size_t star = item.find('*');
    if (star != std::string::npos) {
      std::string id = item.substr(0, star);
      std::vector<Rect> want;
      std::istringstream parts(item.substr(star + 1));
      std::string one;
      while (std::getline(parts, one, ';')) {
        Rect r = {0, 0, 0, 0};
        std::sscanf(one.c_str(), "%lf,%lf,%lf,%lf", &r.x, &r.y, &r.w, &r.h);
        want.push_back(r);
      }
      std::vector<Rect> got = inline_frags(p, id);
      bool same = got.size() == want.size();
      for (size_t i = 0; same && i < got.size(); ++i) same = near64(got[i], want[i]);
      std::ostringstream g;
      for (const Rect& r : got) g << r;
      EXPECT_TRUE(same) << name << ": fragments of #" << id << " are " << g.str() << ", expected "
                        << item.substr(star + 1);
      continue;
    }
    size_t colon = item.find(':');
    std::string id = item.substr(0, colon);
    Rect want = {0, 0, 0, 0};
    std::sscanf(item.c_str() + colon + 1, "%lf,%lf,%lf,%lf", &want.x, &want.y, &want.w, &want.h);
    Rect got = rect(p, id);
    EXPECT_TRUE(near64(got, want)) << name << ": #" << id << " is " << got << ", expected " << want;
  }
}

// One fixture page with the geometry it must have.
struct GeometryCase {
  const char* name;
  const char* html;
  const char* css;
  double width;
  const char* expected;
};

inline void run_cases(const GeometryCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const GeometryCase& c = cases[i];
    Page p = layout_page(c.html, c.css, c.width);
    ASSERT_EQ(p.status, 0u) << c.name;
    expect_geometry(p, c.expected, c.name);
  }
}

}  // namespace flowtest
