// The file-system layer: thin wrappers over Linux system calls with one error
// model (FsError), NUL-terminated copies of every path argument, and a few
// pure path-string functions. Paths are byte strings (pointer, length); they
// are neither normalised nor converted, and relative paths are taken from the
// process's working directory. Every descriptor opened here is close-on-exec.
#pragma once

#include <cstdint>

#include "lib/gc/heap.h"
#include "lib/gc/rt.h"
#include "std/text/str.h"

namespace fs {

// The error of every operation.
enum class FsError : int32_t {
  None = 0,
  NotFound = 1,          // ENOENT
  Exists = 2,            // EEXIST
  PermissionDenied = 3,  // EACCES, EPERM
  NotADirectory = 4,     // ENOTDIR
  IsADirectory = 5,      // EISDIR
  NotEmpty = 6,          // ENOTEMPTY
  NoSpace = 7,           // ENOSPC, EDQUOT, a write of 0 bytes, a buffer that cannot grow
  CrossDevice = 8,       // EXDEV
  ReadOnly = 9,          // EROFS
  NameTooLong = 10,      // ENAMETOOLONG
  Invalid = 11,          // EINVAL, an empty path or one holding a NUL byte
  Busy = 12,             // EBUSY, ETXTBSY
  Other = 13,            // every other number
};

enum class FileKind : uint8_t { Other = 0, File = 1, Directory = 2, Symlink = 3 };

// error None and done 1 on success (mkdir_all: done 0 when the directory
// was already there); a failure carries its error and done 0.
struct FsStatus {
  FsError error;
  uint8_t done;
};

struct FdResult {
  FsError error;
  int64_t fd;
};

struct CountResult {
  FsError error;
  uint64_t count;
};

struct LinkResult {
  FsError error;
  rt::GcStr* target;  // a new collected string on success
};

// On failure only `error` is written.
struct FileStat {
  FsError error;
  FileKind kind;
  uint32_t perm;  // mode & 0xFFF
  int64_t size;
  int64_t mtime_ns;  // since 1970-01-01 UTC
};

// Error model.
// The positive Linux error number of the most recent failure that went
// through fs_error (process-wide, 0 at start).
int64_t last_errno();
// Records -r in last_errno and maps it to an FsError.
FsError fs_error(int64_t r);
// Appends the path and a NUL to buf; false (nothing appended) for an empty
// path or one holding a NUL byte.
bool cpath(const uint8_t* path, uint64_t n, rt::RtBuf* buf);

// Directories and names.
FsStatus mkdir(const uint8_t* path, uint64_t n);
FsStatus mkdir_all(const uint8_t* path, uint64_t n);
// unlinkat(AT_FDCWD, buf, AT_REMOVEDIR) on a NUL-terminated path; the raw
// result.
int64_t rmdir_c(rt::RtBuf* buf);
FsStatus rename(const uint8_t* from, uint64_t from_n, const uint8_t* to, uint64_t to_n);
// Creates `link` pointing at `target`.
FsStatus symlink(const uint8_t* target, uint64_t target_n, const uint8_t* link, uint64_t link_n);
// Removes a file, a symbolic link or an empty directory.
FsStatus remove(const uint8_t* path, uint64_t n);
// Removes a directory tree without following symbolic links.
FsStatus remove_tree(const uint8_t* path, uint64_t n);

// Status. flags 0 follows a final symbolic link, 0x100 does not.
FileStat stat_with(const uint8_t* path, uint64_t n, uint64_t flags);
FileStat stat(const uint8_t* path, uint64_t n);
FileStat lstat(const uint8_t* path, uint64_t n);
bool exists(const uint8_t* path, uint64_t n);
bool is_dir(const uint8_t* path, uint64_t n);
bool is_file(const uint8_t* path, uint64_t n);
// The link's target, cut to 4096 bytes.
LinkResult readlink(const uint8_t* path, uint64_t n);

// Descriptors; the caller owns what the opens return.
FdResult open_c(const uint8_t* path, uint64_t n, uint64_t flags, uint64_t mode);
FdResult open_read(const uint8_t* path, uint64_t n);
FdResult open_append(const uint8_t* path, uint64_t n);
FdResult open_truncate(const uint8_t* path, uint64_t n);
FdResult create_excl(const uint8_t* path, uint64_t n, uint32_t mode);
// One read; count 0 is end of file.
CountResult read_fd(int64_t fd, uint8_t* buf, uint64_t n);
// Writes all n bytes; 0, or the negative error number of the failing write
// (-28 when a write reports 0 bytes).
int64_t write_fd(int64_t fd, const uint8_t* data, uint64_t n);
FsStatus write_fd_all(int64_t fd, const uint8_t* data, uint64_t n);
FsStatus sync_fd(int64_t fd);
// fsync, then close whatever fsync returned; the result is fsync's.
FsStatus fsync_fd(int64_t fd);
void close_fd(int64_t fd);

// Whole files.
// Appends the whole file to out; count = the bytes appended by this call.
CountResult read_file(const uint8_t* path, uint64_t n, rt::RtBuf* out);
CountResult write_mode(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n,
                       uint64_t flags, uint64_t mode);
CountResult write_file(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n);
CountResult append_file(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n);
CountResult write_file_mode(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n,
                            uint32_t mode, bool exclusive);
FsStatus fsync_file(const uint8_t* path, uint64_t n);
FsStatus fsync_dir(const uint8_t* path, uint64_t n);
// path + ".tmp-" + process id + "-" + a process-wide counter (1 first).
rt::GcStr* temp_name_for(const uint8_t* path, uint64_t n);
// Writes a temporary file next to path, syncs it, renames it over path and
// syncs the directory: readers see the old content or the whole new one.
FsStatus write_atomic_mode(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n,
                           uint32_t mode);
FsStatus write_atomic(const uint8_t* path, uint64_t n, const uint8_t* data, uint64_t data_n);

// Metadata.
FsStatus set_mtime(const uint8_t* path, uint64_t n, int64_t seconds, bool follow);
FsStatus chmod(const uint8_t* path, uint64_t n, uint32_t mode);

// Pure path functions.
rt::GcStr* temp_dir();
// b when a is empty or b is absolute; else a + "/" + b (one slash).
rt::GcStr* path_join(const uint8_t* a, uint64_t a_n, const uint8_t* b, uint64_t b_n);
// The path without its last component and the slashes before it (a leading
// "/" stays); empty when there is no slash.
str::Span path_parent(const uint8_t* path, uint64_t n);
// The last component without trailing slashes.
str::Span path_name(const uint8_t* path, uint64_t n);

}  // namespace fs
