// Helpers for tests of the Win32 subset and the window backend: a fresh
// headless subset per test, and byte-string helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/gc/rt.h"
#include "lib/w32/testapi.h"

namespace w32test {

// Every test starts from a fresh subset on the headless driver.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    w32x::reset();
    w32x::host_force("headless");
  }
  void TearDown() override { w32x::reset(); }
};

inline std::string str(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

inline const uint8_t* u8(const char* s) {
  return reinterpret_cast<const uint8_t*>(s);
}

}  // namespace w32test
