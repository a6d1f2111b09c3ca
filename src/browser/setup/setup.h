// Start-up stretches of the browser process that follow the window: the UI
// font, fallback and system faces and the chrome (bar canvas, drawing record,
// tab strip, own window frame, command and suggestion lists, menu state,
// window-sized canvases, buffers and the input context); the breathing hooks
// of long page work and network waits, the address editor and the first
// frame; the profile loads, the session or first page, the frame clock and
// the scrolling and painting options. run2 calls the three in that order.
// The fields these stretches add to the application state live in
// `setup` below until the application state record carries them.
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"
#include "browser/area/area.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/setup/standin_chrome.h"
#include "browser/setup/standin_editor.h"
#include "browser/setup/standin_services.h"
#include "lib/gc/rt.h"
#include "paint/canvas/canvas.h"
#include "std/text/mem.h"

namespace window {
struct Surface;
}
namespace painter {
struct Painter;
}
namespace metrics {
struct FontSet;
}
namespace rt {
struct ArgBlock;
}

namespace tavrel_app {

// The input context of the address field and the chrome: the between-
// callbacks handle input and draw the bar from it during long work, and the
// paint pass refreshes its width, history availability and editor state.
// Fields in this order, 64 bits each unless noted.
struct InputContext {
  window::Surface* window;
  canvas::Canvas* chrome_canvas;
  chrome::UiDraw* chrome;
  const Theme* theme;
  mem::MemBuf* bytes0;
  mem::MemBuf* address;
  mem::MemBuf* status;
  metrics::FontSet* ui_fonts;
  uint64_t width;
  uint32_t state0;
  uint32_t state1;
  uint32_t back_available;
  uint32_t forward_available;
  mem::MemBuf* window_rows;
  uint64_t state2;
  uint64_t state3;
  uint64_t state4;
  uint32_t state5;
  uint32_t pad0;
  uint64_t state6;
  uint32_t state7;
  uint32_t page_colour;
  uint32_t state8;
  uint32_t pad1;
  chrome::TabStrip* tabs;
  chrome::CommandList* commands;
  canvas::Canvas* tab_canvas;
  mem::MemBuf* tab_rows;
  canvas::Canvas* popup_canvas;
  mem::MemBuf* popup_rows;
  mem::MemBuf* bytes1;
  chrome::SuggestList* suggestions;
  uint64_t marker;  // 0xFFFFFFFF
  uint64_t height;
};

// Exit codes of the start-up stretches (0 = go on).
enum SetupExit : int32_t {
  kSetupOk = 0,
  kExitCanvas = 97,
  kExitChrome = 98,
  kExitMemory = 99,
};

// What the stretches read from the records that run2 made before them
// (process start, window, theme and painters). run2 fills it once.
struct ShellLinks {
  const rt::ArgBlock* args;
  window::Surface* window;
  uint64_t* window_w;  // the window's size, rewritten when the own frame changes it
  uint64_t* window_h;
  const Theme* theme;
  painter::Painter* page_painter;  // its canvas is the page area's picture
  metrics::FontSet* font_block;    // the block the UI font set is built in
  PageContext* page;               // the page state every load writes
  mem::MemBuf* start_address;      // first address (prepared at start-up)
  bool address_given;              // the first positional argument was present
  uint32_t verbose;                // --laut= level
  uint32_t net_breath;             // network breathing (default 1)
  uint32_t net_wake_fd;            // network waits wake on window events (default 1)
  int64_t net_nb_mode;             // --nbnet=: 0 blocking, 1 non-blocking, 2 after a self-test
  uint64_t start_us;               // process start (micros)
  // Hooks of the shell's between-callbacks (addresses stored as they are).
  void (*pump_short)();
  bool (*input_waits)();
  void (*input_fast)();
  void (*paint_timer_hook)();
};

// Fields of the application state set by the start-up stretches.
struct SetupState {
  // ---- UI fonts and chrome ----
  rt::RtBuf ui_font_bytes;
  metrics::FontSet* ui_fonts;
  bool sysfonts_on;
  canvas::Canvas chrome_canvas;
  chrome::UiDraw chrome;
  chrome::TabStrip* tabs;
  bool own_frame_wanted;
  chrome::CommandList* commands;
  chrome::SuggestList* suggestions;
  uint32_t* menu_state;
  canvas::Canvas tab_canvas;
  mem::MemBuf status_text;
  canvas::Canvas popup_canvas;
  mem::MemBuf ua_sheet_text;
  mem::MemBuf window_rows;
  rt::RtBuf dump_path;
  bool dump_on;
  double progress_override;
  InputContext input_ctx;
  mem::MemBuf ctx_bytes0, tab_rows, popup_rows, ctx_bytes1;  // held in the input context
  mem::MemBuf load_bufs[5];                                  // handed to every page load
  mem::MemBuf bgrx_part;  // partial BGRX target of the paint pass
  mem::MemBuf load_extra[2];
  uint64_t fallback_ms;  // the FALLBACK line's milliseconds
  // ---- Hooks, network breathing, address editor ----
  editor::Editor editor;
  int64_t net_nb_mode;
  int64_t nb_selftest_status;  // -1 when the self-test did not run
  int64_t slice_budget_us;
  uint64_t paint_serial;
  uint64_t startup_us;  // start-up entry of the load-phase timing table
  // ---- Profile and first page ----
  uint32_t private_mode;
  uint32_t session_restore;
  frameclock::Sched frame_clock;
  scroll::Scroll scroll_state;
  uint64_t loop_start_us;
  uint64_t scroll_bench_jumps;
  uint64_t scroll_bench_step;
  bool row_scroll_off;
  uint32_t dither_on;
  uint32_t shadow_cache_on;
  bool first_load_started;
};
extern SetupState setup;

// Published process-wide values.
extern chrome::TabStrip* tabs_published;
extern uint32_t* menu_state_published;
extern mem::MemBuf* window_rows_published;
extern metrics::FontSet* ui_fonts_published;
extern InputContext* pump_context;
extern editor::Editor* editor_published;
extern uint32_t editor_published_word;

// Option lookups of the stretches (the same rules as the shell's option
// access): the first "--name=" argument with a non-empty value, copied
// NUL-terminated; the n-th (1-based) argument that is not a flag.
bool opt_text(const rt::ArgBlock* block, const char* prefix, rt::RtBuf* value);
const char* positional(const rt::ArgBlock* block, uint64_t n);

// Releases what the stretches made (chrome drawing record, canvases,
// buffers, heap blocks, the editor's undo store) and clears the published
// pointers; the shutdown calls it after the last paint.
void setup_release();

// Clears `setup` to its start values (tests and a fresh process).
void setup_reset();

// The UI font paths in the order they are tried.
extern const char* const kUiFontPaths[7];
// Reads the first UI font file that opens into `out`; the index tried
// last that opened, or -1 when none could.
int32_t ui_font_read(rt::RtBuf* out);

// UI font, fallback and system faces, chrome, tab strip, own frame, lists,
// canvases, buffers and the input context. 0, or the exit code.
int32_t setup_ui_chrome(ShellLinks* links);
// Breathing hooks, network waits, address editor and the first frame.
int32_t setup_hooks_editor(ShellLinks* links);
// Private mode, profile loads, session or first page, frame clock and scroll
// state, and the scrolling and painting options.
int32_t setup_profile_first_page(ShellLinks* links);

// How a page load is started (the page host's load_url by default; tests
// put their own recorder here).
using LoadFn = bool (*)(PageContext* pc, const mem::MemBuf* address);
extern LoadFn load_start_fn;
bool load_url_default(PageContext* pc, const mem::MemBuf* address);

// The address editor's clipboard hooks: the system clipboard's text of the
// window published at start-up.
bool clip_read(mem::MemBuf* out);
void clip_write(const uint8_t* bytes, uint64_t n);

}  // namespace tavrel_app
