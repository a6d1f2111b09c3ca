// Font values: font-size keywords with their pixel sizes, the font-relative
// unit test, the family-name hash shared by styles, font-face records and
// font requests, generic family keywords, font-family lists into a style's
// family slots, and font-weight and font-style. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "dom/node/node.h"

namespace cascade {

struct Style;

// "xx-small" 1 .. "xxx-large" 8; 0 for anything else.
uint32_t font_kw_index(const cv::Cv* value);
// Pixels of a keyword index, normal or monospace; indexes outside 1-7 give
// the row of 8.
double font_kw_px(uint32_t index, bool monospace);
// A dimension in em, ex, ch, cap, ic or lh.
bool unit_font_relative(const cv::Cv* value);
// The computed family list is exactly the generic monospace.
bool style_family_is_mono(const Style* style);
// The same test on a declared font-family value.
bool family_value_is_mono(const cv::Cv* value);

// Family hash: 32-bit FNV-1a over the low bytes of the code points, A-Z
// folded; never below 16.
uint32_t fam_hash_start();
uint32_t fam_hash_step(uint32_t hash, uint32_t cp);
uint32_t fam_hash_end(uint32_t hash);
uint32_t hash_chain(const node::Chain* text, uint32_t hash);

// Generic codes: serif 1, sans-serif 2, monospace 3, cursive 4, fantasy 5,
// system-ui 6; 0 for anything else.
uint32_t generic_code(const cv::Cv* value);
// Generic families: 0 serif, 1 sans-serif, 2 monospace, 3 cursive,
// 4 fantasy; 9 none.
uint32_t generic_family(const cv::Cv* value);

// Fills the style's 16 family slots and its generic family.
void value_font_family(const cv::Cv* value, Style* style);
// normal 400, bold 700, bolder/lighter from the parent, numbers 1-1000
// snapped to hundreds within 100-900.
bool value_font_weight(const cv::Cv* value, uint32_t parent_weight, uint32_t* out_weight);
// normal 0, italic 1, oblique 2.
bool value_font_style(const cv::Cv* value, uint32_t* out_style);

// "xx-small" 9, "x-small" 10, "small" 13, "medium" 16, "large" 18,
// "x-large" 24, "xx-large" 32 px (ASCII case folded); false otherwise.
bool font_size_keyword(const cv::Cv* value, double* px);

}  // namespace cascade
