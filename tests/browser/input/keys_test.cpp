// Key presses and typed characters: the scrolling keys and their clamp, the
// shortcuts and the actions they leave for the loop, the order in which
// Escape closes things, page fields, the find bar, the command list and
// the address field.
#include <string>

#include "input_support.h"

namespace {

using inputtest::chr;
using inputtest::key;
using inputtest::World;
using tavrel_app::shell_input;
using tavrel_app::standin_log;

std::string last_intern() {
  return std::string(reinterpret_cast<const char*>(standin_log.intern_last),
                     standin_log.intern_last_n);
}

std::string loaded;
void capture_load(mem::MemBuf* a) {
  loaded.assign(reinterpret_cast<const char*>(a->data), a->len);
}

void settle(scroll::Scroll* s) {
  for (int i = 0; i < 2000 && scroll::scroll_step(s, 16000); ++i) {
  }
}

TEST(Keys, ScrollKeysMoveByTheirAmountsAndClamp) {
  struct Case {
    int32_t code;
    double start, want;
    bool moved;
  } cases[] = {{116, 0, 60, true},     {111, 200, 140, true}, {117, 0, 600, false},
               {112, 700, 100, false}, {112, 300, 0, false},  {117, 900, 1000, false}};
  for (const Case& c : cases) {
    World w;
    scroll::scroll_set_limit(&w.sc, 1000);
    w.sc.pos = c.start;
    uint64_t acks = anker::anchor_acks();
    key(c.code);
    EXPECT_EQ(shell_input.scroll_moved, c.moved) << c.code;
    EXPECT_EQ(anker::anchor_acks(), acks + 1);
    settle(&w.sc);
    EXPECT_NEAR(w.sc.pos, c.want, 0.6) << c.code << " from " << c.start;
    key(71);  // any other key clears the mark
    EXPECT_FALSE(shell_input.scroll_moved);
  }
}

TEST(Keys, ShortcutsLeaveActionsAndZoomRequests) {
  struct Case {
    int32_t code, state;
    uint32_t action, arg;
    uint64_t zoom;
  } cases[] = {
      {71, 0, 3, 0, 0},    // F5
      {95, 0, 12, 0, 0},   // F11
      {112, 4, 6, 0, 0},   // Control+PageUp
      {117, 4, 5, 0, 0},   // Control+PageDown
      {112, 12, 0, 0, 0},  // Control+Alt+PageUp: not a tab switch
      {23, 4, 5, 0, 0},    // Control+Tab
      {23, 5, 6, 0, 0},    // Control+Shift+Tab
      {113, 8, 1, 0, 0},   // Alt+Left
      {114, 8, 2, 0, 0},   // Alt+Right
      {110, 8, 8, 0, 0},   // Alt+Home
      {113, 12, 0, 0, 0},  // Control+Alt+Left: nothing
      {311, 4, 7, 0, 0},   // Control+1
      {318, 4, 7, 7, 0},   // Control+8
      {319, 4, 7, 99, 0},  // Control+9: the last tab
      {315, 0, 0, 0, 0},   // a digit without Control
      {300, 4, 0, 0, 1},  {301, 4, 0, 0, 2},
      {302, 4, 0, 0, 3},  {300, 0, 0, 0, 0},  // plus without Control
  };
  for (const Case& c : cases) {
    World w;
    key(c.code, c.state);
    EXPECT_EQ(shell_input.pending_action, c.action) << c.code << "/" << c.state;
    EXPECT_EQ(shell_input.pending_arg, c.arg) << c.code << "/" << c.state;
    EXPECT_EQ(shell_input.zoom_request, c.zoom) << c.code << "/" << c.state;
    EXPECT_TRUE(shell_input.dirty);
  }
}

TEST(Keys, TheFileChooserSwallowsEveryShortcut) {
  World w;
  shell_input.chooser_open = 1;
  for (int32_t code : {71, 95, 311, 300, 116}) key(code, code >= 300 ? 4 : 0);
  EXPECT_EQ(shell_input.pending_action, 0u);
  EXPECT_EQ(shell_input.zoom_request, 0u);
  EXPECT_EQ(w.sc.vel, 0);
  key(9);
  EXPECT_EQ(shell_input.chooser_open, 0u);
  EXPECT_EQ(standin_log.fw_aborts, 1u);
  EXPECT_EQ(standin_log.fc_resets, 1u);
}

TEST(Keys, DropdownKeysAndAnUnrelatedKeyGoesOn) {
  World w;
  shell_input.dropdown_open = 1;
  dropdown::dd_open(10, 10, 100, 30, 2);
  key(116);
  key(117);
  EXPECT_EQ(dropdown::dd.high, 13u);
  key(115);
  EXPECT_EQ(dropdown::dd.high, 29u);
  key(71);  // F5 goes on after the dropdown marks the chrome
  EXPECT_EQ(shell_input.chrome_dirty, 1u);
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActReload);
  key(36);
  EXPECT_EQ(standin_log.dd_answer, 29);
  EXPECT_EQ(shell_input.dropdown_open, 0u);
}

TEST(Keys, EscapeClosesOnlyTheInnermostThing) {
  World w;
  shell_input.dropdown_open = 1;
  shell_input.bubble_open = 1;
  kontext::ctx_menu_open = 1;
  shell_input.table_kind = 2;
  w.cmds->open = 1;
  w.sugg->open = 1;
  w.sugg->n = 1;
  shell_input.addr_focus = 1;
  shell_input.page_frame_valid = true;
  key(9);
  EXPECT_EQ(shell_input.dropdown_open, 0u);
  EXPECT_EQ(standin_log.dd_answer, -1);
  EXPECT_EQ(shell_input.bubble_open, 1u);
  key(9);
  EXPECT_EQ(shell_input.bubble_open, 0u);
  EXPECT_EQ(kontext::ctx_menu_open, 1u);
  key(9);
  EXPECT_EQ(kontext::ctx_menu_open, 0u);
  EXPECT_EQ(shell_input.table_kind, 2u);
  key(9);
  EXPECT_EQ(shell_input.table_kind, 0u);
  EXPECT_EQ(w.cmds->open, 1u);
  key(9);
  EXPECT_EQ(w.cmds->open, 0u);
  EXPECT_EQ(w.sugg->open, 1u);
  key(9);
  EXPECT_EQ(w.sugg->open, 0u);
  EXPECT_FALSE(shell_input.page_frame_valid);
  EXPECT_EQ(shell_input.addr_focus, 1u);
  key(9);
  EXPECT_EQ(shell_input.addr_focus, 0u);
  EXPECT_EQ(shell_input.pending_action, 0u);
  // Full screen is left only when nothing else is open.
  shell_input.fullscreen = 1;
  shell_input.find_open = 1;
  key(9);
  EXPECT_EQ(shell_input.pending_action, 0u);
  shell_input.find_open = 0;
  key(9);
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActFullscreen);
}

TEST(Keys, FocusedPageFieldGetsNamedKeys) {
  World w;
  shell_input.page_field_focus = 1;
  key(9, 1);
  EXPECT_EQ(standin_log.page_tastes, 1u);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(standin_log.taste_name), standin_log.taste_name_n),
      "Escape");
  EXPECT_EQ(standin_log.taste_mods, 1u);
  key(71);  // F5 has no name: the shortcut runs
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActReload);
  kontext::ctx_menu_open = 1;
  key(9);  // the menu takes Escape first
  EXPECT_EQ(standin_log.page_tastes, 1u);
  shell_input.page_busy = 1;
  key(22);
  EXPECT_EQ(standin_log.page_tastes, 1u);
}

TEST(Keys, AddressFieldEditsAndEnterLoadsTheCompletedText) {
  World w;
  shell_input.load_hook = capture_load;
  loaded.clear();
  w.set_adr("example.orgx");
  key(72);  // F6
  EXPECT_EQ(shell_input.addr_focus, 1u);
  EXPECT_EQ(w.ed->anchor, 0u);
  EXPECT_EQ(w.ed->caret, 12u);
  key(115);  // End
  key(22);   // Backspace
  EXPECT_EQ(w.adr(), "example.org");
  EXPECT_EQ(standin_log.proposal_refreshes, 1u);
  key(113, 1);  // Shift+Left extends
  EXPECT_EQ(w.ed->anchor, 11u);
  EXPECT_EQ(w.ed->caret, 10u);
  w.sc.pos = 300;
  w.sc.vel = 1;
  key(116);  // Down scrolls the page while the list is closed
  EXPECT_GT(w.sc.vel, 1);
  key(36);
  EXPECT_EQ(shell_input.addr_focus, 0u);
  EXPECT_EQ(loaded, "https://example.org");
  EXPECT_EQ(w.sc.pos, 0);
  EXPECT_EQ(w.sc.vel, 0);
}

TEST(Keys, SuggestionListTakesArrowsEscapeAndEnter) {
  World w;
  shell_input.load_hook = capture_load;
  loaded.clear();
  shell_input.addr_focus = 1;
  w.set_adr("bei");
  w.sugg->open = 1;
  w.sugg->n = 2;
  std::memcpy(w.sugg->adr[0], "https://a.example/", 18);
  w.sugg->adr_n[0] = 18;
  std::memcpy(w.sugg->adr[1], "https://b.example/", 18);
  w.sugg->adr_n[1] = 18;
  key(111);  // Up from none: the last row
  EXPECT_EQ(w.sugg->sel, 1);
  key(116);
  EXPECT_EQ(w.sugg->sel, 1);
  EXPECT_EQ(w.sc.vel, 0);  // the list took Down
  key(111);
  key(36);
  EXPECT_EQ(loaded, "https://a.example/");
  EXPECT_EQ(w.adr(), "https://a.example/");
  EXPECT_EQ(w.sugg->open, 0u);
  EXPECT_EQ(shell_input.addr_focus, 0u);
  // Enter with no row selected loads the typed text, completed.
  shell_input.addr_focus = 1;
  w.set_adr("zwei wörter");
  w.sugg->open = 1;
  w.sugg->sel = -1;
  key(36);
  EXPECT_EQ(loaded.rfind("https://", 0), 0u);
  EXPECT_NE(loaded.find("zwei"), std::string::npos);
}

TEST(Keys, InternalPagesAndTheDeveloperTools) {
  World w;
  w.set_adr("https://example.org/");
  key(96);
  EXPECT_EQ(last_intern(), "tavrel://konsole");
  key(330, 4);
  EXPECT_EQ(last_intern(), "tavrel://verlauf");
  uint64_t n = standin_log.intern_n;
  key(330);  // H without Control: dropped
  EXPECT_EQ(standin_log.intern_n, n);
  w.strip->active = 0;
  w.set_adr("tavrel://konsole");
  key(96);
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActClose);
  EXPECT_EQ(shell_input.pending_arg, 0u);
  // Shift+F12: the overlay with profiling on, else F12.
  shell_input.prof_enabled = true;
  key(96, 1);
  EXPECT_EQ(shell_input.prof_overlay, 1u);
  EXPECT_EQ(shell_input.bar_only, 1u);
  key(96, 5);
  EXPECT_EQ(last_intern(), "tavrel://konsole?v=prof");
}

TEST(Keys, FindBarStepsThroughHits) {
  World w;
  shell_input.find_open = 1;
  key(36);
  EXPECT_EQ(auswahl::sel.find_dir, 1);
  key(69, 1);
  EXPECT_EQ(auswahl::sel.find_dir, -1);
  EXPECT_EQ(auswahl::sel.finds, 2u);
  EXPECT_EQ(standin_log.find_shows, 2u);
  key(22);
  EXPECT_EQ(standin_log.find_backs, 1u);
  EXPECT_EQ(standin_log.find_neus, 1u);
}

TEST(Chars, ControlLettersAndDigits) {
  struct Case {
    int32_t cp, state;
    uint32_t action, arg;
    uint64_t zoom;
    const char* intern;
  } cases[] = {
      {18, 4, 3, 0, 0, ""},    // Control+R as a control character
      {'R', 4, 3, 0, 0, ""},   // a letter typed with Control
      {20, 5, 4, 0, 0, ""},    // Control+Shift+T
      {23, 4, 10, 0, 0, ""},   // Control+W closes the active tab
      {16, 4, 11, 0, 0, ""},   // Control+P
      {19, 13, 13, 1, 0, ""},  // Control+Shift+Alt+S
      {19, 5, 13, 0, 0, ""},   // Control+Shift+S
      {19, 4, 0, 0, 0, ""},    // Control+S alone: nothing
      {'3', 4, 7, 2, 0, ""},   // Control+3
      {'9', 4, 7, 99, 0, ""},  // Control+9
      {'=', 4, 0, 0, 1, ""},   // Control+=
      {'-', 4, 0, 0, 2, ""},   // Control+-
      {'0', 4, 0, 0, 3, ""},   // Control+0
      {8, 4, 0, 0, 0, "tavrel://verlauf"},
      {10, 4, 0, 0, 0, "tavrel://downloads"},
      {15, 4, 0, 0, 0, "tavrel://lesezeichen"},
      {21, 4, 0, 0, 0, "tavrel://quelltext"},
  };
  for (const Case& c : cases) {
    World w;
    chr(c.cp, c.state);
    EXPECT_EQ(shell_input.pending_action, c.action) << c.cp << "/" << c.state;
    EXPECT_EQ(shell_input.pending_arg, c.arg) << c.cp;
    EXPECT_EQ(shell_input.zoom_request, c.zoom) << c.cp;
    EXPECT_EQ(last_intern(), c.intern) << c.cp;
    EXPECT_TRUE(shell_input.running);
  }
  World w;
  chr(17, 4);
  EXPECT_FALSE(shell_input.running);
}

TEST(Chars, ClipboardLettersFollowTheFocus) {
  World w;
  shell_input.chrome_dirty = 1;
  chr(4, 4);  // Control+D: the star; the chrome mark is cleared
  EXPECT_EQ(standin_log.stern_n, 1u);
  EXPECT_EQ(shell_input.chrome_dirty, 0u);
  chr(3, 4);  // Control+C with nothing selected and no field: nothing
  EXPECT_EQ(standin_log.page_copies, 0u);
  chr(22, 4);  // Control+V reaches the page even without a field
  EXPECT_EQ(standin_log.page_pastes, 1u);
  chr(1, 4);  // Control+A: the page's text
  EXPECT_EQ(auswahl::sel.all, 1u);
  chr(3, 4);
  EXPECT_EQ(standin_log.page_copies, 1u);
  shell_input.page_field_focus = 1;
  chr(24, 4);  // Control+X in a page field
  EXPECT_EQ(standin_log.page_ctrl_last, 'x');
  // Control+A in the address field selects the field text instead.
  auswahl::sel = auswahl::Selection{};
  shell_input.page_field_focus = 0;
  shell_input.addr_focus = 1;
  w.set_adr("abc");
  chr(1, 4);
  EXPECT_EQ(auswahl::sel.all, 0u);
  EXPECT_EQ(w.ed->anchor, 0u);
  EXPECT_EQ(w.ed->caret, 3u);
}

TEST(Chars, NewTabUpToThirtyTwo) {
  World w;
  w.set_adr("https://example.org/");
  chr(20, 4);
  EXPECT_EQ(chrome::strip_extra.count, 2u);
  EXPECT_EQ(w.strip->active, 1u);
  EXPECT_EQ(shell_input.addr_focus, 1u);
  EXPECT_EQ(w.adr(), "");
  EXPECT_EQ(shell_input.newtab_page_pending, 1u);
  chrome::strip_extra.count = 32;
  shell_input.newtab_page_pending = 0;
  shell_input.dirty = false;
  chr(20, 4);
  EXPECT_EQ(chrome::strip_extra.count, 32u);
  EXPECT_EQ(shell_input.newtab_page_pending, 0u);
  EXPECT_TRUE(shell_input.dirty);
}

TEST(Chars, FindBarPageFieldCommandListAndAddressField) {
  World w;
  shell_input.find_open = 1;
  chr('a');
  chr(0xE4);  // ä
  chr(127);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(standin_log.find_text.data),
                        standin_log.find_text.len),
            "a\xC3\xA4");
  shell_input.find_open = 0;
  shell_input.page_field_focus = 1;
  chr('x', 1 | 8);  // Shift is not handed on with a character
  EXPECT_EQ(standin_log.taste_cp, 'x');
  EXPECT_EQ(standin_log.taste_mods, 4u);
  shell_input.page_busy = 1;
  chr('y');
  EXPECT_EQ(standin_log.page_tastes, 1u);  // dropped while busy
  shell_input.page_busy = 0;
  chr(127);
  EXPECT_EQ(standin_log.page_tastes, 1u);
  shell_input.page_field_focus = 0;
  // Control+K opens the command list; typing filters it.
  w.cmds->src_n = 2;
  std::memcpy(w.cmds->src[0], "alpha", 5);
  w.cmds->src_len[0] = 5;
  std::memcpy(w.cmds->src[1], "beta", 4);
  w.cmds->src_len[1] = 4;
  shell_input.addr_focus = 1;
  chr(11, 4);
  EXPECT_EQ(w.cmds->open, 1u);
  EXPECT_EQ(shell_input.addr_focus, 0u);
  EXPECT_EQ(w.cmds->n, 2u);
  chr('b');
  chr(0x100);  // outside 32-126: ignored here
  EXPECT_EQ(w.cmds->n, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shell_input.cmd_text.data),
                        shell_input.cmd_text.len),
            "b");
  w.cmds->open = 0;
  // The address field: typing repaints only the bar under input priority.
  shell_input.addr_focus = 1;
  w.set_adr("");
  chr('h');
  chr('i');
  EXPECT_EQ(w.adr(), "hi");
  EXPECT_EQ(shell_input.bar_only, 1u);
  shell_input.input_priority = false;
  chr('!');
  EXPECT_EQ(shell_input.bar_only, 0u);
  EXPECT_EQ(w.adr(), "hi!");
}

}  // namespace
