// The steps of the media-query evaluator (css/queries/media.cpp): one
// query, parenthesised terms, features, media types, lengths and range
// comparisons. Exposed for the evaluator's tests; other modules use media.h.
#pragma once

#include <cstdint>

#include "css/queries/media.h"

namespace cascade {

// Comparison operator codes.
enum CmpOp : uint32_t { kCmpNone = 0, kCmpLt = 1, kCmpLe = 2, kCmpGt = 3, kCmpGe = 4, kCmpEq = 5 };

bool m_query(const cv::Cv* node, uint64_t* pos, uint64_t end, const Media* media);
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
