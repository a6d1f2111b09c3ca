// Used intrinsic sizes of replaced boxes and form controls: the natural
// size and ratio that construction recorded, the character count of a text
// field measured with the box's font, the default object size of 300 x 150,
// aspect-ratio, size containment, and the textarea's cols and rows.
#pragma once

#include <cstdint>

#include "layout/box/box.h"

namespace box {

bool box_is_replaced(const Box* b);
// The ratio to use (aspect-ratio, or the natural ratio); 0 or less for none.
double box_ratio(const Box* b);
bool box_has_ratio(const Box* b);
// Used intrinsic width and height; the given width and height are read only
// when flagged as given. Measures a text field's character count once.
void replaced_size(Box* b, bool width_given, bool height_given, double* out_w, double* out_h,
                   double width, double height);
// A font-accurate replacement for a width or height that came from the
// user-agent textarea rules, or -1.
double textarea_ua_size(const Box* b, double value);
double textarea_auto_height(const Box* b);
double DEFAULT_OBJECT_W();
double DEFAULT_OBJECT_H();

}  // namespace box
