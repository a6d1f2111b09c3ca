// Compression of arbitrary bytes at the level the first byte picks, in the
// framing the second byte picks, decoded back to the same bytes.
#include <cstdlib>
#include <cstring>

#include "lib/gc/heap.h"
#include "std/compress/deflate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint64_t level = data[0] % 11;
  int framing = data[1] % 3;
  const uint8_t* in = data + 2;
  uint64_t len = size - 2;
  rt::RtBuf packed{};
  rt::RtBuf back{};
  deflate::FlateResult r{};
  deflate::FlateResult d{};
  if (framing == 0) {
    r = deflate::deflate(in, len, level, &packed);
    d = deflate::inflate_into(packed.data, packed.len, &back);
  } else if (framing == 1) {
    r = deflate::zlib_compress(in, len, level, &packed);
    d = deflate::zlib_decompress(packed.data, packed.len, &back);
  } else {
    r = deflate::gzip_compress(in, len, level, &packed);
    d = deflate::gzip_decompress(packed.data, packed.len, &back);
  }
  if (r.status != deflate::FLATE_OK || r.count != packed.len) abort();
  if (d.status != deflate::FLATE_OK || d.count != len || back.len != len) abort();
  if (len > 0 && std::memcmp(back.data, in, len) != 0) abort();
  rt::buf_free(&packed);
  rt::buf_free(&back);
  return 0;
}
