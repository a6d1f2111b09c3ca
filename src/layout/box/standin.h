// Stand-ins for services of later layers that the box tree calls: the
// style readers of filters and mask gradients. Each is the least the box
// tree needs; the owning layers replace them with their own declarations of
// the same names.
#pragma once

#include <cstdint>

#include "css/style/style.h"

namespace standin {

inline uint32_t style_filter_n(const cascade::Style* s) {
  return (s == nullptr || s->flt_side == nullptr) ? 0 : s->flt_side->filter_count;
}
inline uint32_t style_bfilter_n(const cascade::Style* s) {
  return (s == nullptr || s->flt_side == nullptr) ? 0 : s->flt_side->backdrop_count;
}
inline const cv::Cv* style_mask_grad(const cascade::Style* s) {
  return s == nullptr ? nullptr : s->mask_grad.get();
}

}  // namespace standin
