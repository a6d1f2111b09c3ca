// Tests of the window backend, the window facade and the shell interface,
// driven through the headless host: injected messages go through the real
// pump and window procedure into the event ring.
#include "window/window.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/w32/host.h"
#include "lib/w32/testapi.h"
#include "lib/w32/w32_support.h"
#include "lib/windows/standin/trace_standin.h"
#include "lib/windows/window/backend.h"
#include "prof/modal/modsafe.h"
#include "window/shellapi.h"

namespace {

using backend::BackendSurface;
using w32test::u8;

struct Ev {
  int32_t kind, a, x, y, state;
};

class WindowTest : public w32test::Headless {
 protected:
  void SetUp() override {
    w32test::Headless::SetUp();
    setenv("TAVREL_NOMODALFIBER", "1", 1);  // the guard stays off unless a test wants it
    *modsafe::ms_state() = modsafe::ModalGuard{};
    surface_ = static_cast<window::Surface*>(calloc(1, sizeof(window::Surface)));
    window::window_new(surface_);
  }
  void TearDown() override {
    window::close_window(surface_);
    free(surface_);
    unsetenv("TAVREL_NOMODALFIBER");
    *backend::touch_state() = backend::TouchState{};
    w32test::Headless::TearDown();
  }
  BackendSurface* B() { return &surface_->b; }
  // Opens, makes and shows a window and empties the ring.
  void Open(uint64_t w = 200, uint64_t h = 100) {
    ASSERT_TRUE(window::open_window(surface_, 0));
    ASSERT_TRUE(window::make(surface_, w, h));
    window::show_window(surface_);
    Drain();
  }
  std::vector<Ev> Drain() {
    std::vector<Ev> out;
    Ev e;
    while (backend::r_next(B(), &e.kind, &e.a, &e.x, &e.y, &e.state)) out.push_back(e);
    return out;
  }
  LRESULT Send(UINT msg, WPARAM wp, LPARAM lp) { return SendMessageW(B()->hwnd, msg, wp, lp); }
  window::Surface* surface_ = nullptr;
};

// --- Window creation and drawing surface ---

TEST_F(WindowTest, MakeBeforeOpenFailsAndDpiStartsAt96) {
  EXPECT_FALSE(backend::r_make(B(), 10, 10));
  EXPECT_EQ(backend::r_dpi(B()), 96);
  EXPECT_EQ(window::dpi(surface_), 96u);
  EXPECT_EQ(window::uiscale(surface_), 1000u);
  EXPECT_EQ(window::scaled(surface_, 10), 10);
  EXPECT_FALSE(window::theme_known(surface_));
}

TEST_F(WindowTest, SecondClassRegistrationFails) {
  ASSERT_TRUE(backend::r_open(B()));
  BackendSurface other;
  backend::surface_new(&other);
  EXPECT_FALSE(backend::r_open(&other));
}

TEST_F(WindowTest, ResizeKeepsOldPixelsAndPoisonsTheRest) {
  backend::r_poison(B(), true);
  Open(100, 50);
  backend::r_fill(B(), 0x112233, 0, 0, 100, 50);
  EXPECT_EQ(memcmp(B()->pixels, "\x33\x22\x11\x00", 4), 0);
  HBITMAP before = B()->dib;
  EXPECT_TRUE(backend::r_maximise(B(), 100, 50));
  EXPECT_EQ(B()->dib, before);
  EXPECT_FALSE(backend::r_maximise(B(), 0, 50));
  EXPECT_EQ(B()->width, 100u);
  ASSERT_TRUE(backend::r_maximise(B(), 200, 80));
  EXPECT_EQ(B()->stride, 800u);
  EXPECT_EQ(memcmp(B()->pixels + 79 * 800 + 99 * 4, "\xFF\x00\xFF\x00", 4), 0);
  EXPECT_EQ(memcmp(B()->pixels + 49 * 800 + 99 * 4, "\x33\x22\x11\x00", 4), 0);
  EXPECT_EQ(memcmp(B()->pixels + 49 * 800 + 100 * 4, "\xFF\x00\xFF\x00", 4), 0);
}

TEST_F(WindowTest, BlitsClipAtTheRightAndBottom) {
  Open(20, 10);
  std::vector<uint32_t> src(10 * 2, 0x00ABCDEF);
  ASSERT_TRUE(backend::r_fill(B(), 0, 0, 0, 20, 10));
  ASSERT_TRUE(backend::r_image(B(), reinterpret_cast<uint8_t*>(src.data()), 10, 2, 16, 0));
  auto* px = reinterpret_cast<uint32_t*>(B()->pixels);
  EXPECT_EQ(px[15], 0u);
  EXPECT_EQ(px[16], 0x00ABCDEFu);
  EXPECT_EQ(px[19], 0x00ABCDEFu);
  EXPECT_EQ(px[20 + 19], 0x00ABCDEFu);
  EXPECT_EQ(px[2 * 20 + 16], 0u);
  EXPECT_TRUE(backend::r_image(B(), reinterpret_cast<uint8_t*>(src.data()), 10, 2, 0, 10));
}

TEST_F(WindowTest, TitleDecodingAndLimit) {
  Open();
  std::string long_title(600, 'a');
  ASSERT_TRUE(backend::r_title(B(), u8(long_title.c_str()), 600));
  EXPECT_EQ(std::string(w32x::window_state(B()->hwnd).title), std::string(510, 'a'));
  ASSERT_TRUE(backend::r_title(B(), u8("x\xE2"), 2));
  EXPECT_EQ(std::string(w32x::window_state(B()->hwnd).title), "x\xEF\xBF\xBD");
  ASSERT_TRUE(backend::r_title(B(), u8("\xF0\x9F\x98\x80"), 4));
  EXPECT_EQ(std::string(w32x::window_state(B()->hwnd).title), "\xF0\x9F\x98\x80");
}

TEST_F(WindowTest, TextStartsTwelveAboveItsBaselineClampedToTheTop) {
  Open(40, 20);
  backend::r_fill(B(), 0, 0, 0, 40, 20);
  ASSERT_TRUE(backend::r_text(B(), 0xFFFFFF, 0x0000FF, 0, 5, u8("A"), 1));
  // The cell's background (blue, 0x0000FF) reaches the top row.
  EXPECT_EQ(memcmp(B()->pixels, "\xFF\x00\x00\x00", 4), 0);
  EXPECT_EQ(backend::cref(0x112233), 0x332211u);
}

TEST_F(WindowTest, PpmDumpIsByteExact) {
  Open(2, 1);
  memcpy(B()->pixels, "\x10\x20\x30\x00\x40\x50\x60\x00", 8);
  char path[] = "/tmp/w32ppmXXXXXX";
  int fd = mkstemp(path);
  ::close(fd);
  ASSERT_TRUE(backend::r_ppm(B(), path));
  FILE* f = fopen(path, "rb");
  char got[64];
  size_t n = fread(got, 1, sizeof got, f);
  fclose(f);
  unlink(path);
  const char want[] = "P6\n2 1\n255\n\x30\x20\x10\x60\x50\x40";
  ASSERT_EQ(n, sizeof want - 1);
  EXPECT_EQ(memcmp(got, want, n), 0);
  EXPECT_FALSE(backend::r_ppm(B(), "/nonexistent-dir/x.ppm"));
}

TEST_F(WindowTest, PresentShowsTheSurface) {
  Open(8, 4);
  backend::r_fill(B(), 0x00FF8040, 0, 0, 8, 4);
  ASSERT_TRUE(backend::r_present(B()));
  w32x::Frame f = w32x::frame();
  ASSERT_NE(f.pixels, nullptr);
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(memcmp(f.pixels + 31 * 4, "\x40\x80\xFF\x00", 4), 0);
}

TEST_F(WindowTest, CentreUsesTheWorkArea) {
  setenv("W32X_SCREEN", "1000x800", 1);
  Open(200, 100);
  unsetenv("W32X_SCREEN");
  int64_t w, h;
  ASSERT_TRUE(backend::r_screen(B(), &w, &h));
  EXPECT_EQ(w, 1000);
  ASSERT_TRUE(backend::r_centre(B()));
  RECT r;
  GetWindowRect(B()->hwnd, &r);
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.top, 350);
}

// --- Window procedure and input events ---

TEST_F(WindowTest, RingKeepsTheNewest63) {
  Open();
  for (int i = 0; i < 70; ++i) backend::push_ev(B(), 7, 0, i, 0, 0);
  std::vector<Ev> got = Drain();
  ASSERT_EQ(got.size(), 63u);
  EXPECT_EQ(got.front().x, 7);
  EXPECT_EQ(got.back().x, 69);
}

TEST_F(WindowTest, SizeMessages) {
  Open();
  Send(WM_SIZE, 1, 0);
  EXPECT_TRUE(Drain().empty());
  Send(WM_SIZE, 0, (600 << 16) | 800);
  std::vector<Ev> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, 4);
  EXPECT_EQ(got[0].x, 800);
  EXPECT_EQ(got[0].y, 600);
}

TEST_F(WindowTest, KeysAndCharacters) {
  Open();
  struct Case {
    uint32_t mods;
    int vk;
    std::vector<std::pair<int, int>> want;  // kind, a
    int state;
  } cases[] = {
      {w32x::kModControl, 'C', {{6, 3}}, 4},
      {w32x::kModControl, 'H', {{2, 330}}, 4},
      {0, VK_ESCAPE, {{2, 9}}, 0},
      {0, 'H', {{2, 330}, {6, 'h'}}, 0},
      {w32x::kModShift, '5', {{2, 315}, {6, '5'}}, 1},
      {0, VK_F11, {{2, 95}}, 0},
      {0, 'Q', {{6, 'q'}}, 0},
  };
  for (const Case& c : cases) {
    w32x::set_mods(c.mods);
    w32x::key(c.vk, nullptr);
    std::vector<Ev> got = Drain();
    ASSERT_EQ(got.size(), c.want.size()) << c.vk;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.want[i].first) << c.vk;
      EXPECT_EQ(got[i].a, c.want[i].second) << c.vk;
      EXPECT_EQ(got[i].state, c.state) << c.vk;
    }
  }
  w32x::set_mods(0);
  w32x::key_down(0xE5, "\xF0\x9F\x98\x80");  // a character outside the basic plane
  std::vector<Ev> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].a, 0xD83D);
  EXPECT_EQ(got[1].a, 0xDE00);
  EXPECT_EQ(backend::vkey(0x41), 0);
}

TEST_F(WindowTest, MouseButtonsWheelAndMoves) {
  Open();
  w32x::click(30, 40, 3);
  w32x::click(1, 2, 2);
  w32x::wheel(120, 5, 5);
  w32x::wheel(-240, 5, 5);
  w32x::set_mods(w32x::kModLeft);
  w32x::move(7, 8);
  w32x::set_mods(0);
  w32x::inject(WM_MOUSEMOVE, 0, 0x0005FFFD);  // x -3
  std::vector<Ev> got = Drain();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].kind, 3);
  EXPECT_EQ(got[0].a, 3);
  EXPECT_EQ(got[0].x, 30);
  EXPECT_EQ(got[1].a, 2);
  EXPECT_EQ(got[2].a, 4);
  EXPECT_EQ(got[2].x, 0);
  EXPECT_EQ(got[3].a, 5);
  EXPECT_EQ(got[4].kind, 7);
  EXPECT_EQ(got[4].state, 0x100);
  EXPECT_EQ(got[5].x, 0);
  EXPECT_EQ(got[5].y, 5);
}

TEST_F(WindowTest, TouchTapAndTouchScroll) {
  Open();
  const int64_t kTouch = 0xFF515780;
  // A tap that moves 10 pixels.
  w32x::inject_extra(WM_LBUTTONDOWN, MK_LBUTTON, (50 << 16) | 20, kTouch);
  w32x::inject_extra(WM_MOUSEMOVE, MK_LBUTTON, (50 << 16) | 30, kTouch);
  w32x::inject_extra(WM_LBUTTONUP, 0, (50 << 16) | 30, kTouch);
  std::vector<Ev> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, 7);
  EXPECT_EQ(got[1].kind, 3);
  EXPECT_EQ(got[1].a, 1);
  EXPECT_EQ(got[1].x, 20);
  EXPECT_EQ(got[1].y, 50);
  // One jump of 100 pixels upwards: two wheel-down steps, 28 left over.
  w32x::inject_extra(WM_LBUTTONDOWN, MK_LBUTTON, (200 << 16) | 20, kTouch);
  w32x::inject_extra(WM_MOUSEMOVE, MK_LBUTTON, (100 << 16) | 20, kTouch);
  got = Drain();
  EXPECT_EQ(backend::touch_state()->touch_acc, 28);
  w32x::inject_extra(WM_LBUTTONUP, 0, (100 << 16) | 20, kTouch);
  std::vector<Ev> more = Drain();
  EXPECT_TRUE(more.empty());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].a, 5);
  EXPECT_EQ(got[2].a, 5);
  // The same travel in 1-pixel steps: the first 14 pixels do not count.
  w32x::inject_extra(WM_LBUTTONDOWN, MK_LBUTTON, (200 << 16) | 20, kTouch);
  for (int y = 199; y >= 100; --y)
    w32x::inject_extra(WM_MOUSEMOVE, MK_LBUTTON, (y << 16) | 20, kTouch);
  w32x::inject_extra(WM_LBUTTONUP, 0, (100 << 16) | 20, kTouch);
  got = Drain();
  int steps = 0;
  for (const Ev& e : got) steps += e.kind == 3;
  EXPECT_EQ(steps, 2);
}

TEST_F(WindowTest, SettingChangeOnlyForTheColourSet) {
  Open();
  static const char16_t kLonger[] = u"ImmersiveColorSetX";
  Send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kLonger));
  Send(WM_SETTINGCHANGE, 0, 0);
  static const char16_t kPolicy[] = u"Policy";
  Send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kPolicy));
  EXPECT_TRUE(Drain().empty());
  setenv("W32X_LIGHT", "0", 1);
  w32x::setting_changed();
  EXPECT_EQ(window::next_event(surface_), 8);
  unsetenv("W32X_LIGHT");
  EXPECT_TRUE(window::dark(surface_));  // the facade re-resolved the theme
}

TEST_F(WindowTest, CloseLeavesTheWindowAlive) {
  Open();
  w32x::close();
  std::vector<Ev> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, 5);
  EXPECT_TRUE(IsWindow(B()->hwnd));
}

TEST_F(WindowTest, FocusAndPaintEvents) {
  ASSERT_TRUE(window::open_window(surface_, 0));
  ASSERT_TRUE(window::make(surface_, 50, 50));
  window::show_window(surface_);
  std::vector<Ev> got = Drain();
  bool paint = false, focus = false;
  for (const Ev& e : got) {
    paint |= e.kind == 1;
    focus |= e.kind == 9 && e.a == 1;
  }
  EXPECT_TRUE(paint);
  EXPECT_TRUE(focus);
}

// --- Pump ---

TEST_F(WindowTest, PumpNeverWaitsWithAnEventQueued) {
  Open();
  backend::push_ev(B(), 1, 0, 0, 0, 0);
  backend::pumpe(B(), -1);  // would block forever if it waited
  EXPECT_TRUE(backend::r_wait(B(), -1));
  w32x::clock_manual(true);
  Drain();
  backend::pumpe(B(), 0);
  EXPECT_FALSE(backend::r_pending(B()));
}

TEST_F(WindowTest, WindowDestroyedBehindTheProgramQueuesOneClose) {
  Open();
  DestroyWindow(B()->hwnd);  // the procedure queues its own close too
  Drain();
  backend::pumpe(B(), 0);
  EXPECT_EQ(B()->hwnd, nullptr);
  backend::pumpe(B(), 0);
  EXPECT_FALSE(backend::r_pending(B()));
}

TEST_F(WindowTest, InputPendingIgnoresPaintAndResize) {
  Open();
  backend::push_ev(B(), 1, 0, 0, 0, 0);
  backend::push_ev(B(), 4, 0, 10, 10, 0);
  EXPECT_FALSE(window::input_pending(surface_));
  EXPECT_TRUE(window::pending(surface_));
  backend::push_ev(B(), 6, 'a', 0, 0, 0);
  EXPECT_TRUE(window::input_pending(surface_));
}

TEST_F(WindowTest, TitleBarPressIsDispatchedWhenTheGuardDeclines) {
  Open();
  std::vector<Ev> before = Drain();
  w32x::inject(WM_NCLBUTTONDOWN, HTCAPTION, 0);
  backend::pumpe(B(), 0);
  EXPECT_EQ(memcmp(&reinterpret_cast<MSG*>(B()->mod_msg)->message, "\xA1\x00\x00\x00", 4), 0);
  EXPECT_TRUE(w32x::window_state(B()->hwnd).moving);  // DefWindowProcW started the move
}

// --- Own frame ---

class FrameTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Open(800, 600);
    SetWindowPos(B()->hwnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Drain();
  }
  LRESULT Hit(int x, int y) { return backend::nchit(B(), ((y & 0xFFFF) << 16) | (x & 0xFFFF)); }
};

TEST_F(FrameTest, SwitchingQueuesTheWindowSize) {
  ASSERT_TRUE(backend::r_frame_own(B(), true));
  std::vector<Ev> got = Drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().kind, 4);
  EXPECT_EQ(got.back().x, 800);
  EXPECT_EQ(got.back().y, 600);
  EXPECT_FALSE(w32x::window_state(B()->hwnd).decorated);
  EXPECT_EQ(backend::rand_width(B()), 8);
}

TEST_F(FrameTest, HitTestBordersCaptionAndZones) {
  backend::r_frame_own(B(), true);
  B()->frame_height = 40;
  EXPECT_EQ(Hit(103, 103), HTTOPLEFT);
  EXPECT_EQ(Hit(500, 103), HTTOP);
  EXPECT_EQ(Hit(899, 400), HTRIGHT);
  EXPECT_EQ(Hit(500, 699), HTBOTTOM);
  EXPECT_EQ(Hit(500, 120), HTCAPTION);
  EXPECT_EQ(Hit(500, 140), HTCLIENT);
  B()->button_from = 700;
  B()->button_to = 838;
  EXPECT_EQ(Hit(800, 120), HTCLIENT);  // cx 700
  EXPECT_EQ(Hit(880, 120), HTCLIENT);  // cx 780
  B()->click_width = 400;
  EXPECT_EQ(Hit(499, 120), HTCLIENT);   // cx 399
  EXPECT_EQ(Hit(500, 120), HTCAPTION);  // cx 400
  B()->button_to = 600;                 // below button_from: zone ignored
  EXPECT_EQ(Hit(800, 120), HTCAPTION);
  B()->frame_height = 0;
  EXPECT_EQ(Hit(500, 120), HTCLIENT);
  // A point left of the primary monitor is read signed: left of the window,
  // not right of it.
  EXPECT_EQ(Hit(-5, 300), HTLEFT);
  EXPECT_EQ(backend::sext32(0xFFFFFFFBu), -5);
}

TEST_F(FrameTest, MaximisedWindowHasNoBordersAndAnInsetClient) {
  backend::r_frame_own(B(), true);
  B()->frame_height = 40;
  backend::r_max_toggle(B());
  backend::pumpe(B(), 0);
  ASSERT_TRUE(backend::ist_max(B()));
  RECT wr;
  GetWindowRect(B()->hwnd, &wr);
  EXPECT_EQ(wr.left, -8);  // the window rectangle begins one border width out
  EXPECT_EQ(Hit(wr.left + 3, wr.top + 3), HTCAPTION);
  EXPECT_EQ(Hit(wr.left + 8, wr.top + 50), HTCLIENT);
  backend::r_max_toggle(B());
  backend::pumpe(B(), 0);
  EXPECT_FALSE(backend::ist_max(B()));
}

TEST_F(FrameTest, MinimiseAndMissingFunctions) {
  backend::r_minimise(B());
  backend::pumpe(B(), 0);
  EXPECT_TRUE(w32x::window_state(B()->hwnd).minimised);
  EXPECT_TRUE(Drain().empty());  // a minimised window queues no resize
}

TEST_F(FrameTest, DragNeedsTheButtonDown) {
  backend::r_drag(B());
  EXPECT_FALSE(w32x::window_state(B()->hwnd).moving);
  w32x::button(10, 10, 1, true);
  backend::pumpe(B(), 0);
  Drain();
  backend::r_drag(B());
  EXPECT_TRUE(w32x::window_state(B()->hwnd).moving);
}

TEST_F(FrameTest, Cursors) {
  uint64_t calls = w32x::set_cursor_calls();
  backend::r_cursor(B(), 0);
  EXPECT_EQ(w32x::set_cursor_calls(), calls);
  backend::r_cursor(B(), 3);
  EXPECT_EQ(w32x::window_state(B()->hwnd).cursor, 0u);
  backend::r_cursor(B(), 40);
  EXPECT_EQ(w32x::window_state(B()->hwnd).cursor, IDC_ARROW);
  backend::r_cursor(B(), 1);
  EXPECT_EQ(w32x::window_state(B()->hwnd).cursor, IDC_HAND);
  EXPECT_EQ(Send(WM_SETCURSOR, 0, HTCLIENT), 1);
}

// --- Theme ---

TEST_F(WindowTest, ThemeFromTheRegistry) {
  struct Case {
    const char* light;
    uint8_t dark, known;
  } cases[] = {{"0", 1, 1}, {"1", 0, 1}, {nullptr, 0, 0}};
  for (const Case& c : cases) {
    if (c.light) {
      setenv("W32X_LIGHT", c.light, 1);
    } else {
      unsetenv("W32X_LIGHT");
    }
    backend::read_theme(B());
    EXPECT_EQ(B()->dark, c.dark);
    EXPECT_EQ(B()->dark_known, c.known);
  }
  unsetenv("W32X_LIGHT");
}

TEST_F(WindowTest, TitleBarAttributes) {
  backend::r_titlebar_colour(B(), 0x336699, true);  // stored only: no window yet
  backend::r_titlebar_dark(B(), true);
  Open();
  uint32_t v = 0;
  ASSERT_TRUE(w32x::dwm_attr(B()->hwnd, 35, &v));
  EXPECT_EQ(v, 0x996633u);  // COLORREF: red in the low byte
  ASSERT_TRUE(w32x::dwm_attr(B()->hwnd, 33, &v));
  EXPECT_EQ(v, 2u);
  EXPECT_FALSE(w32x::dwm_attr(B()->hwnd, 19, &v));
  w32x::dwm_refuse(20);
  backend::r_titlebar_colour(B(), 0x000000, false);
  ASSERT_TRUE(w32x::dwm_attr(B()->hwnd, 19, &v));
  ASSERT_TRUE(w32x::dwm_attr(B()->hwnd, 35, &v));
  EXPECT_EQ(v, 0x996633u);  // clearing the colour sends nothing
}

// --- Facade and shell interface ---

TEST_F(WindowTest, FacadeDpiAndScale) {
  window::set_dpi(surface_, 144);
  EXPECT_EQ(window::dpi(surface_), 144u);
  EXPECT_EQ(window::uiscale(surface_), 1500u);
  EXPECT_EQ(window::scaled(surface_, 10), 15);
  window::set_dpi(surface_, 120);
  EXPECT_EQ(window::scaled(surface_, 1), 1);
  window::set_dpi(surface_, 0);
  EXPECT_EQ(window::dpi(surface_), 96u);
}

TEST_F(WindowTest, ResizeEventsResizeTheSurfaceOnce) {
  Open(100, 100);
  backend::push_ev(B(), 4, 0, 300, 200, 0);
  backend::push_ev(B(), 4, 0, 300, 200, 0);
  EXPECT_EQ(window::next_event(surface_), 4);
  HBITMAP dib = B()->dib;
  EXPECT_EQ(window::width(surface_), 300u);
  EXPECT_EQ(window::next_event(surface_), 4);
  EXPECT_EQ(B()->dib, dib);
  backend::push_ev(B(), 4, 0, 0, 0, 0);
  EXPECT_EQ(window::next_event(surface_), 4);
  EXPECT_EQ(window::width(surface_), 300u);
  EXPECT_FALSE(window::resize(surface_, 0, 5));
}

TEST_F(WindowTest, ThemeReloadAndModes) {
  Open();
  B()->dark = 1;
  EXPECT_TRUE(window::theme_reload(surface_));
  EXPECT_FALSE(window::theme_reload(surface_));
  window::set_theme(surface_, 1);
  EXPECT_FALSE(window::dark(surface_));
  EXPECT_EQ(B()->dark, 0);
  window::set_theme(surface_, 2);
  EXPECT_TRUE(window::dark(surface_));
}

TEST_F(WindowTest, CloseTwiceReleasesNothingTheSecondTime) {
  Open();
  window::close_window(surface_);
  EXPECT_EQ(B()->hwnd, nullptr);
  EXPECT_EQ(B()->mem_dc, nullptr);
  window::close_window(surface_);
  EXPECT_FALSE(window::present(surface_));
  EXPECT_FALSE(window::font(surface_));
}

TEST_F(WindowTest, ShellPollSerialsAndEmptyPolls) {
  Open();
  shellapi::ShellEvent ev;
  shellapi::shell_event_new(&ev);
  ev.a = 42;
  EXPECT_EQ(shellapi::shell_poll_event(surface_, &ev), 0);
  EXPECT_EQ(ev.kind, 0);
  EXPECT_EQ(ev.a, 42);
  backend::push_ev(B(), 6, 'x', 0, 0, 0);
  backend::push_ev(B(), 6, 'y', 0, 0, 0);
  ASSERT_EQ(shellapi::shell_poll_event(surface_, &ev), 6);
  uint64_t first = ev.seq;
  ASSERT_EQ(shellapi::shell_poll_event(surface_, &ev), 6);
  EXPECT_EQ(ev.seq, first + 1);
  EXPECT_EQ(shellapi::shell_poll_event(surface_, &ev), 0);
  EXPECT_EQ(shellapi::ev_kind(), 0);
  EXPECT_EQ(shellapi::ev_a(), 'y');
  EXPECT_EQ(shellapi::ev_seq(), first + 1);
}

TEST_F(WindowTest, ShellFramesAndControls) {
  Open(16, 8);
  shellapi::ShellFrame fr;
  shellapi::shell_frame_new(&fr);
  fr.kind = 4;
  EXPECT_FALSE(shellapi::shell_submit_frame(surface_, &fr));
  uint64_t s1 = fr.seq;
  fr.kind = 0;
  EXPECT_FALSE(shellapi::shell_submit_frame(surface_, &fr));
  EXPECT_EQ(fr.seq, s1 + 1);
  EXPECT_TRUE(shellapi::shell_fill(surface_, 0x00FF0000, 0, 0, 16, 8));
  uint64_t presents = window::present_n();
  EXPECT_TRUE(shellapi::shell_present(surface_));
  EXPECT_EQ(w32x::frame().width, 16);
  EXPECT_TRUE(shellapi::shell_ctl2(surface_, 1, reinterpret_cast<uint64_t>("Hi"), 2));
  EXPECT_STREQ(w32x::window_state(B()->hwnd).title, "Hi");
  EXPECT_FALSE(shellapi::shell_ctl2(surface_, 3, 0, 0));
  EXPECT_FALSE(shellapi::shell_ctl2(surface_, 12, 0, 0));
  shellapi::ShellCtl c;
  shellapi::shell_ctl_new(&c);
  c.kind = 14;
  c.a = reinterpret_cast<uint64_t>("x");
  c.b = 1;
  c.c = 4;
  EXPECT_FALSE(shellapi::shell_ctl(surface_, &c));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  c.c = 1;
  EXPECT_TRUE(shellapi::shell_ctl(surface_, &c));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(shellapi::shell_ctl2(surface_, 13, 0, 0));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(shellapi::shell_ctl2(surface_, 16, 32, 16));
  EXPECT_EQ(window::width(surface_), 32u);
  EXPECT_TRUE(shellapi::shell_ctl2(surface_, 4, 0, 0));
  backend::pumpe(B(), 0);
  EXPECT_TRUE(w32x::window_state(B()->hwnd).minimised);
  window::close_window(surface_);
  EXPECT_FALSE(shellapi::shell_present(surface_));
  EXPECT_EQ(window::present_n(), presents + 2);
  EXPECT_TRUE(shellapi::shell_ctl2(surface_, 4, 0, 0));  // no window: nothing, true
}

// --- Late-bound functions ---

TEST_F(WindowTest, MissingSystemMetricsForDpiFallsBack) {
  w32x::hide("GetSystemMetricsForDpi");
  *backend::u32_table() = backend::U32Table{};
  Open();
  EXPECT_EQ(backend::GetSystemMetricsForDpi(32, 96), 0);
  EXPECT_EQ(backend::rand_width(B()), 8);
  w32x::hide("");
  backend::u32_once();  // bound already: no second lookup
  EXPECT_EQ(backend::u32_table()->GetSystemMetricsForDpi, 0u);
  *backend::u32_table() = backend::U32Table{};
}

}  // namespace

namespace {

// Whole-program input: a W32X_INPUT script drives the headless driver.
TEST_F(WindowTest, ScriptedInputByFrameAndTime) {
  char path[] = "/tmp/w32inputXXXXXX";
  int fd = mkstemp(path);
  const char script[] =
      "# comment\n"
      "@ms 0 click 5 6\n"
      "@frame 1 key Escape\n"
      "@frame 1 char x\n"
      "@frame 2 close\n";
  ASSERT_EQ(write(fd, script, sizeof script - 1), static_cast<ssize_t>(sizeof script - 1));
  ::close(fd);
  setenv("W32X_INPUT", path, 1);
  ASSERT_TRUE(window::open_window(surface_, 0));
  ASSERT_TRUE(window::make(surface_, 20, 20));
  window::show_window(surface_);
  unsetenv("W32X_INPUT");
  unlink(path);
  std::vector<Ev> got = Drain();
  ASSERT_FALSE(got.empty());  // the @ms 0 click came with the opening
  bool click = false;
  for (const Ev& e : got) click |= e.kind == 3 && e.x == 5 && e.y == 6;
  EXPECT_TRUE(click);
  ASSERT_TRUE(backend::r_present(B()));  // frame 1
  got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, 2);
  EXPECT_EQ(got[0].a, 9);
  EXPECT_EQ(got[1].kind, 6);
  EXPECT_EQ(got[1].a, 'x');
  ASSERT_TRUE(backend::r_present(B()));  // frame 2
  got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, 5);
}

}  // namespace
