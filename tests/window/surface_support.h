// A window for backend tests: a fresh window record, opened and made (and
// shown when asked) on the subset's current host driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "window/window.h"

namespace surface_support {

// Null when the window cannot be made (the failure is recorded).
inline window::Surface* make(uint64_t w, uint64_t h, bool show) {
  auto* s = static_cast<window::Surface*>(calloc(1, sizeof(window::Surface)));
  window::window_new(s);
  bool ok = window::open_window(s, 0) && window::make(s, w, h);
  EXPECT_TRUE(ok);
  if (ok && show) window::show_window(s);
  return s;
}

inline void drop(window::Surface* s) {
  if (!s) return;
  window::close_window(s);
  free(s);
}

}  // namespace surface_support
