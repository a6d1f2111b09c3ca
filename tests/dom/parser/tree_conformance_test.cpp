// The html5lib tree-construction suite: every .dat file of the suite's
// tree-construction folder, documents and fragments, compared through the
// indented tree writer. Tests without a scripting line run with scripting
// both off and on and pass only when both trees match. The files under
// scripted/ need a script to run and are counted as skipped.
//
// Known failures are listed in expected/tree-construction.txt.
// TREE_CONFORMANCE_VERBOSE=1 prints every failing case with both trees.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dom/node/write.h"
#include "dom/parser/driver.h"
#include "support/dom_support.h"
#include "support/expectations.h"
#include "support/shared_data.h"

namespace {

struct Case {
  std::string file;
  std::string data;
  std::string fragment;  // empty for a document
  bool has_fragment = false;
  int script = -1;  // -1 both, 0 off, 1 on
  std::string expected;
};

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<Case> parse_dat(const std::string& file, const std::string& text) {
  std::vector<Case> out;
  // Tests are separated by a blank line before "#data".
  std::vector<std::string> blocks;
  size_t pos = 0;
  const std::string sep = "\n\n#data\n";
  if (text.compare(0, 6, "#data\n") != 0) return out;
  pos = 6;
  while (true) {
    size_t next = text.find(sep, pos);
    if (next == std::string::npos) {
      blocks.push_back(text.substr(pos));
      break;
    }
    blocks.push_back(text.substr(pos, next + 1 - pos));
    pos = next + sep.size();
  }
  for (std::string& b : blocks) {
    Case c;
    c.file = file;
    size_t errors = b.find("\n#errors\n");
    if (b.compare(0, 8, "#errors\n") == 0) {
      errors = 0;
      c.data.clear();
    } else if (errors == std::string::npos) {
      continue;
    } else {
      c.data = b.substr(0, errors);
      ++errors;
    }
    size_t doc = b.find("\n#document\n", errors);
    if (doc == std::string::npos) continue;
    std::string head = b.substr(errors, doc - errors);
    size_t frag = head.find("\n#document-fragment\n");
    if (frag != std::string::npos) {
      size_t s = frag + 20;
      size_t e = head.find('\n', s);
      c.fragment = head.substr(s, e == std::string::npos ? std::string::npos : e - s);
      c.has_fragment = true;
    }
    if (head.find("\n#script-off") != std::string::npos) c.script = 0;
    if (head.find("\n#script-on") != std::string::npos) c.script = 1;
    c.expected = b.substr(doc + 11);
    while (!c.expected.empty() && c.expected.back() == '\n') c.expected.pop_back();
    c.expected += '\n';
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> dat_files(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dat") == 0) files.push_back(n);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// One run for the whole suite: it is reused for every build.
driver::ParseRun g_run;

bool run_case(const Case& c, bool scripting, std::string* got) {
  driver::ParseRun* run = &g_run;
  driver::run_scripting_set(run, scripting);
  driver::run_context_out_bytes(run, reinterpret_cast<const uint8_t*>(c.fragment.data()),
                                c.has_fragment ? c.fragment.size() : 0);
  driver::run_text_out_bytes(run, reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
  uint32_t code = driver::run_document_build(run);
  mem::MemBuf out{nullptr, 0, 0};
  writer::tree_write(driver::run_names(run), driver::run_root(run), &out);
  *got = dom_support::take(&out);
  if (code != 0) *got += "(result " + std::to_string(code) + ")\n";
  return *got == c.expected;
}

}  // namespace

TEST(TreeConformance, Html5libTreeConstruction) {
  const std::string rel = "html5lib-tests/tree-construction";
  SKIP_WITHOUT_SHARED_DATA(rel);
  const std::string dir = testdata::path(rel);
  bool verbose = std::getenv("TREE_CONFORMANCE_VERBOSE") != nullptr;

  driver::run_new(&g_run);
  ASSERT_TRUE(driver::run_init(&g_run));

  // Case ids: the .dat file and the case's 1-based number in it.
  expectations::Suite suite("dom/parser/expected/tree-construction.txt");
  int skipped = 0;
  for (const std::string& f : dat_files(dir)) {
    int number = 0;
    for (const Case& c : parse_dat(f, read_all(dir + "/" + f))) {
      ++number;
      std::string got;
      bool ok = true;
      if (c.script != 1) ok = run_case(c, false, &got) && ok;
      if (ok && c.script != 0) ok = run_case(c, true, &got) && ok;
      std::string id = f + ":" + std::to_string(number);
      if (!ok && verbose) {
        std::printf("---- %s%s%s\n%s\n-- expected\n%s-- got\n%s", id.c_str(),
                    c.has_fragment ? " fragment " : "", c.fragment.c_str(), c.data.c_str(),
                    c.expected.c_str(), got.c_str());
      }
      suite.check(id, ok,
                  "data " + c.data + (c.has_fragment ? " (fragment " + c.fragment + ")" : ""));
    }
  }
  for (const std::string& f : dat_files(dir + "/scripted")) {
    skipped += static_cast<int>(parse_dat(f, read_all(dir + "/scripted/" + f)).size());
  }
  driver::run_free(&g_run);
  std::printf("%d skipped: need a script to run\n", skipped);
  suite.finish();
}
