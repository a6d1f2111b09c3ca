// Known failures of a conformance suite, kept in a text file of lines
// "case-id  # reason". Every case is checked against the file: a failure
// that is not listed fails the test, and so does a listed case that passes
// (so the file only shrinks) or one that no longer exists.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace netexp {

class Expectations {
 public:
  Expectations(const std::string& suite, const std::string& file) : suite_(suite) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      size_t hash = line.find("  #");
      std::string id = line.substr(0, hash);
      while (!id.empty() && (id.back() == ' ' || id.back() == '\r')) id.pop_back();
      if (id.empty() || id[0] == '#') continue;
      known_[id] = hash == std::string::npos ? "" : line.substr(hash + 3);
    }
  }

  // Records one case; `detail` says what went wrong when it failed.
  void check(const std::string& id, bool ok, const std::string& detail = "") {
    seen_.insert(id);
    bool listed = known_.count(id) != 0;
    if (ok) {
      passed_++;
      if (listed) ADD_FAILURE() << suite_ << ": listed as failing but passes: " << id;
      return;
    }
    failed_++;
    if (!listed) ADD_FAILURE() << suite_ << ": unexpected failure: " << id << ": " << detail;
  }

  // Prints the tally and fails for listed cases that were never run.
  void report() {
    for (const auto& k : known_)
      if (!seen_.count(k.first)) ADD_FAILURE() << suite_ << ": listed case not found: " << k.first;
    std::printf("%s: %d passed, %d failed (%zu listed as known)\n", suite_.c_str(), passed_,
                failed_, known_.size());
  }

 private:
  std::string suite_;
  std::map<std::string, std::string> known_;
  std::set<std::string> seen_;
  int passed_ = 0, failed_ = 0;
};

}  // namespace netexp
