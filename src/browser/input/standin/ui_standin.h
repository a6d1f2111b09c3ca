// STAND-IN for the UI toolkit as far as the shell's input handlers call it:
// the select dropdown (highlight and hit test over a 10-row window), the
// message bubble's hit test, the built-in file chooser (highlight, marks,
// filter, line hits, double clicks), the context menu (items kept with
// their ids, a fixed row geometry, the hit test), the main menu's hit test,
// the address editor (text bound to a byte buffer, caret, anchor, drag,
// keys, characters, Control letters, mouse) with its text measure of a
// fixed advance per byte, and the helpers that bind the address text to
// the editor. Nothing is drawn. The UI toolkit replaces this file under the
// same names.
#pragma once

#include <cstdint>

#include "browser/setup/standin_editor.h"
#include "std/text/mem.h"

namespace metrics {
struct FontSet;
}

namespace dropdown {
// The open select dropdown of a page.
struct Dropdown {
  uint32_t open;
  uint64_t count;  // options
  uint64_t high;   // highlighted option
  uint64_t top;    // first option of the 10-row window
  // Place in UI units.
  int64_t x, y, w;
};
extern Dropdown dd;
inline constexpr int64_t kDdRow = 24;
inline constexpr uint64_t kDdRows = 10;
void dd_open(int64_t x, int64_t y, int64_t w, uint64_t count, uint64_t selected);
void dd_high();
void dd_runter();
void dd_page(uint32_t down);
void dd_start();
void dd_end();
// 0 outside, 1 inside on no option, 2 + i on option i.
uint64_t dd_hit(metrics::FontSet* fs, int64_t w, int64_t h, int64_t x, int64_t y);
}  // namespace dropdown

namespace blase {
// The message bubble: under the address row at the right edge, 320 x 96
// UI units, two buttons of 100 x 28 at its bottom.
uint64_t bl_hit(metrics::FontSet* fs, int64_t w, int64_t x, int64_t y);
}  // namespace blase

namespace filewahl {
struct Chooser {
  uint64_t count;  // entries listed
  uint64_t high;
  uint8_t marked[600];
  uint8_t is_folder[600];
  uint8_t filter[91];
  uint64_t filter_len;
  uint64_t depth;     // folders opened below the start folder
  uint64_t chosen;    // choices completed
  uint64_t top;       // first listed entry
  uint32_t multiple;  // multiple-choice mode
};
extern Chooser fw;
void fw_high();
void fw_runter();
void fw_page(uint32_t down);
void fw_mark();
void fw_char(uint32_t c);
void fw_back();
// 1 when files were chosen.
uint32_t fw_enter();
// 0 outside the panel (at most 640 x 448, centred), 1 inside on no line,
// 2 + i on list line i (rows of 28 from y 78 to 414).
uint64_t fw_hit(int64_t w, int64_t h, int64_t x, int64_t y);
// 1 the choice is complete, 2 a folder was opened, 0 otherwise.
uint32_t fw_click_line(uint64_t line, bool dbl);
}  // namespace filewahl

namespace kontext {
inline constexpr uint64_t kItems = 12;
// The open context menu: its items (id, enabled, separator after) at the
// point it was opened, rows of 28 UI units, 8 units for a separator, 240
// units wide, moved inside the window.
struct Menu {
  int64_t x, y;
  uint64_t n;
  uint32_t id[kItems];
  uint8_t enabled[kItems];
  uint8_t sep_after[kItems];
  const char* label[kItems];
};
extern Menu menu;
inline constexpr int64_t kRow = 28;
inline constexpr int64_t kSep = 8;
inline constexpr int64_t kWidth = 240;
// Starts an empty menu at (x, y) (UI units).
void menu_begin(int64_t x, int64_t y);
// Adds an item; false when the menu is full (the item is dropped).
bool menu_add(uint32_t id, const char* label, bool enabled);
// Ends the current group with a separator.
void menu_sep();
// The id of the enabled item under the point; 0 outside, on a separator
// or on a disabled item.
uint32_t context_hit(metrics::FontSet* fs, int64_t w, int64_t h, int64_t x, int64_t y,
                     uint32_t* out);
}  // namespace kontext

namespace menue {
// The main menu record: its first u32 is the open flag.
struct Menu {
  uint32_t open;
  uint32_t second;
};
// Lines 0-16 from the address row's bottom at the right edge, 260 wide,
// 30 high each; line 13 is the separator.
uint32_t menu_hit(const Menu* m, int64_t w, int64_t h, int64_t header_y, int64_t x, int64_t y);
inline constexpr int64_t kLine = 30;
inline constexpr int64_t kWidth = 260;
}  // namespace menue

namespace editor {
using Measure = double (*)(const uint8_t* text, uint64_t n, metrics::FontSet* fs);
// What the editor record lacks for keys, mouse and undo (one address
// editor): its visible width, the time of the last press and a one-step
// undo copy.
struct EditExtra {
  double width;  // visible width, UI units
  uint64_t last_down_us;
  uint64_t undo_len;
  uint8_t undo[2048];
  bool undo_valid;
};
extern EditExtra edit_extra;
// Editor keys: 1 left, 2 right, 3 home, 4 end, 5 backspace, 6 delete,
// 7 enter, 8 escape, 9 tab. Modifiers: bit 1 Shift, bit 4 Control.
// 2 caret moved, 1 text changed, 3 enter, 4 escape, 5 not edited.
uint32_t editor_key(Editor* e, uint32_t key, uint32_t mods);
// A code point, or a Control letter (a, c, x, v, z; Shift+z redo).
uint32_t editor_char(Editor* e, uint32_t cp, uint32_t mods);
void editor_mouse_down(Editor* e, uint64_t now_us, Measure m, metrics::FontSet* fs, bool shift,
                       double x);
uint32_t editor_mouse_drag(Editor* e, void* req, metrics::FontSet* fs, double x);
void editor_mouse_up(Editor* e);
void editor_scroll_to_caret(Editor* e, void* req, metrics::FontSet* fs);
}  // namespace editor

namespace textbuf {
void tb_select_all(editor::Editor* e);
}

namespace tavrel_app {
// The address field's text measure: 8 UI units a byte.
double adr_measure(const uint8_t* text, uint64_t n, metrics::FontSet* fs);
uint32_t key_after_edit(int32_t key);
uint32_t mods_after_edit(int32_t state);
}  // namespace tavrel_app
