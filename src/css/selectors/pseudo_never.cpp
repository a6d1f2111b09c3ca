// Accepted-but-never-matching pseudo-class names.
#include "css/selectors/pseudo_never.h"

#include <cstring>

namespace pseudo_never {

namespace {

bool in_list(const node::Chain* name, const char* const* list, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (is_name(name, list[i], std::strlen(list[i]))) return true;
  return false;
}

}  // namespace

bool is_name(const node::Chain* name, const char* text, uint64_t n) {
  return node::chain_equal_ascii_small(name, text, n);
}

bool never_pseudo(const node::Chain* name) {
  static const char* const kNames[] = {
      "host",         "fullscreen", "-webkit-full-screen", "-webkit-autofill",
      "autofill",     "modal",      "popover-open",        "picture-in-picture",
      "user-invalid", "user-valid", "indeterminate",
  };
  return in_list(name, kNames, sizeof kNames / sizeof kNames[0]);
}

bool never_fn(const node::Chain* name) {
  static const char* const kNames[] = {"host", "host-context"};
  return in_list(name, kNames, 2);
}

}  // namespace pseudo_never
