// Document layout fixtures: a page is built as the block layout fixtures
// build it (support/flow_fixture.h), then laid out as a whole document for a
// viewport (layout_document: placement, sticky and absolute passes), so that
// every box holds its border box in page coordinates. Cases give the
// expected border boxes of the elements with an id as "id:x,y,w,h ...",
// compared within 1/64 px.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "layout/flow/document.h"
#include "support/flow_fixture.h"

namespace doctest {

using box::Box;

struct Case {
  const char* name;
  const char* html;
  const char* css;
  double vw;
  double vh;
  const char* expected;
};

// Builds the page and lays it out as a document.
inline flowtest::Page doc_page(const std::string& html, const std::string& css, double vw = 800,
                               double vh = 600) {
  flowtest::Page p = flowtest::layout_page(html, css, vw, vh);
  if (p.root != nullptr) p.status = flow::relayout_document(p.root, vw, vh);
  return p;
}

// The border box of every box of the tree, in tree order.
inline void geometry_of(const Box* b, std::vector<double>* out) {
  out->insert(out->end(), {b->x, b->y, b->w, b->h});
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) geometry_of(box::box_kid(b, i), out);
}

inline std::vector<double> geometry(const Box* root) {
  std::vector<double> out;
  geometry_of(root, &out);
  return out;
}

inline Box* find_id(Box* b, const std::string& id) {
  if (b == nullptr) return nullptr;
  if (flowtest::has_id(b->node, id)) return b;
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* r = find_id(box::box_kid(b, i), id);
    if (r != nullptr) return r;
  }
  return nullptr;
}

// The border box of an element in page coordinates; all -1 when missing.
inline flowtest::Rect page_rect(const flowtest::Page& p, const std::string& id) {
  Box* b = find_id(p.root, id);
  if (b == nullptr) return {-1, -1, -1, -1};
  return {b->x, b->y, b->w, b->h};
}

inline void expect_boxes(const flowtest::Page& p, const std::string& expected,
                         const std::string& name) {
  std::istringstream in(expected);
  std::string item;
  while (in >> item) {
    size_t colon = item.find(':');
    std::string id = item.substr(0, colon);
    flowtest::Rect want = {0, 0, 0, 0};
    std::sscanf(item.c_str() + colon + 1, "%lf,%lf,%lf,%lf", &want.x, &want.y, &want.w, &want.h);
    flowtest::Rect got = page_rect(p, id);
    EXPECT_TRUE(flowtest::near64(got, want))
        << name << ": #" << id << " is " << got << ", expected " << want;
  }
}

inline void run_cases(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    flowtest::Page p = doc_page(c.html, c.css, c.vw, c.vh);
    ASSERT_EQ(p.status, 0u) << c.name;
    expect_boxes(p, c.expected, c.name);
  }
}

}  // namespace doctest
