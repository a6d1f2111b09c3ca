// The HTTP/2 stream batch fed arbitrary server bytes: a connection with
// three open streams (one with a body to upload) processes the input in
// pieces whose sizes the first byte picks, uploading between the pieces.
// Positions, windows and the frames the client writes must stay sound.
#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "net/h2/frames.h"
#include "net/h2/h2s.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

namespace {

const uint8_t kBody[70000] = {};

// Every frame the client wrote is whole.
void check_output(const rt::RtBuf& out) {
  uint64_t p = 0;
  h2::H2Head h;
  while (h2::h2_parse_head(out.data + p, out.len - p, &h)) {
    fuzz::trap_unless(out.len - p - 9 >= h.frame_length);
    p += 9 + h.frame_length;
  }
  fuzz::trap_unless(p == out.len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t piece = 1 + data[0] % 64;
  h2s::H2Conn* c = h2s::h2s_alloc();
  if (c == nullptr) return 0;
  h2s::H2Batch b;
  h2s::h2s_batch_new(&b);
  rt::RtBuf out{}, recv{};
  const uint8_t* u8 = reinterpret_cast<const uint8_t*>("GEThttps/a");
  h2s::h2s_open(c, &b, nullptr, 0, &out, u8, 3, u8 + 3, 5, u8 + 8, 1, u8 + 8, 2, nullptr, 0);
  h2s::h2s_open(c, &b, kBody, sizeof kBody, &out, u8, 3, u8 + 3, 5, u8 + 8, 1, u8 + 8, 2, nullptr,
                0);
  h2s::h2s_open(c, &b, kBody, 10, &out, u8, 3, u8 + 3, 5, u8 + 8, 1, u8 + 8, 2, nullptr, 0);
  uint64_t pos = 0;
  bool ok = true;
  for (size_t i = 1; i < size && ok; i += piece) {
    size_t n = size - i < piece ? size - i : piece;
    rt::buf_push_bytes(&recv, data + i, n);
    out.len = 0;
    ok = h2s::h2s_process(c, &recv, &pos, &b, &out);
    fuzz::trap_unless(pos <= recv.len);
    fuzz::trap_unless(ok == (c->broken == 0));
    h2s::h2s_upload(c, &b, &out);
    check_output(out);
    for (uint64_t k = 0; k < b.stream_count; k++)
      fuzz::trap_unless(b.streams[k].body_sent <= b.streams[k].body_len);
    fuzz::trap_unless(c->peer_max_frame >= 16384 && c->peer_max_frame <= 16777215);
  }
  h2s::h2s_batch_free(&b);
  rt::buf_free(&out);
  rt::buf_free(&recv);
  h2s::h2s_release(c);
  return 0;
}
