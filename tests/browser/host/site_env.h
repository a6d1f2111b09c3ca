// The page-host test and benchmark environment: the loopback site server
// (serve.py) with extra files, and a page context with its client, font
// set, image store, painter and parse driver; loading an address through
// navigation and painting a band into BGRX rows.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "browser/app/app_state.h"
#include "browser/host/base/area.h"
#include "browser/host/base/bgrx.h"
#include "browser/host/base/ua_sheet.h"
#include "browser/host/load/navigation.h"
#include "browser/host/render/band.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "dom/parser/driver.h"
#include "font/select/metrics.h"
#include "net/http/server_support.h"
#include "paint/painter/painter.h"
#include "support/shared_data.h"

namespace hosttest {

inline const char* dejavu() {
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Starts serve.py; extra arguments map further paths to files.
inline void start_site(httptest::Child* child, std::vector<std::string> extra = {}) {
  std::string ahem = testdata::path("fonts/ahem/Ahem.ttf");
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   std::string(TAVREL_SOURCE_DIR) + "/tests/browser/host/serve.py",
                                   "/fonts/ahem.ttf=" + ahem};
  for (const std::string& e : extra) argv.push_back(e);
  if (httptest::program_present("/usr/bin/python3")) child->start(argv);
}

// Starts the server into the child once; null when it could not start.
inline httptest::Child* started(httptest::Child* child, bool* tried) {
  if (!*tried) {
    *tried = true;
    start_site(child);
  }
  return child->port > 0 ? child : nullptr;
}

// The site server, started once per test program.
inline httptest::Child* site() {
  static httptest::Child child;
  static bool tried = false;
  return started(&child, &tried);
}

// A second server on another port: another origin with the same files.
inline httptest::Child* site2() {
  static httptest::Child child;
  static bool tried = false;
  return started(&child, &tried);
}

inline std::string at(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(site()->port) + path;
}

inline std::string at2(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(site2()->port) + path;
}

// Everything one page load needs. The page context's references are a
// registered root range; nothing here holds collected records otherwise.
struct Host {
  tavrel_app::PageContext* pc = new tavrel_app::PageContext;
  httptest::ClientPtr client = httptest::make_client();
  std::unique_ptr<metrics::FontSet> fonts{new metrics::FontSet()};
  std::unique_ptr<images::ImageStore> store{new images::ImageStore()};
  std::unique_ptr<painter::Painter> painter{new painter::Painter()};
  std::unique_ptr<driver::ParseRun> run{new driver::ParseRun()};
  std::string font_bytes;

  explicit Host(uint64_t w = 800, uint64_t h = 640) {
    tavrel_app::pagectx_new(pc);
    metrics::fontset_new(fonts.get());
    painter::painter_new(painter.get());
    driver::run_new(run.get());
    driver::run_init(run.get());
    font_bytes = read_file(dejavu());
    pc->client = client.get();
    pc->base_font = reinterpret_cast<const uint8_t*>(font_bytes.data());
    pc->base_font_len = font_bytes.size();
    pc->fonts = fonts.get();
    pc->images = store.get();
    pc->painter = painter.get();
    pc->driver = run.get();
    tavrel_app::ua_sheet(&pc->ua_sheet);
    resize(w, h);
  }
  ~Host() {
    images::img_store_clear(store.get());
    painter::painter_free(painter.get());
    driver::run_free(run.get());
    tavrel_app::pagectx_free(pc);
    delete pc;
  }
  // A window of w x h device pixels; the painter covers its page area.
  void resize(uint64_t w, uint64_t h) {
    pc->width = w;
    pc->height = h;
    painter::painter_free(painter.get());
    painter::painter_new(painter.get());
    painter::painter_init(painter.get(), tavrel_app::view_w(w), tavrel_app::view_h(h));
    painter::painter_set_scale(painter.get(), tavrel_app::eff_zoom());
  }
  bool load(const std::string& address) {
    pc->address.len = 0;
    mem::buf_push_bytes(&pc->address, address.data(), address.size());
    return tavrel_app::load_url(*pc);
  }
  std::string text(const mem::MemBuf& b) const {
    return std::string(reinterpret_cast<const char*>(b.data), b.len);
  }
  uint64_t view_w() const { return tavrel_app::view_w(pc->width); }
  uint64_t view_h() const { return tavrel_app::view_h(pc->height); }
  // Paints the band at the scroll offset (device pixels) and returns the
  // page area's BGRX bytes.
  std::string band(double scroll = 0) {
    double z = tavrel_app::eff_zoom();
    tavrel_app::paint_band(painter.get(), pc->root, 0xFFFFFFFFu, view_w() / z, view_h() / z,
                           scroll / z);
    return bgrx();
  }
  std::string bgrx() {
    mem::MemBuf b;
    mem::buf_new(&b);
    tavrel_app::to_bgrx_part(painter::painter_canvas(painter.get()), &b, view_w(), view_h(),
                             0xFFFFFF);
    std::string out(reinterpret_cast<const char*>(b.data), b.len);
    mem::buf_free(&b);
    return out;
  }
};

// The body of a GET as text (empty on failure).
inline std::string fetch_text(http::HttpClient* c, const std::string& url) {
  http::HttpResp r;
  http::resp_new(&r);
  http::resp_reset(&r);
  std::string out;
  if (http::ok(httptest::get(c, url, &r))) out = httptest::body(&r);
  http::resp_free(&r);
  return out;
}

}  // namespace hosttest
