// Paint effects: filter and backdrop-filter lists into a style's FltSide,
// blend modes, box and text shadows, the linear mask gradient read at paint
// time against the box size, and the accessors of filters, masks,
// object-fit, line clamping and clip shapes. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "css/syntax/parser.h"

namespace cascade {

struct Style;

// 1 blur, 2 brightness, 3 contrast, 4 grayscale, 5 hue-rotate, 6 invert,
// 7 opacity, 8 saturate, 9 sepia, 10 drop-shadow; 0 any other function.
uint32_t filter_kind(const cv::Cv* fn);
// Reads a whole filter (or backdrop-filter) list; an invalid item leaves
// the style unchanged.
void parse_filter_list(const cv::Cv* value, Style* style, bool backdrop, double em, double rem);
// multiply 1 .. plus-lighter 8; 0 for anything else.
uint32_t value_blend_mode(const cv::Cv* item);
// The first shadow of box-shadow (box) or text-shadow.
void parse_shadow(const cv::Cv* value, Style* style, bool box, double em, double rem);
// Up to three box shadows after the first.
void parse_shadow_more(const cv::Cv* value, Style* style, double em, double rem);
// A linear mask gradient against the box size: direction, up to eight stop
// positions and alphas; the stop count, 0 when it cannot be used.
uint32_t mask_grad_read(const cv::Cv* fn, double* out_direction, double* out_positions,
                        double* out_alphas, double width, double height);

uint32_t style_filter_n(const Style* s);
uint32_t style_filter_kind(const Style* s, uint64_t i);
double style_filter_v(const Style* s, uint64_t i);
double style_filter_x(const Style* s, uint64_t i);
double style_filter_y(const Style* s, uint64_t i);
uint32_t style_filter_c(const Style* s, uint64_t i);
uint32_t style_bfilter_n(const Style* s);
uint32_t style_bfilter_kind(const Style* s, uint64_t i);
double style_bfilter_v(const Style* s, uint64_t i);
cv::Cv* style_mask_grad(const Style* s);
Style* style_mask_rad(const Style* s);
uint32_t style_object_fit(const Style* s);
uint32_t style_line_clamp(const Style* s);
void* style_clip_path(const Style* s);
void* style_clip_alt(const Style* s);
uint32_t style_clip_rule(const Style* s);
void style_set_clip_path(Style* s, void* form);
void style_set_clip_alt(Style* s, void* form);

}  // namespace cascade
