// Tests of the X11 host driver under Xvfb: a window shows a presented
// pattern, keys, clicks and the window manager's close message arrive as
// events, and text and HTML move through the CLIPBOARD selection between
// two processes. The test starts its own Xvfb and skips when there is none.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_support.h"
#include "lib/w32/x11/xvfb_support.h"
#include "lib/windows/window/backend.h"
#include "window/window.h"

// The X11 headers come last: their macros (None, Bool, Status) would
// spoil the headers above.
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

extern char** environ;

namespace {

#if __has_include(<X11/Xlib.h>)

xvfb_support::Server g_xvfb;
int g_display = -1;
std::string g_why;

void StartXvfb() {
  if (const char* d = getenv("W32X_X11CHILD_DISPLAY")) {
    g_display = atoi(d);
    return;
  }
  g_xvfb = xvfb_support::start("1280x800x24");
  g_display = g_xvfb.display;
  g_why = g_xvfb.why;
}

class X11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartXvfb(); }
  static void TearDownTestSuite() { xvfb_support::stop(&g_xvfb); }
  void SetUp() override {
    if (g_display < 0) GTEST_SKIP() << "no X server: " << g_why;
    w32x::reset();
    // The display is named through DISPLAY: a display number of 0 from the
    // window's caller means "the environment's".
    setenv("DISPLAY", (":" + std::to_string(g_display)).c_str(), 1);
    w32x::host_force("x11");
    setenv("TAVREL_NOMODALFIBER", "1", 1);
    s_ = static_cast<window::Surface*>(calloc(1, sizeof(window::Surface)));
    window::window_new(s_);
    std::string name = ":" + std::to_string(g_display);
    peer_ = XOpenDisplay(name.c_str());
    ASSERT_NE(peer_, nullptr);
  }
  void TearDown() override {
    if (s_) {
      window::close_window(s_);
      free(s_);
    }
    if (peer_) XCloseDisplay(peer_);
    unsetenv("TAVREL_NOMODALFIBER");
    unsetenv("DISPLAY");
    w32x::reset();
  }
  void Open(uint64_t w, uint64_t h) {
    ASSERT_TRUE(window::open_window(s_, 0));
    ASSERT_STREQ(w32x::host_name(), "x11");
    ASSERT_TRUE(window::make(s_, w, h));
    window::show_window(s_);
    ASSERT_TRUE(WaitFor(1));  // the first paint once the window is shown
    POINT p;
    GetCursorPos(&p);  // a round trip: the server has mapped the window
  }
  // Pumps until an event of the kind arrives (bounded); its values stay in
  // the facade's current event.
  bool WaitFor(int kind) {
    for (int i = 0; i < 200; ++i) {
      while (int k = window::next_event(s_)) {
        if (k == kind) return true;
      }
      window::wait_event(s_, 50);
    }
    return false;
  }
  Window Xw() { return static_cast<Window>(w32x::native_window(s_->b.hwnd)); }
  void Send(XEvent* e, long mask) {
    XSendEvent(peer_, e->xany.window, False, mask, e);
    XFlush(peer_);
  }
  window::Surface* s_ = nullptr;
  Display* peer_ = nullptr;
};

TEST_F(X11Test, PresentedPatternReadsBack) {
  Open(64, 32);
  for (uint64_t y = 0; y < 32; ++y) {
    for (uint64_t x = 0; x < 64; ++x) {
      uint32_t c = static_cast<uint32_t>((x * 4) << 16 | (y * 8) << 8 | 0x40);
      window::fill(s_, c, x, y, 1, 1);
    }
  }
  ASSERT_TRUE(window::present(s_));
  POINT p;
  GetCursorPos(&p);  // a round trip: the server has drawn the image
  Window xw = Xw();
  ASSERT_NE(xw, 0u);
  XImage* img = XGetImage(peer_, xw, 0, 0, 64, 32, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  int bad = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      unsigned long px = XGetPixel(img, x, y) & 0xFFFFFF;
      unsigned long want = static_cast<unsigned long>((x * 4) << 16 | (y * 8) << 8 | 0x40);
      bad += px != want;
    }
  }
  XDestroyImage(img);
  EXPECT_EQ(bad, 0);
}

TEST_F(X11Test, KeysClicksAndCloseArriveAsEvents) {
  Open(100, 80);
  Window xw = Xw();
  ASSERT_NE(xw, 0u);
  XEvent e{};
  e.xkey.type = KeyPress;
  e.xkey.window = xw;
  e.xkey.display = peer_;
  e.xkey.root = DefaultRootWindow(peer_);
  e.xkey.same_screen = True;
  e.xkey.keycode = XKeysymToKeycode(peer_, XK_Escape);
  Send(&e, KeyPressMask);
  ASSERT_TRUE(WaitFor(2));
  EXPECT_EQ(window::ev_a(s_), 9);
  e.xkey.keycode = XKeysymToKeycode(peer_, XK_c);
  e.xkey.state = ControlMask;
  Send(&e, KeyPressMask);
  ASSERT_TRUE(WaitFor(6));
  EXPECT_EQ(window::ev_a(s_), 3);
  EXPECT_EQ(window::ev_state(s_), 4);
  XEvent b{};
  b.xbutton.type = ButtonPress;
  b.xbutton.window = xw;
  b.xbutton.display = peer_;
  b.xbutton.root = DefaultRootWindow(peer_);
  b.xbutton.same_screen = True;
  b.xbutton.button = 1;
  b.xbutton.x = 10;
  b.xbutton.y = 12;
  Send(&b, ButtonPressMask);
  ASSERT_TRUE(WaitFor(3));
  EXPECT_EQ(window::ev_a(s_), 1);
  EXPECT_EQ(window::ev_x(s_), 10);
  EXPECT_EQ(window::ev_y(s_), 12);
  b.xbutton.button = 4;
  Send(&b, ButtonPressMask);
  ASSERT_TRUE(WaitFor(3));
  EXPECT_EQ(window::ev_a(s_), 4);
  XEvent c{};
  c.xclient.type = ClientMessage;
  c.xclient.window = xw;
  c.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
  c.xclient.format = 32;
  c.xclient.data.l[0] = static_cast<long>(XInternAtom(peer_, "WM_DELETE_WINDOW", False));
  Send(&c, 0);
  ASSERT_TRUE(WaitFor(5));
  EXPECT_TRUE(IsWindow(s_->b.hwnd));  // the application decides
}

// One idle step of a main loop: takes the queued events, then waits up to
// ms for more (the pump does not wait while events are queued).
void Idle(window::Surface* s, int64_t ms) {
  while (window::next_event(s)) {
  }
  backend::pumpe(&s->b, ms);
}

// Runs a child test of this program against the same X server; pumps this
// process's window (serving the selection) until the child ends.
int RunChild(const char* test, window::Surface* s, const std::string& dir) {
  std::string filter = std::string("--gtest_filter=X11Child.") + test;
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, filter.data(), nullptr};
  std::string disp = "W32X_X11CHILD_DISPLAY=" + std::to_string(g_display);
  std::string d = "W32X_X11CHILD_DIR=" + dir;
  std::vector<std::string> env = {disp, d, "TAVREL_NOMODALFIBER=1"};
  if (const char* a = getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + a);
  std::vector<char*> envp;
  for (auto& x : env) envp.push_back(x.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    Idle(s, 20);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(X11Test, TextGoesToAnotherProcess) {
  Open(40, 40);
  ASSERT_TRUE(window::clip_set(s_, w32test::u8("hello\nx11 \xC3\xA9"), 13));
  char t[] = "/tmp/w32x11XXXXXX";
  std::string dir = mkdtemp(t);
  EXPECT_EQ(RunChild("ReadText", s_, dir), 0);
  rmdir(dir.c_str());
}

TEST_F(X11Test, TextAndHtmlComeFromAnotherProcess) {
  Open(40, 40);
  char t[] = "/tmp/w32x11XXXXXX";
  std::string dir = mkdtemp(t);
  std::string ready = dir + "/ready", done = dir + "/done";
  // The child puts text and HTML on the clipboard and serves them until
  // "done" appears.
  std::string filter = "--gtest_filter=X11Child.ServeTextAndHtml";
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, filter.data(), nullptr};
  std::vector<std::string> env = {"W32X_X11CHILD_DISPLAY=" + std::to_string(g_display),
                                  "W32X_X11CHILD_DIR=" + dir, "TAVREL_NOMODALFIBER=1"};
  if (const char* a = getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + a);
  std::vector<char*> envp;
  for (auto& x : env) envp.push_back(x.data());
  envp.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
  struct stat st;
  for (int i = 0; i < 400 && stat(ready.c_str(), &st) != 0; ++i) Idle(s_, 25);
  rt::RtBuf out;
  rt::buf_new(&out);
  EXPECT_TRUE(backend::r_clip_get(s_, &out));
  EXPECT_EQ(w32test::str(out), "from child\nline");
  EXPECT_TRUE(backend::r_clip_get_mime(s_, w32test::u8("text/html"), 9, &out));
  EXPECT_EQ(w32test::str(out), "<b>bold</b>");
  rt::buf_free(&out);
  FILE* f = fopen(done.c_str(), "w");
  fclose(f);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  unlink(ready.c_str());
  unlink(done.c_str());
  rmdir(dir.c_str());
}

// --- Child tests: run only inside a child started by an X11Test ---

class X11Child : public X11Test {
 protected:
  void SetUp() override {
    if (!getenv("W32X_X11CHILD_DIR")) GTEST_SKIP() << "runs as a child of X11Test";
    X11Test::SetUp();
    dir_ = getenv("W32X_X11CHILD_DIR");
  }
  std::string dir_;
};

TEST_F(X11Child, ReadText) {
  ASSERT_TRUE(window::open_window(s_, 0));
  ASSERT_TRUE(window::make(s_, 10, 10));
  rt::RtBuf out;
  rt::buf_new(&out);
  EXPECT_TRUE(backend::r_clip_get(s_, &out));
  EXPECT_EQ(w32test::str(out), "hello\nx11 \xC3\xA9");
  out.len = 0;
  EXPECT_EQ(backend::r_clip_types(s_, &out), 1u);
  rt::buf_free(&out);
}

TEST_F(X11Child, ServeTextAndHtml) {
  ASSERT_TRUE(window::open_window(s_, 0));
  ASSERT_TRUE(window::make(s_, 10, 10));
  backend::r_clip_clear(s_);
  ASSERT_TRUE(
      backend::r_clip_set_mime(s_, w32test::u8("text/html"), 9, w32test::u8("<b>bold</b>"), 11));
  ASSERT_TRUE(backend::r_clip_set_mime(s_, w32test::u8("text/plain;charset=utf-8"), 24,
                                       w32test::u8("from child\nline"), 15));
  FILE* f = fopen((dir_ + "/ready").c_str(), "w");
  fclose(f);
  struct stat st;
  for (int i = 0; i < 400 && stat((dir_ + "/done").c_str(), &st) != 0; ++i) {
    Idle(s_, 25);
  }
}

#else

TEST(X11Test, NeedsTheX11Headers) {
  GTEST_SKIP() << "built without X11";
}

#endif

}  // namespace
