// Presses into a real page: link following in the tab or a new one, the
// page's own answer to a click, wheel scrolling of the page and of an inner
// scroll box, text selection by click, double click and drag, the page
// context menu and its items.
#include <cmath>

#include "input_support.h"

namespace {

using inputtest::at;
using inputtest::press;
using inputtest::World;
using tavrel_app::shell_input;
using tavrel_app::standin_log;

// Window points (page area from y 74): the first link, the target=_blank
// link, the text line, and empty page below them.
constexpr int32_t kLinkY = 80, kBlankY = 120, kTextY = 160, kEmptyY = 400;

TEST(PageClick, LeftClickOnALinkLoadsItInTheTab) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(at("/in/klick.html")));
  w.sc.velocity = 3;
  press(1, 10, kLinkY);
  EXPECT_EQ(inputtest::tail(w.shown(), 13), "/in/ziel.html");
  EXPECT_EQ(w.adr(), w.shown());
  EXPECT_EQ(w.sc.velocity, 0);
  EXPECT_EQ(shell_input.sel_drag, 0u);  // a followed link starts no selection
  EXPECT_EQ(inputtest::tab_requested(), "");
}

TEST(PageClick, NewTabModesLeaveTheAddressField) {
  NEED_INPUT_SITE();
  struct Case {
    int32_t b, y, state;
    uint32_t fg;
    const char* tail;
  } cases[] = {
      {2, kLinkY, 0, 0, "/in/ziel.html"},      // middle click: background
      {1, kLinkY, 4, 0, "/in/ziel.html"},      // Control: background
      {1, kLinkY, 5, 1, "/in/ziel.html"},      // Control+Shift: active
      {1, kBlankY, 0, 1, "/in/ziel.html?neu"}  // target _blank: active
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.load(at("/in/klick.html")));
    std::string before = w.adr();
    press(c.b, 10, c.y, c.state);
    std::string req = inputtest::tab_requested();
    EXPECT_EQ(inputtest::tail(req, std::string(c.tail).size()), c.tail);
    EXPECT_EQ(tavrel_app::acts.pending_arg, c.fg);
    EXPECT_EQ(w.adr(), before);
    EXPECT_EQ(w.shown(), before);  // nothing loaded in this tab
  }
}

TEST(PageClick, ThePageDecidesTheDefaultAction) {
  NEED_INPUT_SITE();
  struct Case {
    int32_t answer;
    bool follows;
    uint32_t field_focus;
  } cases[] = {{-1, true, 0}, {1, true, 0}, {0, false, 0}, {2, false, 1}, {3, true, 1}};
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.load(at("/in/klick.html")));
    std::string before = w.shown();
    standin_log.page_click_answer = c.answer;
    press(1, 10, kLinkY);
    EXPECT_EQ(standin_log.page_clicks, 1u);
    EXPECT_EQ(w.shown() != before, c.follows) << c.answer;
    EXPECT_EQ(shell_input.page_field_focus, c.field_focus) << c.answer;
  }
}

TEST(PageClick, BusyPageFollowsLinksButTakesNoClickOrSelection) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(at("/in/klick.html")));
  tavrel_app::acts.page_busy = 1;
  press(1, 10, kTextY);
  EXPECT_EQ(standin_log.page_clicks, 0u);
  EXPECT_EQ(shell_input.sel_drag, 0u);
  press(3, 10, kLinkY);
  EXPECT_EQ(tavrel_app::ctx_menu_open, 0u);
  press(1, 10, kLinkY);
  EXPECT_EQ(inputtest::tail(w.shown(), 13), "/in/ziel.html");
}

// Runs the smooth scroll to its end.
void settle(scroll::Scroll* s) {
  for (int i = 0; i < 1000 && scroll::scroll_step(s, 16000); ++i) {
  }
}

TEST(Wheel, NotchesScrollSixtyPixelsAndClamp) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(at("/in/klick.html")));
  // A notch is a kick of 60 device pixels: 60 ln 2 / 0.09 s.
  press(5, 300, kEmptyY);
  EXPECT_NEAR(w.sc.velocity, 60 * 0.693147 / 0.09, 0.01);
  EXPECT_TRUE(shell_input.wheel_blit);
  press(4, 300, kEmptyY);  // the other direction replaces the motion
  EXPECT_NEAR(w.sc.velocity, -60 * 0.693147 / 0.09, 0.01);
  w.sc.velocity = 0;
  press(5, 300, kEmptyY);
  press(5, 300, kEmptyY);  // the same direction adds
  EXPECT_NEAR(w.sc.velocity, 120 * 0.693147 / 0.09, 0.01);
  settle(&w.sc);
  EXPECT_GT(w.sc.position, 110);
  EXPECT_LT(w.sc.position, 140);
  w.sc.position = 0;
  // At the top a notch up stays at 0; at the limit notches down stay there.
  press(4, 300, kEmptyY);
  settle(&w.sc);
  EXPECT_EQ(w.sc.position, 0);
  scroll::scroll_set_limit(&w.sc, 100);
  for (int i = 0; i < 4; ++i) press(5, 300, kEmptyY);
  settle(&w.sc);
  EXPECT_EQ(w.sc.position, 100);
}

TEST(Wheel, InnerScrollBoxTakesTheNotch) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(hosttest::at("/inner.html")));
  shell_input.page_frame_valid = true;
  shell_input.band_next = 7;
  uint64_t acks = anker::anchor_acks();
  // Box at CSS (20..320, 20..220): window y from 94.
  press(5, 100, 74 + 100);
  EXPECT_EQ(w.sc.velocity, 0);
  EXPECT_FALSE(shell_input.page_frame_valid);
  EXPECT_EQ(shell_input.band_next, 0u);
  EXPECT_FALSE(shell_input.wheel_blit);
  EXPECT_EQ(anker::anchor_acks(), acks);
  // Beside the box the page itself scrolls.
  press(5, 600, 74 + 100);
  EXPECT_GT(w.sc.velocity, 0);
  EXPECT_EQ(anker::anchor_acks(), acks + 1);
}

TEST(Wheel, WithoutAPositionUsesThePointer) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(hosttest::at("/inner.html")));
  shell_input.pointer_x = 100;
  shell_input.pointer_y = 174;  // over the inner box
  press(5, 0, 0);
  EXPECT_EQ(w.sc.velocity, 0);
  shell_input.pointer_y = 20;  // over the tab strip: the page scrolls
  press(5, 0, 0);
  EXPECT_GT(w.sc.velocity, 0);
}

TEST(Selection, ClickStartsAndPointerDragExtends) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(at("/in/klick.html")));
  press(1, 5, kTextY);
  EXPECT_EQ(shell_input.sel_drag, 1u);
  EXPECT_FALSE(auswahl::sel_active());
  inputtest::move(80, kTextY + 2, 0x100);
  EXPECT_TRUE(auswahl::sel_active());
  EXPECT_EQ(auswahl::sel.fx, 80);
  EXPECT_EQ(auswahl::sel.fy, kTextY + 2 - 74);
  EXPECT_EQ(tavrel_app::acts.chrome_dirty, 1u);
  inputtest::move(120, kTextY, 0);  // button released: the drag ends
  EXPECT_EQ(shell_input.sel_drag, 0u);
  EXPECT_EQ(auswahl::sel.fx, 80);
}

TEST(Selection, DoubleClickSelectsAWordWithinSixPixels) {
  NEED_INPUT_SITE();
  struct Case {
    int32_t dx;
    bool word;
  } cases[] = {{0, true}, {5, true}, {6, false}, {-6, false}};
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(w.load(at("/in/klick.html")));
    press(1, 40, kTextY);
    press(1, 40 + c.dx, kTextY);
    EXPECT_EQ(auswahl::sel.word != 0, c.word) << c.dx;
    EXPECT_EQ(shell_input.sel_drag, c.word ? 0u : 1u);
    if (c.word) {
      EXPECT_EQ(shell_input.click_last_us, 0u);
      press(1, 40, kTextY);  // a third click starts a new selection
      EXPECT_EQ(auswahl::sel.word, 0u);
      EXPECT_EQ(shell_input.sel_drag, 1u);
    }
  }
}

std::vector<uint32_t> menu_ids() {
  std::vector<uint32_t> v;
  for (uint64_t i = 0; i < kontext::menu.n; ++i) v.push_back(kontext::menu.id[i]);
  return v;
}

TEST(ContextMenu, ItemsFollowWhatWasUnderTheClick) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(at("/in/klick.html")));
  press(3, 10, kEmptyY);
  EXPECT_EQ(tavrel_app::ctx_menu_open, 1u);
  EXPECT_EQ(menu_ids(), (std::vector<uint32_t>{1, 2, 3, 7, 8, 9, 10, 11}));
  EXPECT_EQ(shell_input.link_len, 0u);
  EXPECT_EQ(shell_input.ctx_css_y, kEmptyY - 74);
  // The next press closes it; a right press runs nothing.
  press(3, 20, 20 + 74 + 300);
  EXPECT_EQ(tavrel_app::ctx_menu_open, 0u);
  press(3, 10, kLinkY);
  EXPECT_EQ(menu_ids(), (std::vector<uint32_t>{4, 5, 1, 2, 3, 7, 8, 9, 10, 11}));
  std::string link(reinterpret_cast<const char*>(shell_input.link_buf), shell_input.link_len);
  EXPECT_EQ(inputtest::tail(link, 13), "/in/ziel.html");
  EXPECT_EQ(w.adr(), w.shown());  // the address field is given back its text
  // With a focused field, a link and a selection: the first 12 items.
  tavrel_app::ctx_menu_open = 0;
  press(1, 5, kTextY);
  inputtest::move(100, kTextY, 0x100);
  shell_input.page_field_focus = 1;
  tavrel_app::ctx_menu_open = 0;
  press(3, 10, kLinkY);
  EXPECT_EQ(shell_input.page_field_focus, 1u);  // a right click keeps the focus
  EXPECT_EQ(menu_ids(), (std::vector<uint32_t>{12, 13, 14, 4, 5, 6, 1, 2, 3, 7, 8, 9}));
  EXPECT_STREQ(kontext::menu.label[3], "Link in neuem Tab öffnen");
}

// Presses the left button on the context menu item with this id.
bool press_item(uint32_t id, int32_t b = 1) {
  int64_t y = kontext::menu.y + 4;
  for (uint64_t i = 0; i < kontext::menu.n; ++i) {
    if (kontext::menu.id[i] == id) {
      press(b, static_cast<int32_t>(kontext::menu.x + 10), static_cast<int32_t>(y + 10));
      return true;
    }
    y += kontext::kRow + (kontext::menu.sep_after[i] != 0 ? kontext::kSep : 0);
  }
  return false;
}

TEST(ContextMenu, ItemActions) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(at("/in/klick.html")));
  press(3, 10, kLinkY);
  ASSERT_TRUE(press_item(5));  // copies the link (no window: no clipboard)
  EXPECT_EQ(tavrel_app::ctx_menu_open, 0u);
  press(3, 10, kLinkY);
  ASSERT_TRUE(press_item(4));
  EXPECT_EQ(inputtest::tail(inputtest::tab_requested(), 13), "/in/ziel.html");
  EXPECT_EQ(tavrel_app::acts.pending_arg, 1u);
  tavrel_app::acts.pending_action = 0;
  press(3, 10, kEmptyY);
  ASSERT_TRUE(press_item(3, 2));  // a middle press only closes the menu
  EXPECT_EQ(tavrel_app::acts.pending_action, 0u);
  press(3, 10, kEmptyY);
  ASSERT_TRUE(press_item(3));
  EXPECT_EQ(tavrel_app::acts.pending_action, tavrel_app::kActReload);
  press(3, 10, kEmptyY);
  ASSERT_TRUE(press_item(1));  // disabled without history: nothing
  EXPECT_EQ(tavrel_app::acts.pending_action, tavrel_app::kActReload);
  press(3, 10, kEmptyY);
  ASSERT_TRUE(press_item(8));
  EXPECT_EQ(shell_input.find_open, 1u);
  EXPECT_EQ(standin_log.find_neus, 1u);
  press(3, 10, kEmptyY);
  ASSERT_TRUE(press_item(9));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(standin_log.intern_last),
                        standin_log.intern_last_n),
            "tavrel://quelltext");
}

TEST(ContextMenu, InspectElementOpensTheConsoleWithTheSelector) {
  NEED_INPUT_SITE();
  World w;
  ASSERT_TRUE(w.load(at("/in/klick.html")));
  press(3, 33, kEmptyY);
  ASSERT_TRUE(press_item(11));
  // No script machine: the pick fails and the selector stays empty.
  std::string opened(reinterpret_cast<const char*>(standin_log.intern_last),
                     standin_log.intern_last_n);
  EXPECT_EQ(opened, "tavrel://konsole?v=dom&sel=");
}

}  // namespace
