// The browser's tuning options: the two blocks of --name=value options that
// start-up reads once, after the script machine's second-stage set-up. The
// first block sets the style, font and painter switches, the script engine's
// and the DOM binding's switches and the page-update, pacing and page-pump
// values; the second sets the collector, network, media, input, page-update
// and diagnostic switches and opens the main window. Both only set values
// that hold for the whole run; nothing is saved and nothing is read again.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace names {
struct Names;
}
namespace script {
struct ScriptMachine;
}
namespace window {
struct Surface;
}
namespace live {
struct LiveDocument;
}

namespace rt {
struct ArgBlock;
}

namespace tavrel_app {

// The command line's argument block.
using Args = rt::ArgBlock;

// What the blocks work on; the start-up sequence fills it.
struct TuningCtx {
  const rt::ArgBlock* args;        // the command line
  script::ScriptMachine* machine;  // after script::machine_init; may be null
  names::Names* names;             // the parse driver's name table (driver::run_names)
  http::HttpClient* client;        // the shell's own HTTP client; may be null
  window::Surface* window;         // storage for the main window, set up by the second block
  uint8_t frame_child;             // the process runs as a frame child
  uint64_t* load_cell;             // the 64-bit cell the page-loading steps receive; may be null
  // Trust file beside the executable and the client's user agent, handed to
  // the prefetch worker.
  const uint8_t* trust_path;
  uint64_t trust_len;
  const uint8_t* user_agent;
  uint64_t user_agent_len;
  uint32_t user_agent_mode;
};

// Shell switches and values that the tuning options set and that the page
// host, the page pump and the main loop read (the ones with a field of their
// own in AppState are written there instead: fastbgrx, sheetpipe, fxgap,
// js_on, jsdefer_on, wasm_on, entblenden, jsaft, checksum_on, row_checks,
// fresh_switch, fssig_off, incremental_on, damage_mode, avif, laut,
// spurzeit).
struct ShellTuning {
  // Painting and scrolling.
  uint32_t wheel_blit_on;  // 1
  // Script side.
  uint8_t parse_scripting;  // 1
  uint32_t job_fix;         // 1
  uint32_t late_scripts;    // 1
  uint32_t live_phase;      // 1
  uint32_t geo_mode;        // 1
  live::LiveDocument* live_doc;
  names::Names* live_names;
  uint32_t run_budget_big;  // 1
  const uint8_t* probe_text;
  uint64_t probe_len;
  uint32_t probe_state;     // 0 none, 1 armed, 2 run
  uint64_t probe_delay_ms;  // 3000
  // Page updates, pacing and the page pump (times in microseconds).
  uint64_t image_event_yield;   // 1
  uint64_t image_event_cap_us;  // 9,000,000; all ones: no limit
  uint64_t pump_wall_us;        // 6,000,000; 0: no limit
  uint32_t pump_wall_given;
  uint32_t pump_wclock;   // 1
  uint32_t frame_budget;  // 1
  uint32_t wclock_scale;  // 1
  uint64_t wslow_pct;     // 100
  uint32_t wslow_given;
  uint32_t wcal_on;           // 1
  uint64_t build_hold_us;     // 2,500,000
  uint64_t build_cap_us;      // 30,000,000
  uint64_t rest_max_us;       // 30,000,000
  uint64_t rest_share;        // 9
  uint64_t rest_share_big;    // 29
  uint64_t settle_free_us;    // 3,000,000
  uint64_t active_len_us;     // 20,000,000
  uint64_t net_nb_mode;       // 2
  uint64_t settle_script_us;  // 15,000,000
  // Second block: main-loop values.
  int64_t jump_to;        // -1: none
  uint32_t drag_aware;    // 1
  uint64_t fake_drag_us;  // 0
  uint32_t keep_dirty;    // 1
  uint64_t net_breath;    // 1
  uint64_t net_wake_fd;   // 1
  uint64_t rest_quit_ms;  // 0: never
  uint32_t caret_blink;   // 1
  uint64_t lock_after_s;  // 900
  // Second block: shell switches.
  uint32_t geo_flush_full;
  uint32_t pump_drag_breath;  // 1
  uint32_t pump_force;        // 1
  uint32_t tail_paint_always;
  uint32_t pump_fixed_step;
  uint32_t paint_timer_off;
  uint32_t report_heap;    // 1
  uint32_t report_timing;  // 0
  // The prelude that js_begin runs in every new document before the page's
  // own scripts (the --jsvor= file and the frame-child prelude).
  mem::MemBuf extra_prelude;
  uint8_t extra_prelude_ready;
};
extern ShellTuning shell_tuning;

// Sets every value of shell_tuning to its start value.
void tuning_reset();

// The first option block. Runs once, directly after script::machine_init and
// before tuning_second_block.
void tuning_first_block(const TuningCtx* ctx);

// The second option block. Runs once, directly after the first block and
// before the window set-up; creates and opens the main window in
// ctx->window between --sperre= and --gift=. Returns 0, or 95 when the window
// cannot be opened (run2 then ends with that status at once).
int32_t tuning_second_block(const TuningCtx* ctx);

}  // namespace tavrel_app
