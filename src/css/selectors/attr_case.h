// The HTML attributes whose values selectors compare ASCII
// case-insensitively (WHATWG HTML, "Selectors").
#pragma once

#include "std/text/mem.h"

namespace attrci {

// The name (already lower-cased by the caller) is one of the 46 attributes;
// the comparison is exact.
bool attr_name_html_ci(const mem::CpBuf* name);

}  // namespace attrci
