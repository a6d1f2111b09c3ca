// A font set owned by a test, with the font bytes it borrows: faces are
// added from synthetic specifications (support/test_font.h) or from files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "font/select/metrics.h"
#include "support/test_font.h"

namespace testfont {

struct Faces {
  std::unique_ptr<metrics::FontSet> set{new metrics::FontSet()};
  std::vector<std::unique_ptr<Bytes>> bytes;

  Faces() { metrics::fontset_new(set.get()); }
  metrics::FontSet* get() const { return set.get(); }
  uint64_t handle() const { return reinterpret_cast<uint64_t>(set.get()); }

  // Keeps the bytes alive for the set's life; returns them.
  const Bytes* keep(Bytes b) {
    bytes.push_back(std::make_unique<Bytes>(std::move(b)));
    return bytes.back().get();
  }
  // Appends a face; true when it opened.
  bool add(const Spec& s, uint32_t family = 0, int32_t generic = metrics::kGenSansSerif,
           uint32_t weight = 400, int32_t italic = 0) {
    return add_bytes(build(s), family, generic, weight, italic);
  }
  bool add_bytes(Bytes b, uint32_t family = 0, int32_t generic = metrics::kGenSansSerif,
                 uint32_t weight = 400, int32_t italic = 0) {
    const Bytes* k = keep(std::move(b));
    return metrics::fontset_add(set.get(), k->data(), k->size(), family, generic, weight, italic);
  }
  // A face from a file; false when the file is missing or not a font.
  bool add_file(const std::string& path, uint32_t family = 0,
                int32_t generic = metrics::kGenSansSerif, uint32_t weight = 400,
                int32_t italic = 0) {
    Bytes b = read_file(path);
    if (b.empty()) return false;
    return add_bytes(std::move(b), family, generic, weight, italic);
  }
};

inline uint32_t hash(const std::string& name) {
  return metrics::family_hash_ascii(name.data(), name.size());
}

}  // namespace testfont
