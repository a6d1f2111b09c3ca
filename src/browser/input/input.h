// Input routing of the browser shell: the handlers the main loop runs for a
// window event of kind 7 (pointer moved), 2 (key pressed), 6 (character
// typed) and 3 (button pressed), and the three receivers of a press that
// belong to the page (the wheel, a press in the page area, a press on an
// open context menu). The handlers read and write the input state record
// below; the loop reads `dirty`, `bar_only`, `scroll_moved` and `running`
// back after each call. Main thread only.
#pragma once

#include <cstdint>

#include "browser/actions/actions.h"
#include "browser/app/app_state.h"
#include "browser/input/standin/shell_standin.h"
#include "browser/input/standin/ui_standin.h"
#include "std/text/mem.h"
#include "window/shellapi.h"

namespace window {
struct Surface;
}
namespace chrome {
struct TabStrip;
}

namespace tavrel_app {

inline constexpr uint64_t kNoDrag = 9999;
inline constexpr uint64_t kNoSuggRow = 0xFFFFFFFF;
inline constexpr uint64_t kNoSlot = 9999;
inline constexpr uint64_t kNoChooserLine = 99999;
inline constexpr uint64_t kLinkBuf = 4096;

// The shell's state that the input handlers share with the main loop and
// the other shell steps. The pending action and its argument, the new-tab
// page mark, the session-save time, the full-screen flag, the profiler
// overlay, the tab overview timer, the page-load state word and the chrome
// repaint mark are those of the action state (`acts`). One record for the process, made by run2
// with shell_input_new; `page`, `window`, `strip` and the list records are handed over when they
// exist (null before).
struct ShellInput {
  // ---- Loop ----
  bool running;       // the loop continues while set
  bool dirty;         // a paint pass is due
  uint32_t bar_only;  // only the chrome bar needs repainting
  bool scroll_moved;  // the frame clock advanced a smooth scroll

  // ---- Records handed over by the shell ----
  window::Surface* window;
  PageContext* page;  // document, box tree, link atom, script machine
  chrome::TabStrip* strip;
  editor::Editor* editor;  // the address field's editor
  chrome::SuggestList* sugg;
  chrome::CommandList* cmds;
  menue::Menu* menu;
  scroll::Scroll* scroll;
  updcheck::UpdateCheck* update;
  store::RecordStore* bookmarks;  // null when there is no bookmark store
  metrics::FontSet* font_block;   // the UI font set
  void* font_req;                 // the UI font request

  // ---- Window and scales ----
  uint64_t window_w, window_h;  // client size, device pixels
  double page_scale;            // device pixels per CSS pixel
  double ui_scale;              // device pixels per UI unit

  // ---- Pointer and drags ----
  uint32_t pointer_x, pointer_y;
  uint64_t drag_tab;  // kNoDrag: none
  uint32_t sel_drag;
  int32_t cursor;  // cursor kind last set (0 arrow, 1 hand, 2 text beam)

  // ---- Chrome state ----
  uint32_t ctx_menu_hover;
  uint64_t ctx_tab;
  uint8_t addr_focus;
  uint64_t sugg_hover;  // kNoSuggRow: none
  uint32_t addr_lock_shown;
  uint32_t menu_hover;
  uint32_t hover_control;
  uint64_t lz_hover;  // kNoSlot: none
  uint64_t tab_map_x;
  uint32_t table_kind;
  uint32_t page_paint_pending;
  bool page_frame_valid;
  int32_t first_show_mark;
  mem::MemBuf adr_text;
  mem::MemBuf status_text;
  mem::MemBuf cmd_text;

  // ---- Popups and modes ----
  uint32_t dropdown_open;
  uint32_t bubble_open;
  uint32_t bubble_owner;
  uint32_t chooser_open;
  uint64_t chooser_last_line;  // kNoChooserLine: none
  uint64_t chooser_last_click_us;
  uint32_t find_open;
  uint32_t page_field_focus;

  // ---- Requests for the loop ----
  uint64_t zoom_request;  // 1 in, 2 out, 3 reset

  // ---- Page clicks ----
  uint64_t click_last_us;
  int32_t click_last_x, click_last_y;
  uint8_t link_buf[kLinkBuf];
  uint64_t link_len;
  int64_t ctx_css_x, ctx_css_y;
  uint64_t band_next;
  bool wheel_blit;
  uint64_t echo_armed_mark;
  uint64_t echo_described_mark;

  // ---- Switches ----
  uint32_t verbose;     // --laut=
  bool wheel_blit_opt;  // --wheelblit= (on)
  bool prof_enabled;    // profiling is enabled
  bool input_priority;  // input priority (on)

  // ---- Hooks set by the shell ----
  // Starts loading adr_text in the current tab; null: the page host's
  // load_url on `page` (the address copied into it).
  void (*load_hook)(mem::MemBuf* address);
  // Rebuilds the window layout after the tab strip or the bookmarks bar
  // changed (lage_umbauen); null: nothing to rebuild.
  void (*layout_hook)();
};

extern ShellInput shell_input;

// Gives the record its start values (buffers empty, references null).
void shell_input_new(ShellInput* s);
void shell_input_free(ShellInput* s);

// Kind 7: pointer moved.
void pointer_move(const shellapi::ShellEvent* ev);
// Kind 2: key pressed.
void key_press(const shellapi::ShellEvent* ev);
// Kind 6: character typed.
void char_typed(const shellapi::ShellEvent* ev);
// Kind 3: button pressed (every receiver, in order).
void button_press(const shellapi::ShellEvent* ev);

// The receivers of a press that belong to the page.
// Buttons 4 (up) and 5 (down) without Control.
void wheel_scroll(int32_t b, int32_t x, int32_t y);
// A press with button b at (x, y) (device pixels) in the page area.
void page_press(int32_t b, int32_t x, int32_t y, int32_t state);
// A press with button b (at most 3) while a context menu is open.
void context_press(int32_t b, int32_t x, int32_t y);

// Binds adr_text to the editor, loads it and resets the page scroll.
void start_load();
// Binds adr_text to the address editor, keeping the caret and the anchor
// when the editor already holds that text.
void edit_bind(ShellInput& s);
// Appends a tab (at most 32), makes it active with an empty, focused
// address field and asks the loop for the new-tab page.
void new_tab();
// Saves the bar state and rebuilds the window layout.
void layout_rebuild();
// The settings' tab strip position (1 left) written with the settings
// file; the settings record has no field for it yet.
extern uint32_t settings_lage;

}  // namespace tavrel_app
