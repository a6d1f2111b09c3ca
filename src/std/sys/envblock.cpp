// Environment blocks for new processes.
#include "std/sys/envblock.h"

namespace envblock {

namespace {

uint64_t key_end(const uint8_t* p, uint64_t start, uint64_t end) {
  uint64_t i = start;
  while (i < end && p[i] != '=') ++i;
  return i;
}

uint64_t entry_end(const rt::RtBuf* b, uint64_t start) {
  uint64_t i = start;
  while (i < b->len && b->data[i] != 0) ++i;
  return i;
}

uint8_t upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

bool overridden(const rt::RtBuf* overrides, const uint8_t* p, uint64_t start, uint64_t end,
                bool fold) {
  for (uint64_t i = 0; i < overrides->len;) {
    uint64_t j = entry_end(overrides, i);
    if (j > i && entry_key_eq(p, start, end, overrides->data, i, j, fold)) return true;
    i = j + 1;
  }
  return false;
}

// Appends one entry and its NUL whole, or nothing.
bool append_entry(rt::RtBuf* out, const uint8_t* p, uint64_t n) {
  uint64_t start = out->len;
  if (!rt::buf_push_bytes(out, p, n)) return false;
  rt::buf_push(out, 0);
  if (out->len == start + n + 1) return true;
  out->len = start;
  return false;
}

}  // namespace

bool entry_key_eq(const uint8_t* a, uint64_t a_start, uint64_t a_end, const uint8_t* b,
                  uint64_t b_start, uint64_t b_end, bool fold) {
  uint64_t ak = key_end(a, a_start, a_end);
  uint64_t bk = key_end(b, b_start, b_end);
  if (ak - a_start != bk - b_start) return false;
  for (uint64_t i = 0; i < ak - a_start; ++i) {
    uint8_t x = a[a_start + i];
    uint8_t y = b[b_start + i];
    if (fold) {
      x = upper(x);
      y = upper(y);
    }
    if (x != y) return false;
  }
  return true;
}

uint64_t merge_env(const rt::RtBuf* base, const rt::RtBuf* overrides, bool fold, rt::RtBuf* out) {
  uint64_t count = 0;
  for (uint64_t i = 0; i < base->len;) {
    uint64_t j = entry_end(base, i);
    if (j > i && !overridden(overrides, base->data, i, j, fold) &&
        append_entry(out, base->data + i, j - i))
      ++count;
    i = j + 1;
  }
  for (uint64_t i = 0; i < overrides->len;) {
    uint64_t j = entry_end(overrides, i);
    if (key_end(overrides->data, i, j) < j && append_entry(out, overrides->data + i, j - i))
      ++count;
    i = j + 1;
  }
  return count;
}

}  // namespace envblock
