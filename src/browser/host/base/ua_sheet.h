// The text of the user-agent stylesheet: the base sheet, the rules for
// form controls, details and dialog, and the generated placeholder and
// textarea-size rules.
#pragma once

#include "std/text/mem.h"

namespace tavrel_app {

// The fixed middle piece (225 bytes).
extern const char kUaFixed[];

// Appends the whole user-agent stylesheet to the buffer.
void ua_sheet(mem::MemBuf* buffer);

}  // namespace tavrel_app
