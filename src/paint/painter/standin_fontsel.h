// The painters' view of font selection: the font set, face choice, metric
// queries, face identities and the default-ignorable test of the
// font-selection module under the names the painters call. The set is the
// font-selection module's FontSet; fontset_add adds a face without family
// (the painters' tests and the page-render tool use it that way).
#pragma once

#include <cstdint>

#include "font/select/metrics.h"
#include "font/sfnt/ttf.h"
#include "layout/box/font.h"

namespace painter {

using Font = ttf::Font;
using FontReq = metrics::FontReq;
using FontSet = metrics::FontSet;
using FontFace = metrics::FontFace;

using metrics::kNoFace;
using metrics::kSynthBold;
using metrics::kSynthOblique;

using metrics::fm_ascent;
using metrics::fm_core_units;
using metrics::fm_descent;
using metrics::fm_emoji_lig;
using metrics::fm_face_is_color;
using metrics::fm_face_uid;
using metrics::fm_pick;
using metrics::fm_pick_emoji;
using metrics::fm_present;

using metrics::fontset_new;
// Opens the bytes (borrowed, kept alive by the caller) as the next face,
// without family, sans-serif, weight 400, upright.
bool fontset_add(FontSet* set, const uint8_t* bytes, uint64_t length);
// The opened font of a face choice (synthesis bits ignored); null when the
// set has no such face.
Font* fm_font(FontSet* set, uint32_t face);
FontReq font_req(const cascade::Style* s);
bool default_ignorable(uint32_t cp);

}  // namespace painter
