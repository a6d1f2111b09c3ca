// The application's shared state: the page context that the shell owns and
// passes to the page host's steps (one page's buffers, subresource stores,
// painter, window size and the references page build leaves), the
// module-level state of tavrel_app (load fields, switches, statistics
// counters, zoom, PDF image, media slots, and the fields of the shell), and
// the load-timing record. Main thread only; plain module state.
#pragma once

#include <cstdint>

#include "lib/gc/heap.h"
#include "lib/gc/rt.h"
#include "lib/gc/vec.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace images {
struct ImageStore;
}
namespace metrics {
struct FontSet;
}
namespace painter {
struct Painter;
}
namespace box {
struct Box;
}
namespace node {
struct Document;
}
namespace driver {
struct ParseRun;
}
namespace script {
struct ScriptMachine;
}
namespace player {
struct Player;
}
namespace window {
struct Surface;
}
namespace images {
struct ImageStore;
}
namespace dnsconf {
struct DnsConf;
}

namespace tavrel_app {

// ---------------------------------------------------------------------------
// Load-timing record
// ---------------------------------------------------------------------------

inline constexpr uint64_t kLoadSlots = 48;

// Slots of u64 microseconds (31 and 32 are counts) that the end-of-run
// statistics print; each step of a load writes its own slots.
struct LoadTimes {
  uint64_t slot[kLoadSlots];
};
extern LoadTimes load_times;

// Named slots.
enum LoadSlot : uint64_t {
  kLtFetch = 0,
  kLtSheets = 1,
  kLtBody = 3,
  kLtImages = 4,
  kLtRelayoutImages = 5,
  kLtScripts = 6,
  kLtAfterScripts = 7,
  kLtFirstShow = 8,
  kLtDomBuild = 9,
  kLtPhaseSheets = 10,
  kLtPhaseCascade = 11,
  kLtPhaseBoxes = 12,
  kLtPhaseLayout = 13,
  kLtZero = 14,
  kLtPaint = 15,
  kLtStyled = 16,
  kLtRuleIndex = 17,
  kLtWhole = 18,
  kLtChecksum = 19,
  kLtFavicon = 20,
  kLtShowSum = 21,
  kLtPhaseSum0 = 23,  // 23..28: phase sums 0..5
  kLtPhaseSum8 = 29,
  kLtPhaseSum6 = 30,
  kLtBuilds = 31,
  kLtRelayouts = 32,
  kLtDomBuildCopy = 33,
  kLtPaintCopy = 34,
  kLtDomBuildSum = 35,
  kLtPaintSum = 36,
};

// ---------------------------------------------------------------------------
// Page context
// ---------------------------------------------------------------------------

// Document kinds (member 22).
enum DocKind : uint32_t { kDocHtml = 0, kDocPdf = 1, kDocNone = 2 };

// One page's state. The shell owns one for the life of the window, made
// with pagectx_new, and rewrites its members load after load. The three
// collected references lie in a registered root range.
struct PageContext {
  mem::MemBuf profile;         // 1: profile folder (path text)
  http::HttpClient* client;    // 2: HTTP client of the main thread
  mem::MemBuf address;         // 3: the address to load
  mem::MemBuf body;            // 4: the response body or an internal page
  mem::MemBuf status;          // 5: short message about the load
  mem::MemBuf content_type;    // 6
  mem::MemBuf disposition;     // 7: Content-Disposition
  mem::MemBuf ua_sheet;        // 8: user-agent stylesheet text
  mem::MemBuf sheets;          // 9: collected author stylesheet text
  mem::MemBuf final_address;   // 10: the address after redirects
  const uint8_t* base_font;    // 11: font bytes handed to page build
  uint64_t base_font_len;      // 12
  images::ImageStore* images;  // 13
  metrics::FontSet* fonts;     // 14
  painter::Painter* painter;   // 15: the page's painting target
  uint64_t width;              // 16: window width, device pixels
  uint64_t height;             // 17: window height, device pixels
  double page_height;          // 18: laid-out height of the page
  // Collected references (registered root range: root .. document).
  box::Box* root;                  // 19
  rt::GcVec* paint_context;        // 20
  node::Document* document;        // 24
  uint32_t area_atom;              // 21: atom id of "area"
  uint32_t doc_kind;               // 22: DocKind
  driver::ParseRun* driver;        // 23: HTML parse driver
  script::ScriptMachine* machine;  // 25
  uint8_t dark;                    // 26: chrome in the dark colour scheme
};

// Zeroes the context and registers its references as roots; false when
// the root table is full.
bool pagectx_new(PageContext* pc);
// Frees the buffers and unregisters the references.
void pagectx_free(PageContext* pc);

// ---------------------------------------------------------------------------
// Module state of tavrel_app
// ---------------------------------------------------------------------------

inline constexpr uint64_t kMediaSlots = 8;
inline constexpr uint64_t kFixedRepaint = 40;

struct AppState {
  // ---- Switches read once from the shell's options (see host_option) ----
  uint32_t laut;            // --laut=: 0 off, 1 on, 2 level two
  uint32_t spurzeit;        // --spurzeit=: timing trace lines
  uint8_t js_on;            // --js=: page scripts (1)
  uint8_t jsdefer_on;       // --jsdefer=: scripts in the pump's slices (1)
  uint8_t wasm_on;          // --wasm=: Kolm pages (1)
  uint64_t entblenden;      // --entblenden=: unhide pass when non-zero
  uint32_t jsaft;           // --jsaft=: full relayout after scripts (0)
  uint32_t checksum_on;     // --pruefsumme= (1)
  uint32_t row_checks;      // --zlrow= (0)
  uint32_t fresh_switch;    // --freshframe= (1)
  uint32_t private_window;  // --privat= (0)
  int32_t fssig_off;        // --fssig=0: font-set signature reuse off
  int32_t incremental_on;   // --inkrementell= (1)
  uint32_t fastbgrx;        // --fastbgrx= (1)
  double fxgap;             // --fxgap=: fixed-row merge gap (160.0)
  int32_t damage_mode;      // --dmgx= (1)
  uint32_t sheetpipe;       // --sheetpipe= (1)
  uint8_t avif;             // --avif= (0)

  // ---- Set by the shell, read by the page host ----
  uint64_t start_us;      // shell start time
  uint32_t fresh_frame;   // fresh-frame mark: set by the first show, cleared by the shell
  uint32_t history_move;  // set after a back or forward move; consumed by title_take
  uint64_t kept_frames;   // the shell's kept-frame count
  uint32_t post_pending;  // the next document fetch is a POST
  mem::MemBuf post_content_type;
  mem::MemBuf post_body;
  mem::MemBuf post_referer;

  // ---- Load fields ----
  uint64_t load_start;
  uint64_t first_load_start;
  uint32_t loadstart_written;
  uint32_t first_frame_shown;
  http::HttpClient* late_font_client;
  mem::MemBuf* late_font_address;
  uint64_t nav_serial;
  uint32_t cert_error_shown;
  rt::RtBuf page_source;
  rt::RtBuf page_source_address;
  rt::RtBuf password_origin;
  uint32_t encoding_code;
  uint64_t script_start;
  mem::MemBuf* script_sheets;
  uint32_t last_net_error;

  // ---- After scripts and load finish ----
  uint64_t first_finish;
  uint64_t finish_wallclock;

  // ---- First show ----
  uint64_t first_frame_time;
  uint64_t distinct_rows;

  // ---- Stylesheet and image fetch statistics ----
  uint64_t stile_links, stile_ok, stile_fail, stile_ent, stile_pipe;
  uint64_t bilder_n, bilder_ok, bilder_fail;

  // ---- Render and relayout ----
  uint8_t fontsig_valid;
  uint64_t sig_hits;
  uint64_t font_prep_us;
  uint64_t webfont_us;
  uint64_t paint_us;
  uint64_t relayout_count;

  // ---- Band, scroll and damage painting ----
  uint64_t slice_us;  // cached TAVREL_SCHEIBE_US
  uint32_t slice_us_read;
  double fixed_top[kFixedRepaint];
  double fixed_bottom[kFixedRepaint];
  uint64_t fixed_n;
  uint64_t scroll_gen_seen;
  uint64_t dmg_row0, dmg_row1;  // reported rows of the last damage paint
  uint64_t dmg_paints, dmg_rows;

  // ---- Page area and zoom ----
  double user_zoom;
  double dpr;
  double eff_zoom;
  double forced_ratio;

  // ---- PDF image ----
  uint32_t* pdf_pixels;
  uint64_t pdf_width;
  uint64_t pdf_height;
  int32_t pdf_shown;

  // ---- Media glue ----
  player::Player* media_players[kMediaSlots];
  int64_t media_elem_ids[kMediaSlots];
  int32_t media_seek_pending[kMediaSlots];
  uint32_t media_last_frames[kMediaSlots];
  int32_t media_mse_state[kMediaSlots];
  uint64_t mse_dump_count;
  int32_t media_dbg_state;
  int32_t media_on;
  int32_t media_scanned;
  int32_t media_playing;
  uint64_t media_dump_at_us;
  uint64_t stall_last_us;
  uint64_t stall_last_gc_ns;
  uint64_t stall_hist[4];
  uint64_t stall_max_ms;

  // ==== Fields of the application shell ====

  // ---- Start-up ----
  uint8_t is_frame_child;
  mem::MemBuf start_address;  // the address to open first (no terminator)
  rt::RtBuf trust_path;       // trust-anchor file, NUL-terminated (zero counted)
  http::HttpClient* client;   // the browser's HTTP client
  driver::ParseRun* page_run;
  driver::ParseRun* fragment_run;
  script::ScriptMachine* script_machine;

  // ---- Window, theme and zoom ----
  window::Surface* window;
  uint64_t window_w, window_h;  // client size, device pixels
  uint8_t accent_set;
  uint32_t accent_rgb;
  void* font_block;  // page-heap block for the UI font set
  images::ImageStore* image_store;
  painter::Painter* page_painter;
  painter::Painter* echo_painter;
  uint32_t theme_page;  // the theme's page colour 0xRRGGBB
  uint32_t theme_bar;   // the theme's bar colour
  uint8_t theme_dark;

  // ---- Main loop ----
  uint8_t running;
  uint8_t dirty;
  uint64_t loop_limit;  // iterations left; 0 = none
  uint64_t woke_us;
  uint8_t resize_pending;
  uint32_t pending_w, pending_h;
  uint64_t resize_asked_us;
  uint32_t applied_w, applied_h;
  uint8_t scroll_moved;
  uint8_t drag_hold;

  // ---- Scrolling ----
  double scroll_limit;       // largest scroll position, device pixels
  uint8_t page_frame_valid;  // the page canvas holds the picture at painted_scroll_y
  uint64_t band_next;

  // ---- Painting ----
  double painted_scroll_y;
  uint8_t full_page;

  // ---- Page work between events ----
  uint32_t last_step;     // 1 tail, 2 live, 3 animation, 4 lazy
  uint32_t anim_frame;    // an animation step ran in a turn the media tick left alone
  uint8_t page_changed;   // the media tick changed the page this turn
  uint8_t chrome_dirty;   // the chrome must be redrawn
  uint8_t addr_focus;     // the address field has the focus
  uint32_t echo_mark;     // a fresh field-echo description is asked for
  uint64_t zoom_request;  // 0 none, 1 in, 2 out, other: back to 100 %
  uint64_t media_dbg_at_us;
  uint8_t jumped;  // the start position (--sprung=) was applied
};
extern AppState app;

// The page host's place word: which step of page work runs now (every step
// of the page pipeline writes its place code here).
extern uint32_t place_word;

// The document of the last render (rooted).
extern gc::Global<node::Document> last_rendered_doc;

// Sets the switches and the zoom, counters and media slots to their start
// values (the state a fresh process has).
void app_reset();

}  // namespace tavrel_app
