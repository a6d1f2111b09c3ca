// The system-call entry, raw page mappings, the runtime byte buffer and memory
// helpers.
#include "lib/gc/rt.h"

namespace rt {

int64_t win_syscall(uint64_t nr, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5,
                    uint64_t a6) {
  int64_t ret;
  register uint64_t r10 asm("r10") = a4;
  register uint64_t r8 asm("r8") = a5;
  register uint64_t r9 asm("r9") = a6;
  asm volatile("syscall"
               : "=a"(ret)
               : "a"(nr), "D"(a1), "S"(a2), "d"(a3), "r"(r10), "r"(r8), "r"(r9)
               : "rcx", "r11", "memory");
  return ret;
}

void* heap_alloc(uint64_t n) {
  if (n == 0 || n > (uint64_t{1} << 47)) return nullptr;
  int64_t r = win_syscall(SYS_mmap, 0, round_pages(n), 3, 0x22, static_cast<uint64_t>(-1), 0);
  if (r == 0 || sys_failed(r)) return nullptr;
  return reinterpret_cast<void*>(r);
}

void heap_free(void* p, uint64_t n) {
  if (p == nullptr) return;
  win_syscall(SYS_munmap, reinterpret_cast<uint64_t>(p), round_pages(n));
}

void mem_copy(void* dst, const void* src, uint64_t n) {
  auto* d = static_cast<uint8_t*>(dst);
  const auto* s = static_cast<const uint8_t*>(src);
  uint64_t i = 0;
  for (; i + 8 <= n; i += 8) __builtin_memcpy(d + i, s + i, 8);
  for (; i < n; ++i) d[i] = s[i];
}

bool mem_eq(const void* a, const void* b, uint64_t n) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (uint64_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

uint64_t c_length(const char* text) {
  if (text == nullptr) return 0;
  uint64_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void buf_new(RtBuf* b) {
  b->data = nullptr;
  b->len = 0;
  b->cap = 0;
}

uint8_t* buf_grow(RtBuf* b, uint64_t n) {
  if (b->cap >= n) return b->data;
  uint64_t cap = b->cap == 0 ? 64 : b->cap;
  while (cap < n) {
    if (cap > (uint64_t{1} << 46)) return b->data;  // no mapping can be that large
    cap *= 2;
  }
  // Pages already mapped may cover the new capacity: raise it in place.
  if (b->data != nullptr && round_pages(cap) == round_pages(b->cap)) {
    b->cap = cap;
    return b->data;
  }
  // Larger pages first try to move whole (mremap with MREMAP_MAYMOVE): no
  // copy, and the pages already written need not be touched again. Where the
  // call is not available (or fails) a new mapping takes a copy.
  if (b->data != nullptr) {
    constexpr uint64_t kSysMremap = 25;
    int64_t r = win_syscall(kSysMremap, reinterpret_cast<uint64_t>(b->data), round_pages(b->cap),
                            round_pages(cap), 1);
    if (r != 0 && !sys_failed(r)) {
      b->data = reinterpret_cast<uint8_t*>(r);
      b->cap = cap;
      return b->data;
    }
  }
  auto* fresh = static_cast<uint8_t*>(heap_alloc(cap));
  if (fresh == nullptr) return b->data;
  if (b->data != nullptr) {
    mem_copy(fresh, b->data, b->len);
    heap_free(b->data, b->cap);
  }
  b->data = fresh;
  b->cap = cap;
  return fresh;
}

void buf_free(RtBuf* b) {
  if (b->data != nullptr) heap_free(b->data, b->cap);
  buf_new(b);
}

void buf_push(RtBuf* b, uint8_t byte) {
  if (b->len >= b->cap) buf_grow(b, b->len + 1);
  if (b->len >= b->cap) return;
  b->data[b->len++] = byte;
}

bool buf_push_bytes(RtBuf* b, const void* data, uint64_t n) {
  if (n == 0) return true;
  if (b->cap - b->len < n) buf_grow(b, b->len + n);
  if (b->cap - b->len < n) return false;
  mem_copy(b->data + b->len, data, n);
  b->len += n;
  return true;
}

void buf_push_dec_u64(RtBuf* b, uint64_t v) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) buf_push(b, static_cast<uint8_t>(digits[--n]));
}

void buf_push_hex_u64(RtBuf* b, uint64_t v, uint32_t min_digits) {
  char digits[16];
  uint32_t n = 0;
  do {
    digits[n++] = "0123456789abcdef"[v & 15];
    v >>= 4;
  } while (v != 0);
  for (uint32_t i = n; i < min_digits; ++i) buf_push(b, '0');
  while (n > 0) buf_push(b, static_cast<uint8_t>(digits[--n]));
}

bool read_fd(int64_t fd, RtBuf* b) {
  constexpr uint64_t kStep = 65536;
  for (;;) {
    if (b->cap - b->len < kStep) buf_grow(b, b->len + kStep);
    if (b->cap - b->len < kStep) return false;
    int64_t r = win_syscall(SYS_read, static_cast<uint64_t>(fd),
                            reinterpret_cast<uint64_t>(b->data + b->len), kStep);
    if (r == -4) continue;  // EINTR
    if (r < 0) return false;
    if (r == 0) return true;
    b->len += static_cast<uint64_t>(r);
  }
}

bool read_file(const char* path, RtBuf* b) {
  int64_t fd = win_syscall(SYS_open, reinterpret_cast<uint64_t>(path), 0x80000 /*O_CLOEXEC*/, 0);
  if (fd < 0) return false;
  bool ok = read_fd(fd, b);
  win_syscall(SYS_close, static_cast<uint64_t>(fd));
  return ok;
}

bool write_file(const char* path, const void* data, uint64_t n) {
  int64_t fd = win_syscall(SYS_open, reinterpret_cast<uint64_t>(path), 0x241 | 0x80000, 0755);
  if (fd < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t done = 0;
  while (done < n) {
    int64_t w = win_syscall(SYS_write, static_cast<uint64_t>(fd),
                            reinterpret_cast<uint64_t>(p + done), n - done);
    if (w == -4) continue;
    if (w <= 0) break;
    done += static_cast<uint64_t>(w);
  }
  win_syscall(SYS_close, static_cast<uint64_t>(fd));
  return done == n;
}

[[noreturn]] void panic(const char* kind, SrcLoc where) {
  RtBuf line;
  buf_new(&line);
  const char* head = "panic: ";
  buf_push_bytes(&line, head, c_length(head));
  buf_push_bytes(&line, kind, c_length(kind));
  buf_push_bytes(&line, " at ", 4);
  buf_push_bytes(&line, where.file, c_length(where.file));
  buf_push(&line, ':');
  buf_push_dec_u64(&line, where.line);
  buf_push(&line, ':');
  buf_push_dec_u64(&line, where.column);
  buf_push(&line, '\n');
  if (line.data != nullptr)
    win_syscall(SYS_write, 2, reinterpret_cast<uint64_t>(line.data), line.len);
  win_syscall(SYS_exit_group, 101);
  __builtin_unreachable();
}

}  // namespace rt
