// The X11 host driver (Xlib). Built only when the X11 headers were found;
// otherwise the subset has the headless driver alone.
#include "lib/w32/w32_internal.h"

#ifndef W32X_HAVE_X11
namespace w32x {
const HostDriver* host_x11() {
  return nullptr;
}
}  // namespace w32x
#endif
