// HttpErr: error numbers, codes, the name table and the recording steps.
#include <cstring>

#include "net/http/resp.h"

namespace http {

namespace {

// The names in error-number order ("Url" first, "Blocked" last).
constexpr char kNames[] =
    "UrlSchemeTlsResolveConnectSendRecvClosedStatusHeaderBodyEncodingTooManyRedirects"
    "RedirectLoopTooLargeOutOfMemoryBlocked";
static_assert(sizeof kNames - 1 == 118);
constexpr uint8_t kOff[18] = {0, 0, 3, 9, 12, 19, 26, 30, 34, 40, 46, 52, 56, 64, 80, 92, 100, 111};
constexpr uint8_t kLen[18] = {0, 3, 6, 3, 7, 7, 4, 4, 6, 6, 6, 4, 8, 16, 12, 8, 11, 7};

bool is_member(HttpErr e) {
  uint32_t v = static_cast<uint32_t>(e);
  return v >= 1 && v <= 17;
}

}  // namespace

uint32_t err_num(HttpErr e) {
  uint32_t code = static_cast<uint32_t>(e);
  if (code == 1) return 17;
  return code - 1;
}

HttpErr err_of(uint32_t n) {
  if (n == 17) return HttpErr::Blocked;
  if (n >= 1 && n <= 15) return static_cast<HttpErr>(n + 1);
  return HttpErr::OutOfMemory;
}

uint32_t http_err_num(HttpErr e) {
  return is_member(e) ? static_cast<uint32_t>(e) : 99;
}

HttpErr err_from_code(uint32_t code) {
  if (code == 1) return err_of(17);
  return err_of(code - 1);
}

void err_name_of(HttpErr e, rt::RtBuf* out) {
  uint32_t n = is_member(e) ? err_num(e) : 0;
  if (n > 17) n = 17;
  push_bytes(out, kNames + kOff[n], kLen[n]);
}

uint32_t fail_into(rt::RtBuf* out, HttpErr e) {
  push_bytes(out, "ERR ", 4);
  err_name_of(e, out);
  rt::buf_push(out, '\n');
  return 0;
}

uint32_t note(uint32_t* slot, HttpErr e) {
  *slot = 10 + err_num(e);
  return 0;
}

uint32_t fail_num(uint32_t* slot, HttpErr e) {
  *slot = err_num(e);
  return 0;
}

uint32_t http_fail_note(uint8_t* flag, uint32_t* slot, HttpErr e) {
  *flag = 1;
  *slot = http_err_num(e);
  return 0;
}

uint32_t ws_failed(HttpErr e, uint32_t* slot) {
  *slot = http_err_num(e);
  return 0;
}

}  // namespace http
