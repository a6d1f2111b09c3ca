// Tests of the start-up stretches after the window: chrome options, the
// address editor, profile loads in private mode, session or first page, and
// the scrolling and painting options.
#include "browser/setup/setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/app/arg_block.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/setup/standin_paint.h"
#include "font/select/metrics.h"

namespace {

using namespace tavrel_app;

// An argument block: the count word, then the argument pointers.
struct Block {
  std::vector<std::string> texts;
  std::vector<char*> argv;
  rt::ArgBlock* block = nullptr;
  ~Block() { rt::arg_block_free(block); }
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

std::string g_loaded;
uint64_t g_loads = 0;
bool record_load(PageContext*, const mem::MemBuf* a) {
  g_loaded.assign(reinterpret_cast<const char*>(a->data), a->len);
  ++g_loads;
  return true;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_reset();
    profile_loads_reset();
    load_start_fn = record_load;
    g_loaded.clear();
    g_loads = 0;
    char tmpl[] = "/tmp/tavrel-setup-XXXXXX";
    dir_ = mkdtemp(tmpl);
    fonts_ = static_cast<metrics::FontSet*>(mem::heap_alloc(sizeof(metrics::FontSet)));
  }
  void TearDown() override {
    setup_release();
    std::string cmd = "rm -rf " + dir_;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    mem::heap_free(fonts_, sizeof(metrics::FontSet));
    load_start_fn = load_url_default;
  }
  void write(const char* name, const std::string& bytes) {
    std::string p = dir_ + "/" + name;
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string read(const char* name) {
    std::string p = dir_ + "/" + name, out;
    FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr) return "<none>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }
  // Runs the three stretches with the arguments; the start address and
  // whether a first positional argument was given.
  int32_t run(std::vector<std::string> args, const char* start, bool given, PageContext* pc,
              mem::MemBuf* adr) {
    setup_release();
    mem::buf_push_bytes(adr, start, std::strlen(start));
    mem::buf_push_bytes(&pc->profile, dir_.data(), dir_.size());
    ShellLinks l{};
    l.args = block_.make(std::move(args));
    l.window_w = &w_;
    l.window_h = &h_;
    l.font_block = fonts_;
    l.page = pc;
    l.start_address = adr;
    l.address_given = given;
    l.net_breath = 1;
    l.net_wake_fd = 1;
    l.net_nb_mode = 1;
    int32_t rc = setup_ui_chrome(&l);
    if (rc != 0) return rc;
    rc = setup_hooks_editor(&l);
    if (rc != 0) return rc;
    return setup_profile_first_page(&l);
  }

  std::string dir_;
  Block block_;
  uint64_t w_ = 320, h_ = 240;
  metrics::FontSet* fonts_ = nullptr;
};

TEST_F(SetupTest, FirstPageAndSession) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool given;
    const char* session;  // null: no session file
    const char* loaded;
    uint32_t restore;
    uint64_t tabs;
  };
  const Case cases[] = {
      {"address given: no restore",
       {"http://a.test/"},
       true,
       "aktiv 1\nhttp://x.test/\nhttp://y.test/\n",
       "http://start.test/",
       0,
       1},
      {"no address: session restored",
       {},
       false,
       "aktiv 1\nhttp://x.test/\nhttp://y.test/\n",
       "http://y.test/",
       1,
       2},
      {"no session file: start address", {}, false, nullptr, "http://start.test/", 1, 1},
      {"damaged session: start address",
       {},
       false,
       "\x01\x02\xff\x00garbage\x7f",
       "http://start.test/",
       1,
       1},
      {"active index out of range: first tab",
       {},
       false,
       "aktiv 9\nhttp://x.test/\n",
       "http://x.test/",
       1,
       1},
      {"--sitzung=aus: start address",
       {"--sitzung=aus"},
       false,
       "aktiv 0\nhttp://x.test/\n",
       "http://start.test/",
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setup_release();
    setup_reset();
    profile_loads_reset();
    if (c.session != nullptr) {
      write("sitzung", std::string(c.session, std::strlen(c.session) + (c.name[0] == 'd')));
    } else {
      std::remove((dir_ + "/sitzung").c_str());
    }
    PageContext pc{};
    mem::MemBuf adr{};
    ASSERT_EQ(run(c.args, "http://start.test/", c.given, &pc, &adr), 0);
    EXPECT_EQ(g_loaded, c.loaded);
    EXPECT_EQ(setup.session_restore, c.restore);
    EXPECT_EQ(setup.tabs->count, c.tabs);
    EXPECT_EQ(tabhist::th_count(0), 0u);
    mem::buf_free(&pc.profile);
    mem::buf_free(&adr);
  }
}

TEST_F(SetupTest, PrivateModeLeavesTheProfileAlone) {
  write("cookies", "c=1");
  write("downloads", "d");
  write("passwoerter", "p");
  struct Case {
    const char* opt;
    uint32_t priv;
  } cases[] = {{"--privat=1", 1}, {"--privat=0", 0}, {"--privat=yes", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opt);
    setup_release();
    setup_reset();
    profile_loads_reset();
    PageContext pc{};
    mem::MemBuf adr{};
    ASSERT_EQ(run({c.opt}, "http://s.test/", false, &pc, &adr), 0);
    EXPECT_EQ(setup.private_mode, c.priv);
    EXPECT_EQ(profile_loads.cookies, c.priv ? -1 : 3);
    EXPECT_EQ(profile_loads.downloads, c.priv ? -1 : 1);
    EXPECT_EQ(profile_loads.disk_cache_on, c.priv ? 0u : 1u);
    EXPECT_EQ(profile_loads.ls_path_set, c.priv ? 0u : 1u);
    EXPECT_EQ(profile_loads.idb_path_set, c.priv ? 0u : 1u);
    EXPECT_EQ(profile_loads.h2_on, 1u);
    EXPECT_EQ(pw_store.unlocked, 1u);  // passwords open in both modes
    mem::buf_free(&pc.profile);
    mem::buf_free(&adr);
  }
}

TEST_F(SetupTest, MainPasswordKeepsTheStoreLocked) {
  write("hauptpasswort", "1");
  PageContext pc{};
  mem::MemBuf adr{};
  ASSERT_EQ(run({}, "http://s.test/", true, &pc, &adr), 0);
  EXPECT_EQ(pw_store.unlocked, 0u);
  EXPECT_EQ(pw_store.main_password, 1u);
  mem::buf_free(&pc.profile);
  mem::buf_free(&adr);
}

TEST_F(SetupTest, SessionSaveRoundTripsAndPrivateModeWritesNothing) {
  PageContext pc{};
  mem::MemBuf adr{};
  ASSERT_EQ(run({}, "http://s.test/", false, &pc, &adr), 0);
  chrome::TabStrip* s = setup.tabs;
  chrome::tab_adr_set(s, 0, reinterpret_cast<const uint8_t*>("http://one.test/"), 16);
  uint64_t i = chrome::reiter_auf(s);
  chrome::tab_adr_set(s, i, reinterpret_cast<const uint8_t*>("http://two.test/"), 16);
  chrome::tab_set_active(s, i);
  sitzung_sichern(s, 0);
  EXPECT_EQ(read("sitzung"), "aktiv 1\nhttp://one.test/\nhttp://two.test/\n");
  std::remove((dir_ + "/sitzung").c_str());
  profile_loads.private_mode = 1;
  sitzung_sichern(s, 0);
  EXPECT_EQ(read("sitzung"), "<none>");
  mem::buf_free(&pc.profile);
  mem::buf_free(&adr);
}

TEST_F(SetupTest, ScrollAndPaintOptions) {
  struct Case {
    std::vector<std::string> args;
    uint64_t jumps, step;
    bool roll_off;
    uint32_t dith, shcache;
  } cases[] = {
      {{}, 0, 60, false, 1, 1},
      {{"--rollbank=3", "--rollschritt=200"}, 3, 200, false, 1, 1},
      {{"--roll=0"}, 0, 60, true, 1, 1},
      {{"--roll=1"}, 0, 60, false, 1, 1},
      {{"--roll=aus", "--dith=nein", "--shcache=0"}, 0, 60, true, 0, 0},
      {{"--dith=1", "--shcache=2", "--rollbank=x"}, 0, 60, false, 1, 1},
      {{"--rollbank=99999999999999999999999"}, INT64_MAX, 60, false, 1, 1},
  };
  for (const Case& c : cases) {
    setup_release();
    setup_reset();
    PageContext pc{};
    mem::MemBuf adr{};
    ASSERT_EQ(run(c.args, "http://s.test/", true, &pc, &adr), 0);
    EXPECT_EQ(setup.scroll_bench_jumps, c.jumps);
    EXPECT_EQ(setup.scroll_bench_step, c.step);
    EXPECT_EQ(setup.row_scroll_off, c.roll_off);
    EXPECT_EQ(setup.dither_on, c.dith);
    EXPECT_EQ(setup.shadow_cache_on, c.shcache);
    EXPECT_EQ(painter::dither_on_value(), c.dith);
    EXPECT_EQ(painter::shcache_value(), c.shcache);
    EXPECT_EQ(setup.frame_clock.interval_us, 16666u);
    EXPECT_EQ(setup.scroll_state.half_life_us, 90000u);
    mem::buf_free(&pc.profile);
    mem::buf_free(&adr);
  }
}

TEST_F(SetupTest, ChromeOptionsAndInputContext) {
  struct Case {
    std::vector<std::string> args;
    double progress;
    bool dump;
    bool sysfonts;
    bool own_frame;
  } cases[] = {
      {{}, -1.0, false, true, true},
      {{"--balken=50", "--dump=out.ppm"}, 0.5, true, true, true},
      {{"--dump=", "--sysfonts=0", "--rahmen=0"}, -1.0, false, false, false},
      {{"--sysfonts=1", "--rahmen=ja"}, -1.0, false, true, true},
  };
  for (const Case& c : cases) {
    setup_release();
    setup_reset();
    PageContext pc{};
    mem::MemBuf adr{};
    ASSERT_EQ(run(c.args, "http://s.test/", true, &pc, &adr), 0);
    EXPECT_DOUBLE_EQ(setup.progress_override, c.progress);
    EXPECT_EQ(setup.dump_on, c.dump);
    if (c.dump) EXPECT_STREQ(reinterpret_cast<const char*>(setup.dump_path.data), "out.ppm");
    EXPECT_EQ(setup.sysfonts_on, c.sysfonts);
    EXPECT_EQ(setup.own_frame_wanted, c.own_frame);
    EXPECT_EQ(setup.tabs->count, 1u);
    EXPECT_EQ(setup.chrome_canvas.height, 40u);
    EXPECT_EQ(setup.tab_canvas.width, 320u);
    EXPECT_EQ(pump_context, &setup.input_ctx);
    EXPECT_EQ(setup.input_ctx.marker, 0xFFFFFFFFu);
    EXPECT_EQ(setup.input_ctx.tabs, setup.tabs);
    EXPECT_EQ(setup.input_ctx.height, 240u);
    EXPECT_EQ(setup.menu_state[0], 0u);
    mem::buf_free(&pc.profile);
    mem::buf_free(&adr);
  }
}

TEST_F(SetupTest, EditorBindsTheAddressAndFailsWith99) {
  PageContext pc{};
  mem::MemBuf adr{};
  ASSERT_EQ(run({}, "http://s.test/", true, &pc, &adr), 0);
  EXPECT_GE(adr.cap, 2048u);
  EXPECT_EQ(setup.editor.text, adr.data);
  EXPECT_EQ(setup.editor.len, 14u);
  EXPECT_EQ(setup.slice_budget_us, 6000);
  EXPECT_EQ(editor_published, &setup.editor);
  EXPECT_EQ(editor_published_word, 1u);
  mem::buf_free(&pc.profile);
  mem::buf_free(&adr);

  setup_release();
  setup_reset();
  PageContext pc2{};
  mem::MemBuf adr2{};
  editor::editor_fail_next_init();
  EXPECT_EQ(run({}, "http://s.test/", true, &pc2, &adr2), 99);
  mem::buf_free(&pc2.profile);
  mem::buf_free(&adr2);
}

TEST_F(SetupTest, UiFontPathsInOrder) {
  EXPECT_STREQ(kUiFontPaths[0], "C:/Windows/Fonts/segoeui.ttf");
  EXPECT_STREQ(kUiFontPaths[4], "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_STREQ(kUiFontPaths[6], "/lib/sans.ttf");
}

}  // namespace
