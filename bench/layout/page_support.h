// Pages for the layout benchmarks: the user-agent sheet text, a font set
// with DejaVu Sans as the UI face and this machine's system faces, and a
// page parsed, cascaded and built into a box tree with that font set.
#pragma once

#include <string>

#include "bench_support.h"
#include "css/cascade/ua_sheet.h"
#include "css/cascade/ua_textarea.h"
#include "dom/parser/driver.h"
#include "font/select/fallback.h"
#include "support/page_layout.h"

namespace layout_bench {

inline std::string ua_text() {
  mem::MemBuf b;
  mem::buf_new(&b);
  ua_data::ua_bytes(&b);
  ua_textarea::ua_textarea_bytes(&b);
  std::string s(reinterpret_cast<const char*>(b.data), b.len);
  mem::buf_free(&b);
  return s;
}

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

inline driver::ParseRun* parse_run() {
  static driver::ParseRun* run = [] {
    auto* r = new driver::ParseRun();
    driver::run_new(r);
    driver::run_init(r);
    return r;
  }();
  return run;
}

// The box tree of a page with a style sheet of its own (null on failure).
inline box::Box* build_page(const std::string& html, const std::string& css) {
  driver::ParseRun* r = parse_run();
  driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  driver::run_document_build(r);
  node::Document* doc = driver::run_document(r);
  names::Names* names = driver::run_names(r);
  cascade::Rule* chain = pagelayout::rules(names, ua_text(), css);
  rt::GcMap* map = pagelayout::cascade_doc(doc, chain, names);
  return pagelayout::build(doc, map, names, reinterpret_cast<uint64_t>(fonts()->set)).value;
}

}  // namespace layout_bench
