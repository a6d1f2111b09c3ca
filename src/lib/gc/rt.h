// The runtime's system-call entry, raw page mappings, the runtime byte buffer
// and the small memory helpers that every layer above uses.
#pragma once

#include <sys/syscall.h>  // included once here so that its SYS_* macros are gone below

#include <cstddef>
#include <cstdint>
#if !defined(__clang__)
#include <source_location>
#endif

// The C library names call numbers with SYS_* macros; the engine names them
// in the enum below. Its header is guarded, so after this it adds no macro
// again. (SYS_futex stays: the C++ library's own headers use it.)
#undef SYS_read
#undef SYS_write
#undef SYS_open
#undef SYS_close
#undef SYS_stat
#undef SYS_poll
#undef SYS_lseek
#undef SYS_mmap
#undef SYS_mprotect
#undef SYS_munmap
#undef SYS_rt_sigprocmask
#undef SYS_access
#undef SYS_sched_yield
#undef SYS_dup2
#undef SYS_nanosleep
#undef SYS_getpid
#undef SYS_socket
#undef SYS_connect
#undef SYS_accept
#undef SYS_sendto
#undef SYS_recvfrom
#undef SYS_shutdown
#undef SYS_bind
#undef SYS_listen
#undef SYS_getsockname
#undef SYS_setsockopt
#undef SYS_getsockopt
#undef SYS_fork
#undef SYS_execve
#undef SYS_exit
#undef SYS_wait4
#undef SYS_kill
#undef SYS_fcntl
#undef SYS_flock
#undef SYS_fsync
#undef SYS_ftruncate
#undef SYS_getcwd
#undef SYS_chdir
#undef SYS_rename
#undef SYS_mkdir
#undef SYS_unlink
#undef SYS_chmod
#undef SYS_getrlimit
#undef SYS_setpgid
#undef SYS_setsid
#undef SYS_getpgid
#undef SYS_rt_sigtimedwait
#undef SYS_prctl
#undef SYS_setrlimit
#undef SYS_gettid
#undef SYS_getdents64
#undef SYS_clock_gettime
#undef SYS_exit_group
#undef SYS_openat
#undef SYS_unlinkat
#undef SYS_symlinkat
#undef SYS_readlinkat
#undef SYS_utimensat
#undef SYS_accept4
#undef SYS_eventfd2
#undef SYS_pipe2
#undef SYS_getrandom
#undef SYS_memfd_create
#undef SYS_statx

namespace rt {

// Linux x86-64 call numbers used by the engine.
enum Sys : uint64_t {
  SYS_read = 0,
  SYS_write = 1,
  SYS_open = 2,
  SYS_close = 3,
  SYS_stat = 4,
  SYS_poll = 7,
  SYS_lseek = 8,
  SYS_mmap = 9,
  SYS_mprotect = 10,
  SYS_munmap = 11,
  SYS_rt_sigprocmask = 14,
  SYS_access = 21,
  SYS_sched_yield = 24,
  SYS_dup2 = 33,
  SYS_nanosleep = 35,
  SYS_getpid = 39,
  SYS_socket = 41,
  SYS_connect = 42,
  SYS_accept = 43,
  SYS_sendto = 44,
  SYS_recvfrom = 45,
  SYS_shutdown = 48,
  SYS_bind = 49,
  SYS_listen = 50,
  SYS_getsockname = 51,
  SYS_setsockopt = 54,
  SYS_getsockopt = 55,
  SYS_fork = 57,
  SYS_execve = 59,
  SYS_exit = 60,
  SYS_wait4 = 61,
  SYS_kill = 62,
  SYS_fcntl = 72,
  SYS_flock = 73,
  SYS_fsync = 74,
  SYS_ftruncate = 77,
  SYS_getcwd = 79,
  SYS_chdir = 80,
  SYS_rename = 82,
  SYS_mkdir = 83,
  SYS_unlink = 87,
  SYS_chmod = 90,
  SYS_getrlimit = 97,
  SYS_setpgid = 109,
  SYS_setsid = 112,
  SYS_getpgid = 121,
  SYS_rt_sigtimedwait = 128,
  SYS_prctl = 157,
  SYS_setrlimit = 160,
  SYS_gettid = 186,
  SYS_getdents64 = 217,
  SYS_clock_gettime = 228,
  SYS_exit_group = 231,
  SYS_openat = 257,
  SYS_unlinkat = 263,
  SYS_symlinkat = 266,
  SYS_readlinkat = 267,
  SYS_utimensat = 280,
  SYS_accept4 = 288,
  SYS_eventfd2 = 290,
  SYS_pipe2 = 293,
  SYS_getrandom = 318,
  SYS_memfd_create = 319,
  SYS_statx = 332,
};
inline constexpr uint64_t kSysFutex = 202;

// Makes the Linux system call `nr` and returns its result, or the negated
// error number (-4095..-1) when it fails. The call goes straight to the
// kernel, so every number works with its Linux meaning.
int64_t win_syscall(uint64_t nr, uint64_t a1 = 0, uint64_t a2 = 0, uint64_t a3 = 0, uint64_t a4 = 0,
                    uint64_t a5 = 0, uint64_t a6 = 0);

// True when a system-call result is an error number.
inline bool sys_failed(int64_t r) {
  return r < 0 && r >= -4095;
}

// Maps n bytes rounded up to whole 4 KiB pages: private, zero-filled,
// readable and writable. Null for n = 0 or when the mapping fails. The
// caller releases the pages with munmap over the same rounded size (or
// heap_free).
void* heap_alloc(uint64_t n);
// Unmaps pages made by heap_alloc; nothing for a null pointer.
void heap_free(void* p, uint64_t n);
inline uint64_t round_pages(uint64_t n) {
  return (n + 4095) & ~uint64_t{4095};
}

// Forward copy, eight bytes a step, then single bytes. Ranges must not
// overlap in a way that a front-to-back copy would spoil.
void mem_copy(void* dst, const void* src, uint64_t n);
bool mem_eq(const void* a, const void* b, uint64_t n);
// Length of a NUL-terminated text; 0 for null.
uint64_t c_length(const char* text);

// The runtime's growable byte buffer. Storage is whole anonymous pages, so
// owners may release it themselves with munmap(data, round_pages(cap)).
// All three words 0 = empty, owning nothing. Callers append by writing at
// data + len and raising len.
struct RtBuf {
  uint8_t* data;
  uint64_t len;
  uint64_t cap;
};
static_assert(sizeof(RtBuf) == 24);

void buf_new(RtBuf* b);
// Raises the capacity to at least n (from the old capacity, 64 when 0,
// doubling). A buffer whose capacity already suffices is left alone. When no
// pages can be had the buffer stays exactly as it was: callers test cap.
// Returns the data pointer.
uint8_t* buf_grow(RtBuf* b, uint64_t n);
void buf_free(RtBuf* b);
inline uint8_t* buf_ptr(RtBuf* b) {
  return b->data;
}
// Byte i, 0 at or after the length.
inline uint8_t buf_at(const RtBuf* b, uint64_t i) {
  return i < b->len ? b->data[i] : 0;
}
// Appends one byte; dropped when the buffer cannot grow.
void buf_push(RtBuf* b, uint8_t byte);
// Appends n bytes; nothing is appended when the buffer cannot grow.
bool buf_push_bytes(RtBuf* b, const void* data, uint64_t n);
// Decimal digits of v (at most 20, "0" for 0); a digit that does not fit
// is dropped.
void buf_push_dec_u64(RtBuf* b, uint64_t v);
// Lower-case hexadecimal, zero-padded on the left to min_digits.
void buf_push_hex_u64(RtBuf* b, uint64_t v, uint32_t min_digits);

// Appends everything up to end of file, growing by 64 KiB before each read
// of up to 64 KiB. False on a read error or when the buffer cannot grow;
// bytes already read stay in the buffer.
bool read_fd(int64_t fd, RtBuf* b);
// Reads a whole file into the buffer; false when it cannot be opened (buffer
// untouched) or read.
bool read_file(const char* path, RtBuf* b);
// Creates or truncates the file (mode 0755) and writes the bytes; true only
// when every byte was written.
bool write_file(const char* path, const void* data, uint64_t n);

// A place in the source, filled in by the compiler at the call site.
struct SrcLoc {
  const char* file;
  uint32_t line;
  uint32_t column;
#if defined(__clang__)
  static constexpr SrcLoc current(const char* f = __builtin_FILE(), uint32_t l = __builtin_LINE(),
                                  uint32_t c = __builtin_COLUMN()) {
    return SrcLoc{f, l, c};
  }
#else
  static constexpr SrcLoc current(std::source_location s = std::source_location::current()) {
    return SrcLoc{s.file_name(), s.line(), s.column()};
  }
#endif
};

// A fault that must not happen: writes "panic: <kind> at <file>:<line>:<col>"
// to standard error and exits with code 101.
[[noreturn]] void panic(const char* kind, SrcLoc where = SrcLoc::current());

// Bounds check that ends the process with a panic on failure.
inline void check_index(uint64_t i, uint64_t n, SrcLoc where = SrcLoc::current()) {
  if (i >= n) panic("index out of bounds", where);
}

}  // namespace rt
