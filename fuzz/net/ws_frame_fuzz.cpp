// WebSocket frame headers read from arbitrary bytes, a frame written from
// them and read back, and the UTF-8 validator fed the bytes whole and in two
// pieces (both must agree).
#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "net/ws/wsframe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wsframe::WsFrame f;
  wsframe::frame_new(&f);
  int64_t r = wsframe::parse_frame(data, size, &f);
  fuzz::trap_unless(r >= -1 && r <= 1);
  if (r == 1) {
    fuzz::trap_unless(f.header_len <= size);
    uint64_t base = f.header_len - (f.masked ? 4 : 0);
    fuzz::trap_unless(base == 2 || base == 4 || base == 10);
    fuzz::trap_unless(f.rsv == 0 && (f.opcode <= 2 || (f.opcode >= 8 && f.opcode <= 10)));
    fuzz::trap_unless(f.opcode < 8 || (f.fin && f.payload_len <= 125));
  }
  if (r == -1) fuzz::trap_unless(f.close_code == 1002);

  // Write the bytes as a masked binary frame and read it back.
  const uint8_t key[4] = {size > 0 ? data[0] : uint8_t{1}, 0x5A, 0xA5, 0x3C};
  rt::RtBuf out{};
  wsframe::write_frame(&out, 2, true, data, size, key);
  wsframe::WsFrame g;
  wsframe::frame_new(&g);
  fuzz::trap_unless(wsframe::parse_frame(out.data, out.len, &g) == 1);
  fuzz::trap_unless(g.payload_len == size && g.header_len + size == out.len && g.masked == 1);
  wsframe::unmask(out.data + g.header_len, size, g.mask_key, 0);
  for (size_t i = 0; i < size; i++) fuzz::trap_unless(out.data[g.header_len + i] == data[i]);
  rt::buf_free(&out);

  bool whole = wsframe::utf8_valid(data, size);
  wsframe::Utf8State s;
  wsframe::utf8_new(&s);
  size_t half = size / 2;
  bool pieces = wsframe::utf8_feed(&s, data, half) &&
                wsframe::utf8_feed(&s, data + half, size - half) && wsframe::utf8_complete(&s);
  fuzz::trap_unless(whole == pieces);
  return 0;
}
