// The copy of a basic shape that a computed style keeps: the shape read
// from a declaration is copied, so that the style holds a record of its own
// that nothing else changes. Main thread only.
#pragma once

#include "css/shapes/shape.h"

namespace clip {

// A copy of the form (null for null) without references into the declared
// value; status 1 when memory runs out.
FormResult form_without_token(const Form* form);

}  // namespace clip
