// The start-up stretches after the window over the application state (see
// start.h).
#include "browser/setup/start.h"

#include "browser/app/app_state.h"
#include "browser/app/shell_state.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/pipeline/standin_images.h"
#include "browser/setup/setup.h"
#include "browser/tuning/tuning.h"

namespace tavrel_app {

namespace {
PageContext g_page;
Theme g_theme;
ShellLinks g_links;
bool g_made = false;
}  // namespace

int32_t setup_start(const rt::ArgBlock* args) {
  if (!pagectx_new(&g_page)) return 92;
  g_made = true;
  shell_page = &g_page;
  g_page.client = app.client;
  g_page.images = app.image_store;
  g_page.painter = app.page_painter;
  g_page.driver = app.page_run;
  g_page.machine = app.script_machine;
  g_page.dark = app.theme_dark;
  g_theme.page = app.theme_page;

  setup_reset();
  ShellLinks& l = g_links;
  l = ShellLinks{};
  l.args = args;
  l.window = app.window;
  l.window_w = &app.window_w;
  l.window_h = &app.window_h;
  l.theme = &g_theme;
  l.page_painter = app.page_painter;
  l.font_block = static_cast<metrics::FontSet*>(app.font_block);
  l.page = &g_page;
  l.start_address = &app.start_address;
  l.address_given = positional(args, 1) != nullptr;
  l.verbose = app.laut;
  l.net_breath = static_cast<uint32_t>(shell_tuning.net_breath);
  l.net_wake_fd = static_cast<uint32_t>(shell_tuning.net_wake_fd);
  l.net_nb_mode = static_cast<int64_t>(shell_tuning.net_nb_mode);
  l.start_us = app.start_us;
  l.pump_short = pump_short;
  l.input_waits = input_waits;
  l.input_fast = input_fast;
  l.paint_timer_hook = paint_timer_hook;

  int32_t rc = setup_ui_chrome(&l);
  if (rc == kSetupOk) rc = setup_hooks_editor(&l);
  if (rc == kSetupOk) rc = setup_profile_first_page(&l);
  return rc;
}

void setup_finish() {
  setup_release();
  if (!g_made) return;
  if (app.image_store != nullptr) images::img_store_clear(app.image_store);
  g_page.base_font = nullptr;  // the UI font bytes were released with the rest
  pagectx_free(&g_page);
  shell_page = nullptr;
  g_made = false;
}

}  // namespace tavrel_app
