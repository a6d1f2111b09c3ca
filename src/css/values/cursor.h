// The cursor and pointer-events values: the 36 cursor keywords and their
// codes, "auto"/"none" for pointer-events, validity tests for the
// declaration setters, the computation of both inherited properties from
// the winner table, and the serialised cursor name of a code. Main thread
// only.
#pragma once

#include <cstdint>

#include "css/style/decl.h"
#include "css/style/style.h"
#include "std/text/mem.h"

namespace cascade {

inline constexpr uint32_t kCursorNone = 36;  // "no cursor keyword"

uint32_t cursor_keyword(const Cv* node);
bool cursor_value_valid(const Cv* value);
void cursor_compute(const WinnerTable* winners, Style* s);
void cursor_name_push(uint32_t code, mem::MemBuf* out);
uint32_t pevents_keyword(const Cv* node);
bool pevents_value_valid(const Cv* value);
void pevents_compute(const WinnerTable* winners, Style* s);

}  // namespace cascade
