// Media queries: whether a media query list holds for a media record,
// evaluated in place on the component-value tree (no parsed form, no cache,
// no allocation). Media types all/screen/print with only/not; conditions
// joined by and/or strictly left to right; not before a parenthesised
// term; the size features (width, height, inline-size, block-size, their
// min-/max- forms and the range forms); orientation; prefers-color-scheme;
// prefers-reduced-motion. Every other feature is false. Container queries
// evaluate their conditions with m_cond against a record of the
// container's size. Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"

namespace cascade {

// The media a query list is evaluated against; a plain record on the
// caller's stack.
struct Media {
  double width;
  double height;
  double font_size;
  int32_t dark;
  int32_t type;  // 1 screen, 2 print
  int32_t reduced_motion;
};
Media* media_new(Media* m, double width, double height);
void media_set_print(Media* m, bool on);
void media_set_dark(Media* m, bool on);
void media_set_reduced(Media* m, bool on);

// Whether the media query list (the kids of a list node or of an at-rule's
// prelude) holds. An empty list holds.
bool media_matches(const cv::Cv* list, const Media* media);
// One condition read from the kids of node from *pos up to end (a container
// query's condition); *pos moves past what was read.
bool m_cond(const cv::Cv* node, uint64_t* pos, uint64_t end, const Media* media);

}  // namespace cascade
