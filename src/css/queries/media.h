// Media queries: whether a media query list holds for a media record,
// evaluated in place on the component-value tree (no parsed form, no cache,
// no allocation). Media types all/screen/print with only/not; conditions
// joined by and/or strictly left to right; not before a parenthesised
// term; the size features (width, height, inline-size, block-size, their
// min-/max- forms and the range forms); orientation; prefers-color-scheme;
// prefers-reduced-motion. Every other feature is false. Container queries
// evaluate their conditions with m_cond against a record of the
// container's size.
#pragma once

#include <cstdint>

#include "css/cascade/scan.h"
#include "css/values/calc_records.h"
#include "css/syntax/parser.h"

namespace cascade {

// Comparison operator codes.
enum CmpOp : uint32_t { kCmpNone = 0, kCmpLt = 1, kCmpLe = 2, kCmpGt = 3, kCmpGe = 4, kCmpEq = 5 };

// Media record (struct Media, see css/values/calc_records.h): width, height,
// font_size, dark, type (1 screen, 2 print), reduced_motion.
void media_set_dark(Media* m, bool on);
void media_set_reduced(Media* m, bool on);

bool m_query(const cv::Cv* node, uint64_t* pos, uint64_t end, const Media* media);
bool m_cond(const cv::Cv* node, uint64_t* pos, uint64_t end, const Media* media);
bool m_in_parens(const cv::Cv* node, uint64_t* pos, uint64_t end, const Media* media);
bool m_feature(const cv::Cv* block, const Media* media);
bool m_type_matches(const cv::Cv* component, const Media* media);

bool m_length(const cv::Cv* component, const Media* media, double* out);
uint32_t m_cmp_at(const cv::Cv* node, uint64_t i, uint64_t end, uint64_t* next);
bool m_hold(uint32_t op, double a, double b);
// 0 none, 1 width axis (width, inline-size), 2 height axis (height, block-size).
uint32_t m_axis(const cv::Cv* component);
double m_axis_value(uint32_t axis, const Media* media);

}  // namespace cascade
