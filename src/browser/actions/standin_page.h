// STAND-IN for what the pending actions and page requests use of the page
// script host, the UI toolkit's dropdown and the chrome's answers to the
// page: the request slots page scripts fill (open, dropdown, file choice,
// clipboard read, colour pick, form post, navigation), the History-API
// address and its sequence number, the full-screen request word, the
// page's clipboard items, the dropdown, the built-in file chooser and the
// answers to the page (kept for readers). The page script host, the UI
// toolkit and the chrome replace this file under the same names.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace script {
struct ScriptMachine;
}

namespace domjs {

// The request slots (one request each; filled by the page side).
struct Requests {
  mem::MemBuf open_url;
  uint32_t open_set;
  mem::MemBuf dd_texts;  // option texts, one per line
  double dd_values[5];   // left, top, width, height (CSS px), selected index
  uint32_t dd_set;
  uint32_t file_multiple;
  mem::MemBuf file_accept;
  uint32_t file_set;
  uint32_t clip_read_set;
  uint32_t colour;
  uint32_t colour_set;
  mem::MemBuf post_url, post_type, post_body;
  uint32_t post_set;
  mem::MemBuf nav_url;
  uint32_t nav_set;
  // History-API address and its sequence number.
  mem::MemBuf hist_url;
  uint64_t hist_seq;
  // Full-screen request: 1 enter, 2 leave.
  uint32_t fullscreen_word;
  // Clipboard items the page left for writing.
  uint32_t clip_items;
  // Load counter (each load adds 1).
  uint64_t load_seq;
};
extern Requests requests;
void requests_reset();

// Each returns false when its slot is empty and empties it when it returns
// a request.
bool open_wunsch(mem::MemBuf* url);
bool dd_wunsch(mem::MemBuf* texts);
double dd_value(uint32_t i);
bool filewahl_wunsch(uint32_t* multiple, mem::MemBuf* accept);
bool cliprq_wunsch();
bool colorpick_wunsch(uint32_t* colour);
bool post_wunsch(mem::MemBuf* url, mem::MemBuf* type, mem::MemBuf* body);
bool nav_wunsch(mem::MemBuf* url);

}  // namespace domjs

namespace dropdown {
struct Open {
  int64_t left, top, width, height;  // UI units
  uint64_t options;
  int64_t selected;
  uint32_t open;
};
extern Open dd_state;
void dd_open(int64_t left, int64_t top, int64_t width, int64_t height, const mem::MemBuf* texts,
             int64_t selected);
}  // namespace dropdown

namespace tavrel_app {
struct Theme;
}

namespace chrome {
// The theme's light and dark colour sets, its bar colour and the accent.
void theme_light(tavrel_app::Theme* t);
void theme_dark(tavrel_app::Theme* t);
uint32_t th_bar(const tavrel_app::Theme* t);
void theme_set_accent2(tavrel_app::Theme* t, uint32_t rgb);
uint32_t theme_accent();
}  // namespace chrome

namespace tavrel_app {

// Answers to the page and the dialogs (recorded for readers).
struct PageAnswers {
  int64_t dd_answer;  // last dropdown answer
  uint64_t dd_answers;
  uint64_t sd_finished_n;
  int64_t sd_state;
  uint64_t colour_answers;
  uint32_t colour_ok, colour_rgb;
  uint64_t clip_reads, clip_writes;
  uint64_t sd_files_started, fw_opened;
  uint32_t sd_files_refuse;  // the system file dialog cannot start
  uint32_t fw_refuse;        // the built-in chooser cannot open
  uint64_t pw_offers;
};
extern PageAnswers answers;

void dd_antwort(script::ScriptMachine* m, int64_t index);
void sd_finished(script::ScriptMachine* m, int64_t state);
void color_js(script::ScriptMachine* m, uint32_t ok, uint32_t rgb);
void clip_page_read(script::ScriptMachine* m);
void clip_page_write(script::ScriptMachine* m);
bool sd_files_start(uint32_t multiple);
bool fw_oeffnen(uint32_t multiple, const mem::MemBuf* accept);

}  // namespace tavrel_app
