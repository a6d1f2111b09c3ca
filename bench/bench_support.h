// Helpers shared by the benchmarks: reading files and listing the documents
// of the shared corpus.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench_support {

// The whole file, "" when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Paths of the files of the shared corpus folder `kind` ("html", "css")
// whose names end in `ext` (and are longer than it), sorted; none when the
// corpus is absent.
inline std::vector<std::string> corpus_files(const std::string& kind, const std::string& ext) {
  std::string dir = std::string(TAVREL_SHARED_DATA) + "/corpus/" + kind;
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) out.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The contents of the largest such file of the corpus; "" when there is none.
inline std::string largest_corpus_file(const std::string& kind, const std::string& ext) {
  std::string best;
  for (const std::string& f : corpus_files(kind, ext)) {
    std::string s = read_file(f);
    if (s.size() > best.size()) best = std::move(s);
  }
  return best;
}

}  // namespace bench_support
