// Page-host test support: the loopback site server (serve.py), a page
// context with its client, font set, image store, painter and parse driver,
// loading an address through navigation, painting a band and hashing the
// BGRX rows, and the golden hash files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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

inline void start_site(httptest::Child* child) {
  std::string ahem = testdata::path("fonts/ahem/Ahem.ttf");
  if (httptest::program_present("/usr/bin/python3"))
    child->start({"/usr/bin/python3", std::string(TAVREL_SOURCE_DIR) + "/tests/browser/host/serve.py",
                  "/fonts/ahem.ttf=" + ahem});
}

// The site server, started once per test program.
inline httptest::Child* site() {
  static httptest::Child child;
  static bool tried = false;
  if (!tried) {
    tried = true;
    start_site(&child);
  }
  return child.port > 0 ? &child : nullptr;
}

// A second server on another port: another origin with the same files.
inline httptest::Child* site2() {
  static httptest::Child child;
  static bool tried = false;
  if (!tried) {
    tried = true;
    start_site(&child);
  }
  return child.port > 0 ? &child : nullptr;
}

inline std::string at(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(site()->port) + path;
}

inline std::string at2(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(site2()->port) + path;
}

#define NEED_SITE()                                                        \
  do {                                                                     \
    if (hosttest::site() == nullptr) GTEST_SKIP() << "needs python3";      \
    if (access(hosttest::dejavu(), R_OK) != 0)                             \
      GTEST_SKIP() << "needs DejaVu Sans (fonts-dejavu-core)";             \
  } while (0)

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

inline uint64_t fnv64(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

inline std::string hex(uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

// Writes BGRX rows as a binary PPM.
inline void write_ppm(const std::string& file, const std::string& bgrx, uint64_t w, uint64_t h) {
  std::ofstream f(file, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  for (uint64_t i = 0; i + 4 <= bgrx.size() && i / 4 < w * h; i += 4)
    f << bgrx[i + 2] << bgrx[i + 1] << bgrx[i];
}

// Compares the hash with tests/browser/host/golden/<name>.txt; with
// TAVREL_GOLDEN_WRITE=1 in the environment writes it instead (the one way
// to regenerate a golden image). TAVREL_GOLDEN_DUMP=<folder> also writes
// the image as <folder>/<name>.ppm for a look at it.
inline void golden(const std::string& name, const std::string& pixels, uint64_t width = 0,
                   uint64_t height = 0) {
  if (const char* dump = std::getenv("TAVREL_GOLDEN_DUMP"); dump != nullptr && width != 0)
    write_ppm(std::string(dump) + "/" + name + ".ppm", pixels, width, height);
  std::string file = std::string(TAVREL_SOURCE_DIR) + "/tests/browser/host/golden/" + name + ".txt";
  std::string h = hex(fnv64(pixels)) + "\n";
  const char* w = std::getenv("TAVREL_GOLDEN_WRITE");
  if (w != nullptr && std::strcmp(w, "1") == 0) {
    std::ofstream(file) << h;
    return;
  }
  std::string want = read_file(file);
  EXPECT_EQ(want, h) << "golden image " << name
                     << " differs (regenerate with TAVREL_GOLDEN_WRITE=1 after checking it)";
}

}  // namespace hosttest
