// Presenting a 1920x1080 frame through the window backend: the headless
// driver (copy into its screen buffer) and the X11 driver (XPutImage to an
// Xvfb server that the benchmark starts itself; skipped without Xvfb).
// A peer for the X11 figure: a plain XPutImage of the same frame from a
// bare Xlib client.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/w32/testapi.h"
#include "lib/w32/x11/xvfb_support.h"
#include "window/window.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define HAVE_XLIB 1
#endif

extern char** environ;

namespace {

constexpr uint64_t kW = 1920, kH = 1080;

window::Surface* OpenSurface(const char* host) {
  w32x::reset();
  w32x::host_force(host);
  setenv("TAVREL_NOMODALFIBER", "1", 1);
  auto* s = static_cast<window::Surface*>(calloc(1, sizeof(window::Surface)));
  window::window_new(s);
  if (!window::open_window(s, 0) || !window::make(s, kW, kH)) {
    free(s);
    return nullptr;
  }
  window::show_window(s);
  for (uint64_t y = 0; y < kH; ++y) {
    window::fill(s, static_cast<uint32_t>(y * 0x010203), 0, y, kW, 1);
  }
  return s;
}

void CloseSurface(window::Surface* s) {
  window::close_window(s);
  free(s);
  w32x::reset();
}

void BM_PresentHeadless(benchmark::State& state) {
  window::Surface* s = OpenSurface("headless");
  if (!s) {
    state.SkipWithError("no window");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(window::present(s));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kW * kH * 4));
  CloseSurface(s);
}
BENCHMARK(BM_PresentHeadless)->Unit(benchmark::kMillisecond);

#ifdef HAVE_XLIB
xvfb_support::Server g_xvfb;
std::string g_display;

bool StartXvfb() {
  if (!g_display.empty()) return true;
  g_xvfb = xvfb_support::start("1920x1080x24");
  if (g_xvfb.display < 0) return false;
  char name[16];
  snprintf(name, sizeof name, ":%d", g_xvfb.display);
  g_display = name;
  setenv("DISPLAY", g_display.c_str(), 1);
  return true;
}

void BM_PresentX11(benchmark::State& state) {
  if (!StartXvfb()) {
    state.SkipWithError("Xvfb not available");
    return;
  }
  window::Surface* s = OpenSurface("x11");
  if (!s) {
    state.SkipWithError("no window");
    return;
  }
  POINT p;
  for (auto _ : state) {
    window::present(s);
    GetCursorPos(&p);  // a round trip: the server has taken the image
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kW * kH * 4));
  CloseSurface(s);
}
BENCHMARK(BM_PresentX11)->Unit(benchmark::kMillisecond);

// The peer: the same frame with a bare Xlib client.
void BM_PresentXlibPeer(benchmark::State& state) {
  if (!StartXvfb()) {
    state.SkipWithError("Xvfb not available");
    return;
  }
  Display* d = XOpenDisplay(g_display.c_str());
  if (!d) {
    state.SkipWithError("no display");
    return;
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kW, kH, 0, 0, 0);
  XMapWindow(d, w);
  GC gc = XCreateGC(d, w, 0, nullptr);
  std::vector<uint32_t> px(kW * kH, 0x00336699);
  XImage* img = XCreateImage(d, DefaultVisual(d, 0), 24, ZPixmap, 0,
                             reinterpret_cast<char*>(px.data()), kW, kH, 32, kW * 4);
  for (auto _ : state) {
    XPutImage(d, w, gc, img, 0, 0, 0, 0, kW, kH);
    XSync(d, False);
  }
  img->data = nullptr;
  XDestroyImage(img);
  XFreeGC(d, gc);
  XCloseDisplay(d);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kW * kH * 4));
}
BENCHMARK(BM_PresentXlibPeer)->Unit(benchmark::kMillisecond);

struct AtExit {
  ~AtExit() { xvfb_support::stop(&g_xvfb); }
} g_at_exit;
#endif

}  // namespace
