// The file-system layer against a scratch directory of its own.
// The engine's headers come first: system headers that gtest pulls in define
// SYS_* macros that would clash with the runtime's call-number names.
#include "std/sys/fs.h"
#include "support/std_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std_support;
using fs::FileKind;
using fs::FsError;

std::string S(const rt::GcStr* g) {
  return g == nullptr ? std::string("<null>") : std::string(reinterpret_cast<const char*>(g->bytes), g->len);
}
std::string S(str::Span s) { return std::string(reinterpret_cast<const char*>(s.ptr), s.len); }

void put(const std::string& path, const std::string& content) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

std::string slurp(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename());
  return out;
}

bool lexists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// A mode as the process's umask lets files be created with it.
uint32_t masked(uint32_t mode) {
  mode_t m = umask(0);
  umask(m);
  return mode & ~static_cast<uint32_t>(m);
}

bool cloexec(int64_t fd) { return (fcntl(static_cast<int>(fd), F_GETFD) & FD_CLOEXEC) != 0; }

TEST(FsPaths, JoinParentAndName) {
  struct Join {
    const char *a, *b, *want;
  } joins[] = {
      {"a", "/b", "/b"}, {"a/", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a/"},
      {"a", "b", "a/b"}, {"/", "b", "/b"},   {"", "", ""},
  };
  for (const auto& j : joins) {
    std::string a = j.a, b = j.b;
    EXPECT_EQ(S(fs::path_join(U(a), a.size(), U(b), b.size())), j.want) << a << " + " << b;
  }
  struct Part {
    const char *path, *parent, *name;
  } parts[] = {
      {"/a/b", "/a", "b"}, {"/a", "/", "a"},     {"/", "/", ""},       {"a/b/", "a", "b"},
      {"a//b", "a", "b"},  {"a", "", "a"},       {"", "", ""},         {"/a/b/", "/a", "b"},
      {"abc", "", "abc"},  {"//a", "/", "a"},    {"a/b//", "a", "b"},  {"///", "/", ""},
  };
  for (const auto& p : parts) {
    std::string s = p.path;
    str::Span parent = fs::path_parent(U(s), s.size());
    str::Span name = fs::path_name(U(s), s.size());
    EXPECT_EQ(S(parent), p.parent) << "parent of '" << s << "'";
    EXPECT_EQ(S(name), p.name) << "name of '" << s << "'";
    // Both are views into the argument, not copies.
    if (parent.len > 0) {
      EXPECT_EQ(parent.ptr, U(s));
    }
  }
  EXPECT_EQ(S(fs::temp_dir()), "/tmp");
}

TEST(FsErrors, LinuxNumbersMapAndAreRecorded) {
  struct Case {
    int64_t errno_value;
    FsError want;
  } cases[] = {
      {2, FsError::NotFound},        {17, FsError::Exists},       {13, FsError::PermissionDenied},
      {1, FsError::PermissionDenied}, {20, FsError::NotADirectory}, {21, FsError::IsADirectory},
      {39, FsError::NotEmpty},       {28, FsError::NoSpace},       {122, FsError::NoSpace},
      {18, FsError::CrossDevice},    {30, FsError::ReadOnly},      {36, FsError::NameTooLong},
      {22, FsError::Invalid},        {16, FsError::Busy},          {26, FsError::Busy},
      {38, FsError::Other},          {5, FsError::Other},          {4095, FsError::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::fs_error(-c.errno_value), c.want) << c.errno_value;
    EXPECT_EQ(fs::last_errno(), c.errno_value);
  }
}

TEST(FsErrors, BadPathsAreRefusedBeforeTheKernel) {
  fs::fs_error(-5);  // a known last_errno
  std::string with_nul("a\0b", 3);
  for (const std::string& p : {std::string(), with_nul}) {
    EXPECT_EQ(fs::mkdir(U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::mkdir_all(U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::remove(U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::remove_tree(U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::stat(U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::readlink(U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::open_read(U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::write_file(U(p), p.size(), U(p), 0).error, FsError::Invalid);
    EXPECT_EQ(fs::write_atomic(U(p), p.size(), U(p), 0).error, FsError::Invalid);
    EXPECT_EQ(fs::rename(U(p), p.size(), U(p), p.size()).error, FsError::Invalid);
    EXPECT_EQ(fs::set_mtime(U(p), p.size(), 0, true).error, FsError::Invalid);
    EXPECT_EQ(fs::chmod(U(p), p.size(), 0644).error, FsError::Invalid);
    EXPECT_FALSE(fs::exists(U(p), p.size()));
  }
  EXPECT_EQ(fs::last_errno(), 5);

  rt::RtBuf b;
  rt::buf_new(&b);
  EXPECT_FALSE(fs::cpath(U(with_nul), with_nul.size(), &b));
  EXPECT_FALSE(fs::cpath(U(with_nul), 0, &b));
  EXPECT_EQ(b.len, 0u);
  std::string ok = "x/y";
  EXPECT_TRUE(fs::cpath(U(ok), ok.size(), &b));
  ASSERT_EQ(b.len, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), 4), std::string("x/y\0", 4));
  rt::buf_free(&b);
}

TEST(FsDirs, MkdirAllCreatesParentsOnce) {
  Scratch t;
  std::string p = t.at("a/b/c/");
  fs::FsStatus s = fs::mkdir_all(U(p), p.size());
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.done, 1);
  EXPECT_TRUE(fs::is_dir(U(t.at("a/b/c")), t.at("a/b/c").size()));
  s = fs::mkdir_all(U(p), p.size());
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.done, 0);
  s = fs::mkdir_all(U(std::string("/")), 1);
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.done, 0);

  put(t.at("file"), "x");
  std::string under_file = t.at("file/sub/deeper");
  EXPECT_EQ(fs::mkdir_all(U(under_file), under_file.size()).error, FsError::NotADirectory);
  std::string at_file = t.at("file");
  EXPECT_EQ(fs::mkdir_all(U(at_file), at_file.size()).error, FsError::Exists);

  std::string mkdir_existing = t.at("a");
  fs::FsStatus m = fs::mkdir(U(mkdir_existing), mkdir_existing.size());
  EXPECT_EQ(m.error, FsError::Exists);
  EXPECT_EQ(fs::last_errno(), 17);
}

TEST(FsDirs, RemoveFilesLinksAndEmptyDirectories) {
  Scratch t;
  ASSERT_EQ(::mkdir(t.at("empty").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(t.at("full").c_str(), 0755), 0);
  put(t.at("full/f"), "1");
  ASSERT_EQ(::symlink(t.at("full").c_str(), t.at("link").c_str()), 0);
  put(t.at("file"), "1");
  auto rm = [](const std::string& p) { return fs::remove(U(p), p.size()); };

  EXPECT_EQ(rm(t.at("empty")).error, FsError::None);
  EXPECT_FALSE(lexists(t.at("empty")));
  EXPECT_EQ(rm(t.at("full")).error, FsError::NotEmpty);
  EXPECT_EQ(fs::last_errno(), 39);
  fs::FsStatus s = rm(t.at("link"));
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.done, 1);
  EXPECT_FALSE(lexists(t.at("link")));
  EXPECT_TRUE(lexists(t.at("full/f")));
  EXPECT_EQ(rm(t.at("file")).error, FsError::None);
  EXPECT_EQ(rm(t.at("file")).error, FsError::NotFound);
  EXPECT_EQ(fs::last_errno(), 2);
}

TEST(FsDirs, RemoveTreeRemovesEverythingButFollowsNoLink) {
  Scratch t;
  Scratch outside;
  put(outside.at("keep"), "precious");
  std::string root = t.at("tree");
  std::string deep = root;
  for (int i = 0; i < 40; ++i) deep += "/d" + std::to_string(i);
  ASSERT_EQ(fs::mkdir_all(U(deep), deep.size()).error, FsError::None);
  for (int i = 0; i < 150; ++i) put(root + "/f" + std::to_string(i) + std::string(60, 'x'), "data");
  put(deep + "/leaf", "leaf");
  ASSERT_EQ(::symlink(outside.dir.c_str(), (root + "/d0/to_outside").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent/target", (root + "/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0644), 0);

  fs::FsStatus s = fs::remove_tree(U(root), root.size());
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.done, 1);
  EXPECT_FALSE(lexists(root));
  EXPECT_EQ(slurp(outside.at("keep")), "precious");

  // A link given as the tree itself: only the link goes.
  std::string link = t.at("link");
  ASSERT_EQ(::symlink(outside.dir.c_str(), link.c_str()), 0);
  EXPECT_EQ(fs::remove_tree(U(link), link.size()).error, FsError::None);
  EXPECT_FALSE(lexists(link));
  EXPECT_EQ(slurp(outside.at("keep")), "precious");

  // A trailing slash on the tree's path still removes it.
  std::string slashed = t.at("s/");
  ASSERT_EQ(fs::mkdir_all(U(slashed + "x"), slashed.size() + 1).error, FsError::None);
  EXPECT_EQ(fs::remove_tree(U(slashed), slashed.size()).error, FsError::None);
  EXPECT_FALSE(lexists(t.at("s")));

  std::string missing = t.at("missing");
  EXPECT_EQ(fs::remove_tree(U(missing), missing.size()).error, FsError::NotFound);
  std::string plain = t.at("plain");
  put(plain, "p");
  EXPECT_EQ(fs::remove_tree(U(plain), plain.size()).error, FsError::None);
  EXPECT_FALSE(lexists(plain));
}

// Deeper than any path can name: 3,000 levels make paths of over 6 KB
// inside the tree, beyond the kernel's 4 KB for one path.
TEST(FsDirs, RemoveTreeHasNoDepthLimit) {
  Scratch t;
  std::string root = t.at("deep");
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 3000; ++i) {
    if (i % 100 == 0) {
      int f = ::openat(fd, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(f, 0);
      ::close(f);
      ASSERT_EQ(::symlinkat("..", fd, "up"), 0);  // a link to follow nowhere
    }
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << i;
    int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    ASSERT_GE(next, 0) << i;
    fd = next;
  }
  ::close(fd);
  fs::FsStatus s = fs::remove_tree(U(root), root.size());
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.done, 1);
  EXPECT_FALSE(lexists(root));
  EXPECT_TRUE(lexists(t.dir));
}

TEST(FsDirs, RemoveTreeStopsAtTheFirstChildItCannotRemove) {
  // The kernel refuses every removal under /proc, to root as well: the walk
  // stops at the first entry with that call's error and removes nothing.
  std::string proc = "/proc/self/fd";
  fs::FsStatus s = fs::remove_tree(U(proc), proc.size());
  EXPECT_EQ(s.error, FsError::PermissionDenied);
  EXPECT_TRUE(fs::last_errno() == 1 || fs::last_errno() == 13) << fs::last_errno();
  EXPECT_TRUE(lexists("/proc/self/fd/0"));
}

TEST(FsDirs, RemoveTreeStopsAtADirectoryItCannotEmpty) {
  if (geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  Scratch t;
  std::string root = t.at("tree");
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/locked").c_str(), 0755), 0);
  put(root + "/locked/f", "x");
  ASSERT_EQ(::chmod((root + "/locked").c_str(), 0555), 0);
  fs::FsStatus s = fs::remove_tree(U(root), root.size());
  EXPECT_EQ(s.error, FsError::PermissionDenied);
  EXPECT_TRUE(lexists(root + "/locked/f"));
  ::chmod((root + "/locked").c_str(), 0755);
}

TEST(FsStat, KindsPermissionsSizesAndTimes) {
  Scratch t;
  std::string f = t.at("f");
  put(f, "hello");
  ASSERT_EQ(fs::chmod(U(f), f.size(), 0174755).error, FsError::None);  // high bits dropped
  fs::FileStat s = fs::stat(U(f), f.size());
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.kind, FileKind::File);
  EXPECT_EQ(s.perm, 0x9EDu);  // 4755
  EXPECT_EQ(s.size, 5);

  struct timespec ts[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), ts, 0), 0);
  EXPECT_EQ(fs::stat(U(f), f.size()).mtime_ns, 1700000000123456789LL);
  ASSERT_EQ(fs::set_mtime(U(f), f.size(), 1600000000, true).error, FsError::None);
  EXPECT_EQ(fs::stat(U(f), f.size()).mtime_ns, 1600000000000000000LL);

  std::string link = t.at("link");
  ASSERT_EQ(fs::symlink(U(f), f.size(), U(link), link.size()).error, FsError::None);
  EXPECT_EQ(fs::stat(U(link), link.size()).kind, FileKind::File);
  EXPECT_EQ(fs::lstat(U(link), link.size()).kind, FileKind::Symlink);
  // Not following the link changes the link's own time only.
  ASSERT_EQ(fs::set_mtime(U(link), link.size(), 1500000000, false).error, FsError::None);
  EXPECT_EQ(fs::lstat(U(link), link.size()).mtime_ns, 1500000000000000000LL);
  EXPECT_EQ(fs::stat(U(link), link.size()).mtime_ns, 1600000000000000000LL);

  std::string dangling = t.at("dangling");
  ASSERT_EQ(::symlink(t.at("nowhere").c_str(), dangling.c_str()), 0);
  EXPECT_FALSE(fs::exists(U(dangling), dangling.size()));
  EXPECT_EQ(fs::lstat(U(dangling), dangling.size()).kind, FileKind::Symlink);
  EXPECT_EQ(fs::stat(U(dangling), dangling.size()).error, FsError::NotFound);

  EXPECT_TRUE(fs::is_dir(U(t.dir), t.dir.size()));
  EXPECT_FALSE(fs::is_file(U(t.dir), t.dir.size()));
  EXPECT_TRUE(fs::is_file(U(f), f.size()));
  std::string devnull = "/dev/null";
  EXPECT_EQ(fs::stat(U(devnull), devnull.size()).kind, FileKind::Other);
  EXPECT_TRUE(fs::exists(U(devnull), devnull.size()));
  EXPECT_FALSE(fs::is_file(U(devnull), devnull.size()));
  std::string through_file = f + "/x";
  EXPECT_EQ(fs::stat(U(through_file), through_file.size()).error, FsError::NotADirectory);
}

TEST(FsStat, ReadlinkReturnsTheTarget) {
  Scratch t;
  std::string link = t.at("l");
  std::string target = "some/relative/../target";
  ASSERT_EQ(fs::symlink(U(target), target.size(), U(link), link.size()).error, FsError::None);
  fs::LinkResult r = fs::readlink(U(link), link.size());
  EXPECT_EQ(r.error, FsError::None);
  EXPECT_EQ(S(r.target), target);

  // The longest target Linux stores comes back whole.
  std::string longlink = t.at("long");
  std::string longtarget(4095, 'a');
  ASSERT_EQ(::symlink(longtarget.c_str(), longlink.c_str()), 0);
  r = fs::readlink(U(longlink), longlink.size());
  EXPECT_EQ(r.error, FsError::None);
  EXPECT_EQ(S(r.target), longtarget);

  std::string notlink = t.dir;
  EXPECT_EQ(fs::readlink(U(notlink), notlink.size()).error, FsError::Invalid);
  std::string missing = t.at("missing");
  EXPECT_EQ(fs::readlink(U(missing), missing.size()).error, FsError::NotFound);
}

TEST(FsDescriptors, OpensAreCloseOnExecAndReportErrors) {
  Scratch t;
  std::string f = t.at("f");
  fs::FdResult w = fs::open_truncate(U(f), f.size());
  ASSERT_EQ(w.error, FsError::None);
  EXPECT_TRUE(cloexec(w.fd));
  EXPECT_EQ(fs::write_fd(w.fd, U(std::string("abc")), 3), 0);
  EXPECT_EQ(fs::write_fd(w.fd, nullptr, 0), 0);
  EXPECT_EQ(fs::sync_fd(w.fd).error, FsError::None);
  fs::close_fd(w.fd);

  fs::FdResult a = fs::open_append(U(f), f.size());
  ASSERT_EQ(a.error, FsError::None);
  EXPECT_TRUE(cloexec(a.fd));
  EXPECT_EQ(fs::write_fd_all(a.fd, U(std::string("def")), 3).error, FsError::None);
  fs::FsStatus fsync_closed = fs::fsync_fd(a.fd);
  EXPECT_EQ(fsync_closed.error, FsError::None);
  EXPECT_EQ(fcntl(static_cast<int>(a.fd), F_GETFD), -1);  // closed
  EXPECT_EQ(slurp(f), "abcdef");

  fs::FdResult r = fs::open_read(U(f), f.size());
  ASSERT_EQ(r.error, FsError::None);
  EXPECT_TRUE(cloexec(r.fd));
  uint8_t buf[4];
  fs::CountResult c = fs::read_fd(r.fd, buf, 4);
  EXPECT_EQ(c.error, FsError::None);
  EXPECT_EQ(c.count, 4u);
  c = fs::read_fd(r.fd, buf, 4);
  EXPECT_EQ(c.count, 2u);
  c = fs::read_fd(r.fd, buf, 4);
  EXPECT_EQ(c.error, FsError::None);
  EXPECT_EQ(c.count, 0u);
  // Writing to a read-only descriptor fails with the raw number.
  EXPECT_EQ(fs::write_fd(r.fd, buf, 1), -9);
  EXPECT_EQ(fs::write_fd_all(r.fd, buf, 1).error, FsError::Other);
  EXPECT_EQ(fs::last_errno(), 9);
  fs::close_fd(r.fd);
  EXPECT_EQ(fs::read_fd(r.fd, buf, 1).error, FsError::Other);

  fs::FdResult e = fs::create_excl(U(f), f.size(), 0600);
  EXPECT_EQ(e.error, FsError::Exists);
  std::string fresh = t.at("fresh");
  e = fs::create_excl(U(fresh), fresh.size(), 0600);
  ASSERT_EQ(e.error, FsError::None);
  EXPECT_TRUE(cloexec(e.fd));
  fs::close_fd(e.fd);
  EXPECT_EQ(fs::stat(U(fresh), fresh.size()).perm, masked(0600));

  std::string missing = t.at("no/such");
  EXPECT_EQ(fs::open_read(U(missing), missing.size()).error, FsError::NotFound);

  // A full device reports no space.
  std::string full = "/dev/full";
  fs::FdResult df = fs::open_c(U(full), full.size(), 0x80001, 0);
  if (df.error == FsError::None) {
    EXPECT_EQ(fs::write_fd(df.fd, U(f), 1), -28);
    EXPECT_EQ(fs::write_fd_all(df.fd, U(f), 1).error, FsError::NoSpace);
    fs::close_fd(df.fd);
  }
}

TEST(FsWholeFiles, ReadAppendsAndWriteModes) {
  Scratch t;
  std::string f = t.at("big");
  std::string content;
  for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>('a' + i % 26));
  fs::CountResult w = fs::write_file(U(f), f.size(), U(content), content.size());
  EXPECT_EQ(w.error, FsError::None);
  EXPECT_EQ(w.count, content.size());

  rt::RtBuf out;
  rt::buf_new(&out);
  rt::buf_push_bytes(&out, "head:", 5);
  fs::CountResult r = fs::read_file(U(f), f.size(), &out);
  EXPECT_EQ(r.error, FsError::None);
  EXPECT_EQ(r.count, content.size());
  ASSERT_EQ(out.len, content.size() + 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len), "head:" + content);

  std::string empty = t.at("empty");
  put(empty, "");
  r = fs::read_file(U(empty), empty.size(), &out);
  EXPECT_EQ(r.error, FsError::None);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(out.len, content.size() + 5);
  r = fs::read_file(U(t.dir), t.dir.size(), &out);
  EXPECT_EQ(r.error, FsError::IsADirectory);
  std::string missing = t.at("missing");
  EXPECT_EQ(fs::read_file(U(missing), missing.size(), &out).error, FsError::NotFound);
  rt::buf_free(&out);

  std::string g = t.at("g");
  EXPECT_EQ(fs::append_file(U(g), g.size(), U(std::string("one")), 3).error, FsError::None);
  EXPECT_EQ(fs::append_file(U(g), g.size(), U(std::string("two")), 3).error, FsError::None);
  EXPECT_EQ(slurp(g), "onetwo");
  EXPECT_EQ(fs::write_file(U(g), g.size(), U(std::string("3")), 1).count, 1u);
  EXPECT_EQ(slurp(g), "3");
  EXPECT_EQ(fs::write_file_mode(U(g), g.size(), U(std::string("x")), 1, 0600, true).error,
            FsError::Exists);
  EXPECT_EQ(slurp(g), "3");
  std::string h = t.at("h");
  EXPECT_EQ(fs::write_file_mode(U(h), h.size(), U(std::string("x")), 1, 0640, true).error,
            FsError::None);
  EXPECT_EQ(fs::stat(U(h), h.size()).perm, masked(0640));
  EXPECT_EQ(fs::write_file_mode(U(h), h.size(), U(std::string("yz")), 2, 0640, false).count, 2u);
  EXPECT_EQ(slurp(h), "yz");

  EXPECT_EQ(fs::fsync_file(U(h), h.size()).error, FsError::None);
  EXPECT_EQ(fs::fsync_dir(U(t.dir), t.dir.size()).error, FsError::None);
  EXPECT_EQ(fs::fsync_dir(U(missing), missing.size()).error, FsError::NotFound);

  std::string a = t.at("a"), b = t.at("b");
  put(a, "A");
  put(b, "B");
  EXPECT_EQ(fs::rename(U(a), a.size(), U(b), b.size()).error, FsError::None);
  EXPECT_EQ(slurp(b), "A");
  EXPECT_FALSE(lexists(a));
  EXPECT_EQ(fs::rename(U(a), a.size(), U(b), b.size()).error, FsError::NotFound);
}

TEST(FsAtomic, TempNamesCountUpWithTheProcessId) {
  std::string p = "data.json";
  std::string one = S(fs::temp_name_for(U(p), p.size()));
  std::string other = "x";
  std::string two = S(fs::temp_name_for(U(other), other.size()));
  std::string prefix = "data.json.tmp-" + std::to_string(getpid()) + "-";
  ASSERT_EQ(one.compare(0, prefix.size(), prefix), 0) << one;
  uint64_t k = std::stoull(one.substr(prefix.size()));
  EXPECT_GE(k, 1u);
  EXPECT_EQ(two, "x.tmp-" + std::to_string(getpid()) + "-" + std::to_string(k + 1));
}

TEST(FsAtomic, ReplacesWholeAndLeavesNoTemporary) {
  Scratch t;
  std::string f = t.at("state.json");
  std::string v1 = "version one";
  fs::FsStatus s = fs::write_atomic(U(f), f.size(), U(v1), v1.size());
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(s.done, 1);
  EXPECT_EQ(slurp(f), v1);
  EXPECT_EQ(fs::stat(U(f), f.size()).perm, masked(0644));
  std::string v2(100000, 'z');
  s = fs::write_atomic_mode(U(f), f.size(), U(v2), v2.size(), 0600);
  EXPECT_EQ(s.error, FsError::None);
  EXPECT_EQ(slurp(f), v2);
  EXPECT_EQ(fs::stat(U(f), f.size()).perm, masked(0600));
  EXPECT_EQ(names_in(t.dir), std::set<std::string>{"state.json"});

  // A relative path with no directory part syncs ".".
  std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(t.dir);
  std::string rel = "rel.txt";
  EXPECT_EQ(fs::write_atomic(U(rel), rel.size(), U(v1), v1.size()).error, FsError::None);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(slurp(t.at("rel.txt")), v1);
}

TEST(FsAtomic, ExistingTemporaryIsRefusedAndBothFilesKept) {
  Scratch t;
  std::string f = t.at("f");
  put(f, "old");
  // The next temporary name is predictable: pid and the following counter.
  std::string probe = S(fs::temp_name_for(U(f), f.size()));
  std::string stem = probe.substr(0, probe.rfind('-') + 1);
  uint64_t k = std::stoull(probe.substr(probe.rfind('-') + 1));
  std::string next = stem + std::to_string(k + 1);
  put(next, "left over");
  std::string data = "new";
  EXPECT_EQ(fs::write_atomic(U(f), f.size(), U(data), data.size()).error, FsError::Exists);
  EXPECT_EQ(slurp(f), "old");
  EXPECT_EQ(slurp(next), "left over");
}

TEST(FsAtomic, FailuresLeaveNoTemporaryBehind) {
  Scratch t;
  std::string data = "payload";
  std::string nodir = t.at("missing/f");
  EXPECT_EQ(fs::write_atomic(U(nodir), nodir.size(), U(data), data.size()).error,
            FsError::NotFound);
  // The rename fails over a non-empty directory: its own error is reported
  // and the temporary is removed.
  std::string target = t.at("occupied");
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  put(target + "/inside", "x");
  EXPECT_EQ(fs::write_atomic(U(target), target.size(), U(data), data.size()).error,
            FsError::IsADirectory);
  EXPECT_EQ(fs::last_errno(), 21);
  EXPECT_EQ(names_in(t.dir), std::set<std::string>{"occupied"});
  EXPECT_EQ(slurp(target + "/inside"), "x");
}

}  // namespace
