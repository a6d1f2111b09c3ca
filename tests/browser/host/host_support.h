// Page-host test support beyond the environment of site_env.h: the skip
// when the site cannot be served, and the golden hash files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "site_env.h"

namespace hosttest {

#define NEED_SITE()                                                   \
  do {                                                                \
    if (hosttest::site() == nullptr) GTEST_SKIP() << "needs python3"; \
    if (access(hosttest::dejavu(), R_OK) != 0)                        \
      GTEST_SKIP() << "needs DejaVu Sans (fonts-dejavu-core)";        \
  } while (0)

inline uint64_t fnv64(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

inline std::string hex(uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

// Writes BGRX rows as a binary PPM.
inline void write_ppm(const std::string& file, const std::string& bgrx, uint64_t w, uint64_t h) {
  std::ofstream f(file, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  for (uint64_t i = 0; i + 4 <= bgrx.size() && i / 4 < w * h; i += 4)
    f << bgrx[i + 2] << bgrx[i + 1] << bgrx[i];
}

// Compares the hash with tests/browser/host/golden/<name>.txt; with
// TAVREL_GOLDEN_WRITE=1 in the environment writes it instead (the one way
// to regenerate a golden image). TAVREL_GOLDEN_DUMP=<folder> also writes
// the image as <folder>/<name>.ppm for a look at it.
inline void golden(const std::string& name, const std::string& pixels, uint64_t width = 0,
                   uint64_t height = 0) {
  if (const char* dump = std::getenv("TAVREL_GOLDEN_DUMP"); dump != nullptr && width != 0)
    write_ppm(std::string(dump) + "/" + name + ".ppm", pixels, width, height);
  std::string file = std::string(TAVREL_SOURCE_DIR) + "/tests/browser/host/golden/" + name + ".txt";
  std::string h = hex(fnv64(pixels)) + "\n";
  const char* w = std::getenv("TAVREL_GOLDEN_WRITE");
  if (w != nullptr && std::strcmp(w, "1") == 0) {
    std::ofstream(file) << h;
    return;
  }
  std::string want = read_file(file);
  EXPECT_EQ(want, h) << "golden image " << name
                     << " differs (regenerate with TAVREL_GOLDEN_WRITE=1 after checking it)";
}

}  // namespace hosttest
