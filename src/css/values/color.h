// CSS colour values: hex colours, named colours and "transparent", rgb()
// and rgba(), hsl() and hsla(), color-mix() and light-dark(), read into a
// packed colour 0xAARRGGBB with straight alpha. "currentcolor" is told
// apart by its own test, since only the caller knows its colour.
// Nothing here allocates. Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"
#include "dom/node/node.h"

namespace cascade {

// One named colour of the generated tables.
struct NamedColor {
  const char* name;
  uint32_t len;
  uint32_t argb;
};
extern const NamedColor kBasicColors[17];
extern const NamedColor kExtColors[131];
extern const uint8_t kExtByLength[22];
extern const uint32_t kExtLongest;

bool parse_color_value(const cv::Cv* value, uint32_t* out);
bool is_current_color(const cv::Cv* value);
bool parse_color_or_current(const cv::Cv* value, uint32_t current, uint32_t* out);
bool parse_hex_color(const node::Chain* text, uint32_t* out);
// The 17 basic names and "transparent", then named_color_ext.
bool named_color(const cv::Cv* value, uint32_t* out);
bool named_color_ext(const cv::Cv* value, uint32_t* out);
bool parse_rgb_function(const cv::Cv* value, uint32_t* out);
bool parse_hsl_function(const cv::Cv* value, uint32_t* out);
bool parse_color_mix_function(const cv::Cv* value, uint32_t* out);
bool parse_light_dark_function(const cv::Cv* value, uint32_t* out);
// The digit value of a hexadecimal digit, 16 for any other code point.
uint32_t hex_value(uint32_t cp);
// 0 at or below 0, 255 at or above 255, else the integer part of x + 0.5.
uint32_t clamp255(double x);
double hue_to_rgb(double p, double q, double t);

}  // namespace cascade
