// STAND-IN for the painter's gradient-dither and shadow-cache switches
// (their setters as the gradients and shadows code will offer them); the
// values are kept for readers until the painter reads them itself.
#pragma once

#include <cstdint>

namespace painter {
void painter_set_dither_on(uint32_t on);
void painter_set_shcache(uint32_t on);
uint32_t dither_on_value();
uint32_t shcache_value();
}  // namespace painter
