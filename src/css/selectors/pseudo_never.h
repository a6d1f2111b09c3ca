// Pseudo-class names that the selector parser accepts but that never match
// (and the two host names, which the parser looks at first).
#pragma once

#include <cstdint>

#include "dom/node/node.h"

namespace pseudo_never {

// The chain has exactly n code points and equals the ASCII text with A-Z
// folded on both sides. Null reads as empty.
bool is_name(const node::Chain* name, const char* text, uint64_t n);
// host, fullscreen, -webkit-full-screen, -webkit-autofill, autofill, modal,
// popover-open, picture-in-picture, user-invalid, user-valid, indeterminate.
bool never_pseudo(const node::Chain* name);
// host, host-context (functional forms).
bool never_fn(const node::Chain* name);

}  // namespace pseudo_never
