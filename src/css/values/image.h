// Images in style values: url() and image-set() functions (the option an
// image set picks for the device density), gradient functions, and the
// image URLs a computed style names (background, mask, generated content).
// No allocation. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/style.h"

namespace cascade {

inline constexpr double device_density = 1.0;

bool is_url_function(const Cv* node);
Cv* first_string_arg(const Cv* node);
bool is_image_set_function(const Cv* node);
Cv* image_set_image(Cv* node);
double image_set_resolution(const Cv* node);
bool chain_has_word(const Chain* text, const char* word, uint64_t n);
bool image_set_type_unknown(const Cv* node);
Cv* image_set_pick(const Cv* node);
Chain* style_content_image(const Style* s);
bool is_gradient_function(const Cv* fn);

}  // namespace cascade
