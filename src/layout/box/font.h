// Font functions that layout and the text painters share: the font request
// of a style and its cache key, wrappers of the font-set metric queries in a
// style form and a request form, advances with letter-spacing, the emoji
// sequence step that charges a multi-code-point emoji the width of the one
// glyph it becomes, used line heights and the text baseline of form
// controls. None of them allocates.
#pragma once

#include <cstdint>

#include "layout/box/box.h"
#include "font/select/metrics.h"

namespace box {

using metrics::FontReq;
using metrics::FontSet;

// The cache key of a request: family hashes over entries 1-8 and 9-16, then
// from-style flag, size, generic, weight, italic.
struct FontReqKey {
  uint32_t words[7];
};

// An open emoji sequence; owned by the caller, usually on its stack.
struct EmojiSeq {
  uint64_t seq_len;      // code points in the open sequence, 0 = none
  uint32_t seq_cps[12];
  double seq_width;      // advance already charged for the sequence
  uint32_t seq_face;     // face that draws the sequence
  uint32_t ri_open;      // 1 while a lone regional indicator waits for its partner
};

// ---- Requests ----
FontReq font_req(const Style* s);
void font_req_key(const Style* s, FontReqKey* out);
uint64_t font_epoch();

// ---- Metric wrappers ----
double font_ascent_fm(const FontSet* set, const Style* s, double size);
double font_ascent_rq(const FontSet* set, const FontReq* req, double size);
double font_descent_fm(const FontSet* set, const Style* s, double size);
double font_descent_rq(const FontSet* set, const FontReq* req, double size);
double font_line_gap_fm(const FontSet* set, const Style* s, double size);
double font_line_gap_rq(const FontSet* set, const FontReq* req, double size);
double font_xheight_fm(const FontSet* set, const Style* s, double size);
double font_advance_fm(const FontSet* set, const Style* s, uint32_t cp, double size);
// The request picks the face; the style (may be null) gives letter-spacing.
double font_advance_rq(const FontSet* set, const FontReq* req, const Style* s, uint32_t cp,
                       double size);
double font_vs16_fm(const FontSet* set, const Style* s, uint32_t cp, double size);
double font_vs16_rq(const FontSet* set, const FontReq* req, uint32_t cp, double size);
double font_kern_fm(const FontSet* set, const Style* s, uint32_t first, uint32_t second, double size);
double font_core_rq(const FontSet* set, const FontReq* req, uint32_t first, uint32_t second,
                    double size);

// ---- Fallback metrics without a font set ----
double round_px(double x);
double font_ascent(double size);
double font_descent(double size);
double font_xheight(double size);
double font_advance(double size);

// ---- Emoji sequences ----
EmojiSeq eseq_new();
void eseq_reset(EmojiSeq* seq);
double eseq_step(EmojiSeq* seq, const FontSet* set, const Style* s, uint32_t prev, uint32_t cp,
                 double size, double adv);

// ---- Line heights ----
double used_line_height_fm(const Style* s, const FontSet* set);
double used_line_height_rq(const Style* s, const FontSet* set, const FontReq* req);
double used_line_height(const Style* s);
double form_text_baseline(const FontSet* set, const Style* s, double size, double height);

// The font set a box's handle names (null for 0).
inline FontSet* box_font_set(const Box* b) {
  return reinterpret_cast<FontSet*>(b->fonts);
}

}  // namespace box
