// The tag and attribute word list.
#include "html/tokenizer/tag.h"

namespace tag {

namespace {

// Ids 1-104 elements, 105-115 MathML and SVG elements, 116-123 attributes,
// 124 ruby.
const char kList[] =
    "html head body frameset frame noframes title base basefont bgsound link meta style "
    "script noscript template address article aside blockquote center details dialog dir "
    "div dl dt dd fieldset figcaption figure footer header hgroup main menu nav ol p "
    "search section summary ul h1 h2 h3 h4 h5 h6 pre listing form li plaintext button a "
    "b big code em font i nobr s small strike strong tt u applet marquee object table "
    "caption colgroup col tbody tfoot thead tr td th area br embed img keygen wbr param "
    "source track hr input textarea xmp iframe noembed select option optgroup rb rt rtc "
    "rp math svg mi mo mn ms mtext annotation-xml foreignObject desc image type id class "
    "href src name action prompt ruby";
static_assert(sizeof(kList) - 1 == kBytes);

}  // namespace

void tab_bytes(mem::MemBuf* buffer) {
  for (uint64_t i = 0; i < kBytes; i++) {
    if (buffer->len == buffer->cap) {
      mem::buf_grow(buffer, buffer->len + 1);
      if (buffer->len >= buffer->cap) return;
    }
    buffer->data[buffer->len++] = static_cast<uint8_t>(kList[i]);
  }
}

}  // namespace tag
