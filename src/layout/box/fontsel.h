// Stand-in for font selection and the font-file reader, as far as the box
// tree's font functions call them: the font request record, a font set of
// up to 128 faces, and the metric queries with the answers they give for a
// set without fonts. A face here is described by a few numbers per em
// (ascent, descent, line gap, one advance for every mapped code point, an
// average field width) with one mapped code-point range and at most one
// ligature, enough for the box tree's callers to be exercised; the real font
// layers replace this module under the same operation names.
#pragma once

#include <cstdint>

namespace fontsel {

// A font request: 21 words.
struct FontReq {
  uint32_t families[16];  // family hashes or generic keywords 1-6; 0 ends the list
  int32_t generic;        // 9 none
  uint32_t weight;
  int32_t italic;
  int32_t from_style;
  uint32_t size;          // whole pixels, 0 when out of range
};
static_assert(sizeof(FontReq) == 84);

// A face as the stand-in knows it.
struct Font {
  double ascent;       // per em
  double descent;      // per em, positive
  double line_gap;     // per em
  double xheight;      // per em, 0 = none
  double advance;      // per em, for every mapped code point
  double field_avg;    // average field character width per em, 0 = unknown
  uint32_t map_lo;     // mapped code points map_lo..map_hi; map_hi 0 = nothing mapped
  uint32_t map_hi;
  uint32_t lig[12];    // one ligature: these code points become lig_glyph
  uint32_t lig_n;      // 0 = no ligature
  uint32_t lig_glyph;
  double lig_advance;  // per em
};

struct FontFace {
  Font font;
  uint32_t family;
  int32_t generic;
  uint32_t weight;
  int32_t italic;
  uint64_t loaded;
  int32_t colour;  // 1 for a colour (emoji) face
};

struct FontSet {
  FontFace faces[128];
  uint64_t count;
  uint64_t loaded;
};

inline constexpr uint32_t kNoFace = 0xFFFF;

// ---- Font selection ----
uint32_t fm_pick(const FontSet* set, const FontReq* req, uint32_t cp);
double fm_ascent(const FontSet* set, const FontReq* req, double size);
double fm_descent(const FontSet* set, const FontReq* req, double size);
double fm_line_gap(const FontSet* set, const FontReq* req, double size);
double fm_xheight(const FontSet* set, const FontReq* req, double size);
double fm_advance(const FontSet* set, const FontReq* req, uint32_t cp, double size);
double fm_kern(const FontSet* set, const FontReq* req, uint32_t first, uint32_t second, double size);
uint32_t fm_pick_emoji(const FontSet* set, uint32_t cp);
double fm_vs16_delta(const FontSet* set, const FontReq* req, uint32_t cp, double size);
uint64_t fm_emoji_lig(const FontSet* set, uint32_t face, const uint32_t* cps, uint64_t n,
                      uint32_t* glyph);
bool fm_emoji_seq_cont(uint32_t prev, uint32_t cp, bool ri_open);
double fm_field_avg(const FontSet* set, const FontReq* req, double size);
double fm_field_width(const FontSet* set, const FontReq* req, double size, double chars);
uint64_t fm_epoch();
bool fm_ignorable(uint32_t cp);
double round_px(double x);

// ---- Font files ----
uint32_t font_glyph_for(const Font* font, uint32_t cp);
double font_adv_px(const Font* font, uint32_t glyph, double size);

}  // namespace fontsel
