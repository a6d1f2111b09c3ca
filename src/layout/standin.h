// Stand-ins for services of later layers that the box tree calls: the
// leading fields of a basic-shape record, and the style readers of clip
// shapes, filters and mask gradients. Each is the least the box tree needs;
// the owning layers replace them with their own declarations of the same
// names.
#pragma once

#include <cstdint>

#include "css/cascade.h"

namespace standin {

// The leading fields of a basic-shape record (clip-path and the legacy
// clip), in the record's order: kind, reference box, the four rect numbers
// (top, right, bottom, left for the legacy rect()), their units, their source
// tokens and their auto marks.
struct FormHead {
  int32_t kind;  // 0 none, 1 inset, 2 circle, 3 ellipse, 4 polygon, 5 path, 6 url, 7 legacy rect() ...
  int32_t box;
  double rect[4];
  int32_t rect_unit[4];
  void* rect_token[4];
  int32_t rect_auto[4];
};

inline const FormHead* style_clip_path(const cascade::Style* s) {
  return s == nullptr ? nullptr : static_cast<const FormHead*>(s->clip_path.get());
}
inline const FormHead* style_clip_alt(const cascade::Style* s) {
  return s == nullptr ? nullptr : static_cast<const FormHead*>(s->clip_alt.get());
}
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
