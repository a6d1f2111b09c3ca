// The page area and the zoom (see area.h).
#include "browser/host/base/area.h"

#include "browser/app/app_state.h"

namespace tavrel_app {

namespace {

constexpr double kSteps[17] = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                               1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

uint64_t units(uint64_t n) {
  return static_cast<uint64_t>(static_cast<double>(n) * chrome::ui_scale() + 0.5);
}

}  // namespace

const chrome::TabStrip* current_strip() {
  return chrome_record == nullptr ? nullptr : chrome_record->strip;
}

uint64_t page_x(const chrome::TabStrip* strip) {
  if (strip == nullptr || strip->position != 1 || strip->full_screen != 0) return 0;
  return units(strip->side_shown != 0 ? 240 : 36);
}

uint64_t page_y(const chrome::TabStrip* strip) {
  if (strip == nullptr) return 0;
  if (strip->full_screen != 0) return 0;
  uint64_t sum = 0;
  if (strip->position == 0) {
    int64_t pc = strip->zoom_percent;
    sum += (pc != 0 && pc != 100 && pc > 0) ? static_cast<uint64_t>(34 * pc / 100) : 34;
  }
  sum += 40;
  if (strip->bookmarks_shown != 0) sum += 28;
  return units(sum);
}

uint64_t page_w(const chrome::TabStrip* strip, uint64_t window_w) {
  uint64_t x = page_x(strip);
  return window_w > x + 16 ? window_w - x : 16;
}

uint64_t page_h(const chrome::TabStrip* strip, uint64_t window_h) {
  uint64_t y = page_y(strip);
  return window_h > y + 16 ? window_h - y : 16;
}

uint64_t view_w(uint64_t window_w) {
  const chrome::TabStrip* s = current_strip();
  return s == nullptr ? window_w : page_w(s, window_w);
}

uint64_t view_h(uint64_t window_h) {
  const chrome::TabStrip* s = current_strip();
  if (s != nullptr) return page_h(s, window_h);
  uint64_t t = units(40);
  return window_h > t ? window_h - t : 16;
}

double css_w(uint64_t window_w) {
  return static_cast<double>(view_w(window_w)) / app.eff_zoom;
}

double css_h(uint64_t window_h) {
  return static_cast<double>(view_h(window_h)) / app.eff_zoom;
}

double eff_zoom() {
  return app.eff_zoom;
}

bool zoom_stage(int64_t direction) {
  double cur = app.user_zoom;
  double next = cur;
  if (direction == 0) {
    next = 1.0;
  } else if (direction > 0) {
    for (double s : kSteps) {
      if (s > cur + 0.001) {
        next = s;
        break;
      }
    }
  } else {
    for (int i = 16; i >= 0; --i) {
      if (kSteps[i] < cur - 0.001) {
        next = kSteps[i];
        break;
      }
    }
  }
  if (next == cur) return false;
  app.user_zoom = next;
  app.eff_zoom = app.dpr * next;
  return true;
}

int64_t zoom_percent() {
  return static_cast<int64_t>(app.user_zoom * 100.0 + 0.5);
}

void zoom_dpr_read(window::Surface* s) {
  chrome::ui_scale_set(ui_percent(s));
  app.dpr = app.forced_ratio > 0 ? app.forced_ratio : 1.0;
  app.eff_zoom = app.dpr * app.user_zoom;
}

}  // namespace tavrel_app
