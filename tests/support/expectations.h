// Known failures of a conformance suite, kept in a file beside its test.
//
// Use:
//   expectations::Suite suite("dom/parser/expected/tree-construction.txt");
//   for (each case) suite.check(id, passed, detail);
//   suite.finish();
//
// The file (its path is relative to tests/) lists the cases that are known
// to fail, one a line, each with a one-line reason after '#':
//
//   tests1.dat:52            # processing instructions are not parsed
//   color_lab_4.json:*       # lab() is not supported
//
// An id ending in '*' stands for every id that begins with the text before
// the star. Blank lines and lines that begin with '#' are comments. Ids are
// the suite's own case names (file and 1-based case number, usually): they
// must be stable from run to run and hold no '#'. Every conformance suite
// has its file, empty when everything passes, so that a new failure has a
// place to go.
//
// finish() prints "N passed, M failed (K expected)" and adds a GoogleTest
// failure for each of these, naming the case ids:
//  - a case that failed and is not listed (with the detail given to check),
//  - a listed case that passed: its line goes (or the wildcard gets split),
//  - a line that matched no case, and a line without a reason.
//
// Several tests may share one file: a Suite made with a scope reads only the
// lines whose id begins with that scope, and its ids are expected to begin
// with it too.
//
// EXPECTATIONS_LIST=1 in the environment prints every failing case as a line
// of the file ("id  # detail"), as a start for writing or renewing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace expectations {

class Suite {
 public:
  explicit Suite(const std::string& file, const std::string& scope = "",
                 const std::string& label = "")
      : file_(file), scope_(scope), label_(label) {
    list_ = std::getenv("EXPECTATIONS_LIST") != nullptr;
    std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/tests/" + file);
    if (!in) {
      ADD_FAILURE() << "expectations file missing: tests/" << file;
      return;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      size_t hash = line.find('#');
      std::string id = trim(line.substr(0, hash));
      if (id.empty()) continue;
      if (id.compare(0, scope_.size(), scope_) != 0) continue;
      std::string reason = hash == std::string::npos ? "" : trim(line.substr(hash + 1));
      if (reason.empty())
        ADD_FAILURE() << where(number) << ": '" << id << "' has no reason after '#'";
      Entry e{id, false, number, 0, 0};
      if (id.back() == '*') {
        e.id.pop_back();
        e.prefix = true;
        prefixes_.push_back(entries_.size());
      } else if (!exact_.emplace(id, entries_.size()).second) {
        ADD_FAILURE() << where(number) << ": '" << id << "' is listed twice";
      }
      entries_.push_back(e);
    }
  }

  Suite(const Suite&) = delete;
  Suite& operator=(const Suite&) = delete;

  // Records one case. `detail` says what went wrong; it is shown only for an
  // unexpected failure.
  void check(const std::string& id, bool passed, const std::string& detail = "") {
    if (id.compare(0, scope_.size(), scope_) != 0)
      ADD_FAILURE() << "case id '" << id << "' is outside the scope " << scope_;
    Entry* e = find(id);
    if (e != nullptr) ++e->seen;
    if (passed) {
      ++passed_;
      if (e != nullptr) {
        ++e->passed;
        unexpected_passes_.push_back(id);
      }
      return;
    }
    ++failed_;
    if (list_) std::printf("%s  # %s\n", id.c_str(), one_line(detail).c_str());
    if (e != nullptr) {
      ++expected_;
      return;
    }
    unexpected_failures_.push_back({id, detail});
  }

  int passed() const { return passed_; }
  int failed() const { return failed_; }

  // Prints the counts and reports every mismatch with the file.
  void finish() {
    std::printf("%s%s%d passed, %d failed (%d expected)\n", label_.c_str(),
                label_.empty() ? "" : ": ", passed_, failed_, expected_);
    if (!unexpected_failures_.empty()) {
      std::string ids;
      for (const auto& f : unexpected_failures_) ids += "\n  " + f.first;
      std::string shown;
      size_t n = 0;
      for (const auto& f : unexpected_failures_) {
        if (++n > kDetails) break;
        shown += "\n  " + f.first + ": " + f.second;
      }
      ADD_FAILURE() << unexpected_failures_.size() << " unexpected failure(s), not in tests/"
                    << file_ << ":" << ids << "\nFirst details:" << shown;
    }
    if (!unexpected_passes_.empty()) {
      std::string ids;
      for (const std::string& id : unexpected_passes_) ids += "\n  " + id;
      ADD_FAILURE() << unexpected_passes_.size() << " case(s) listed in tests/" << file_
                    << " now pass; take them out of the file:" << ids;
    }
    for (const Entry& e : entries_) {
      if (e.seen == 0)
        ADD_FAILURE() << where(e.line) << ": '" << e.id << (e.prefix ? "*" : "")
                      << "' matches no case of the suite";
    }
    finished_ = true;
  }

  ~Suite() {
    if (!finished_) ADD_FAILURE() << "expectations for tests/" << file_ << " never finished";
  }

 private:
  static constexpr size_t kDetails = 20;

  struct Entry {
    std::string id;  // without the star of a prefix
    bool prefix;
    int line;
    int seen;
    int passed;
  };

  static std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t z = s.find_last_not_of(" \t\r");
    return s.substr(a, z + 1 - a);
  }

  static std::string one_line(const std::string& s) {
    std::string out = s;
    for (char& c : out)
      if (c == '\n' || c == '\r') c = ' ';
    return out;
  }

  std::string where(int line) const { return "tests/" + file_ + ":" + std::to_string(line); }

  Entry* find(const std::string& id) {
    auto it = exact_.find(id);
    if (it != exact_.end()) return &entries_[it->second];
    for (size_t k : prefixes_) {
      if (id.compare(0, entries_[k].id.size(), entries_[k].id) == 0) return &entries_[k];
    }
    return nullptr;
  }

  std::string file_, scope_, label_;
  bool list_ = false;
  bool finished_ = false;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> exact_;
  std::vector<size_t> prefixes_;
  int passed_ = 0, failed_ = 0, expected_ = 0;
  std::vector<std::pair<std::string, std::string>> unexpected_failures_;
  std::vector<std::string> unexpected_passes_;
};

}  // namespace expectations
