// Fuzz target: every WHATWG decoder, the parser's detection and decoding,
// and the encoders on what was decoded. The first byte picks the encoding
// and the byte-order-mark flag; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "html/encoding/charset.h"
#include "html/encoding/encoding.h"
#include "lib/gc/heap.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Every code point the WHATWG decoders give is a Unicode scalar value.
bool scalar(uint32_t cp) {
  return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t id = data[0] % 42;  // 0 and 41 are invalid ids
  bool bom = data[0] & 0x80;
  const uint8_t* in = data + 1;
  uint64_t n = size - 1;

  mem::CpBuf out;
  mem::cp_new(&out);
  bool ok = charset::encoding_decode(id, in, n, bom, &out);
  bool replaced = false;
  for (uint64_t i = 0; i < out.len; i++) {
    check(scalar(out.data[i]));
    replaced |= out.data[i] == 0xFFFD;
  }
  check(ok || replaced);
  check(out.len <= n + 1);

  // Whatever was decoded encodes back to bytes that decode to it again.
  mem::CpBuf again;
  mem::cp_new(&again);
  uint32_t enc = charset::encoding_supported(id) ? id : 1;
  for (uint64_t i = 0; i < out.len && i < 64; i++) {
    uint8_t buf[8];
    uint32_t k = charset::encoding_encode_char(enc, out.data[i], buf);
    check(k <= 4);
    if (k == 0 || enc == 2 || enc == 3 || enc == 35) continue;
    charset::encoding_decode(enc, buf, k, false, &again);
    check(again.len == 1 && again.data[0] == out.data[i]);
  }
  mem::cp_free(&again);

  // The parser's side: detection, the label searches and decoding.
  uint64_t a, z;
  if (encoding::prescan_meta_label_range(in, n, &a, &z)) {
    check(a < z && z <= n && z <= encoding::kPrescanWindow);
    check(charset::encoding_from_label(in, a, z) != 0);
  }
  if (encoding::header_label_range(in, n, &a, &z)) check(a < z && z <= n);
  uint32_t pid = encoding::encoding_sniff(in, n, in, n < 16 ? n : 16);
  check(pid >= 1 && pid <= 8);
  uint32_t meta = encoding::prescan_meta(in, n);
  check(meta <= 8 && meta != 2 && meta != 3);
  encoding::decode_into(id % 10, in, n, &out);
  check(out.len <= n);
  for (uint64_t i = 0; i < out.len; i++) check(out.data[i] <= 0x10FFFF && out.data[i] != 0x0D);
  check(charset::encoding_from_label(in, 0, n) <= charset::kEncodingCount);
  check(encoding::encoding_from_label(in, 0, n) <= 8);
  mem::cp_free(&out);
  return 0;
}
