// STAND-IN: page update, layout and generator services (see the header).
#include "browser/app/standin/standin_page_services.h"

#include "layout/flow/flow.h"

namespace anker {
bool anchor_open() {
  return false;
}
double anchor_y() {
  return -1;
}
void anchor_followup() {}
}  // namespace anker

namespace page {
double page_damage(uint32_t) {
  return 0;
}
int64_t page_ifc_stat(uint32_t i) {
  return static_cast<int64_t>(flow::fl_ifc_stat(i));
}
}  // namespace page

namespace gen {
uint64_t susp_calls() {
  return 0;
}
uint64_t susp_fresh() {
  return 0;
}
}  // namespace gen
