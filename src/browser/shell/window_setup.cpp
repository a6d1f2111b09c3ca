// The window, theme and zoom stretch of run2: the window size rule and
// --groesse=, the window's creation, title and showing, the theme with
// --theme= and --akzent=, the image store, the page and echo painters, and
// the page scale with --zoom=.
#include <cstring>

#include "browser/app/options.h"
#include "browser/area/area.h"
#include "browser/host/base/area.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/standin_images.h"
#include "browser/shell/shell.h"
#include "paint/painter/painter.h"
#include "std/text/mem.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

window::Surface g_window;
painter::Painter g_page_painter;
painter::Painter g_echo_painter;
theme::Theme g_theme;

constexpr char kTitle[] = "Tavrel";

// The window size from the work area (w, h; 0 when unknown).
void size_rule(int64_t w, int64_t h, uint64_t* out_w, uint64_t* out_h) {
  *out_w = 1280;
  *out_h = 800;
  if (w <= 0 || h <= 0) return;
  uint64_t ww = static_cast<uint64_t>(w) * 8 / 10;
  uint64_t hh = static_cast<uint64_t>(h) * 8 / 10;
  if (ww > 1600) ww = 1600;
  if (hh > 1000) hh = 1000;
  if (ww < 1024) ww = 1024;
  if (hh < 700) hh = 700;
  *out_w = ww;
  *out_h = hh;
}

// Light colour set, the dark one over it when the window is dark, the bar
// colour for the title bar and a remembered accent.
void theme_apply(window::Surface* s) {
  theme::theme_new(&g_theme, false);
  app.theme_dark = window::dark(s) ? 1 : 0;
  if (app.theme_dark != 0) theme::theme_new(&g_theme, true);
  app.theme_bar = g_theme.colours[0] & 0xFFFFFF;
  shellapi::shell_ctl2(s, 7, app.theme_bar, 1);
}

}  // namespace

window::Surface* window_storage() {
  static bool made = false;
  if (!made) {
    window::window_new(&g_window);
    made = true;
  }
  return &g_window;
}

// Exposed for the size rule's table test.
void window_size_rule(int64_t w, int64_t h, uint64_t* out_w, uint64_t* out_h) {
  size_rule(w, h, out_w, out_h);
}

int64_t window_setup(const rt::ArgBlock* args) {
  // The window record; the second tuning block opens it. While that block
  // does not, it is opened here on the display of positional argument 5.
  if (app.window == nullptr) {
    if (!window::open_window(window_storage(), static_cast<int64_t>(display_nr(args))))
      return kRunWindowOpen;
    app.window = window_storage();
  }
  window::Surface* s = app.window;

  // Window size.
  int64_t sw = 0, sh = 0;
  if (!window::screen(s, &sw, &sh)) sw = sh = 0;
  size_rule(sw, sh, &app.window_w, &app.window_h);
  {
    rt::RtBuf v{};
    if (flag_text(args, "--groesse=", &v)) {
      int64_t w = static_cast<int64_t>(app.window_w), h = static_cast<int64_t>(app.window_h);
      zerlege_bxh(reinterpret_cast<const char*>(v.data), &w, &h);
      app.window_w = static_cast<uint64_t>(w);
      app.window_h = static_cast<uint64_t>(h);
    }
    rt::buf_free(&v);
  }
  if (!window::make(s, app.window_w, app.window_h)) return kRunMachineBlock;
  window::centre(s);
  window::title(s, reinterpret_cast<const uint8_t*>(kTitle), sizeof(kTitle) - 1);
  window::font(s);
  if (app.is_frame_child == 0) window::show_window(s);

  // Theme.
  {
    rt::RtBuf v{};
    if (flag(args, "--theme=", 8, &v)) window::set_theme(s, theme_mode(v.data, v.len));
    rt::buf_free(&v);
  }
  theme_apply(s);
  app.theme_page = 0xFFFFFF;
  {
    rt::RtBuf v{};
    if (flag_text(args, "--akzent=", &v)) {
      int64_t c = color_from(reinterpret_cast<const char*>(v.data));
      if (c >= 0) {
        app.accent_rgb = static_cast<uint32_t>(c);
        app.accent_set = 1;
      }
    }
    rt::buf_free(&v);
  }

  // Image store and painters.
  app.font_block = mem::heap_alloc(655360);
  if (app.font_block == nullptr) return kRunFontBlock;
  void* store = mem::heap_alloc(65536);
  if (store == nullptr) return kRunImageBlock;
  static_assert(sizeof(images::ImageStore) <= 65536);
  app.image_store = static_cast<images::ImageStore*>(store);
  painter::painter_new(&g_page_painter);
  uint64_t bar = static_cast<uint64_t>(40 * chrome::ui_scale() + 0.5);
  uint64_t ph = app.window_h > bar ? app.window_h - bar : 16;
  if (!painter::painter_init(&g_page_painter, app.window_w, ph)) return kRunPainter;
  app.page_painter = &g_page_painter;
  painter::painter_new(&g_echo_painter);
  app.echo_painter = &g_echo_painter;

  // Zoom and page scale.
  {
    app.forced_ratio = 0.0;
    rt::RtBuf v{};
    if (flag_text(args, "--zoom=", &v)) {
      int64_t n = number_from(reinterpret_cast<const char*>(v.data));
      if (n >= 50 && n <= 400) app.forced_ratio = static_cast<double>(n) / 100.0;
    }
    rt::buf_free(&v);
  }
  zoom_dpr_read(s);
  painter::painter_set_scale(&g_page_painter, app.eff_zoom);
  sag("ZOOM", 4, static_cast<int64_t>(app.dpr * 1000), static_cast<int64_t>(app.eff_zoom * 1000));
  return kRunGoOn;
}

}  // namespace tavrel_app
