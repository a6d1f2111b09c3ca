// The painters' view of font selection (see standin_fontsel.h).
#include "paint/painter/standin_fontsel.h"

namespace painter {

bool fontset_add(FontSet* set, const uint8_t* bytes, uint64_t length) {
  return metrics::fontset_add(set, bytes, length, 0, metrics::kGenSansSerif, 400, 0);
}

Font* fm_font(FontSet* set, uint32_t face) {
  if (!fm_present(set)) return nullptr;
  metrics::FontFace* f = metrics::fm_face_of(set, face & 0xFFFF);
  return f == nullptr ? nullptr : metrics::fontset_font(f);
}

FontReq font_req(const cascade::Style* s) {
  return box::font_req(s);
}

bool default_ignorable(uint32_t cp) {
  return metrics::fm_ignorable(cp);
}

}  // namespace painter
