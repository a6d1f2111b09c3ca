// HPACK decoding of arbitrary header blocks on one decoder: the first byte
// sets the size limit, then blocks follow, each led by a length byte. After
// every block the dynamic table must be consistent.
#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "net/h2/hpack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

namespace {

void check_table(const h2::HpackDec& d) {
  uint64_t sum = 0;
  fuzz::trap_unless(d.entry_count <= 128);
  for (uint64_t i = 0; i < d.entry_count; i++) {
    fuzz::trap_unless(d.entry_off[i] == sum);
    sum += uint64_t{d.entry_name_len[i]} + d.entry_value_len[i];
  }
  fuzz::trap_unless(d.storage_used == sum && sum <= h2::kDecStorage);
  fuzz::trap_unless(d.table_size == sum + 32 * d.entry_count);
  fuzz::trap_unless(d.table_size <= d.max_size && d.size_limit <= h2::kDecMaxSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  h2::HpackDec d;
  h2::h2_dec_new(&d);
  h2::h2_dec_set_max(&d, uint64_t{data[0]} * 20);
  rt::RtBuf out{};
  size_t p = 1;
  while (p < size) {
    size_t len = data[p++];
    if (len > size - p) len = size - p;
    out.len = 0;
    bool ok = h2::h2_hpack_decode(&d, data + p, len, &out);
    check_table(d);
    p += len;
    if (!ok) break;
  }
  rt::buf_free(&out);
  return 0;
}
