// The gb18030 decoder (GBK decodes with it unchanged) and its four-byte
// ranges lookup.
#include "html/encoding/gb18030.h"

#include "html/encoding/charset_internal.h"

namespace gb18030 {

uint32_t gb18030_range_cp(uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0xFFFFFFFFu;
  if (pointer == 7457) return 0xE7C7;
  // The last range starts at pointer 189000 with U+10000 and covers every
  // supplementary code point.
  if (pointer >= 189000) return 0x10000 + (pointer - 189000);
  uint32_t lo = 0, hi = charset::kGbRanges;
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (charset::gb_range_ptr[mid] <= pointer) lo = mid;
    else hi = mid;
  }
  return charset::gb_range_cp[lo] + (pointer - charset::gb_range_ptr[lo]);
}

bool gb18030_decode(const uint8_t* data, uint64_t length, uint64_t start, mem::CpBuf* out) {
  const uint16_t* index = charset::gb18030_index();
  bool ok = true;
  uint64_t i = start;
  auto err = [&](uint64_t adv) { mem::cp_push(out, 0xFFFD), ok = false, i += adv; };
  while (i < length) {
    uint32_t b = data[i];
    if (b < 0x80) {
      mem::cp_push(out, b), i++;
      continue;
    }
    if (b == 0x80) {
      mem::cp_push(out, 0x20AC), i++;
      continue;
    }
    if (!is_lead_byte(b) || i + 1 >= length) {
      err(1);
      continue;
    }
    uint32_t b2 = data[i + 1];
    if (is_digit_byte(b2)) {
      uint32_t b3 = byte_at(data, length, i + 2);
      if (b3 == 0xFFFFFFFFu) {
        err(2);
        continue;
      }
      if (!is_lead_byte(b3)) {
        err(1);
        continue;
      }
      uint32_t b4 = byte_at(data, length, i + 3);
      if (b4 == 0xFFFFFFFFu) {
        err(3);
        continue;
      }
      if (!is_digit_byte(b4)) {
        err(1);
        continue;
      }
      uint32_t p = (b - 0x81) * 12600 + (b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30);
      uint32_t cp = gb18030_range_cp(p);
      if (cp == 0xFFFFFFFFu) {
        err(4);
      } else {
        mem::cp_push(out, cp), i += 4;
      }
      continue;
    }
    uint32_t cp = 0;
    if ((b2 >= 0x40 && b2 <= 0x7E) || (b2 >= 0x80 && b2 <= 0xFE)) {
      cp = index[(b - 0x81) * 190 + (b2 - (b2 < 0x7F ? 0x40 : 0x41))];
    }
    if (cp) {
      mem::cp_push(out, cp), i += 2;
    } else {
      err(b2 < 0x80 ? 1 : 2);
    }
  }
  return ok;
}

}  // namespace gb18030
