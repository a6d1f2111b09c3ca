// The DER reader: element headers, entering, skipping and small integers.
#include "tls/x509/der.h"

namespace der {

DerReader der_open(const uint8_t* base, uint64_t pos, uint64_t len) {
  return DerReader{base, pos, pos + len, true};
}

bool der_done(const DerReader& r) {
  return r.pos >= r.end;
}

uint64_t der_rest(const DerReader& r) {
  return r.pos >= r.end ? 0 : r.end - r.pos;
}

bool der_read(DerReader& r, uint32_t* tag, uint64_t* start, uint64_t* len) {
  if (!r.ok || r.pos >= r.end || r.end - r.pos < 2) {
    r.ok = false;
    return false;
  }
  uint8_t t = r.base[r.pos];
  if ((t & 0x1F) == 0x1F) {  // high-tag-number form
    r.ok = false;
    return false;
  }
  uint8_t lb = r.base[r.pos + 1];
  uint64_t length = 0;
  uint64_t contents = r.pos + 2;
  if (lb >= 0x80) {
    uint64_t n = lb & 0x7F;
    // Indefinite lengths, more than four length bytes, length bytes past the
    // range, a leading zero and a one-byte long form below 128 all fail.
    if (n == 0 || n > 4 || r.end - contents < n || r.base[contents] == 0) {
      r.ok = false;
      return false;
    }
    for (uint64_t i = 0; i < n; i++) length = (length << 8) | r.base[contents + i];
    if (n == 1 && length < 128) {
      r.ok = false;
      return false;
    }
    contents += n;
  } else {
    length = lb;
  }
  if (contents > r.end || r.end - contents < length) {
    r.ok = false;
    return false;
  }
  *tag = t;
  *start = contents;
  *len = length;
  r.pos = contents + length;
  return true;
}

uint32_t der_peek(const DerReader& r) {
  if (!r.ok || r.pos >= r.end) return 0;
  return r.base[r.pos];
}

bool der_enter(DerReader& r, uint32_t tag, DerReader* child) {
  uint32_t t = 0;
  uint64_t start = 0;
  uint64_t len = 0;
  if (!der_read(r, &t, &start, &len)) return false;
  if (t != tag) {
    r.ok = false;
    return false;
  }
  *child = DerReader{r.base, start, start + len, true};
  return true;
}

bool der_skip(DerReader& r) {
  uint32_t t = 0;
  uint64_t start = 0;
  uint64_t len = 0;
  return der_read(r, &t, &start, &len);
}

bool der_uint(DerReader& r, uint64_t* value) {
  uint32_t t = 0;
  uint64_t start = 0;
  uint64_t len = 0;
  if (!der_read(r, &t, &start, &len)) return false;
  if (t != 0x02 || len == 0 || len > 8 || (r.base[start] & 0x80) != 0) return false;
  uint64_t v = 0;
  for (uint64_t i = 0; i < len; i++) v = (v << 8) | r.base[start + i];
  *value = v;
  return true;
}

}  // namespace der
