// Tests of the stub page, the modal guard's switches and marker files, and
// a guarded move loop run end to end on the guard's fiber.
#include "prof/modal/modsafe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_support.h"
#include "lib/windows/window/backend.h"
#include "window/surface_support.h"
#include "window/window.h"

namespace {

uint64_t g_args[7];
uint64_t CALLBACK Seven(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f,
                        uint64_t g) {
  uint64_t v[7] = {a, b, c, d, e, f, g};
  memcpy(g_args, v, sizeof v);
  return 0x1122334455667788ull;
}

uint64_t Add(uint64_t a, uint64_t b) {
  return a + b;
}
uint64_t FortyTwo() {
  return 42;
}

TEST(StubPage, NullFunctionMakesNoPage) {
  uint64_t before = modsafe::stub_page;
  EXPECT_EQ(modsafe::ms_w64(0, 1, 2, 3, 4, 5, 6, 7), 0u);
  EXPECT_EQ(modsafe::stub_page, before);
  EXPECT_EQ(modsafe::ms_ruf2(0, 1, 2), 0u);
}

TEST(StubPage, ImageIsByteExactAndCallsWithSevenArguments) {
  uint64_t r = modsafe::ms_w64(reinterpret_cast<uint64_t>(&Seven), 1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(r, 0x1122334455667788ull);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g_args[i], static_cast<uint64_t>(i + 1));
  uint64_t page = modsafe::ms_stub_addr();
  ASSERT_NE(page, 0u);
  modsafe::ms_w64(reinterpret_cast<uint64_t>(&Seven), 9, 8, 7, 6, 5, 0, 0);
  EXPECT_EQ(g_args[4], 5u);  // the fifth on the stack above the shadow area
  EXPECT_EQ(g_args[5], 0u);
  EXPECT_EQ(g_args[6], 0u);
  EXPECT_EQ(modsafe::ms_stub_addr(), page);
  const auto* p = reinterpret_cast<const uint8_t*>(page);
  const uint8_t teb[] = {0x65, 0x48, 0x8B, 0x04, 0x25, 0x30, 0x00, 0x00, 0x00, 0xC3};
  EXPECT_EQ(memcmp(p, teb, 10), 0);
  const uint8_t call[] = {0x55, 0x48, 0x89, 0xE5, 0x48, 0x83, 0xEC, 0x40, 0x48, 0x89,
                          0xF8, 0x4D, 0x89, 0xCA, 0x4D, 0x89, 0xC1, 0x49, 0x89, 0xC8,
                          0x48, 0x89, 0xF1, 0x4C, 0x89, 0x54, 0x24, 0x20, 0x4C, 0x8B,
                          0x5D, 0x10, 0x4C, 0x89, 0x5C, 0x24, 0x28, 0x4C, 0x8B, 0x5D,
                          0x18, 0x4C, 0x89, 0x5C, 0x24, 0x30, 0xFF, 0xD0, 0xC9, 0xC3};
  EXPECT_EQ(memcmp(p + 16, call, sizeof call), 0);
  for (int i = 10; i < 16; ++i) EXPECT_EQ(p[i], 0);
  for (int i = 66; i < 72; ++i) EXPECT_EQ(p[i], 0xCC);
  for (int i = 72; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(modsafe::ms_ruf2(reinterpret_cast<uint64_t>(&Add), 40, 2), 42u);
  EXPECT_EQ(modsafe::ms_ruf0(reinterpret_cast<uint64_t>(&FortyTwo)), 42u);
}

TEST(StubPage, TebDiffersBetweenThreads) {
  uint64_t mine = modsafe::ms_teb();
  uint64_t other = 0;
  std::thread t([&] { other = modsafe::ms_teb(); });
  t.join();
  EXPECT_NE(mine, 0u);
  EXPECT_NE(other, 0u);
  EXPECT_NE(mine, other);
}

class GuardTest : public w32test::Headless {
 protected:
  void SetUp() override {
    w32test::Headless::SetUp();
    *modsafe::ms_state() = modsafe::ModalGuard{};
    char tmpl[] = "/tmp/w32guardXXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("TMPDIR", dir_.c_str(), 1);
    for (const char* v :
         {"TAVREL_MODALDBG", "TAVREL_NOMODALTEB", "TAVREL_MODALFIBER", "TAVREL_NOMODALFIBER"}) {
      unsetenv(v);
    }
    w32x::set_command_line("tavrel page.html");
  }
  void TearDown() override {
    unlink(Flag("off").c_str());
    unlink(Flag("open").c_str());
    rmdir(dir_.c_str());
    unsetenv("TMPDIR");
    *modsafe::ms_state() = modsafe::ModalGuard{};
    w32test::Headless::TearDown();
  }
  std::string Flag(const char* which) { return dir_ + "/tavrel-modal-" + which + ".flag"; }
  bool Exists(const char* which) {
    struct stat st;
    return stat(Flag(which).c_str(), &st) == 0;
  }
  void Touch(const char* which) {
    FILE* f = fopen(Flag(which).c_str(), "w");
    fclose(f);
  }
  std::string Init() {
    testing::internal::CaptureStderr();
    backend::mod_safe_init();
    return testing::internal::GetCapturedStderr();
  }
  std::string dir_;
};

TEST_F(GuardTest, OnWithoutSwitchesAndSilent) {
  EXPECT_EQ(Init(), "");
  EXPECT_TRUE(modsafe::ms_enabled());
  EXPECT_NE(modsafe::ms_state()->main_stack_high, 0u);
  EXPECT_TRUE(modsafe::ms_on_main());
}

TEST_F(GuardTest, SwitchesAndReasons) {
  struct Case {
    const char* cmd;
    const char* nofiber;
    const char* force;
    bool off_flag, open_flag;
    const char* line;  // expected start of the line, null: guard on and silent
  } cases[] = {
      {"tavrel x--modalfiber=0y", nullptr, nullptr, false, false,
       "modalfiber: enabled=0 why=3 teb="},
      {"tavrel --MODALFIBER=0", nullptr, nullptr, false, false, nullptr},
      {"tavrel", "0", nullptr, false, false, nullptr},
      {"tavrel", "", nullptr, false, false, nullptr},
      {"tavrel", "yes", nullptr, false, false, "modalfiber: enabled=0 why=2 teb="},
      {"tavrel", nullptr, nullptr, true, false, "modalfiber: enabled=0 why=4 teb="},
      {"tavrel", nullptr, nullptr, false, true, "modalfiber: enabled=0 why=5 teb="},
      {"tavrel --modalfiber=0", "1", "force", true, true, nullptr},
      {"tavrel --modalfiber=0", nullptr, "Force", false, false, "modalfiber: enabled=0 why=3 teb="},
  };
  for (const Case& c : cases) {
    *modsafe::ms_state() = modsafe::ModalGuard{};
    w32x::set_command_line(c.cmd);
    if (c.nofiber) setenv("tavrel_nomodalfiber", c.nofiber, 1);  // names match without case
    if (c.force) setenv("TAVREL_MODALFIBER", c.force, 1);
    if (c.off_flag) Touch("off");
    if (c.open_flag) Touch("open");
    std::string err = Init();
    if (c.line) {
      EXPECT_EQ(err.rfind(c.line, 0), 0u) << c.cmd << " -> " << err;
      EXPECT_FALSE(modsafe::ms_enabled()) << c.cmd;
    } else {
      EXPECT_EQ(err, "") << c.cmd;
      EXPECT_TRUE(modsafe::ms_enabled()) << c.cmd;
    }
    if (c.open_flag && !c.force) {
      EXPECT_FALSE(Exists("open"));
      EXPECT_TRUE(Exists("off"));
    }
    if (c.open_flag && c.force) {
      EXPECT_TRUE(Exists("open"));
    }
    unsetenv("tavrel_nomodalfiber");
    unsetenv("TAVREL_MODALFIBER");
    unlink(Flag("off").c_str());
    unlink(Flag("open").c_str());
  }
}

TEST_F(GuardTest, EnvLookupFoldsLettersOnly) {
  setenv("Tavrel_Test_X", "abc", 1);
  EXPECT_EQ(modsafe::ms_env_first("TAVREL_TEST_X", 13), 'a');
  EXPECT_EQ(modsafe::ms_env_first("TAVREL_TEST", 11), -1);
  setenv("TAVREL_TEST_E", "", 1);
  EXPECT_EQ(modsafe::ms_env_first("TAVREL_TEST_E", 13), 0);
  EXPECT_FALSE(modsafe::ms_env_set("TAVREL_TEST_E", 13));
  unsetenv("Tavrel_Test_X");
  unsetenv("TAVREL_TEST_E");
}

TEST_F(GuardTest, TebPatchAndRestore) {
  Init();
  modsafe::ModalGuard* g = modsafe::ms_state();
  auto* teb = reinterpret_cast<uint64_t*>(g->teb);
  uint64_t base = teb[1], limit = teb[2];
  modsafe::ms_enter(0x10000, 0x20000);
  EXPECT_EQ(teb[1], 0x20000u);
  EXPECT_EQ(teb[2], 0x11000u);
  EXPECT_FALSE(modsafe::ms_teb_ok());
  modsafe::ms_leave();
  EXPECT_EQ(teb[1], base);
  EXPECT_EQ(teb[2], limit);
  EXPECT_TRUE(modsafe::ms_teb_ok());
}

// The whole path: a title-bar press goes to the guard, the emulated move
// loop runs on the fiber, the 16 ms timer pauses it so the pump returns to
// the main loop, and the release ends the loop and the job.
TEST_F(GuardTest, MoveLoopRunsOnTheFiberAndYieldsToTheMainLoop) {
  w32x::clock_manual(true);
  w32x::modal_emulation(true);
  window::Surface* s = surface_support::make(200, 100, true);
  backend::BackendSurface* b = &s->b;
  while (window::next_event(s)) {
  }
  ASSERT_TRUE(modsafe::ms_enabled());
  w32x::inject(WM_NCLBUTTONDOWN, HTCAPTION, 0);
  backend::pumpe(b, 0);
  // The loop runs on the fiber and is paused by the guard's timer.
  EXPECT_TRUE(backend::mod_open(b));
  EXPECT_TRUE(b->in_size_move);
  EXPECT_TRUE(Exists("open"));
  EXPECT_TRUE(window::dragging(s));
  // Main-loop iterations while the loop is open: each pump resumes it once.
  for (int i = 0; i < 3; ++i) {
    backend::pumpe(b, 8);
    EXPECT_TRUE(backend::mod_open(b));
  }
  w32x::button(0, 0, 1, false);
  for (int i = 0; i < 5 && backend::mod_open(b); ++i) backend::pumpe(b, 8);
  EXPECT_FALSE(backend::mod_open(b));
  EXPECT_FALSE(b->in_size_move);
  EXPECT_FALSE(Exists("open"));
  // A resize event from WM_EXITSIZEMOVE reached the ring.
  bool resize = false;
  while (int k = window::next_event(s)) resize |= k == 4;
  EXPECT_TRUE(resize);
  surface_support::drop(s);
}

TEST_F(GuardTest, StartFromTheFiberOrWhileOpenIsRefused) {
  w32x::clock_manual(true);
  w32x::modal_emulation(true);
  window::Surface* s = surface_support::make(200, 100, false);
  backend::BackendSurface* b = &s->b;
  EXPECT_FALSE(backend::mod_start(b, 9) && backend::mod_open(b));  // unknown kind ends at once
  EXPECT_FALSE(backend::mod_open(b));
  w32x::inject(WM_NCLBUTTONDOWN, HTCAPTION, 0);
  backend::pumpe(b, 0);
  ASSERT_TRUE(backend::mod_open(b));
  EXPECT_FALSE(backend::mod_start(b, 1));
  w32x::button(0, 0, 1, false);
  for (int i = 0; i < 5 && backend::mod_open(b); ++i) backend::pumpe(b, 8);
  surface_support::drop(s);
}

}  // namespace
