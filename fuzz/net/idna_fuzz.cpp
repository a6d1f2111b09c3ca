// Host-name conversion on arbitrary bytes: the ASCII form is checked for its
// limits and converts to itself; Punycode decoding followed by encoding and
// decoding again gives the same code points; the display checks and the
// display form never fail on any input.
#include "lib/gc/heap.h"
#include "net/idna/idna.h"

namespace {

void trap_unless(bool ok) {
  if (!ok) __builtin_trap();
}

bool ldh(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::RtBuf out{nullptr, 0, 0};
  rt::RtBuf again{nullptr, 0, 0};
  if (idna::to_ascii(data, size, &out)) {
    trap_unless(out.len >= 1 && out.len <= 253);
    uint64_t label = 0;
    for (uint64_t i = 0; i < out.len; ++i) {
      uint8_t c = out.data[i];
      if (c == '.') {
        trap_unless(label >= 1);
        label = 0;
        continue;
      }
      trap_unless(ldh(c));
      trap_unless(++label <= 63);
    }
    trap_unless(label >= 1);
    trap_unless(idna::to_ascii(out.data, out.len, &again));
    trap_unless(again.len == out.len && rt::mem_eq(again.data, out.data, out.len));
  }

  uint32_t cps[128];
  uint64_t n = 0;
  if (idna::punycode_decode(data, size, cps, 128, n)) {
    trap_unless(n <= 128);
    for (uint64_t i = 0; i < n; ++i)
      trap_unless(cps[i] <= 0x10FFFF && !(cps[i] >= 0xD800 && cps[i] <= 0xDFFF));
    trap_unless(idna::punycode_encode(cps, n, &out));
    uint32_t back[128];
    uint64_t m = 0;
    trap_unless(idna::punycode_decode(out.data, out.len, back, 128, m));
    trap_unless(m == n);
    for (uint64_t i = 0; i < n; ++i) trap_unless(back[i] == cps[i]);
  }

  idna::to_unicode(data, size, &again);
  rt::buf_free(&out);
  rt::buf_free(&again);
  return 0;
}
