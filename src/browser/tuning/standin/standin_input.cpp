// Stand-in drag-trace, field and echo switches (see standin_input.h).
#include "browser/tuning/standin/standin_input.h"

#include <cstring>

namespace dragtrace {
namespace {
char trace_name[4096];
}
void dt_file(const uint8_t* path, uint64_t length) {
  if (path == nullptr) length = 0;
  // Longer names are cut; the stand-in only keeps the name.
  if (length >= sizeof(trace_name)) length = sizeof(trace_name) - 1;
  if (length != 0) std::memcpy(trace_name, path, length);
  trace_name[length] = 0;
}
const char* dt_file_name() {
  return trace_name;
}
}  // namespace dragtrace

namespace fielddirty {
namespace {
bool enabled = true;
}
void fd_set_enabled(bool on) {
  enabled = on;
}
bool fd_enabled() {
  return enabled;
}
}  // namespace fielddirty
