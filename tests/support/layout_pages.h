// Pages for layout benchmarks and fuzz targets: the user-agent sheet text
// and a page parsed, cascaded under it with a style sheet of its own and
// built into a box tree with a given font set (no test framework needed).
#pragma once

#include <string>

#include "css/cascade/ua_sheet.h"
#include "css/cascade/ua_textarea.h"
#include "dom/parser/driver.h"
#include "support/page_layout.h"

namespace layoutpages {

inline std::string ua_text() {
  mem::MemBuf b;
  mem::buf_new(&b);
  ua_data::ua_bytes(&b);
  ua_textarea::ua_textarea_bytes(&b);
  std::string s(reinterpret_cast<const char*>(b.data), b.len);
  mem::buf_free(&b);
  return s;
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

// The box tree of a page (null when no tree could be built).
inline box::Box* build_page(const std::string& html, const std::string& css, uint64_t fonts) {
  static const std::string* ua = new std::string(ua_text());
  driver::ParseRun* r = parse_run();
  driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  driver::run_document_build(r);
  node::Document* doc = driver::run_document(r);
  names::Names* names = driver::run_names(r);
  cascade::Rule* chain = pagelayout::rules(names, *ua, css);
  if (chain == nullptr) return nullptr;
  rt::GcMap* map = pagelayout::cascade_doc(doc, chain, names);
  return pagelayout::build(doc, map, names, fonts).value;
}

}  // namespace layoutpages
