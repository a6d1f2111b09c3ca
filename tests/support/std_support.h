// Helpers shared by the tests of the std layer: byte views of strings,
// runtime buffers as strings, NUL-separated blocks as lists, scratch
// directories and the count of open descriptors.
// Include it with the engine's headers, before gtest: the runtime header
// must come before system headers that define SYS_* macros.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "lib/gc/rt.h"

namespace std_support {

inline const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

inline std::string str(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

// The entries of a block of NUL-terminated entries; a last entry without its
// NUL is a failure.
inline std::vector<std::string> entries(const rt::RtBuf& b) {
  std::vector<std::string> out;
  std::string cur;
  for (uint64_t i = 0; i < b.len; ++i) {
    if (b.data[i] == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(b.data[i]));
    }
  }
  EXPECT_TRUE(cur.empty()) << "unterminated entry";
  return out;
}

// A fresh directory under /tmp, removed with everything in it at the end
// (owner permissions restored first, for tests that take them away).
struct Scratch {
  std::string dir;
  Scratch() {
    char tmpl[] = "/tmp/std_test_XXXXXX";
    char* d = mkdtemp(tmpl);
    if (d != nullptr) dir = d;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string at(const std::string& rel) const { return dir + "/" + rel; }
};

inline int open_fds() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

}  // namespace std_support
