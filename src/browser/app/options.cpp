// Option access over the process start record.
#include "browser/app/options.h"

#include <cstring>

namespace tavrel_app {

namespace {

uint64_t text_len(const char* t) {
  return t == nullptr ? 0 : std::strlen(t);
}

constexpr int64_t kMax = INT64_MAX;

// value * 10 + digit, held at the largest value once it would pass it.
int64_t add_digit(int64_t value, int64_t digit) {
  if (value > (kMax - digit) / 10) return kMax;
  return value * 10 + digit;
}

}  // namespace

bool is_flag(const char* text) {
  if (text == nullptr) return false;
  if (text[0] == 0 || text[1] == 0) return false;
  return text[0] == '-' && text[1] == '-';
}

const char* stellung(const rt::ArgBlock* block, uint64_t n) {
  uint64_t count = rt::arg_count(block);
  uint64_t seen = 0;
  for (uint64_t i = 1; i < count; i++) {
    const char* a = rt::arg_ptr(block, i);
    if (is_flag(a)) continue;
    seen++;
    if (seen == n) return a;
  }
  return nullptr;
}

bool flag(const rt::ArgBlock* block, const char* prefix, uint64_t prefix_len, rt::RtBuf* value) {
  value->len = 0;
  uint64_t count = rt::arg_count(block);
  for (uint64_t i = 1; i < count; i++) {
    const char* a = rt::arg_ptr(block, i);
    uint64_t len = text_len(a);
    if (len <= prefix_len) continue;
    if (std::memcmp(a, prefix, prefix_len) != 0) continue;
    for (uint64_t k = prefix_len; k < len; k++) rt::buf_push(value, static_cast<uint8_t>(a[k]));
    return true;
  }
  return false;
}

void neben_exe(const rt::ArgBlock* block, const char* name, uint64_t name_len, rt::RtBuf* path) {
  path->len = 0;
  const char* exe = rt::arg_ptr(block, 0);
  if (exe != nullptr) {
    uint64_t len = text_len(exe);
    uint64_t cut = 0;
    for (uint64_t i = 0; i < len; i++) {
      if (exe[i] == '/' || exe[i] == '\\') cut = i + 1;
    }
    for (uint64_t i = 0; i < cut; i++) rt::buf_push(path, static_cast<uint8_t>(exe[i]));
  }
  for (uint64_t i = 0; i < name_len; i++) rt::buf_push(path, static_cast<uint8_t>(name[i]));
  rt::buf_push(path, 0);
}

void zerlege_bxh(const char* text, int64_t* width, int64_t* height) {
  int64_t w = 0, h = 0;
  bool second = false;
  if (text != nullptr) {
    for (const char* p = text; *p != 0; p++) {
      if (*p < '0' || *p > '9') {
        second = true;
        continue;
      }
      if (second) {
        h = add_digit(h, *p - '0');
      } else {
        w = add_digit(w, *p - '0');
      }
    }
  }
  if (w > 0) *width = w;
  if (h > 0) *height = h;
}

int64_t number_from(const char* text) {
  if (text == nullptr) return 0;
  int64_t v = 0;
  for (const char* p = text; *p != 0; p++) {
    if (*p >= '0' && *p <= '9') v = add_digit(v, *p - '0');
  }
  return v;
}

int64_t color_from(const char* text) {
  int64_t v = 0;
  int digits = 0;
  if (text != nullptr) {
    for (const char* p = text; *p != 0; p++) {
      char c = *p;
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else if (c == '#') {
        continue;
      } else {
        return -1;
      }
      digits++;
      if (digits > 6) return -1;  // more than six digits can never be a colour
      v = v * 16 + d;
    }
  }
  return digits == 6 ? v : -1;
}

bool flag_text(const rt::ArgBlock* block, const char* prefix, rt::RtBuf* value) {
  if (!flag(block, prefix, text_len(prefix), value)) return false;
  rt::buf_push(value, 0);
  return true;
}

int64_t flag_number(const rt::ArgBlock* block, const char* prefix, int64_t dflt) {
  rt::RtBuf v{};
  int64_t r = dflt;
  if (flag_text(block, prefix, &v)) r = number_from(reinterpret_cast<const char*>(v.data));
  rt::buf_free(&v);
  return r;
}

}  // namespace tavrel_app
