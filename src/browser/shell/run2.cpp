// run2: the browser process from start-up to the exit code.
#include "browser/area/area.h"
#include "browser/host/base/fpz.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/setup/setup.h"
#include "browser/setup/start.h"
#include "browser/shell/shell.h"
#include "browser/tuning/tuning.h"
#include "dom/parser/driver.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

// The chrome record the page area reads its place from: the window and
// the tab strip the start-up made.
Chrome g_chrome;

// Puts the page area under the chrome the start-up made: the chrome record
// gets the tab strip, and the page canvas and bar take their sizes from it.
void chrome_attach() {
  g_chrome = Chrome{};
  g_chrome.window = app.window;
  g_chrome.strip = setup.tabs;
  g_chrome.background = app.theme_page;
  chrome_record = &g_chrome;
  if (app.window == nullptr || app.page_painter == nullptr) return;
  uint64_t view[2] = {0, 0};
  lage_umbauen(app.window, app.page_painter, &setup.chrome_canvas, &setup.chrome, app.window_w,
               app.window_h, view, setup_theme(), shell_page);
  app.page_frame_valid = 0;
  app.dirty = 1;
}

}  // namespace

int64_t run2(const rt::ArgBlock* args, const dnsconf::DnsConf* dns, uint64_t ns_count) {
  shell_values_reset();
  int64_t code = startup(args, dns, ns_count);
  if (code != kRunGoOn) return code;

  // The two tuning option blocks; the second opens the window.
  TuningCtx ctx{};
  ctx.args = args;
  ctx.machine = app.script_machine;
  ctx.names = driver::run_names(app.page_run);
  ctx.client = app.client;
  ctx.window = window_storage();
  ctx.frame_child = app.is_frame_child;
  ctx.trust_path = app.trust_path.data;
  ctx.trust_len = app.trust_path.len;
  // The client's user agent for the prefetch worker.
  static uint8_t user_agent[192];
  ctx.user_agent_len = fpz::fp_user_agent(user_agent);
  ctx.user_agent = user_agent;
  ctx.user_agent_mode = static_cast<uint32_t>(fpz::fp_ua_mode());
  tuning_first_block(&ctx);
  int32_t status = tuning_second_block(&ctx);
  if (status != 0) return status;
  if (window::is_open(window_storage())) app.window = window_storage();

  code = window_setup(args);
  if (code != kRunGoOn) return code;

  // The UI fonts and the chrome, the profile loads and the first page.
  int32_t c = setup_start(args);
  if (c != 0) {
    setup_finish();
    return c;
  }
  chrome_attach();

  main_loop(args);
  return shutdown(args);
}

}  // namespace tavrel_app
