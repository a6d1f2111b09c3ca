// The page area inside the window (device pixels) from the window size and
// the chrome's layout, its size in CSS pixels through the page zoom, and
// the zoom itself: the user's zoom step, the device pixel ratio and their
// product, the effective zoom.
#pragma once

#include <cstdint>

#include "browser/host/standin/chrome_standin.h"

namespace tavrel_app {

uint64_t page_x(const chrome::TabStrip* strip);
uint64_t page_y(const chrome::TabStrip* strip);
uint64_t page_w(const chrome::TabStrip* strip, uint64_t window_w);
uint64_t page_h(const chrome::TabStrip* strip, uint64_t window_h);
// The same for the current tab strip (none before the chrome exists).
uint64_t view_w(uint64_t window_w);
uint64_t view_h(uint64_t window_h);
double css_w(uint64_t window_w);
double css_h(uint64_t window_h);
// Zoom in (direction > 0), out (< 0) or back to 1.0 (0); true when the
// user zoom changed.
bool zoom_stage(int64_t direction);
int64_t zoom_percent();
// The chrome's UI scale from the window's DPI, then the device pixel ratio
// (the forced ratio of --zoom= when given, else 1.0).
void zoom_dpr_read(window::Surface* s);
// The effective zoom (device pixels per CSS pixel).
double eff_zoom();
// The current tab strip, or null.
const chrome::TabStrip* current_strip();

}  // namespace tavrel_app
