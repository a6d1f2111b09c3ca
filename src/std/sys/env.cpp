// The process environment from /proc/self/environ and the PATH search.
#include "std/sys/env.h"

#include "std/sys/fs.h"
#include "std/text/num.h"

namespace env {

namespace {

using rt::RtBuf;

constexpr uint64_t kXOk = 1;

bool name_ok(const uint8_t* name, uint64_t n) {
  if (n == 0) return false;
  for (uint64_t i = 0; i < n; ++i)
    if (name[i] == '=' || name[i] == 0) return false;
  return true;
}

// Appends a copy of bytes; nothing when the buffer cannot grow.
void append(RtBuf* out, const uint8_t* p, uint64_t n) {
  rt::buf_push_bytes(out, p, n);
}

}  // namespace

bool environ_blob(RtBuf* out) {
  return rt::read_file("/proc/self/environ", out);
}

namespace {

// Reads the environment block and calls visit(entry, length) for each of
// its NUL-separated entries (empty ones too) until visit answers false.
// False when the block cannot be read.
template <typename Visit>
bool each_entry(Visit visit) {
  RtBuf blob;
  rt::buf_new(&blob);
  bool read = environ_blob(&blob);
  if (read) {
    for (uint64_t i = 0; i < blob.len;) {
      uint64_t j = i;
      while (j < blob.len && blob.data[j] != 0) ++j;
      if (!visit(blob.data + i, j - i)) break;
      i = j + 1;
    }
  }
  rt::buf_free(&blob);
  return read;
}

}  // namespace

bool get_into(const uint8_t* name, uint64_t n, RtBuf* out) {
  if (!name_ok(name, n)) return false;
  bool found = false;
  each_entry([&](const uint8_t* e, uint64_t elen) {
    if (elen > n && e[n] == '=' && rt::mem_eq(e, name, n)) {
      append(out, e + n + 1, elen - n - 1);
      found = true;
    }
    return !found;
  });
  return found;
}

bool has(const uint8_t* name, uint64_t n) {
  RtBuf scratch;
  rt::buf_new(&scratch);
  bool found = get_into(name, n, &scratch);
  rt::buf_free(&scratch);
  return found;
}

rt::GcStr* get(const uint8_t* name, uint64_t n) {
  RtBuf v;
  rt::buf_new(&v);
  rt::GcStr* s = nullptr;
  if (get_into(name, n, &v) && v.len > 0) s = rt::str_copy(v.data, v.len);
  rt::buf_free(&v);
  return s;
}

int64_t get_int(const uint8_t* name, uint64_t n, int64_t dflt) {
  rt::GcStr* s = get(name, n);
  if (s == nullptr) return dflt;
  int64_t value = 0;
  bool overflow = false;
  uint64_t used = num::read_i64(s->bytes, s->len, 0, &value, &overflow);
  if (used != s->len || overflow) return dflt;
  return value;
}

uint64_t list_into(RtBuf* out) {
  uint64_t count = 0;
  each_entry([&](const uint8_t* e, uint64_t elen) {
    if (elen == 0) return true;
    uint64_t start = out->len;
    append(out, e, elen);
    rt::buf_push(out, 0);
    // An entry that does not fit whole is not appended (nor counted).
    if (out->len == start + elen + 1) {
      ++count;
    } else {
      out->len = start;
    }
    return true;
  });
  return count;
}

bool is_executable(RtBuf* path) {
  if (!fs::is_file(path->data, path->len)) return false;
  uint64_t len = path->len;
  rt::buf_push(path, 0);
  if (path->len != len + 1) return false;
  int64_t r = rt::win_syscall(rt::SYS_access, reinterpret_cast<uint64_t>(path->data), kXOk);
  path->len = len;
  return r == 0;
}

bool find_executable(const uint8_t* name, uint64_t n, RtBuf* out) {
  if (n == 0) return false;
  bool slash = false;
  for (uint64_t i = 0; i < n; ++i) {
    if (name[i] == 0) return false;
    if (name[i] == '/') slash = true;
  }
  RtBuf cand;
  rt::buf_new(&cand);
  bool found = false;
  if (slash) {
    if (rt::buf_push_bytes(&cand, name, n) && is_executable(&cand)) {
      append(out, name, n);
      found = true;
    }
    rt::buf_free(&cand);
    return found;
  }
  RtBuf path;
  rt::buf_new(&path);
  if (get_into(reinterpret_cast<const uint8_t*>("PATH"), 4, &path)) {
    uint64_t start = 0;
    // A piece starts at 0 and just after each ':', while that start is not
    // beyond the end; so "" yields one empty piece and "a:" an empty last.
    while (start <= path.len) {
      uint64_t end = start;
      while (end < path.len && path.data[end] != ':') ++end;
      cand.len = 0;
      bool built = true;
      if (end > start) {
        built = rt::buf_push_bytes(&cand, path.data + start, end - start);
        if (built && path.data[end - 1] != '/') {
          rt::buf_push(&cand, '/');
          built = cand.len == end - start + 1;
        }
      }
      if (built) built = rt::buf_push_bytes(&cand, name, n);
      if (built && is_executable(&cand)) {
        append(out, cand.data, cand.len);
        found = true;
        break;
      }
      start = end + 1;
    }
  }
  rt::buf_free(&path);
  rt::buf_free(&cand);
  return found;
}

}  // namespace env
