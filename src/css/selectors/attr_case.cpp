// Case-insensitive HTML attribute list.
#include "css/selectors/attr_case.h"

#include <cstdint>

namespace attrci {

namespace {

// Every name between two "|"; "accept-charset" comes before "accept".
constexpr char kList[] =
    "|accept-charset|accept|align|alink|axis|bgcolor|charset|checked|clear|codetype|color|"
    "compact|declare|defer|dir|direction|disabled|enctype|face|frame|hreflang|http-equiv|lang|"
    "language|link|media|method|multiple|nohref|noresize|noshade|nowrap|readonly|rel|rev|rules|"
    "scope|scrolling|selected|shape|target|text|type|valign|valuetype|vlink|";
constexpr uint64_t kListLen = sizeof kList - 1;
static_assert(kListLen == 335);

}  // namespace

bool attr_name_html_ci(const mem::CpBuf* name) {
  uint64_t n = name->len;
  if (n == 0 || n >= 17) return false;
  // A "|" in the name could otherwise match across two entries of the list.
  for (uint64_t j = 0; j < n; ++j)
    if (name->data[j] == '|') return false;
  for (uint64_t i = 0; i + n + 2 <= kListLen; ++i) {
    if (kList[i] != '|' || kList[i + n + 1] != '|') continue;
    uint64_t j = 0;
    while (j < n && name->data[j] == static_cast<unsigned char>(kList[i + 1 + j])) ++j;
    if (j == n) return true;
  }
  return false;
}

}  // namespace attrci
