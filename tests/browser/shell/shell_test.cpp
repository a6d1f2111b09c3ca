// The browser as a whole: started as a child process on the headless
// window host against the loopback site, with positional arguments,
// options and scripted input; the frame it writes at exit, scrolling by
// wheel, following a link, resizing, closing, the start-up click and the
// start-up fallbacks. Every run is under LeakSanitizer: a leak fails the
// run's exit code.
#include "browser/shell/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "shell_support.h"

namespace {

using shelltest::Picture;

#define NEED_SITE()                                                                   \
  do {                                                                                \
    if (shelltest::site() == nullptr) GTEST_SKIP() << "needs python3";                \
    if (access(shelltest::browser().c_str(), X_OK) != 0) GTEST_SKIP() << "no tavrel"; \
  } while (0)

// Runs the page for at most `turns` iterations with the options and input
// script; returns the picture written at exit.
Picture frame(const std::string& page, int turns, std::vector<std::string> options = {},
              const std::string& script = "", shelltest::Run* out = nullptr) {
  std::string ppm = shelltest::scratch() + "/out.ppm";
  std::vector<std::string> args = {"--update=aus"};
  for (auto& o : options) args.push_back(o);
  for (const std::string& a : {shelltest::at(page), std::string(""), std::to_string(turns), ppm})
    args.push_back(a);
  std::vector<std::string> env;
  if (!script.empty()) env.push_back(shelltest::input_script(script));
  shelltest::Run r = shelltest::run(args, env);
  EXPECT_EQ(r.code, 0) << r.err;
  if (out != nullptr) *out = r;
  return shelltest::read_ppm(ppm);
}

TEST(ShellRun, WritesTheWindowsFrameAtExit) {
  NEED_SITE();
  Picture p = frame("/wide.html", 5, {"--groesse=400x300"});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.w, 400u);
  EXPECT_EQ(p.h, 300u);
  EXPECT_EQ(p.at(10, 10), 0xFF0000u);   // left half
  EXPECT_EQ(p.at(390, 10), 0x0000FFu);  // right half
  EXPECT_EQ(p.at(10, 220), 0xFFFFFFu);  // the page background below
}

TEST(ShellRun, WindowSizeOption) {
  NEED_SITE();
  // The headless work area is 1920 x 1080: the size rule gives 1536 x 864.
  struct Case {
    const char* option;
    uint64_t w, h;
  } cases[] = {
      {"--groesse=640x480", 640, 480}, {"--groesse=640", 640, 864}, {"--groesse=x500", 1536, 500},
      {"--groesse=0x0", 1536, 864},    {"--groesse=", 1536, 864},   {"--groesse=300*200", 300, 200},
  };
  for (const Case& c : cases) {
    Picture p = frame("/wide.html", 1, {c.option});
    ASSERT_TRUE(p.ok()) << c.option;
    EXPECT_EQ(p.w, c.w) << c.option;
    EXPECT_EQ(p.h, c.h) << c.option;
  }
}

TEST(ShellRun, WheelScrollingMovesThePage) {
  NEED_SITE();
  // Stripes of 100 px: red, green, blue, yellow, cyan.
  Picture still = frame("/long.html", 60, {"--groesse=400x300"});
  ASSERT_TRUE(still.ok());
  EXPECT_EQ(still.at(10, 10), 0xFF0000u);
  Picture down =
      frame("/long.html", 60, {"--groesse=400x300"}, "@ms 300 wheel down\n@ms 320 wheel down\n");
  ASSERT_TRUE(down.ok());
  EXPECT_NE(down.rgb, still.rgb);
  EXPECT_EQ(down.at(10, 10), 0x00FF00u);  // scrolled past the red stripe
  Picture back =
      frame("/long.html", 80, {"--groesse=400x300"},
            "@ms 300 wheel down\n@ms 320 wheel down\n@ms 700 wheel up\n@ms 720 wheel up\n"
            "@ms 740 wheel up\n");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.rgb, still.rgb);  // back at the top, painted as at the start
}

TEST(ShellRun, ClickOnALinkNavigates) {
  NEED_SITE();
  Picture before = frame("/links.html", 10, {"--groesse=400x300"});
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(before.at(10, 10), 0x0000FFu);
  Picture after = frame("/links.html", 40, {"--groesse=400x300"}, "@ms 300 click 50 50\n");
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after.at(10, 10), 0x00FF00u);  // the target page
  // A click beside the link stays on the page.
  Picture beside = frame("/links.html", 40, {"--groesse=400x300"}, "@ms 300 click 350 200\n");
  ASSERT_TRUE(beside.ok());
  EXPECT_EQ(beside.at(10, 10), 0x0000FFu);
}

TEST(ShellRun, StartUpClickFollowsTheLinkUnderThePoint) {
  NEED_SITE();
  std::string ppm = shelltest::scratch() + "/out.ppm";
  shelltest::Run r = shelltest::run({"--update=aus", "--groesse=400x300",
                                     shelltest::at("/links.html"), "", "3", ppm, "", "50", "50"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "KLICK " + shelltest::at("/target.html") + "\n");
  EXPECT_EQ(shelltest::read_ppm(ppm).at(10, 10), 0x00FF00u);
  r = shelltest::run({"--update=aus", "--groesse=400x300", shelltest::at("/links.html"), "", "3",
                      ppm, "", "350", "200"});
  EXPECT_EQ(r.out, "KLICK -\n");
}

TEST(ShellRun, ResizeRelaysOutThePage) {
  NEED_SITE();
  Picture p = frame("/wide.html", 40, {"--groesse=400x300"}, "@ms 300 resize 600 300\n");
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p.w, 600u);
  EXPECT_EQ(p.at(250, 10), 0xFF0000u);  // the halves split at 300 now
  EXPECT_EQ(p.at(350, 10), 0x0000FFu);
  EXPECT_EQ(p.at(590, 10), 0x0000FFu);
}

// The lines of the run whose tag is `tag` (the tag and a blank first).
std::vector<std::string> lines_of(const std::string& out, const std::string& tag) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, tag.size() + 1, tag + " ") == 0) found.push_back(line);
  return found;
}

TEST(ShellRun, ClosingTheWindowEndsTheRunWithItsReport) {
  NEED_SITE();
  // No iteration limit: only the close request ends the run.
  std::string close = shelltest::input_script("@ms 200 close\n");
  shelltest::Run quiet =
      shelltest::run({"--update=aus", "--groesse=400x300", shelltest::at("/wide.html")}, {close});
  EXPECT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");  // without --laut= no line at all
  EXPECT_EQ(quiet.err.find("LeakSanitizer"), std::string::npos);

  shelltest::Run r = shelltest::run(
      {"--update=aus", "--laut=1", "--groesse=400x300", shelltest::at("/wide.html")}, {close});
  EXPECT_EQ(r.code, 0) << r.err;
  // The end-of-run lines in their order, with the tags written short.
  const char* order[] = {"LIVE-END",   "GEO",       "LIVE-TOT",    "LIVE-ZWEIG",
                         "LIVE-TICKQ", "LOOP-STAT", "LOOP-WAIT",   "FRAMES",
                         "ECHO",       "IFC",       "IFC-BAD",     "IFC-WHY",
                         "IFC-W",      "SUSP-CALL", "SCHNELL-RUF", "SCHNELL-BED"};
  size_t at = 0;
  for (const char* tag : order) {
    size_t pos = r.out.find(std::string("\n") + tag + " ", at);
    ASSERT_NE(pos, std::string::npos) << tag;
    at = pos + 1;
  }
  EXPECT_EQ(lines_of(r.out, "LIVE-END"), std::vector<std::string>{"LIVE-END 0 -1 0"});
  EXPECT_EQ(lines_of(r.out, "GEO"), std::vector<std::string>{"GEO 0 0 1"});
  std::vector<std::string> why = lines_of(r.out, "IFC-WHY");
  ASSERT_EQ(why.size(), 3u);
  EXPECT_EQ(std::count(why[2].begin(), why[2].end(), ' '), 2);  // statistics 16 and 18 only
  std::vector<std::string> wait = lines_of(r.out, "LOOP-WAIT");
  ASSERT_EQ(wait.size(), 1u);
  EXPECT_EQ(wait[0].substr(wait[0].rfind(' ')), " 0");
  std::vector<std::string> frames = lines_of(r.out, "FRAMES");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0], "FRAMES 0 0 0");  // at least the first frame was painted
  EXPECT_FALSE(lines_of(r.out, "FRAME").empty());
  EXPECT_FALSE(lines_of(r.out, "FRAMEPH").empty());
  EXPECT_TRUE(lines_of(r.out, "CONFIGURE").empty());
}

TEST(ShellRun, RestTimeQuitsAfterTheLoad) {
  NEED_SITE();
  // Without a limit and without input, --ruhezeit= ends the run.
  shelltest::Run r = shelltest::run(
      {"--update=aus", "--ruhezeit=100", "--groesse=400x300", shelltest::at("/wide.html")});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST(ShellRun, ResizeLinesUnderLaut) {
  NEED_SITE();
  shelltest::Run r;
  frame("/wide.html", 40, {"--laut=1", "--groesse=400x300"}, "@ms 300 resize 600 300\n", &r);
  EXPECT_EQ(lines_of(r.out, "CONFIGURE"), std::vector<std::string>{"CONFIGURE 600 300"});
  EXPECT_EQ(lines_of(r.out, "GROESSE"), std::vector<std::string>{"GROESSE 1 600"});
}

TEST(ShellRun, LoopLimitOfOnePaintsOneFrame) {
  NEED_SITE();
  Picture p = frame("/wide.html", 1, {"--groesse=400x300"});
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.at(10, 10), 0xFF0000u);
}

TEST(ShellRun, StartUpFallbacks) {
  NEED_SITE();
  std::string ppm = shelltest::scratch() + "/out.ppm";
  // A home folder that does not exist and an unreachable address still run
  // to a normal end.
  shelltest::Run r =
      shelltest::run({"--update=aus", "--groesse=400x300", "http://127.0.0.1:9/", "", "3", ppm},
                     {"HOME=/nonexistent/tavrel"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(shelltest::read_ppm(ppm).ok());
  // A trust file without certificates falls back to the built-in bundle.
  std::string bad = shelltest::scratch() + "/bad.pem";
  std::ofstream(bad) << "not a certificate\n";
  r = shelltest::run({"--update=aus", shelltest::at("/wide.html"), bad, "2", ppm});
  EXPECT_EQ(r.code, 0) << r.err;
  // No display: the window layer falls back to its headless host and the
  // run ends normally with its frame.
  std::string ppm2 = shelltest::scratch() + "/nodisplay.ppm";
  r = shelltest::run(
      {"--update=aus", "--groesse=400x300", shelltest::at("/wide.html"), "", "2", ppm2},
      {"W32X_HOST=x11", "DISPLAY=:99"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(shelltest::read_ppm(ppm2).at(10, 10), 0xFF0000u);
}

TEST(ShellSizeRule, WorkAreaGivesTheWindowSize) {
  struct Case {
    int64_t w, h;
    uint64_t want_w, want_h;
  } cases[] = {
      {1920, 1080, 1536, 864}, {2560, 1440, 1600, 1000}, {1280, 720, 1024, 700},
      {1024, 768, 1024, 700},  {0, 0, 1280, 800},        {-5, 900, 1280, 800},
  };
  for (const Case& c : cases) {
    uint64_t w = 0, h = 0;
    tavrel_app::window_size_rule(c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
  }
}

}  // namespace
