// The last stretch of run2: the saves, the end-of-run probes and
// statistics, the end-of-run lines, and the releases in order.
#include <cstring>

#include "browser/app/options.h"
#include "browser/app/standin/standin_echo.h"
#include "browser/app/standin/standin_page_services.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/shell/input_dispatch.h"
#include "browser/shell/shell.h"
#include "browser/shell/standin/standin_first_page.h"
#include "browser/tuning/tuning.h"
#include "net/http/client.h"
#include "paint/painter/painter.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

// The end-of-run lines; each only at a diagnostic level above 0.
void end_lines() {
  sag3("LIVE-END", 8, static_cast<int64_t>(shell.page_script_state), -1, 0);
  sag3("GEO     ", 3, 0, 0, static_cast<int64_t>(shell_tuning.geo_mode));
  sag3("LIVE-TOT", 8, 0, 0, 0);
  sag3("LIVE-ZWEIG", 10, 0, 0, 0);
  sag("LIVE-TICKQ", 10, 0, 0);
  sag3("LOOP-STAT ", 9, static_cast<int64_t>(shell.loop_turns),
       static_cast<int64_t>(shell.loop_turns_pending), static_cast<int64_t>(shell.loop_turns_tail));
  sag("LOOP-WAIT ", 9, static_cast<int64_t>(shell.wait_total_us / 1000), 0);
  sag3("FRAMES    ", 6, static_cast<int64_t>(shell.frames),
       static_cast<int64_t>(shell.pass_total_us / 1000),
       static_cast<int64_t>(shell.pass_max_us / 1000));
  sag("ECHO", 4, static_cast<int64_t>(echo::echo_total()),
      static_cast<int64_t>(echo::echo_drawn()));
  for (uint32_t why = 0; why < 40; why++) {
    uint64_t n = echo::echo_why_n(why);
    if (n > 0) sag("ECHO-WHY", 8, why, static_cast<int64_t>(n));
  }
  auto s = [](uint32_t i) { return page::page_ifc_stat(i); };
  sag3("IFC", 3, s(0), s(1), s(2));
  sag3("IFC-BAD", 7, s(3), s(4), s(5));
  sag3("IFC-WHY", 7, s(10), s(11), s(12));
  sag3("IFC-WHY", 7, s(13), s(14), s(15));
  sag("IFC-WHY", 7, s(16), s(18));
  sag3("IFC-W ", 5, s(7), s(8), s(9));
  sag("SUSP-CALL", 9, static_cast<int64_t>(gen::susp_calls()),
      static_cast<int64_t>(gen::susp_fresh()));
  sag("SCHNELL-RUF", 11, static_cast<int64_t>(shell.fast_calls), 0);
  sag("SCHNELL-BED", 11, static_cast<int64_t>(shell.fast_served),
      static_cast<int64_t>(shell.fast_left));
}

}  // namespace

int64_t shutdown(const rt::ArgBlock* args) {
  // 1-5. Cookies, passwords, Web Storage, IndexedDB and the session are
  // saved by the profile's savers; of those this build has Web Storage.
  ls_sichern(app.script_machine, 0);
  // 6. The update confirmation comes with the updater check record.
  // 7-9. The end-of-run probes: the picture of positional argument 4.
  if (rt::arg_count(args) > 4) {
    if (const char* ppm = stellung(args, 4); ppm != nullptr && ppm[0] != 0 && app.window != nullptr)
      window::save_ppm(app.window, ppm);
  }
  // 10-11. Statistics and the end-of-run lines.
  show_timing();
  end_lines();
  // 12-13. Traces; from here on no breathing checkpoint pumps the window.
  shell.pump_context = nullptr;
  // 14. The account stores come with the profile.
  // 15. Releases in order: the chrome, the profiler, the window, the
  // client.
  input_end();
  standin_page_free();
  paint_rows_free();
  if (app.page_painter != nullptr) painter::painter_free(app.page_painter);
  if (app.window != nullptr) window::close_window(app.window);
  if (app.client != nullptr) http::client_free(app.client);
  app.client = nullptr;
  return kRunOk;
}

}  // namespace tavrel_app
