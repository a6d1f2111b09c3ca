// Gradient and background values: one gradient function into the gradient
// fields of a style, background-size, background-position (object-position
// too), background-repeat and the background layers after the first, each
// further gradient layer held in its own holder style chained through
// bg_next. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "css/syntax/parser.h"

namespace cascade {

struct Style;

// ---- Gradients ----
// Fills the gradient fields from a linear, radial or conic gradient (or a
// repeating form); any other function only clears gradient_repeating.
void parse_gradient(const cv::Cv* fn, Style* style, double em, double rem);
// Reads the radial or conic prelude of the first segment; true when that
// segment is a prelude (it has then been applied).
bool gradient_prelude(const cv::Cv* fn, Style* style, bool conic, double em, double rem);
// One position term: 0 left, 1 right, 2 top, 3 bottom, 4 center, 5 a length
// (fraction 0, px) or percentage (fraction 1, the percentage / 100).
bool grad_term(const cv::Cv* item, uint32_t* out_kind, double* out_value, uint32_t* out_fraction,
               double em, double rem);
void grad_set_position(Style* style, uint32_t count, const uint32_t* kinds, const double* values,
                       const uint32_t* fractions);
// x: -1 left, +1 right, 0 none; y: -1 top, +1 bottom, 0 none.
double side_angle(int32_t x, int32_t y);
uint32_t corner_code(int32_t x, int32_t y);

// ---- Backgrounds ----
void parse_bg_size(const cv::Cv* value, Style* style, double em, double rem);
void parse_bg_position(const cv::Cv* value, Style* style, double em, double rem);
void parse_bg_repeat(const cv::Cv* value, Style* style);
bool is_repeat_word(const cv::Cv* item);
// The layers after the first of a background-image list; status 0, or 1
// when a holder style could not be made.
uint32_t parse_bg_more_layers(const cv::Cv* value, Style* style, double em, double rem);
bool is_ident_transparent(const cv::Cv* item);
double clamp01(double x);
bool parse_length_or_percent(const cv::Cv* item, double* out_value, uint32_t* out_unit, double em,
                             double rem);
uint32_t style_bg_img_above(const Style* s);
Style* style_bg_next(const Style* s);
Style* style_border_image(const Style* s);
double style_border_image_slice(const Style* s);

}  // namespace cascade
