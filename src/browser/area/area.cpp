// The window area setup (see area.h).
#include "browser/area/area.h"

#include "browser/app/app_state.h"
#include "lib/windows/standin/trace_standin.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

static AreaValues g_values = {1.0, 0.0, 1.0, 1.0};

AreaValues* area_values() {
  return &g_values;
}

uint64_t bar_height() {
  return static_cast<uint64_t>(40 * chrome::ui_scale() + 0.5);
}

bool flaechen_neu(painter::Painter* page, canvas::Canvas* bar, chrome::UiDraw* ui, uint64_t w,
                  uint64_t h) {
  painter::painter_free(page);
  if (!painter::painter_init_ras(page, view_w(w), view_h(h), view_h(h))) return false;
  if (g_values.page_scale > 0) painter::painter_set_scale(page, g_values.page_scale);
  canvas::canvas_free(bar);
  if (!canvas::canvas_init(bar, w, bar_height())) return false;
  uipaint::painter_free(&ui->painter);
  path::path_free(&ui->path);
  ui->ready = 0;
  if (!uipaint::painter_init(&ui->painter, nullptr, w, h > 60 ? h : 60)) return false;
  ui->path = path::Path{};
  ui->width = w;
  ui->height = h;
  sym::sym_init();
  ui->ready = 1;
  return true;
}

bool size_new(window::Surface* s, painter::Painter* page, canvas::Canvas* bar, chrome::UiDraw* ui,
              uint64_t w, uint64_t h, uint64_t* stored_w, uint64_t* stored_h) {
  if (w == 0 || h <= bar_height()) return false;
  if (w == *stored_w && h == *stored_h) return false;
  if (!window::resize(s, w, h)) return false;
  chrome::ui_scale_set(ui_percent(s));
  // The ratio of --zoom= and the user's zoom step are the shell's.
  g_values.dpr_user = app.forced_ratio;
  g_values.zoom = app.user_zoom;
  g_values.dpr = g_values.dpr_user > 0 ? g_values.dpr_user : 1.0;
  g_values.page_scale = g_values.dpr * g_values.zoom;
  app.dpr = g_values.dpr;
  app.eff_zoom = g_values.page_scale;
  if (!flaechen_neu(page, bar, ui, w, h)) return false;
  *stored_w = w;
  *stored_h = h;
  return true;
}

void lage_umbauen(window::Surface* s, painter::Painter* page, canvas::Canvas* bar,
                  chrome::UiDraw* ui, uint64_t w, uint64_t h, uint64_t* view_state,
                  const Theme* theme, void* page_state) {
  flaechen_neu(page, bar, ui, w, h);
  shellapi::ShellFrame f;
  shellapi::shell_frame_new(&f);
  f.kind = 2;
  f.colour = th_page(theme);
  f.width = w;
  f.height = h;
  shellapi::shell_submit_frame(s, &f);
  vorrang::vorrang_sub_set(38);
  prof::prof_phase_begin(4);
  neu_umbrechen_w6(page_state, page, w, h);
  prof::prof_phase_end(4);
  vorrang::vorrang_sub_set(0);
  view_state[1] = 0;
}

uint64_t display_nr(const rt::ArgBlock* args) {
  const char* a = stellung(args, 5);
  return a ? static_cast<uint64_t>(number_from(a)) : 0;
}

uint32_t theme_mode(const uint8_t* text, uint64_t n) {
  if (n == 0) return 0;
  uint8_t c = text[0];
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
  if (c == 'l') return 1;
  if (c == 'd') return 2;
  return 0;
}

uint32_t th_page(const Theme* theme) {
  return theme->page;
}

}  // namespace tavrel_app
