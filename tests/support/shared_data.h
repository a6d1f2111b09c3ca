// Where the public conformance suites and data files live. Tests that need
// them skip with a message when the folder is absent.
#pragma once

#include <sys/stat.h>

#include <string>

namespace testdata {

inline std::string path(const std::string& rel) {
  return std::string(TAVREL_SHARED_DATA) + "/" + rel;
}

inline bool present(const std::string& rel) {
  struct stat st;
  return ::stat(path(rel).c_str(), &st) == 0;
}

}  // namespace testdata

#define SKIP_WITHOUT_SHARED_DATA(rel)                                             \
  do {                                                                            \
    if (!testdata::present(rel)) GTEST_SKIP() << "shared data absent: " << (rel); \
  } while (0)
