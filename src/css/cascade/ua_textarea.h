// The form-control text of the user-agent style sheet: placeholder colour,
// the textarea defaults and one width rule per cols value 1-200 and one
// height rule per rows value 1-100. Box layout recognises the sizes these
// rules produce (cols x 0.6em + 15px, rows x 1.15em), so the formulas must
// change together with layout.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace ua_textarea {

// Appends the form-control text (13,133 bytes) through mem::buf_push.
void ua_textarea_bytes(mem::MemBuf* buffer);

}  // namespace ua_textarea
