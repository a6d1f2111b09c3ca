// The application shell: run2 (the whole life of the browser process after
// the runtime started), its stretches (start-up, window set-up, main loop,
// paint pass, shutdown) and the shell's module values that the functions
// called from the loop read and write. Main thread only.
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"
#include "browser/app/arg_block.h"
#include "browser/app/shell_state.h"
#include "browser/input/standin/shell_standin.h"

namespace dnsconf {
struct DnsConf;
}
namespace window {
struct Surface;
}

namespace tavrel_app {

// Exit codes of run2 (also the process exit code).
enum RunCode : int64_t {
  kRunOk = 0,
  kRunPageRun = 80,
  kRunFragmentRun = 81,
  kRunHost = 82,
  kRunNet = 83,
  kRunWeb = 84,
  kRunMedia = 85,
  kRunClient = 91,
  kRunPainter = 92,
  kRunFontBlock = 93,
  kRunImageBlock = 94,
  kRunWindowOpen = 95,
  kRunMachineBlock = 96,  // also: the window cannot be made
  kRunMachineRoot = 97,
  kRunMachineInit = 98,
  kRunSettings = 99,
};
inline constexpr int64_t kRunGoOn = -1;  // a stretch finished; run2 goes on

// The whole life of the browser process: start-up, window, main loop and
// shutdown; returns the exit code. dns is the resolver configuration the
// process entry built (may be null), ns_count its number of name servers.
int64_t run2(const rt::ArgBlock* args, const dnsconf::DnsConf* dns, uint64_t ns_count);

// Stretches of run2, each returning kRunGoOn or an exit code.
int64_t startup(const rt::ArgBlock* args, const dnsconf::DnsConf* dns, uint64_t ns_count);
int64_t window_setup(const rt::ArgBlock* args);
void main_loop(const rt::ArgBlock* args);
int64_t shutdown(const rt::ArgBlock* args);

// The page's smooth-scroll state (position in device pixels).
extern scroll::Scroll shell_scroll;

// The storage of the main window's record (made empty on first use).
window::Surface* window_storage();
// The window size rule: 8/10 of the work area (w x h; 0 when unknown),
// clamped to 1024..1600 x 700..1000; 1280 x 800 without a work area.
void window_size_rule(int64_t w, int64_t h, uint64_t* out_w, uint64_t* out_h);

// One paint pass of the main loop.
void paint_pass();
// Releases the paint pass's row buffer.
void paint_rows_free();

}  // namespace tavrel_app
