// Pages for the layout benchmarks: a font set with DejaVu Sans as the UI
// face and this machine's system faces, and pages built with it.
#pragma once

#include <string>

#include "bench_support.h"
#include "font/select/fallback.h"
#include "support/layout_pages.h"

namespace layout_bench {

struct Fonts {
  std::string ui = bench_support::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  metrics::FontSet* set = new metrics::FontSet();
  Fonts() {
    metrics::fontset_new(set);
    if (!ui.empty())
      metrics::fontset_load(set, reinterpret_cast<const uint8_t*>(ui.data()), ui.size());
    fallback::sysfaces_init();
    fallback::sysfaces_add_all(set);
  }
};

inline Fonts* fonts() {
  static Fonts* f = new Fonts();
  return f;
}

// The box tree of a page with a style sheet of its own (null on failure).
inline box::Box* build_page(const std::string& html, const std::string& css) {
  return layoutpages::build_page(html, css, reinterpret_cast<uint64_t>(fonts()->set));
}

}  // namespace layout_bench
