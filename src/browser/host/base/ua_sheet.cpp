// The user-agent stylesheet text (see ua_sheet.h).
#include "browser/host/base/ua_sheet.h"

#include "browser/host/base/helpers.h"
#include "css/cascade/ua_sheet.h"
#include "css/cascade/ua_textarea.h"

namespace tavrel_app {

const char kUaFixed[] =
    "input,select,textarea{overflow:hidden;white-space:nowrap} input[type=hidden]{display:none} "
    "select{max-width:100%} details:not([open])>*{display:none} "
    "details:not([open])>summary{display:block} dialog:not([open]){display:none}";
static_assert(sizeof kUaFixed - 1 == 225);

void ua_sheet(mem::MemBuf* buffer) {
  ua_data::ua_bytes(buffer);
  buf_append_bulk(buffer, reinterpret_cast<const uint8_t*>(kUaFixed), sizeof kUaFixed - 1);
  ua_textarea::ua_textarea_bytes(buffer);
}

}  // namespace tavrel_app
