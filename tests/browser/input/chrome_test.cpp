// Pointer moves and button presses on the chrome: tab drags within their
// group, the control under the pointer with its cursor and repaint mark,
// the page's hover, the tab overview timer; the order of the press
// receivers (dropdown, bubble, file chooser, context menu, mouse buttons,
// zoom, table popups), the main menu, the tab strip, the bookmarks bar and
// the address row.
#include <string>

#include "input_support.h"

namespace {

using inputtest::move;
using inputtest::press;
using inputtest::World;
using tavrel_app::shell_input;
using tavrel_app::standin_log;

// Address row from y 34 to 74 with tabs on top and UI scale 1.
constexpr int32_t kRowY = 54;

void set_tab(chrome::TabStrip* s, uint64_t i, const char* title) {
  s->title_len[i] = std::strlen(title);
  std::memcpy(s->title[i], title, s->title_len[i]);
}

std::string title(const chrome::TabStrip* s, uint64_t i) {
  return std::string(reinterpret_cast<const char*>(s->title[i]), s->title_len[i]);
}

TEST(Pointer, TabDragMovesWithinItsGroupAndEndsOnRelease) {
  World w;
  chrome::strip_extra.count = 3;
  set_tab(w.strip.get(), 0, "A");
  set_tab(w.strip.get(), 1, "B");
  set_tab(w.strip.get(), 2, "C");
  w.strip->active = 0;
  shell_input.session_saved_us = 5;
  press(1, 10, 10);  // press on tab 0: a possible drag
  EXPECT_EQ(shell_input.drag_tab, 0u);
  move(790, 10, 0x100);  // past the last tab: the last slot
  EXPECT_EQ(title(w.strip.get(), 2), "A");
  EXPECT_EQ(shell_input.drag_tab, 2u);
  EXPECT_EQ(w.strip->active, 2u);  // the active tab moves with it
  EXPECT_EQ(shell_input.session_saved_us, 0u);
  move(10, 10, 0);  // released over another slot: nothing moves
  EXPECT_EQ(shell_input.drag_tab, tavrel_app::kNoDrag);
  EXPECT_EQ(title(w.strip.get(), 2), "A");
  // A pinned tab stays among the pinned ones.
  chrome::strip_extra.pinned[0] = 1;
  shell_input.drag_tab = 0;
  move(790, 10, 0x100);
  EXPECT_EQ(shell_input.drag_tab, 0u);
  EXPECT_EQ(title(w.strip.get(), 0), "B");
}

TEST(Pointer, ControlUnderThePointerSetsCursorAndRepaint) {
  World w;
  move(10, kRowY);  // back button
  EXPECT_EQ(shell_input.hover_control, 1u);
  EXPECT_EQ(shell_input.cursor, 1);
  EXPECT_TRUE(shell_input.dirty);
  EXPECT_EQ(shell_input.bar_only, 1u);
  move(12, kRowY);  // the same control again: no repaint
  EXPECT_FALSE(shell_input.dirty);
  EXPECT_EQ(shell_input.cursor, 1);
  move(300, kRowY);  // the address field: text beam
  EXPECT_EQ(shell_input.hover_control, 4u);
  EXPECT_EQ(shell_input.cursor, 2);
  shell_input.page_paint_pending = 1;
  move(10, 10);  // tab 0
  EXPECT_EQ(shell_input.hover_control, 100u);
  EXPECT_FALSE(shell_input.bar_only);
  // The empty part of an in-frame tab row counts as nothing.
  chrome::strip_extra.in_frame = 1;
  move(600, 10);
  EXPECT_EQ(shell_input.hover_control, 0u);
  EXPECT_EQ(shell_input.cursor, 0);
}

TEST(Pointer, TabOverviewTimerRestartsPerTab) {
  World w;
  chrome::strip_extra.count = 2;
  move(10, 10);
  EXPECT_EQ(shell_input.tab_map, 100u);
  uint64_t first = shell_input.tab_map_at_us;
  EXPECT_NE(first, 0u);
  shell_input.table_kind = 3;
  move(350, 10);  // tab 1 closes the shown overview
  EXPECT_EQ(shell_input.tab_map, 101u);
  EXPECT_EQ(shell_input.table_kind, 0u);
  EXPECT_EQ(shell_input.chrome_dirty, 1u);
  move(300, 300);
  EXPECT_EQ(shell_input.tab_map, 0u);
}

TEST(Pointer, PageHoverAndCursor) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(inputtest::at("/in/klick.html")));
  move(10, 80);  // over the first link
  EXPECT_TRUE(standin_log.hover_inside);
  EXPECT_EQ(standin_log.hover_y, 6);
  EXPECT_EQ(shell_input.cursor, 1);
  move(10, 400);
  EXPECT_EQ(shell_input.cursor, 0);
  move(10, kRowY);  // over the chrome: :hover is cleared
  EXPECT_FALSE(standin_log.hover_inside);
  shell_input.table_kind = 1;
  move(10, 80);
  EXPECT_FALSE(standin_log.hover_inside);
  shell_input.table_kind = 0;
  shell_input.page_busy = 1;
  uint64_t hovers = standin_log.hovers;
  move(10, 80);
  EXPECT_EQ(standin_log.hovers, hovers);
  EXPECT_EQ(shell_input.cursor, 0);
}

TEST(Pointer, ContextMenuHighlightAndSuggestionRows) {
  World w;
  tavrel_app::context_build(100, 200, false, false, false, false, false);
  move(110, 200 + 4 + 28 * 3 + 8 + 5);  // the fourth item, after a separator
  EXPECT_EQ(shell_input.ctx_menu_hover, 7u);
  EXPECT_EQ(shell_input.chrome_dirty, 1u);
  EXPECT_FALSE(shell_input.bar_only);
  w.sugg->open = 1;
  w.sugg->n = 2;
  move(200, 74 + 40);
  EXPECT_EQ(shell_input.sugg_hover, 1u);
  w.sugg->open = 0;
  shell_input.dirty = true;
  move(200, 74 + 40);
  EXPECT_EQ(shell_input.sugg_hover, tavrel_app::kNoSuggRow);
}

TEST(Buttons, DropdownTakesEveryPress) {
  World w;
  shell_input.dropdown_open = 1;
  dropdown::dd_open(100, 100, 200, 20, 0);
  press(5, 150, 150);
  EXPECT_EQ(dropdown::dd.high, 3u);
  EXPECT_EQ(w.sc.vel, 0);
  press(3, 150, 104 + 24 * 2 + 3);  // right click on an option: stays open
  EXPECT_EQ(shell_input.dropdown_open, 1u);
  press(1, 150, 104 + 24 * 2 + 3);
  EXPECT_EQ(standin_log.dd_answer, 2);
  EXPECT_EQ(shell_input.dropdown_open, 0u);
  shell_input.dropdown_open = 1;
  dropdown::dd.open = 1;
  press(1, 600, 600);
  EXPECT_EQ(standin_log.dd_answer, -1);
  EXPECT_EQ(shell_input.chrome_dirty, 1u);
}

TEST(Buttons, BubbleTakesOnlyLeftPressesInside) {
  World w;
  shell_input.bubble_open = 1;
  // Bubble at x 470..790, y 84..180 for a window 800 wide.
  press(2, 480, 100);  // middle click passes it by
  EXPECT_EQ(standin_log.pw_buttons, 0u);
  press(1, 480, 100);  // inside, on no button
  EXPECT_EQ(shell_input.bubble_open, 1u);
  EXPECT_EQ(standin_log.pw_buttons, 0u);
  press(1, 690, 150);  // the second button: never for this site
  EXPECT_EQ(standin_log.pw_last, 1);
  EXPECT_EQ(shell_input.bubble_open, 0u);
}

TEST(Buttons, FileChooserDoubleClickChoosesAndOpensFolders) {
  World w;
  shell_input.chooser_open = 1;
  filewahl::fw.count = 5;
  filewahl::fw.is_folder[1] = 1;
  // Panel 640 x 448 centred in 800 x 640: x 80.., y 96..; lines from y 174.
  int32_t line1 = 96 + 78 + 28 + 5, line2 = line1 + 28;
  press(1, 200, line1);
  press(1, 200, line1);  // double click on a folder opens it
  EXPECT_EQ(filewahl::fw.depth, 1u);
  EXPECT_EQ(shell_input.chooser_last_line, tavrel_app::kNoChooserLine);
  press(1, 200, line1);  // a third click is a single one
  EXPECT_EQ(filewahl::fw.depth, 1u);
  press(1, 200, line2);
  EXPECT_EQ(standin_log.fw_dones, 0u);
  press(1, 200, line2);
  EXPECT_EQ(standin_log.fw_dones, 1u);
  shell_input.chooser_open = 1;
  press(1, 10, 10);  // outside: cancelled
  EXPECT_EQ(shell_input.chooser_open, 0u);
  EXPECT_EQ(standin_log.fw_aborts, 1u);
}

TEST(Buttons, MouseButtonsZoomAndPopupsBeforeTheChrome) {
  World w;
  tavrel_app::context_build(100, 200, false, false, false, false, false);
  press(8, 300, 300);  // back works while the menu stays open
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActBack);
  EXPECT_EQ(kontext::ctx_menu_open, 1u);
  press(9, 300, 300);
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActForward);
  kontext::ctx_menu_open = 0;
  press(4, 10, 10, 4);  // Control with wheel zooms over the tab strip
  EXPECT_EQ(shell_input.zoom_request, 1u);
  press(5, 10, 10, 4);
  EXPECT_EQ(shell_input.zoom_request, 2u);
  // A downloads popup only closes; the find bar's table lets the press act.
  shell_input.table_kind = 2;
  press(1, 10, kRowY);
  EXPECT_EQ(shell_input.table_kind, 0u);
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActForward);
  shell_input.table_kind = 5;
  press(1, 10, kRowY);
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActBack);
  // Without Control the wheel scrolls even with the main menu open.
  w.menu.open = 1;
  press(5, 300, 300);
  EXPECT_GT(w.sc.vel, 0);
  EXPECT_EQ(w.menu.open, 1u);
}

TEST(Buttons, MainMenuOpensAndRunsItsCommands) {
  World w;
  press(1, 800 - 30, kRowY);  // the menu button
  EXPECT_EQ(w.menu.open, 1u);
  shell_input.page_frame_valid = true;
  int32_t first = 74 + 5, mx = 800 - 260;
  press(1, mx, first + 30 * 16);  // "Beenden"
  EXPECT_FALSE(shell_input.running);
  EXPECT_EQ(w.menu.open, 0u);
  EXPECT_FALSE(shell_input.page_frame_valid);
  shell_input.running = true;
  w.menu.open = 1;
  press(1, mx, first + 30 * 13);  // the separator only closes
  EXPECT_EQ(w.menu.open, 0u);
  EXPECT_EQ(shell_input.chrome_dirty, 1u);
  w.menu.open = 1;
  press(1, mx, first + 30 * 1);  // "Neues Fenster": nothing opens
  EXPECT_EQ(standin_log.new_windows, 1u);
  EXPECT_EQ(chrome::strip_extra.count, 1u);
  w.menu.open = 1;
  press(1, mx, first);  // "Neuer Reiter"
  EXPECT_EQ(chrome::strip_extra.count, 2u);
  EXPECT_EQ(shell_input.newtab_page_pending, 1u);
  w.menu.open = 1;
  press(1, mx, first + 30 * 12);  // update check: the updater is missing
  w.upd.menu_action = 2;
  w.menu.open = 1;
  standin_log.update_result = 3;
  press(1, mx, first + 30 * 12);
  EXPECT_EQ(standin_log.update_runs, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shell_input.status_text.data),
                        shell_input.status_text.len),
            "Aktualisierer (tavrel-update) neben Tavrel fehlt");
}

TEST(Buttons, TabStripCloseMiddleClickAndWindowButtons) {
  World w;
  // One tab (0..240 wide): its close button at x 216..232.
  press(1, 220, 17);
  EXPECT_EQ(shell_input.pending_action, 0u);
  press(2, 100, 17);
  EXPECT_EQ(shell_input.pending_action, tavrel_app::kActClose);
  EXPECT_EQ(shell_input.pending_arg, 0u);
  shell_input.pending_action = 0;
  press(3, 100, 17);  // the tab context menu
  EXPECT_EQ(kontext::ctx_menu_open, 1u);
  EXPECT_STREQ(kontext::menu.label[2], "Anheften");
  EXPECT_EQ(kontext::menu.enabled[4], 0u);  // "Tab schließen" with one tab
  kontext::ctx_menu_open = 0;
  chrome::strip_extra.in_frame = 1;
  press(1, 800 - 20, 17);
  EXPECT_FALSE(shell_input.running);
}

TEST(Buttons, AddressFieldFirstClickSelectsAllThenPlacesTheCaret) {
  World w;
  w.set_adr("https://example.org/");
  press(1, 300, kRowY);
  EXPECT_EQ(shell_input.addr_focus, 1u);
  EXPECT_EQ(w.ed->anchor, 0u);
  EXPECT_EQ(w.ed->caret, 20u);
  press(1, 130 + 8 * 5, kRowY);
  EXPECT_EQ(w.ed->caret, 5u);
  EXPECT_EQ(w.ed->anchor, 5u);
  press(1, 10, 300);  // a press in the page takes the focus away
  EXPECT_EQ(shell_input.addr_focus, 0u);
}

TEST(Buttons, BookmarksBarMiddleClickOpensInTheBackground) {
  World w;
  w.strip->bookmarks_shown = 1;
  chrome::strip_extra.bookmarks_n = 1;
  w.marks->n = 1;
  std::memcpy(w.marks->url[0], "https://lz.example/", 19);
  w.marks->url_n[0] = 19;
  w.set_adr("https://example.org/");
  press(2, 20, 74 + 10);
  EXPECT_EQ(standin_log.tab_req_n, 1u);
  EXPECT_EQ(standin_log.tab_req_fg, 0u);
  EXPECT_EQ(w.adr(), "https://example.org/");
  shell_input.load_hook = [](mem::MemBuf*) {};
  press(1, 20, 74 + 10);
  EXPECT_EQ(w.adr(), "https://lz.example/");
  // No store: the bookmark is ignored.
  shell_input.bookmarks = nullptr;
  press(2, 20, 74 + 10);
  EXPECT_EQ(standin_log.tab_req_n, 1u);
}

}  // namespace
