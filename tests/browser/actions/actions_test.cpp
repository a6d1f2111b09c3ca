// Tests of the pending tab and window actions, periodic saves, page
// requests, idle work, focus events and the end-of-run probes.
#include "browser/actions/actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/actions/probe.h"
#include "browser/actions/standin_page.h"
#include "browser/actions/standin_script.h"
#include "browser/app/arg_block.h"
#include "browser/host/base/area.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"

namespace {

using namespace tavrel_app;

std::vector<std::string> g_loads;
bool record_load(PageContext*, const mem::MemBuf* a) {
  g_loads.emplace_back(reinterpret_cast<const char*>(a->data), a->len);
  return true;
}

const uint8_t* u8(const char* s) {
  return reinterpret_cast<const uint8_t*>(s);
}

std::string text(const mem::MemBuf* b) {
  return std::string(reinterpret_cast<const char*>(b->data), b->len);
}

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_reset();
    setup.tabs = static_cast<chrome::TabStrip*>(mem::heap_alloc(sizeof(chrome::TabStrip)));
    chrome::reiter_neu(setup.tabs);
    chrome::reiter_init(setup.tabs);
    tabhist::th_reset();
    acts.adr_text = &adr_;
    actions_reset();
    domjs::requests_reset();
    profile_loads_reset();
    answers = PageAnswers{};
    load_start_fn = record_load;
    g_loads.clear();
    links_.page = &pc_;
    links_.zoom = 1.0;
    links_.window_w = 800;
    links_.window_h = 600;
  }
  void TearDown() override {
    mem::heap_free(setup.tabs, sizeof(chrome::TabStrip));
    setup.tabs = nullptr;
    editor::editor_free(&setup.editor);
    mem::buf_free(&adr_);
    load_start_fn = load_url_default;
  }
  // n tabs with the addresses "http://tN.test/", tab `active` active.
  void tabs(uint64_t n, uint64_t active) {
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t t = i == 0 ? 0 : chrome::reiter_auf(setup.tabs);
      std::string a = "http://t" + std::to_string(i) + ".test/";
      chrome::tab_adr_set(setup.tabs, t, u8(a.c_str()), a.size());
    }
    chrome::tab_set_active(setup.tabs, active);
  }
  uint32_t act(uint32_t code, uint32_t arg) {
    acts.pending_action = code;
    acts.pending_arg = arg;
    return actions_turn(&links_, 1);
  }

  mem::MemBuf adr_{};
  PageContext pc_{};
  ActionLinks links_{};
};

TEST_F(ActionsTest, TabSwitching) {
  struct Case {
    uint64_t n, active;
    uint32_t code, arg;
    uint64_t want_active;
    const char* loaded;  // null: no load
  } cases[] = {
      {3, 2, kActNextTab, 0, 0, "http://t0.test/"},
      {3, 0, kActPrevTab, 0, 2, "http://t2.test/"},
      {1, 0, kActNextTab, 0, 0, nullptr},
      {1, 0, kActPrevTab, 0, 0, nullptr},
      {4, 0, kActTabIndex, 99, 3, "http://t3.test/"},
      {4, 0, kActTabIndex, 4, 0, nullptr},
      {4, 1, kActTabIndex, 1, 1, nullptr},
      {4, 1, kActTabIndex, 2, 2, "http://t2.test/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.arg << " of " << c.n);
    chrome::reiter_neu(setup.tabs);
    chrome::reiter_init(setup.tabs);
    tabs(c.n, c.active);
    g_loads.clear();
    EXPECT_EQ(act(c.code, c.arg), kTurnRestart);
    EXPECT_EQ(acts.pending_action, 0u);
    EXPECT_EQ(setup.tabs->active, c.want_active);
    if (c.loaded == nullptr) {
      EXPECT_TRUE(g_loads.empty());
    } else {
      ASSERT_EQ(g_loads.size(), 1u);
      EXPECT_EQ(g_loads[0], c.loaded);
    }
  }
}

TEST_F(ActionsTest, BackForwardAndReload) {
  tabs(1, 0);
  tabhist::th_push(0, u8("http://a.test/"), 14);
  tabhist::th_push(0, u8("http://b.test/"), 14);
  act(kActForward, 0);
  EXPECT_TRUE(g_loads.empty());
  act(kActBack, 0);
  act(kActBack, 0);  // at the first entry: nothing
  act(kActForward, 0);
  ASSERT_EQ(g_loads.size(), 2u);
  EXPECT_EQ(g_loads[0], "http://a.test/");
  EXPECT_EQ(g_loads[1], "http://b.test/");
  EXPECT_EQ(acts.history_step, 0u);  // cleared at the end of the action step
  EXPECT_EQ(app.history_move, 1u);   // the load replaces the entry it lands on
  app.history_move = 0;
  // A fresh history keeps the current entry only.
  tabhist::th_reset(static_cast<uint64_t>(0));
  EXPECT_EQ(tabhist::th_count(0), 1u);
  EXPECT_EQ(tabhist::th_back_n(0), 0u);
  const uint8_t* cur = nullptr;
  uint64_t cn = tabhist::th_current(0, &cur);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cur), cn), "http://b.test/");
  act(kActReload, 0);
  ASSERT_EQ(g_loads.size(), 3u);
  EXPECT_EQ(g_loads[2], "http://t0.test/");
}

TEST_F(ActionsTest, CloseReopenAndCloseOthers) {
  tabs(1, 0);
  act(kActCloseTab, 0);  // the only tab stays
  EXPECT_EQ(setup.tabs->count, 1u);

  chrome::reiter_neu(setup.tabs);
  chrome::reiter_init(setup.tabs);
  tabs(3, 0);
  act(kActCloseTab, 2);  // not the active one: nothing loads
  EXPECT_EQ(setup.tabs->count, 2u);
  EXPECT_TRUE(g_loads.empty());
  act(kActCloseTab, 5);  // no such tab
  EXPECT_EQ(setup.tabs->count, 2u);
  act(kActReopen, 0);
  EXPECT_EQ(setup.tabs->count, 3u);
  EXPECT_EQ(setup.tabs->active, 2u);
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "http://t2.test/");
  act(kActReopen, 0);  // the stack is empty now
  EXPECT_EQ(setup.tabs->count, 3u);

  // Close all but tab 1 while tab 2 is active: tab 1 alone, active, loaded.
  g_loads.clear();
  act(kActCloseOthers, 1);
  EXPECT_EQ(setup.tabs->count, 1u);
  EXPECT_EQ(setup.tabs->active, 0u);
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "http://t1.test/");

  // Keeping the active tab loads nothing.
  chrome::reiter_neu(setup.tabs);
  chrome::reiter_init(setup.tabs);
  tabs(3, 1);
  g_loads.clear();
  act(kActCloseOthers, 1);
  EXPECT_EQ(setup.tabs->count, 1u);
  EXPECT_TRUE(g_loads.empty());
  const uint8_t* p = nullptr;
  uint64_t n = chrome::reiter_adr_n(setup.tabs, 0, &p);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), n), "http://t1.test/");
}

TEST_F(ActionsTest, NewTabRequests) {
  tabs(1, 0);
  tab_request(u8(""), 0, 1);
  EXPECT_EQ(acts.pending_action, 0u);
  std::string big(4096, 'x');
  tab_request(u8(big.c_str()), big.size(), 1);
  EXPECT_EQ(acts.pending_action, 0u);
  // Two requests before the turn: only the later one opens.
  tab_request(u8("http://first.test/"), 18, 1);
  tab_request(u8("http://later.test/"), 18, 0);
  actions_turn(&links_, 1);
  EXPECT_EQ(setup.tabs->count, 2u);
  EXPECT_EQ(setup.tabs->active, 0u);  // background: the active tab stays
  EXPECT_TRUE(g_loads.empty());
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(setup.tabs->title[1]), setup.tabs->title_len[1]),
      "http://later.test/");
  tab_request(u8("http://fg.test/"), 15, 1);
  actions_turn(&links_, 1);
  EXPECT_EQ(setup.tabs->active, 2u);
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "http://fg.test/");
  EXPECT_EQ(acts.pending_url_len, 0u);
}

TEST_F(ActionsTest, FullScreenRefusedChangesNothing) {
  tabs(1, 0);
  act(kActFullscreen, 0);
  EXPECT_EQ(acts.fullscreen, 0u);
  EXPECT_EQ(setup.tabs->full_screen, 0);
}

TEST_F(ActionsTest, PeriodicSavesRunByInterval) {
  tabs(1, 0);
  actions_turn(&links_, 500000);  // no interval passed yet
  EXPECT_EQ(profile_loads.cookie_saves + profile_loads.session_saves, 0u);
  actions_turn(&links_, 8000001);
  EXPECT_EQ(profile_loads.cookie_saves, 1u);
  EXPECT_EQ(profile_loads.session_saves, 1u);
  EXPECT_EQ(acts.idb_saved_us, 8000001u);
  actions_turn(&links_, 9000001);  // exactly 1 s later: not more than the interval
  EXPECT_EQ(acts.idb_saved_us, 8000001u);
  actions_turn(&links_, 9000002);
  EXPECT_EQ(acts.idb_saved_us, 9000002u);
  EXPECT_EQ(profile_loads.cookie_saves, 1u);
  acts.session_saved_us = 0;  // a tab move asks for the session at once
  actions_turn(&links_, 9000003);
  EXPECT_EQ(profile_loads.session_saves, 2u);
}

TEST_F(ActionsTest, HistoryAddressAndNewTabPage) {
  tabs(1, 0);
  domjs::requests.hist_seq = 1;
  mem::buf_push_bytes(&domjs::requests.hist_url, "http://h.test/#x", 16);
  acts.editing_mark = 1;
  mem::buf_push_bytes(&adr_, "typed", 5);
  actions_turn(&links_, 1);
  EXPECT_EQ(acts.hist_seq_seen, 1u);
  EXPECT_EQ(text(&adr_), "typed");
  domjs::requests.hist_seq = 2;
  acts.editing_mark = 0;
  actions_turn(&links_, 1);
  EXPECT_EQ(text(&adr_), "http://h.test/#x");
  EXPECT_EQ(acts.chrome_dirty, 1u);
  EXPECT_TRUE(g_loads.empty());
  acts.newtab_page_pending = 1;
  EXPECT_EQ(actions_turn(&links_, 1), kTurnRestart);
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "tavrel://neu");
}

TEST_F(ActionsTest, PageRequests) {
  tabs(1, 0);
  // An open without user activation is dropped; within 2 s it opens.
  acts.last_input_us = 1000000;
  mem::buf_push_bytes(&domjs::requests.open_url, "http://o.test/", 14);
  domjs::requests.open_set = 1;
  EXPECT_EQ(page_requests_turn(&links_, 4000000), kTurnRestart);
  EXPECT_EQ(acts.pending_action, 0u);
  mem::buf_push_bytes(&domjs::requests.open_url, "http://o.test/", 14);
  domjs::requests.open_set = 1;
  page_requests_turn(&links_, 2500000);
  EXPECT_EQ(acts.pending_action, kActNewTab);
  EXPECT_EQ(acts.pending_arg, 1u);

  // A dropdown with no options is answered with -1 at once.
  domjs::requests.dd_set = 1;
  page_requests_turn(&links_, 2500000);
  EXPECT_EQ(answers.dd_answer, -1);
  EXPECT_EQ(answers.dd_answers, 1u);

  // Leaving full screen needs no activation; entering does.
  acts.pending_action = 0;
  domjs::requests.fullscreen_word = 1;
  page_requests_turn(&links_, 9000000);
  EXPECT_EQ(acts.pending_action, 0u);
  acts.fullscreen = 1;
  domjs::requests.fullscreen_word = 2;
  page_requests_turn(&links_, 9000000);
  EXPECT_EQ(acts.pending_action, kActFullscreen);
  EXPECT_EQ(domjs::requests.fullscreen_word, 0u);

  // A form post loads its address with the referrer kept.
  acts.pending_action = 0;
  mem::buf_push_bytes(&adr_, "http://form.test/", 17);
  mem::buf_push_bytes(&domjs::requests.post_url, "http://post.test/", 17);
  mem::buf_push_bytes(&domjs::requests.post_body, "a=1", 3);
  domjs::requests.post_set = 1;
  EXPECT_EQ(page_requests_turn(&links_, 9000000), kTurnRestart);
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "http://post.test/");
  EXPECT_EQ(text(&acts.post_referrer), "http://form.test/");
  EXPECT_EQ(acts.post_pending, 0u);

  // While the page is busy nothing but the full-screen word is taken.
  acts.page_busy = 1;
  mem::buf_push_bytes(&domjs::requests.nav_url, "http://n.test/", 14);
  domjs::requests.nav_set = 1;
  EXPECT_EQ(page_requests_turn(&links_, 9000000), kTurnGoOn);
  EXPECT_EQ(domjs::requests.nav_set, 1u);
}

TEST_F(ActionsTest, DialogsDropdownAndClipboard) {
  setenv("KOLM_DIALOG", "none", 1);  // no system dialog program
  chrome::ui_scale_set(100);
  tabs(1, 0);
  links_.zoom = 2.0;
  acts.last_input_us = 1000000;
  const uint64_t now = 1500000, late = 5000000;

  // A dropdown with options opens at the control's box in device pixels.
  mem::buf_push_bytes(&domjs::requests.dd_texts, "a\nb\nc\n", 6);
  const double box[5] = {10.5, 20, 100, 30, 2.9};
  std::memcpy(domjs::requests.dd_values, box, sizeof box);
  domjs::requests.dd_set = 1;
  ctx_menu_open = 1;
  page_requests_turn(&links_, now);
  EXPECT_EQ(dropdown::dd_state.open, 1u);
  EXPECT_EQ(dropdown::dd_state.left, static_cast<int64_t>(page_x(setup.tabs)) + 21);
  EXPECT_EQ(dropdown::dd_state.top, static_cast<int64_t>(page_y(setup.tabs)) + 40);
  EXPECT_EQ(dropdown::dd_state.width, 200);
  EXPECT_EQ(dropdown::dd_state.height, 60);
  EXPECT_EQ(dropdown::dd_state.options, 3u);
  EXPECT_EQ(dropdown::dd_state.selected, 2);
  EXPECT_EQ(ctx_menu_open, 0u);
  EXPECT_EQ(answers.dd_answers, 0u);

  // File choice: the system dialog, else the built-in chooser; dropped
  // without activation.
  struct FileCase {
    uint64_t at;
    uint32_t refuse;
    uint64_t started, opened;
  } files[] = {{now, 0, 1, 0}, {now, 1, 1, 1}, {late, 0, 1, 1}};
  for (const FileCase& c : files) {
    answers.sd_files_refuse = c.refuse;
    domjs::requests.file_set = 1;
    domjs::requests.file_multiple = 1;
    EXPECT_EQ(page_requests_turn(&links_, c.at), kTurnRestart);
    EXPECT_EQ(answers.sd_files_started, c.started);
    EXPECT_EQ(answers.fw_opened, c.opened);
  }
  EXPECT_EQ(acts.pick_multiple, 1u);

  // A colour request whose dialog cannot start is answered at once.
  domjs::requests.colour = 0x123456;
  domjs::requests.colour_set = 1;
  EXPECT_EQ(page_requests_turn(&links_, late), kTurnRestart);
  EXPECT_EQ(answers.colour_answers, 0u);
  domjs::requests.colour_set = 1;
  page_requests_turn(&links_, now);
  EXPECT_EQ(answers.colour_answers, 1u);
  EXPECT_EQ(answers.colour_ok, 0u);
  EXPECT_EQ(answers.colour_rgb, 0x123456u);

  // Clipboard: items written, a read staged (no activation needed).
  domjs::requests.clip_items = 2;
  domjs::requests.clip_read_set = 1;
  EXPECT_EQ(page_requests_turn(&links_, late), kTurnRestart);
  EXPECT_EQ(answers.clip_writes, 1u);
  EXPECT_EQ(answers.clip_reads, 1u);
  unsetenv("KOLM_DIALOG");
}

TEST_F(ActionsTest, NavigationLineOnlyWithLaut) {
  tabs(1, 0);
  for (uint32_t laut : {0u, 1u}) {
    app.laut = laut;
    mem::buf_push_bytes(&domjs::requests.nav_url, "http://n.test/p", 15);
    domjs::requests.nav_set = 1;
    testing::internal::CaptureStdout();
    page_requests_turn(&links_, 9000000);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, laut ? "NAV http://n.test/p\n" : "");
  }
  app.laut = 0;
  EXPECT_EQ(g_loads.size(), 2u);
}

TEST_F(ActionsTest, FillHookOncePerLoadAndOnceMore) {
  tabs(1, 0);
  domjs::requests.load_seq = 1;
  page_requests_turn(&links_, 10000000);
  EXPECT_EQ(text(in_run_last()), "self.__tavrel_in&&__tavrel_in.fill&&__tavrel_in.fill()");
  EXPECT_EQ(acts.fill_at_us, 10000000u);
  page_requests_turn(&links_, 11500000);  // exactly 1.5 s: not yet
  EXPECT_EQ(acts.fill_at_us, 10000000u);
  page_requests_turn(&links_, 11500001);
  EXPECT_EQ(acts.fill_at_us, 0u);
}

TEST_F(ActionsTest, IdleWorkAndFocus) {
  // Auto-lock: 900 s after the later of the last input and the unlock.
  pw_store.unlocked = 1;
  pw_store.unlocked_us = 5;
  acts.last_input_us = 1000000;
  idle_work(&links_, 901000000);
  EXPECT_EQ(pw_store.unlocked, 1u);
  idle_work(&links_, 901000001);
  EXPECT_EQ(pw_store.unlocked, 0u);
  pw_store.unlocked = 1;
  acts.lock_after_s = 0;
  idle_work(&links_, UINT64_MAX / 2);
  EXPECT_EQ(pw_store.unlocked, 1u);

  // The tab overview refreshes at most every 0.6 s and not under a menu.
  acts.tab_map = 101;
  uint64_t before = table_map_n();
  idle_work(&links_, 700000);
  idle_work(&links_, 800000);
  EXPECT_EQ(table_map_n(), before + 1);
  ctx_menu_open = 1;
  idle_work(&links_, 2000000);
  EXPECT_EQ(table_map_n(), before + 1);
  ctx_menu_open = 0;

  on_focus(&links_, 0);
  EXPECT_EQ(text(in_run_last()), "self.__tavrel_in&&__tavrel_in.winfocus(0)");
  on_focus(&links_, 1);
  EXPECT_EQ(text(in_run_last()), "self.__tavrel_in&&__tavrel_in.winfocus(1)");
  EXPECT_EQ(acts.dirty, 1u);
}

TEST_F(ActionsTest, FrameClockAdvancesTheSmoothScroll) {
  frameclock::sched_new(&setup.frame_clock);
  frameclock::sched_start(&setup.frame_clock, 1000);
  scroll::scroll_new(&setup.scroll_state);
  setup.scroll_state.limit = 1000;
  setup.scroll_state.velocity = 600;  // device pixels per second
  idle_work(&links_, 1000 + 16665);   // not due yet
  EXPECT_EQ(acts.scroll_moved, 0u);
  idle_work(&links_, 1000 + 16666);
  EXPECT_EQ(acts.scroll_moved, 1u);
  EXPECT_EQ(acts.dirty, 1u);
  EXPECT_NEAR(setup.scroll_state.position, 600 * 0.016666, 1e-6);
  EXPECT_EQ(setup.frame_clock.frames, 1u);
}

TEST_F(ActionsTest, SystemColoursKeepTheAccent) {
  Theme t{0x123456};
  links_.theme = &t;
  acts.accent_set = true;
  acts.accent_rgb = 0xAA5500;
  on_syscolours(&links_);
  EXPECT_EQ(t.page, 0xFFFFFFu);  // no window: the light set
  EXPECT_EQ(chrome::theme_accent(), 0xAA5500u);
}

// ---- End-of-run probes ----

struct Args {
  std::vector<std::string> texts;
  std::vector<char*> argv;
  rt::ArgBlock* block = nullptr;
  ~Args() { rt::arg_block_free(block); }
  const rt::ArgBlock* make(std::vector<std::string> args) {
    rt::arg_block_free(block);
    texts = std::move(args);
    texts.insert(texts.begin(), "tavrel");
    argv.clear();
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    block = rt::arg_block_new(static_cast<int>(texts.size()), argv.data(), nullptr);
    return block;
  }
};

TEST(ProbeTest, ScriptProbeOutput) {
  script::ScriptMachine m{};
  Args a;
  script::machine_probe_reset();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(end_script_probe(a.make({"--jsprobe=/nonexistent/probe.js"}), &m));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  std::string path = testing::TempDir() + "probe.js";
  for (const char* src : {"1+1", "log:hello"}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(src, f);
    std::fclose(f);
    script::machine_probe.suspended_slices = 3;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(end_script_probe(a.make({"--jsprobe=" + path}), &m));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, src[0] == 'l' ? "hello\nPROBE " : "PROBE ");
    EXPECT_EQ(script::machine_probe.suspended_slices, 0u);
    EXPECT_EQ(m.log.len, 0u);
  }
  mem::buf_free(&m.log);
}

TEST(ProbeTest, PictureTickAndEchoLines) {
  canvas::Canvas c;
  canvas::canvas_new(&c);
  ASSERT_TRUE(canvas::canvas_init(&c, 2, 1));
  canvas::canvas_clear(&c, 0xFF102030);
  std::string path = testing::TempDir() + "pic.ppm";
  Args a;
  EXPECT_FALSE(end_picture(a.make({"http://x/", "", "5"}), &c));  // no fourth positional
  ASSERT_TRUE(end_picture(a.make({"http://x/", "", "5", path}), &c));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[64];
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), std::string("P6\n2 1\n255\n\x10\x20\x30\x10\x20\x30", 17));
  canvas::canvas_free(&c);

  script::ScriptMachine m{};
  script::machine_probe_reset();
  EXPECT_EQ(live_end_tick(&m), -1);
  script::machine_probe.has_ticks = 1;
  script::machine_probe.next_tick = 2500;
  EXPECT_EQ(live_end_tick(&m), 2500);

  echo::echo_why_reset();
  echo::echo_why_note(7);
  echo::echo_why_note(3);
  echo::echo_why_note(7);
  echo::echo_why_note(40);  // outside the reasons: ignored
  app.laut = 0;
  testing::internal::CaptureStdout();
  echo_why_lines();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  app.laut = 1;
  testing::internal::CaptureStdout();
  echo_why_lines();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ECHO-WHY 3 1\nECHO-WHY 7 2\n");
  app.laut = 0;
}

TEST(ProbeTest, TextDumpOfAnEmptyPageIsAnEmptyFile) {
  std::string path = testing::TempDir() + "text.txt";
  Args a;
  EXPECT_TRUE(end_text_dump(a.make({"--text=" + path}), nullptr));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), EOF);
  std::fclose(f);
  EXPECT_FALSE(end_text_dump(a.make({"--text="}), nullptr));
}

}  // namespace
