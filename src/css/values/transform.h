// Transform values (transform lists into a style's TxSide, transform-origin),
// timing functions, the transition shorthand, and the eased progress of a
// style's timing curve. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"
#include "css/syntax/parser.h"

namespace cascade {

struct Style;

// Reads a transform list into the style (at most eight operations: 1
// translate, 2 scale, 3 rotate, 4 skew, 5 matrix). False refuses the value.
bool value_transform(const cv::Cv* value, Style* style, double em, double rem);
// Reads transform-origin into the style; unknown items are skipped.
void value_transform_origin(const cv::Cv* value, Style* style, double em, double rem);
// linear 0, ease 1, ease-in 2, ease-out 3, ease-in-out 4, cubic-bezier() 5;
// writes the curve's control values into the style.
bool value_timing(const cv::Cv* item, Style* style, uint32_t* out_code);
// The first transition of a transition or transition-property value.
void value_transition(const cv::Cv* value, Style* style);
// Eased progress of the linear progress x on the style's curve.
double ease_eval(const Style* style, double x);

}  // namespace cascade
