// Stand-in for what the tuning options set of the drag trace and the dirty
// form-field set, which are not built yet. The
// drag trace keeps the file name it is given (the stand-in writes no trace).
// The real modules replace this file under the same names.
#pragma once

#include <cstdint>

namespace dragtrace {
void dt_file(const uint8_t* path, uint64_t length);
// The file name last given (empty when none).
const char* dt_file_name();
}  // namespace dragtrace

namespace fielddirty {
void fd_set_enabled(bool on);
bool fd_enabled();
}  // namespace fielddirty
