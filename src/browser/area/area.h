// The application shell's window areas: applying a new client size and
// rebuilding the page painter, the chrome's bar canvas and its UI drawing
// record after a resize or a move of the tab strip; the display number,
// the theme mode option and the page colour of a theme.
#pragma once

#include <cstdint>

#include "browser/app/options.h"
#include "browser/area/standin/shell_standin.h"

namespace window {
struct Surface;
}

namespace tavrel_app {

// Process-wide values of the shell that the area setup reads and writes.
struct AreaValues {
  double dpr;         // device pixel ratio, 1.0 at start
  double dpr_user;    // the ratio the user set, 0 when none
  double zoom;        // page zoom, 1.0 at start
  double page_scale;  // device pixel ratio x page zoom
};
AreaValues* area_values();

// A theme record: its first field is the page background 0x00RRGGBB.
struct Theme {
  uint32_t page;
};

uint64_t bar_height();
bool size_new(window::Surface* s, painter::Painter* page, canvas::Canvas* bar, chrome::UiDraw* ui,
              uint64_t w, uint64_t h, uint64_t* stored_w, uint64_t* stored_h);
bool flaechen_neu(painter::Painter* page, canvas::Canvas* bar, chrome::UiDraw* ui, uint64_t w,
                  uint64_t h);
void lage_umbauen(window::Surface* s, painter::Painter* page, canvas::Canvas* bar,
                  chrome::UiDraw* ui, uint64_t w, uint64_t h, uint64_t* view_state,
                  const Theme* theme, void* page_state);
uint64_t display_nr(const rt::ArgBlock* args);
uint32_t theme_mode(const uint8_t* text, uint64_t n);
uint32_t th_page(const Theme* theme);

}  // namespace tavrel_app
