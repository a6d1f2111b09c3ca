// run2: the browser process from start-up to the exit code.
#include "browser/shell/shell.h"
#include "browser/shell/standin/standin_first_page.h"
#include "browser/tuning/tuning.h"
#include "dom/parser/driver.h"
#include "window/window.h"

namespace tavrel_app {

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
  tuning_first_block(&ctx);
  int32_t status = tuning_second_block(&ctx);
  if (status != 0) return status;
  if (window::is_open(window_storage())) app.window = window_storage();

  code = window_setup(args);
  if (code != kRunGoOn) return code;

  // The UI fonts and the chrome, the profile loads and the first page.
  if (!standin_page_setup()) return kRunPainter;
  standin_first_page();

  main_loop(args);
  return shutdown(args);
}

}  // namespace tavrel_app
