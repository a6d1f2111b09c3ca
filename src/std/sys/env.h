// The process environment, read afresh from /proc/self/environ on every
// query (no copy is kept), and the search for programs along PATH.
// Results are appended to caller-owned buffers; nothing is cleared first,
// and bytes that do not fit a buffer that cannot grow are not appended.
#pragma once

#include <cstdint>

#include "lib/gc/heap.h"
#include "lib/gc/rt.h"

namespace env {

// Appends the whole environment block (name=value entries, each ended by a
// zero byte); false when it cannot be opened or read.
bool environ_blob(rt::RtBuf* out);
// Appends the variable's value; true when it is set (an empty value
// included). A name that is empty or holds '=' or a zero byte is never found.
bool get_into(const uint8_t* name, uint64_t n, rt::RtBuf* out);
bool has(const uint8_t* name, uint64_t n);
// The value as a new string; null when unset or empty.
rt::GcStr* get(const uint8_t* name, uint64_t n);
// The value as a signed decimal number when it is exactly one, else dflt.
int64_t get_int(const uint8_t* name, uint64_t n, int64_t dflt);
// Appends every entry with its zero byte; the number of entries.
uint64_t list_into(rt::RtBuf* out);
// The path in the buffer (not NUL-terminated) names a regular file that may
// be executed. The buffer ends as it began.
bool is_executable(rt::RtBuf* path);
// Finds a program as a shell would: a name holding '/' is tested as it is,
// any other is searched along PATH (an empty PATH piece is the current
// directory). Appends the path found.
bool find_executable(const uint8_t* name, uint64_t n, rt::RtBuf* out);

}  // namespace env
