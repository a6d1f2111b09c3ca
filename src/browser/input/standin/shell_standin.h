// STAND-IN for the services of the browser chrome, the page pump, the page
// update, the animations' smooth scroll, the profile, the password manager,
// the accounts store and the console as far as the shell's input handlers
// call them. The chrome's geometry (address row, tab row, bookmarks bar,
// suggestion list, command panel) is a fixed plan in UI units; selection,
// find, clipboard, tab and internal-page requests, popups and update
// commands record what they were asked so that their callers can be
// checked; the page input calls answer that the page cannot take input
// (no script runs). The smooth scroll follows the interface as written
// (kick as velocity, half-life 90 ms). Each subsystem replaces its part of
// this file under the same names.
#pragma once

#include <cstdint>

#include "browser/host/standin/chrome_standin.h"
#include "browser/setup/standin_chrome.h"
#include "browser/setup/standin_services.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace node {
struct Document;
}
namespace box {
struct Box;
}
namespace driver {
struct ParseRun;
}
namespace script {
struct ScriptMachine;
}
namespace domjs {
struct PageHost;
}
namespace editor {
struct Editor;
}

// ---------------------------------------------------------------------------
// Smooth scroll (animations)
// ---------------------------------------------------------------------------
namespace scroll {
// The rest of the smooth scroll on the state record (position, velocity,
// limit, half-life): a kick adds the distance as velocity (distance x ln 2
// / half-life), added to a motion in the same direction, replacing one in
// the other direction.
void scroll_kick(Scroll* s, double distance);
void scroll_set_limit(Scroll* s, double limit);
void scroll_set_pos(Scroll* s, double pos);
void scroll_jump(Scroll* s, double distance);
}  // namespace scroll

// ---------------------------------------------------------------------------
// Browser chrome: geometry and hit tests
// ---------------------------------------------------------------------------
namespace chrome {

// Fields of the tab strip the input handlers read that the chrome's
// stand-in record lacks (one strip).
struct StripExtra {
  uint8_t pinned[kTabs];
  uint32_t pill;        // update pill shown (0 none, 1-3)
  uint32_t dl_shown;    // the downloads button is shown
  uint32_t hover_mark;  // hover mark of the window buttons
  uint64_t bookmarks_n;
  uint64_t bookmarks_fit;  // bookmarks that fit in the bar
};
extern StripExtra strip_extra;
void strip_extra_reset();

int64_t ul(int64_t device);
int64_t header_address_y(const TabStrip* s);
int64_t tab_line_h(const TabStrip* s);
int64_t lz_bar_h(const TabStrip* s);
// Address row controls: 1-3 at x = 6 + 36 i (32 wide), 4 field, 5 menu,
// 6 update pill, 7 star, 8 zoom, 9 downloads; 0 none or outside y 0..40.
uint32_t chrome_hit(int64_t w, int64_t x, int64_t y, int64_t header_y = 0);
bool lock_hit(int64_t w, uint32_t lock, int64_t x, int64_t y);
int64_t field_x();
int64_t field_text_x_s(int64_t w, uint32_t lock);
double field_text_width_s(int64_t w, uint32_t lock);
int64_t dl_x(int64_t w);
bool upd_pill_set(uint32_t pill);

// Tabs.
uint32_t tab_toggle(TabStrip* s);
void tab_set_open(TabStrip* s, bool open);
bool tab_pinned(const TabStrip* s, uint64_t i);
uint64_t tab_move_target(const TabStrip* s, uint64_t from, uint64_t slot);
uint64_t tab_pin_toggle_target(TabStrip* s, uint64_t i);
uint64_t reiter_adr_n(const TabStrip* s, uint64_t i);
void lzbar_set(TabStrip* s, bool shown);

// What the suggestion list record lacks: its rows (one list). Suggestion
// rows are 32 UI units high under the address field.
struct SuggestRows {
  uint8_t adr[8][256];
  uint64_t adr_n[8];
  int64_t drawn_h;
  uint32_t drawn;
};
extern SuggestRows sugg_rows;
void list_rows_reset();

bool vor_an(const SuggestList* l);
int64_t before_hit(const SuggestList* l, int64_t w, int64_t h, int64_t header_y, int64_t x,
                   int64_t y);
void vor_runter(SuggestList* l);
void before_high(SuggestList* l);
const uint8_t* vor_adr_p(const SuggestList* l, const CommandList* c, int64_t row);
uint64_t vor_adr_n(const SuggestList* l, const CommandList* c, int64_t row);

void bef_filtern(CommandList* c, const uint8_t* text, uint64_t n);
void insn_high(CommandList* c);
void bef_runter(CommandList* c);
void insn_set_choice(CommandList* c, int64_t row);
const uint8_t* insn_hit_adr_p(const CommandList* c, int64_t row);
uint64_t insn_hit_adr_n(const CommandList* c, int64_t row);
int64_t insn_height(const CommandList* c);
void cmdbar_rect(int64_t w, int64_t h, int64_t* x, int64_t* y, int64_t* pw);

}  // namespace chrome

namespace tabhist {
bool th_can_back(uint64_t tab);
bool th_can_fwd(uint64_t tab);
}  // namespace tabhist

// Page text selection and find.
namespace auswahl {
struct Selection {
  uint32_t active;  // the selection module's active flag
  double ax, ay;    // anchor, CSS pixels
  double fx, fy;    // focus
  uint32_t all;     // select-all
  uint32_t word;    // word selection
  uint64_t finds;   // find_next calls
  int32_t find_dir;
};
extern Selection sel;
bool sel_active();
void sel_all(node::Document* d);
void sel_set3(node::Document* d, double x, double y);
void sel_dehne(node::Document* d, double x, double y);
void sel_word(node::Document* d, double x, double y);
void find_next(int32_t dir);
}  // namespace auswahl

namespace updcheck {
struct UpdateCheck {
  uint32_t state;
  uint32_t pill;          // pill to show
  uint32_t menu_action;   // what the menu command starts
  uint32_t click_action;  // what a pill click starts
};
uint32_t upd_menu(UpdateCheck* u);
uint32_t upd_click(UpdateCheck* u);
uint32_t upd_pill(UpdateCheck* u);
}  // namespace updcheck

namespace store {
struct RecordStore {
  uint64_t n;
  uint8_t url[16][256];
  uint64_t url_n[16];
};
uint64_t record_urln(const RecordStore* s, uint64_t k);
const uint8_t* record_urlp(const RecordStore* s, uint64_t k);
}  // namespace store

namespace anker {
void anchor_ack();
uint64_t anchor_acks();
}  // namespace anker

namespace hit {
// Cursor kind over the page point: 1 over a link, 2 over text in elements
// named by the two atoms, 0 otherwise.
int32_t hit_cursor_box(node::Document* d, box::Box* root, uint32_t link_atom, uint32_t a1,
                       uint32_t a2, double x, double y);
}  // namespace hit

namespace page {
void page_set_hover(driver::ParseRun* run, node::Document* d, box::Box* root, bool inside, double x,
                    double y);
}

namespace devcon {
void pay_clear();
}

namespace domjs {
// Empties the files chosen for the page's file input.
void fc_reset();
}  // namespace domjs

namespace tavrel_app {

// What the chrome, pump and profile stand-ins were asked (for readers).
struct StandinLog {
  uint64_t intern_n;
  uint8_t intern_last[64];
  uint64_t intern_last_n;
  uint64_t sel_copies;
  uint64_t page_copies, page_pastes;
  uint64_t page_ctrls;
  uint8_t page_ctrl_last;
  uint64_t page_tastes;
  uint8_t taste_name[16];
  uint64_t taste_name_n;
  uint32_t taste_cp;
  uint32_t taste_mods;
  uint64_t stern_n;
  uint64_t bar_saves, einst_saves;
  int64_t dd_answer;
  uint64_t dd_answers;
  uint64_t fw_dones, fw_aborts;
  uint64_t fc_resets;
  uint64_t pw_buttons;
  int64_t pw_last;
  uint64_t find_neus, find_shows, find_tables, find_closes, find_backs;
  mem::MemBuf find_text;
  uint64_t table_infos, table_dls;
  uint64_t insn_fills;
  uint64_t proposal_refreshes;
  uint64_t update_runs;
  uint32_t update_last;
  uint32_t update_result;  // what update_ausfuehren answers
  uint64_t hovers;
  bool hover_inside;
  double hover_x, hover_y;
  uint64_t post_flushes;
  uint64_t echo_arms, echo_describes;
  int32_t page_click_answer;  // what page_click answers (-1: no script)
  uint64_t page_clicks;
  uint64_t devtools_evals;
  uint8_t payload[256];
  uint64_t payload_n;
  uint64_t new_windows;
};
extern StandinLog standin_log;
void standin_log_reset();

uint32_t ctrl_letter(uint32_t cp, int32_t state);
// Page input (no script runs here).
int32_t page_click(script::ScriptMachine* m, double x, double y);
void page_taste(domjs::PageHost* h, const uint8_t* name, uint64_t n, uint32_t cp, uint32_t mods);
void page_ctrl(domjs::PageHost* h, uint8_t letter, uint32_t ctrl);
uint32_t in_mods(int32_t state);
uint64_t in_taste_name(int32_t key, uint8_t out[16]);
void in_number(mem::MemBuf* b, int64_t v);
void in_push(mem::MemBuf* b, const char* text, uint64_t n);
void post_flush_now();
void echo_arm_click();
void echo_describe();
bool devtools_eval(script::ScriptMachine* m, uint32_t kind, const uint8_t* text, uint64_t n);
uint8_t rt_ld8_pay(uint64_t i);
uint64_t pay_len();

// Chrome requests.
void context_build(int64_t x, int64_t y, bool on_link, bool sel, bool back, bool fwd, bool field);
void tab_context_build(int64_t x, int64_t y, bool pinned, bool more);
void dd_antwort(domjs::PageHost* h, int64_t option);
void fw_done(domjs::PageHost* h);
void fw_abort(script::ScriptMachine* m);
void find_back();
void find_char(uint32_t cp);
void find_close();
void find_neu(node::Document* d, scroll::Scroll* s, uint64_t h, uint64_t w);
void find_show(node::Document* d, scroll::Scroll* s, uint64_t h);
void find_table(int64_t w);
void clip_copy_page(domjs::PageHost* h, node::Document* d);
void clip_paste_page(script::ScriptMachine* m);
void selection_copy(node::Document* d);
void insn_fill(chrome::CommandList* c);
void proposal_refresh(chrome::SuggestList* l, chrome::CommandList* c, const mem::MemBuf* text);
void intern_tab(mem::MemBuf* address, const char* internal, uint64_t n);
uint64_t tab_click(const chrome::TabStrip* s, uint64_t w, uint64_t h, int64_t x, int64_t y);
uint64_t tab_drag_slot(const chrome::TabStrip* s, uint64_t w, uint64_t h, int64_t x, int64_t y);
void tabs_move_raw(chrome::TabStrip* s, uint64_t from, uint64_t to);
int64_t lz_hit(int64_t w, int64_t x);
uint64_t lz_hit_slot(int64_t w, int64_t x);
void stern_toggle();
void table_info(http::HttpClient* c, int64_t x);
void table_dl(int64_t x);
void bar_save(const chrome::TabStrip* s);
// 1 started, 2 restarting, 3 failed (standin_log.update_result).
uint32_t update_ausfuehren(updcheck::UpdateCheck* u, uint32_t action);
void pw_blase_taste(uint64_t button);

}  // namespace tavrel_app
