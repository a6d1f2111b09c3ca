// Code-point ranges of the Unicode properties Emoji_Presentation and
// Default_Ignorable_Code_Point (generated into props_data.cpp).
#pragma once

#include <cstdint>

namespace metrics {

struct CpRange {
  uint32_t first;
  uint32_t last;
};

extern const CpRange kEmojiPresentation[];
extern const uint64_t kEmojiPresentation_count;
extern const CpRange kDefaultIgnorable[];
extern const uint64_t kDefaultIgnorable_count;

}  // namespace metrics
