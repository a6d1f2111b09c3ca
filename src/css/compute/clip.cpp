// The computed style's own copy of a basic shape.
#include "css/compute/clip.h"

#include "lib/gc/heap.h"

namespace clip {

FormResult form_without_token(const Form* form) {
  if (form == nullptr) return {0, nullptr};
  Form* copy = rt::gc_new<Form>(kTypeForm);
  if (copy == nullptr) return {1, nullptr};
  *copy = *form;
  return {0, copy};
}

}  // namespace clip
