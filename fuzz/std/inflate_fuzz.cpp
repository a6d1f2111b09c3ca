// Raw DEFLATE decoding of arbitrary bytes, appended after a little history
// that matches may reach back into.
#include <cstdlib>

#include "lib/gc/heap.h"
#include "std/compress/deflate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::RtBuf out{};
  uint64_t prefix = size > 0 ? data[size - 1] % 4 : 0;
  for (uint64_t i = 0; i < prefix; ++i) rt::buf_push(&out, static_cast<uint8_t>('a' + i));
  deflate::FlateResult r = deflate::inflate_into(data, size, &out);
  if (r.status == deflate::FLATE_OK ? r.count != out.len - prefix : r.count != 0) abort();
  if (r.status > deflate::FLATE_TRUNCATED) abort();
  rt::buf_free(&out);
  return 0;
}
