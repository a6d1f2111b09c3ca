// Directory listing with getdents64.
#include "std/sys/dir.h"

#include "lib/gc/rt.h"

namespace dir {

namespace {

constexpr uint64_t kOCloexec = 0x80000;
constexpr uint64_t kRecName = 19;  // name offset in struct linux_dirent64
constexpr uint64_t kRecType = 18;
constexpr uint64_t kRecLen = 16;

void clear(DirIter* it) {
  it->fd = -1;
  it->pos = 0;
  it->len = 0;
  it->name = str::Span{nullptr, 0};
  it->kind = 0;
}

}  // namespace

DirIter open(const uint8_t* path, uint64_t n) {
  DirIter it;
  clear(&it);
  for (uint8_t& b : it.buf) b = 0;
  rt::RtBuf c;
  rt::buf_new(&c);
  if (!rt::buf_push_bytes(&c, path, n)) return it;
  rt::buf_push(&c, 0);
  if (c.len == n + 1) {
    int64_t fd = rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>(c.data), kOCloexec, 0);
    if (fd >= 0) it.fd = fd;
  }
  rt::buf_free(&c);
  return it;
}

bool is_open(const DirIter* it) {
  return it->fd >= 0;
}

bool next(DirIter* it) {
  if (it->fd < 0) return false;
  for (;;) {
    if (it->pos >= it->len) {
      int64_t n = rt::win_syscall(rt::SYS_getdents64, static_cast<uint64_t>(it->fd),
                                  reinterpret_cast<uint64_t>(it->buf), sizeof(it->buf));
      if (n <= 0) {
        it->name = str::Span{nullptr, 0};
        it->kind = 0;
        return false;
      }
      it->pos = 0;
      it->len =
          static_cast<uint64_t>(n) < sizeof(it->buf) ? static_cast<uint64_t>(n) : sizeof(it->buf);
    }
    const uint8_t* rec = it->buf + it->pos;
    uint64_t room = it->len - it->pos;
    uint64_t reclen =
        room >= kRecLen + 2 ? static_cast<uint64_t>(rec[kRecLen] | (rec[kRecLen + 1] << 8)) : 0;
    // A record length of 0, or one that does not fit the batch, ends the
    // listing rather than reading outside the buffer.
    if (reclen == 0 || reclen > room || reclen <= kRecName) {
      it->len = 0;
      it->pos = 0;
      it->name = str::Span{nullptr, 0};
      it->kind = 0;
      return false;
    }
    it->pos += reclen;
    uint64_t nlen = 0;
    while (kRecName + nlen < reclen && rec[kRecName + nlen] != 0) ++nlen;
    const uint8_t* name = rec + kRecName;
    if ((nlen == 1 && name[0] == '.') || (nlen == 2 && name[0] == '.' && name[1] == '.')) continue;
    it->name = str::Span{name, nlen};
    it->kind = rec[kRecType];
    return true;
  }
}

void close(DirIter* it) {
  if (it->fd >= 0) rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(it->fd));
  it->fd = -1;
  it->pos = 0;
  it->len = 0;
  it->name = str::Span{nullptr, 0};
}

}  // namespace dir
