// Packed selector specificity.
#include "css/selectors/weight.h"

namespace specpack {

uint32_t spec_pack(uint32_t a, uint32_t b, uint32_t c) {
  // Saturate each part: a count never carries into the next field.
  if (a > 1023) a = 1023;
  if (b > 1023) b = 1023;
  if (c > 1023) c = 1023;
  return (a << 20) | (b << 10) | c;
}

}  // namespace specpack
