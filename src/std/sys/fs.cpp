// The file-system layer over Linux system calls.
#include "std/sys/fs.h"

#include "std/sys/dir.h"

namespace fs {

namespace {

using rt::RtBuf;
using rt::win_syscall;

constexpr int64_t kAtFdcwd = -100;
constexpr uint64_t kAtRemovedir = 0x200;
constexpr uint64_t kAtSymlinkNofollow = 0x100;
constexpr uint64_t kORead = 0x80000;      // O_RDONLY | O_CLOEXEC
constexpr uint64_t kOAppend = 0x80441;    // O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC
constexpr uint64_t kOTruncate = 0x80241;  // O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC
constexpr uint64_t kOExcl = 0x800C1;      // O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC
constexpr uint64_t kODirectory = 0x10000;
constexpr uint64_t kONofollow = 0x20000;
constexpr uint64_t kReadStep = 65536;

constexpr int64_t kEPERM = 1, kENOENT = 2, kEACCES = 13, kEBUSY = 16, kEEXIST = 17, kEXDEV = 18,
                  kENOTDIR = 20, kEISDIR = 21, kEINVAL = 22, kETXTBSY = 26, kENOSPC = 28,
                  kEROFS = 30, kENAMETOOLONG = 36, kENOTEMPTY = 39, kEDQUOT = 122;

int64_t g_last_errno = 0;
uint64_t g_temp_counter = 0;

uint64_t addr(const void* p) {
  return reinterpret_cast<uint64_t>(p);
}

FsStatus ok(uint8_t done = 1) {
  return FsStatus{FsError::None, done};
}
FsStatus fail(FsError e) {
  return FsStatus{e, 0};
}

// A NUL-terminated copy of a path argument in a fresh buffer. Invalid for a
// refused path; NoSpace when the copy cannot be allocated (nothing reaches
// the kernel then).
struct CPath {
  RtBuf buf;
  FsError error;
  CPath(const uint8_t* p, uint64_t n) {
    rt::buf_new(&buf);
    error = FsError::None;
    if (!cpath(p, n, &buf)) {
      error = FsError::Invalid;
    } else if (buf.len != n + 1) {
      error = FsError::NoSpace;
    }
  }
  ~CPath() { rt::buf_free(&buf); }
  CPath(const CPath&) = delete;
  CPath& operator=(const CPath&) = delete;
  uint64_t a() const { return addr(buf.data); }
};

// The write loop: 0, or the failing write's negative result (-ENOSPC for a
// write that reports 0 bytes).
int64_t write_loop(int64_t fd, const uint8_t* data, uint64_t n) {
  uint64_t done = 0;
  while (done < n) {
    int64_t r = win_syscall(rt::SYS_write, static_cast<uint64_t>(fd), addr(data + done), n - done);
    if (r < 0) return r;
    if (r == 0) return -kENOSPC;
    done += static_cast<uint64_t>(r);
  }
  return 0;
}

int64_t mkdir_raw(const CPath& c) {
  return win_syscall(rt::SYS_mkdir, c.a(), 0755);
}

// ---------------------------------------------------------------------------
// The tree walk of remove_tree
// ---------------------------------------------------------------------------

constexpr uint64_t kAtEmptyPath = 0x1000;
constexpr uint64_t kStatxIno = 0x100;
constexpr int64_t kELOOP = 40;
constexpr uint8_t kDtDir = 4, kDtUnknown = 0;

// A directory's identity.
struct DirId {
  uint64_t dev;
  uint64_t ino;
  bool operator==(const DirId& o) const { return dev == o.dev && ino == o.ino; }
};

bool dir_id(int64_t fd, DirId* out) {
  alignas(8) uint8_t sx[256] = {};
  int64_t r = win_syscall(rt::SYS_statx, static_cast<uint64_t>(fd), addr(""), kAtEmptyPath,
                          kStatxIno, addr(sx));
  if (r < 0) return false;
  uint32_t major, minor;
  __builtin_memcpy(&out->ino, sx + 32, 8);  // stx_ino
  __builtin_memcpy(&major, sx + 136, 4);    // stx_dev_major
  __builtin_memcpy(&minor, sx + 140, 4);    // stx_dev_minor
  out->dev = (uint64_t{major} << 32) | minor;
  return true;
}

// Opens the directory `name` inside the open directory `at` without
// following a symbolic link: the descriptor, or a negative error number.
int64_t open_dir_at(int64_t at, const char* name) {
  return win_syscall(rt::SYS_openat, static_cast<uint64_t>(at), addr(name),
                     kORead | kODirectory | kONofollow, 0);
}

// One directory of the walk below the tree's root: its identity and its name
// in its parent.
struct Level {
  DirId id;
  char name[256];
};

// Removes everything inside the directory at `path`. Every call is made
// relative to the directory being emptied, so neither the depth nor the
// length of the paths inside is a limit, and only that one directory is
// held open: the walk goes down into a subdirectory by name and back up
// through "..", checking that ".." is still the directory it came from (a
// tree moved during the walk stops it rather than lead it outside). No
// symbolic link is followed. Stops at the first entry it cannot remove, with
// that call's error; entries that vanish meanwhile are passed over.
FsStatus empty_tree(const uint8_t* path, uint64_t n) {
  int64_t fd;
  {
    CPath c(path, n);
    if (c.error != FsError::None) return fail(c.error);
    fd = open_dir_at(kAtFdcwd, reinterpret_cast<const char*>(c.buf.data));
  }
  if (fd < 0) return fail(fs_error(fd));
  DirId root;
  if (!dir_id(fd, &root)) {
    close_fd(fd);
    return fail(FsError::Other);
  }
  RtBuf levels;  // Level records, the deepest last
  rt::buf_new(&levels);
  auto depth = [&] { return levels.len / sizeof(Level); };
  auto level = [&](uint64_t i) { return reinterpret_cast<Level*>(levels.data) + i; };
  FsStatus result = ok();
  for (;;) {
    // Remove the entries of the open directory up to its first
    // subdirectory, which the walk then enters.
    dir::DirIter it{};
    it.fd = fd;
    int64_t child = -1;
    Level next{};
    while (result.error == FsError::None && dir::next(&it)) {
      if (it.name.len >= sizeof next.name) {
        result = fail(FsError::NameTooLong);
        break;
      }
      __builtin_memcpy(next.name, it.name.ptr, it.name.len);
      next.name[it.name.len] = 0;
      if (it.kind == kDtDir || it.kind == kDtUnknown) {
        int64_t r = open_dir_at(fd, next.name);
        if (r >= 0) {
          child = r;
          break;
        }
        if (r == -kENOENT) continue;
        // Anything that is not a directory (any longer) is unlinked below.
        if (r != -kENOTDIR && r != -kELOOP) {
          result = fail(fs_error(r));
          break;
        }
      }
      int64_t r = win_syscall(rt::SYS_unlinkat, static_cast<uint64_t>(fd), addr(next.name), 0);
      if (r < 0 && r != -kENOENT) result = fail(fs_error(r));
    }
    if (child >= 0) {
      close_fd(fd);
      fd = child;
      if (!dir_id(fd, &next.id)) {
        result = fail(FsError::Other);
      } else if (!rt::buf_push_bytes(&levels, &next, sizeof next)) {
        result = fail(FsError::NoSpace);
      }
      if (result.error != FsError::None) break;
      continue;
    }
    if (result.error != FsError::None || depth() == 0) break;
    // The directory is empty: back to its parent, which must still be the
    // directory the walk came from, to remove it there.
    int64_t parent = open_dir_at(fd, "..");
    if (parent < 0) {
      result = fail(fs_error(parent));
      break;
    }
    close_fd(fd);
    fd = parent;
    DirId want = depth() >= 2 ? level(depth() - 2)->id : root;
    DirId got;
    if (!dir_id(fd, &got) || !(got == want)) {
      result = fail(FsError::Other);
      break;
    }
    levels.len -= sizeof(Level);
    int64_t r = win_syscall(rt::SYS_unlinkat, static_cast<uint64_t>(fd), addr(level(depth())->name),
                            kAtRemovedir);
    if (r < 0 && r != -kENOENT) {
      result = fail(fs_error(r));
      break;
    }
  }
  close_fd(fd);
  rt::buf_free(&levels);
  return result;
}

}  // namespace

int64_t last_errno() {
  return g_last_errno;
}

FsError fs_error(int64_t r) {
  int64_t e = -r;
  g_last_errno = e;
  switch (e) {
    case kENOENT:
      return FsError::NotFound;
    case kEEXIST:
      return FsError::Exists;
    case kEACCES:
    case kEPERM:
      return FsError::PermissionDenied;
    case kENOTDIR:
      return FsError::NotADirectory;
    case kEISDIR:
      return FsError::IsADirectory;
    case kENOTEMPTY:
      return FsError::NotEmpty;
    case kENOSPC:
    case kEDQUOT:
      return FsError::NoSpace;
    case kEXDEV:
      return FsError::CrossDevice;
    case kEROFS:
      return FsError::ReadOnly;
    case kENAMETOOLONG:
      return FsError::NameTooLong;
    case kEINVAL:
      return FsError::Invalid;
    case kEBUSY:
    case kETXTBSY:
      return FsError::Busy;
    default:
      return FsError::Other;
  }
}

bool cpath(const uint8_t* path, uint64_t n, RtBuf* buf) {
  if (n == 0) return false;
  for (uint64_t i = 0; i < n; ++i)
    if (path[i] == 0) return false;
  uint64_t start = buf->len;
  if (rt::buf_push_bytes(buf, path, n)) {
    rt::buf_push(buf, 0);
    if (buf->len != start + n + 1) buf->len = start;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Directories and names
// ---------------------------------------------------------------------------

FsStatus mkdir(const uint8_t* path, uint64_t n) {
  CPath c(path, n);
  if (c.error != FsError::None) return fail(c.error);
  int64_t r = mkdir_raw(c);
  return r >= 0 ? ok() : fail(fs_error(r));
}

FsStatus mkdir_all(const uint8_t* path, uint64_t n) {
  while (n > 1 && path[n - 1] == '/') --n;
  // The kernel refuses path strings of 4096 bytes or more before looking
  // anything up, which also bounds the recursion over parents below.
  CPath c(path, n);
  if (c.error != FsError::None) return fail(c.error);
  int64_t r = mkdir_raw(c);
  if (r >= 0) return ok(1);
  if (r == -kEEXIST) return is_dir(path, n) ? ok(0) : fail(FsError::Exists);
  if (r != -kENOENT) return fail(fs_error(r));
  str::Span q = path_parent(path, n);
  if (q.len == 0 || q.len == n) return fail(FsError::NotFound);
  FsStatus e = mkdir_all(q.ptr, q.len);
  if (e.error != FsError::None) return e;
  int64_t r2 = mkdir_raw(c);
  if (r2 >= 0) return ok(1);
  if (r2 == -kEEXIST && is_dir(path, n)) return ok(0);
  return fail(fs_error(r2));
}

int64_t rmdir_c(RtBuf* buf) {
  return win_syscall(rt::SYS_unlinkat, static_cast<uint64_t>(kAtFdcwd), addr(buf->data),
                     kAtRemovedir);
}

FsStatus rename(const uint8_t* from, uint64_t from_n, const uint8_t* to, uint64_t to_n) {
  CPath a(from, from_n);
  if (a.error != FsError::None) return fail(a.error);
  CPath b(to, to_n);
  if (b.error != FsError::None) return fail(b.error);
  int64_t r = win_syscall(rt::SYS_rename, a.a(), b.a());
  return r >= 0 ? ok() : fail(fs_error(r));
}

FsStatus symlink(const uint8_t* target, uint64_t target_n, const uint8_t* link, uint64_t link_n) {
  CPath t(target, target_n);
  if (t.error != FsError::None) return fail(t.error);
  CPath l(link, link_n);
  if (l.error != FsError::None) return fail(l.error);
  int64_t r = win_syscall(rt::SYS_symlinkat, t.a(), static_cast<uint64_t>(kAtFdcwd), l.a());
  return r >= 0 ? ok() : fail(fs_error(r));
}

FsStatus remove(const uint8_t* path, uint64_t n) {
  CPath c(path, n);
  if (c.error != FsError::None) return fail(c.error);
  int64_t r = win_syscall(rt::SYS_unlink, c.a());
  if (r == -kEISDIR || r == -kEPERM) {
    int64_t r2 = rmdir_c(&c.buf);
    if (r2 != -kENOTDIR) r = r2;
  }
  return r >= 0 ? ok() : fail(fs_error(r));
}

FsStatus remove_tree(const uint8_t* path, uint64_t n) {
  FileStat s = lstat(path, n);
  if (s.error != FsError::None) return fail(s.error);
  if (s.kind != FileKind::Directory) return remove(path, n);
  FsStatus e = empty_tree(path, n);
  if (e.error != FsError::None) return e;
  return remove(path, n);
}

// ---------------------------------------------------------------------------
// Status
// ---------------------------------------------------------------------------

FileStat stat_with(const uint8_t* path, uint64_t n, uint64_t flags) {
  FileStat st{};
  CPath c(path, n);
  if (c.error != FsError::None) {
    st.error = c.error;
    return st;
  }
  alignas(8) uint8_t sx[256] = {};
  int64_t r =
      win_syscall(rt::SYS_statx, static_cast<uint64_t>(kAtFdcwd), c.a(), flags, 0x7FF, addr(sx));
  if (r < 0) {
    st.error = fs_error(r);
    return st;
  }
  uint16_t mode;
  uint64_t size;
  int64_t sec;
  uint32_t nsec;
  __builtin_memcpy(&mode, sx + 28, 2);   // stx_mode
  __builtin_memcpy(&size, sx + 40, 8);   // stx_size
  __builtin_memcpy(&sec, sx + 112, 8);   // stx_mtime.tv_sec
  __builtin_memcpy(&nsec, sx + 120, 4);  // stx_mtime.tv_nsec
  st.error = FsError::None;
  switch (mode & 0xF000) {
    case 0x8000:
      st.kind = FileKind::File;
      break;
    case 0x4000:
      st.kind = FileKind::Directory;
      break;
    case 0xA000:
      st.kind = FileKind::Symlink;
      break;
    default:
      st.kind = FileKind::Other;
      break;
  }
  st.perm = mode & 0xFFF;
  st.size = static_cast<int64_t>(size);
  st.mtime_ns = static_cast<int64_t>(static_cast<uint64_t>(sec) * 1000000000u + nsec);
  return st;
}

FileStat stat(const uint8_t* path, uint64_t n) {
  return stat_with(path, n, 0);
}
FileStat lstat(const uint8_t* path, uint64_t n) {
  return stat_with(path, n, kAtSymlinkNofollow);
}

bool exists(const uint8_t* path, uint64_t n) {
  return stat(path, n).error == FsError::None;
}

bool is_dir(const uint8_t* path, uint64_t n) {
  FileStat s = stat(path, n);
  return s.error == FsError::None && s.kind == FileKind::Directory;
}

bool is_file(const uint8_t* path, uint64_t n) {
  FileStat s = stat(path, n);
  return s.error == FsError::None && s.kind == FileKind::File;
}

LinkResult readlink(const uint8_t* path, uint64_t n) {
  CPath c(path, n);
  if (c.error != FsError::None) return LinkResult{c.error, nullptr};
  constexpr uint64_t kMax = 4096;
  auto* buf = static_cast<uint8_t*>(rt::heap_alloc(kMax + 1));
  if (buf == nullptr) return LinkResult{FsError::NoSpace, nullptr};
  int64_t r =
      win_syscall(rt::SYS_readlinkat, static_cast<uint64_t>(kAtFdcwd), c.a(), addr(buf), kMax);
  LinkResult out{FsError::None, nullptr};
  if (r < 0) {
    out.error = fs_error(r);
  } else {
    out.target = rt::str_copy(buf, static_cast<uint64_t>(r));
    if (out.target == nullptr) out.error = FsError::NoSpace;
  }
  rt::heap_free(buf, kMax + 1);
  return out;
}

// ---------------------------------------------------------------------------
// Descriptors
// ---------------------------------------------------------------------------

FdResult open_c(const uint8_t* path, uint64_t n, uint64_t flags, uint64_t mode) {
  CPath c(path, n);
  if (c.error != FsError::None) return FdResult{c.error, -1};
  int64_t r = win_syscall(rt::SYS_open, c.a(), flags, mode);
  if (r < 0) return FdResult{fs_error(r), -1};
  return FdResult{FsError::None, r};
}

FdResult open_read(const uint8_t* path, uint64_t n) {
  return open_c(path, n, kORead, 0);
}
FdResult open_append(const uint8_t* path, uint64_t n) {
  return open_c(path, n, kOAppend, 0644);
}
FdResult open_truncate(const uint8_t* path, uint64_t n) {
  return open_c(path, n, kOTruncate, 0644);
}
FdResult create_excl(const uint8_t* path, uint64_t n, uint32_t mode) {
  return open_c(path, n, kOExcl, mode);
}

CountResult read_fd(int64_t fd, uint8_t* buf, uint64_t n) {
  int64_t r = win_syscall(rt::SYS_read, static_cast<uint64_t>(fd), addr(buf), n);
  if (r < 0) return CountResult{fs_error(r), 0};
  return CountResult{FsError::None, static_cast<uint64_t>(r)};
}

int64_t write_fd(int64_t fd, const uint8_t* data, uint64_t n) {
  return write_loop(fd, data, n);
}

FsStatus write_fd_all(int64_t fd, const uint8_t* data, uint64_t n) {
  int64_t r = write_loop(fd, data, n);
  return r >= 0 ? ok() : fail(fs_error(r));
}

FsStatus sync_fd(int64_t fd) {
  int64_t r = win_syscall(rt::SYS_fsync, static_cast<uint64_t>(fd));
  return r >= 0 ? ok() : fail(fs_error(r));
}

FsStatus fsync_fd(int64_t fd) {
  int64_t r = win_syscall(rt::SYS_fsync, static_cast<uint64_t>(fd));
  win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  return r >= 0 ? ok() : fail(fs_error(r));
}

void close_fd(int64_t fd) {
  win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
}

// ---------------------------------------------------------------------------
// Whole files
// ---------------------------------------------------------------------------

CountResult read_file(const uint8_t* path, uint64_t n, RtBuf* out) {
  FdResult f = open_read(path, n);
  if (f.error != FsError::None) return CountResult{f.error, 0};
  uint64_t count = 0;
  for (;;) {
    if (out->cap - out->len < kReadStep) rt::buf_grow(out, out->len + kReadStep);
    if (out->cap - out->len < kReadStep) {
      close_fd(f.fd);
      return CountResult{FsError::NoSpace, 0};
    }
    int64_t r = win_syscall(rt::SYS_read, static_cast<uint64_t>(f.fd), addr(out->data + out->len),
                            kReadStep);
    if (r < 0) {
      close_fd(f.fd);
      return CountResult{fs_error(r), 0};
    }
    if (r == 0) {
      close_fd(f.fd);
      return CountResult{FsError::None, count};
    }
    out->len += static_cast<uint64_t>(r);
    count += static_cast<uint64_t>(r);
  }
}

CountResult write_mode(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n,
                       uint64_t flags, uint64_t mode) {
  FdResult f = open_c(path, n, flags, mode);
  if (f.error != FsError::None) return CountResult{f.error, 0};
  int64_t r = write_loop(f.fd, data, data_n);
  close_fd(f.fd);
  if (r < 0) return CountResult{fs_error(r), 0};
  return CountResult{FsError::None, data_n};
}

CountResult write_file(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n) {
  return write_mode(path, n, data, data_n, kOTruncate, 0644);
}

CountResult append_file(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n) {
  return write_mode(path, n, data, data_n, kOAppend, 0644);
}

CountResult write_file_mode(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n,
                            uint32_t mode, bool exclusive) {
  return write_mode(path, n, data, data_n, exclusive ? kOExcl : kOTruncate, mode);
}

FsStatus fsync_file(const uint8_t* path, uint64_t n) {
  FdResult f = open_read(path, n);
  if (f.error != FsError::None) return fail(f.error);
  return fsync_fd(f.fd);
}

FsStatus fsync_dir(const uint8_t* path, uint64_t n) {
  return fsync_file(path, n);
}

rt::GcStr* temp_name_for(const uint8_t* path, uint64_t n) {
  ++g_temp_counter;
  RtBuf b;
  rt::buf_new(&b);
  rt::buf_push_bytes(&b, path, n);
  rt::buf_push_bytes(&b, ".tmp-", 5);
  rt::buf_push_dec_u64(&b, static_cast<uint64_t>(win_syscall(rt::SYS_getpid)));
  rt::buf_push(&b, '-');
  rt::buf_push_dec_u64(&b, g_temp_counter);
  rt::GcStr* s = rt::str_copy(b.data, b.len);
  rt::buf_free(&b);
  return s;
}

FsStatus write_atomic_mode(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n,
                           uint32_t mode) {
  {
    // Refuse a bad target before anything is created next to it.
    CPath target(path, n);
    if (target.error != FsError::None) return fail(target.error);
  }
  rt::GcStr* t = temp_name_for(path, n);
  if (t == nullptr) return fail(FsError::NoSpace);
  FdResult f = open_c(t->bytes, t->len, kOExcl, mode);
  if (f.error != FsError::None) return fail(f.error);
  int64_t s = write_loop(f.fd, data, data_n);
  if (s >= 0) s = win_syscall(rt::SYS_fsync, static_cast<uint64_t>(f.fd));
  int64_t c = win_syscall(rt::SYS_close, static_cast<uint64_t>(f.fd));
  if (s < 0 || c < 0) {
    FsError err = fs_error(s < 0 ? s : c);
    remove(t->bytes, t->len);
    return fail(err);
  }
  FsStatus rn = rename(t->bytes, t->len, path, n);
  if (rn.error != FsError::None) {
    int64_t noted = g_last_errno;
    remove(t->bytes, t->len);
    return fail(fs_error(-noted));
  }
  str::Span d = path_parent(path, n);
  if (d.len == 0) d = str::Span{reinterpret_cast<const uint8_t*>("."), 1};
  return fsync_dir(d.ptr, d.len);
}

FsStatus write_atomic(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n) {
  return write_atomic_mode(path, n, data, data_n, 0644);
}

// ---------------------------------------------------------------------------
// Metadata
// ---------------------------------------------------------------------------

FsStatus set_mtime(const uint8_t* path, uint64_t n, int64_t seconds, bool follow) {
  CPath c(path, n);
  if (c.error != FsError::None) return fail(c.error);
  constexpr int64_t kUtimeOmit = (int64_t{1} << 30) - 2;
  int64_t times[4] = {0, kUtimeOmit, seconds, 0};
  int64_t r = win_syscall(rt::SYS_utimensat, static_cast<uint64_t>(kAtFdcwd), c.a(), addr(times),
                          follow ? 0 : kAtSymlinkNofollow);
  return r >= 0 ? ok() : fail(fs_error(r));
}

FsStatus chmod(const uint8_t* path, uint64_t n, uint32_t mode) {
  CPath c(path, n);
  if (c.error != FsError::None) return fail(c.error);
  int64_t r = win_syscall(rt::SYS_chmod, c.a(), mode & 0xFFF);
  return r >= 0 ? ok() : fail(fs_error(r));
}

// ---------------------------------------------------------------------------
// Pure path functions
// ---------------------------------------------------------------------------

rt::GcStr* temp_dir() {
  return rt::str_copy("/tmp", 4);
}

rt::GcStr* path_join(const uint8_t* a, uint64_t a_n, const uint8_t* b, uint64_t b_n) {
  if (a_n == 0 || (b_n > 0 && b[0] == '/')) return rt::str_copy(b, b_n);
  if (a[a_n - 1] == '/') return rt::str_concat(a, a_n, b, b_n);
  RtBuf t;
  rt::buf_new(&t);
  rt::buf_push_bytes(&t, a, a_n);
  rt::buf_push(&t, '/');
  rt::buf_push_bytes(&t, b, b_n);
  rt::GcStr* s = t.len == a_n + 1 + b_n ? rt::str_copy(t.data, t.len) : nullptr;
  rt::buf_free(&t);
  return s;
}

str::Span path_parent(const uint8_t* path, uint64_t n) {
  while (n > 1 && path[n - 1] == '/') --n;
  uint64_t i = n;
  while (i > 0 && path[i - 1] != '/') --i;
  if (i == 0) return str::Span{path, 0};
  while (i > 1 && path[i - 1] == '/') --i;
  return str::Span{path, i};
}

str::Span path_name(const uint8_t* path, uint64_t n) {
  while (n > 1 && path[n - 1] == '/') --n;
  uint64_t i = n;
  while (i > 0 && path[i - 1] != '/') --i;
  return str::Span{path + i, n - i};
}

}  // namespace fs
