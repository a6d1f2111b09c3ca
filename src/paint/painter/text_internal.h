// The glyph walk that both text painters share: how the code points of a
// text run become positioned glyphs (default-ignorable code points skipped,
// face choice, kerning against the previous glyph of the same face,
// synthetic oblique and bold, advance and letter spacing).
#pragma once

#include <cstdint>

#include "paint/painter/painter.h"

namespace painter {

// What one text command resolves to before its glyphs are walked.
struct TextSetup {
  const box::TextRun* run;
  const cascade::Style* style;
  FontSet* set;
  FontReq req;
  double size;     // device px
  double spacing;  // device px
  double ascent, descent;
  uint32_t first, count;
};

// Fills the set-up of a text command; false when there is nothing to paint
// (no run, an empty run, no usable font set).
bool text_setup(const Painter* p, const Cmd* c, TextSetup* t);

// One glyph of the walk.
struct GlyphStep {
  uint32_t cp;
  uint32_t pick;  // fm_pick result: face index and synthesis bits
  uint32_t face;  // face index
  Font* font;
  uint32_t glyph;
  double k;      // device px per font unit
  double pen_k;  // pen after kerning
  double skew;   // synthetic oblique shear, 0 when none
  double bold;   // synthetic bold offset in px, 0 when none
};

struct GlyphWalk {
  const TextSetup* t;
  uint32_t i;  // index of the next code point (relative to the run)
  double pen;
  uint32_t prev_glyph, prev_cp, prev_face;
  // Where the last code point was read in the text's chain: the strand and
  // the chain index of its first point (past the inline points). Runs are
  // read forwards, so each read resumes there instead of walking the chain
  // from its start, which made long texts quadratic.
  const node::Strand* at_strand;
  uint64_t at_base;
};

// The Font of a face choice (fm_pick result); null when the index is past
// the set's faces.
Font* face_font(FontSet* set, uint32_t pick);

void walk_start(GlyphWalk* w, const TextSetup* t, double pen);
// The next drawable glyph, false at the end of the run.
bool walk_next(GlyphWalk* w, GlyphStep* g);
// Moves the pen past the glyph and remembers it as the previous one.
void walk_advance(GlyphWalk* w, const GlyphStep& g);
// The code point at run index i (0 past the end).
uint32_t walk_cp(GlyphWalk* w, uint32_t i);

// The integer clip box of the canvas's current clip level.
TextClip text_clip(const Painter* p);

}  // namespace painter
