// The dialog service's line format (see dialogproto.h).
#include "lib/windows/dlg/dialogproto.h"

namespace dialogproto {

void push_field(rt::RtBuf* out, const uint8_t* t, uint64_t n, bool first) {
  if (!first) rt::buf_push(out, '\t');
  for (uint64_t i = 0; i < n; ++i) {
    switch (t[i]) {
      case '\\':
        rt::buf_push_bytes(out, "\\\\", 2);
        break;
      case '\t':
        rt::buf_push_bytes(out, "\\t", 2);
        break;
      case '\n':
        rt::buf_push_bytes(out, "\\n", 2);
        break;
      case '\r':
        rt::buf_push_bytes(out, "\\r", 2);
        break;
      default:
        rt::buf_push(out, t[i]);
        break;
    }
  }
}

bool field_at(const uint8_t* line, uint64_t n, uint64_t index, rt::RtBuf* out) {
  uint64_t i = 0;
  uint64_t tabs = 0;
  while (tabs < index) {
    while (i < n && line[i] != '\t') ++i;
    if (i >= n) return false;
    ++i;
    ++tabs;
  }
  while (i < n && line[i] != '\t') {
    if (line[i] == '\\' && i + 1 < n) {
      uint8_t c = line[i + 1];
      rt::buf_push(out, c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
      i += 2;
    } else {
      rt::buf_push(out, line[i]);
      ++i;
    }
  }
  return true;
}

uint64_t field_count(const uint8_t* line, uint64_t n) {
  uint64_t c = 1;
  for (uint64_t i = 0; i < n; ++i) c += line[i] == '\t';
  return c;
}

int32_t hex_digit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace dialogproto
