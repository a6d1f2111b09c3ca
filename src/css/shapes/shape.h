// Basic shapes: the Form record of a clip-path value or of the legacy clip
// property, and the readers that make one from a declared value. This holds
// what the value validation and the clip stamp need: a clip-path value is
// checked for its form (none, a url reference, a reference box, one shape
// function, or a box with a shape) and recorded with its kind and box; the
// legacy clip rect() is read with its four offsets. Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"
#include "dom/node/node.h"
#include "lib/gc/type_ids.h"

namespace clip {

// Record type id.
inline constexpr uint32_t kTypeForm = gc::kTypeForm;

// Shape kinds: 0 none, 1 inset, 2 circle, 3 ellipse, 4 polygon, 5 path,
// 6 url, 7 legacy rect(), 8 reference box alone, 9 legacy auto, 10 xywh(),
// 11 rect().
struct Form {
  int32_t kind;
  int32_t box;     // 0 none, 1 border-box ... 7 view-box
  double rect[4];  // legacy rect(): top, right, bottom, left in px
  int32_t rect_unit[4];
  int32_t rect_auto[4];  // 1 where a side is auto
};

struct FormResult {
  uint32_t status;  // 0 ok, 1 out of memory
  Form* value;      // null for an invalid value
};

FormResult form_read(const cv::Cv* value, double em, double rem);
FormResult form_read_clip(const cv::Cv* value, double em, double rem);
// 0 nonzero, 1 evenodd, 2 anything else.
uint32_t rule_read(const cv::Cv* value);

}  // namespace clip
