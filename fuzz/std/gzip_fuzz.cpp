// gzip member decoding of arbitrary bytes; a member that decodes is
// compressed again and must come back unchanged.
#include <cstdlib>
#include <cstring>

#include "lib/gc/heap.h"
#include "std/compress/deflate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::RtBuf out{};
  deflate::FlateResult r = deflate::gzip_decompress(data, size, &out);
  if (r.status == deflate::FLATE_OK ? r.count != out.len : r.count != 0) abort();
  if (r.status == deflate::FLATE_OK) {
    rt::RtBuf packed{};
    rt::RtBuf back{};
    uint64_t level = size % 10;
    if (deflate::gzip_compress(out.data, out.len, level, &packed).status != deflate::FLATE_OK)
      abort();
    if (deflate::gzip_decompress(packed.data, packed.len, &back).status != deflate::FLATE_OK)
      abort();
    if (back.len != out.len || (out.len > 0 && std::memcmp(back.data, out.data, out.len) != 0))
      abort();
    rt::buf_free(&packed);
    rt::buf_free(&back);
  }
  rt::buf_free(&out);
  return 0;
}
