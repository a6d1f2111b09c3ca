// STAND-IN: the shell's page context and the first load (see the header).
#include "browser/shell/standin/standin_first_page.h"

#include "browser/app/shell_state.h"
#include "browser/host/base/area.h"
#include "browser/host/base/ua_sheet.h"
#include "browser/host/load/navigation.h"
#include "browser/pipeline/standin_images.h"
#include "font/select/metrics.h"
#include "std/text/mem.h"

namespace tavrel_app {

namespace {

PageContext g_page;
metrics::FontSet g_fonts;
rt::RtBuf g_font_bytes;

constexpr const char* kPageFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

}  // namespace

bool standin_page_setup() {
  if (!pagectx_new(&g_page)) return false;
  shell_page = &g_page;
  metrics::fontset_new(&g_fonts);
  g_font_bytes.len = 0;
  for (const char* f : kPageFonts) {
    if (rt::read_file(f, &g_font_bytes) && g_font_bytes.len > 0) break;
    g_font_bytes.len = 0;
  }
  g_page.client = app.client;
  g_page.base_font = g_font_bytes.data;
  g_page.base_font_len = g_font_bytes.len;
  g_page.fonts = &g_fonts;
  g_page.images = app.image_store;
  g_page.painter = app.page_painter;
  g_page.driver = app.page_run;
  g_page.width = app.window_w;
  g_page.height = app.window_h;
  ua_sheet(&g_page.ua_sheet);
  return true;
}

void standin_first_page() {
  g_page.address.len = 0;
  mem::buf_push_bytes(&g_page.address, app.start_address.data, app.start_address.len);
  load_url(g_page);
}

void standin_page_free() {
  if (shell_page == nullptr) return;
  if (app.image_store != nullptr) images::img_store_clear(app.image_store);
  pagectx_free(&g_page);
  rt::buf_free(&g_font_bytes);
  shell_page = nullptr;
}

}  // namespace tavrel_app
