// Directory iteration over scratch directories.
// The engine's headers come first: system headers that gtest pulls in define
// SYS_* macros that would clash with the runtime's call-number names.
#include "std/sys/dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/std_support.h"

namespace {

using namespace std_support;

void touch(const std::string& p) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << p;
  ::close(fd);
}

// name -> (times seen, last kind)
std::map<std::string, std::pair<int, uint8_t>> list(const std::string& path) {
  std::map<std::string, std::pair<int, uint8_t>> out;
  dir::DirIter it = dir::open(U(path), path.size());
  while (dir::next(&it)) {
    auto& e = out[std::string(reinterpret_cast<const char*>(it.name.ptr), it.name.len)];
    ++e.first;
    e.second = it.kind;
  }
  dir::close(&it);
  return out;
}

TEST(Dir, ListsEveryEntryOnceWithItsType) {
  Scratch t;
  touch(t.at("file"));
  ASSERT_EQ(::mkdir(t.at("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("file", t.at("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(t.at("fifo").c_str(), 0644), 0);
  touch(t.at(".hidden"));
  touch(t.at("..."));
  auto got = list(t.dir);
  ASSERT_EQ(got.size(), 6u);
  struct Want {
    const char* name;
    uint8_t kind;
  } wants[] = {{"file", 8}, {"sub", 4}, {"link", 10}, {"fifo", 1}, {".hidden", 8}, {"...", 8}};
  for (const auto& w : wants) {
    ASSERT_TRUE(got.count(w.name)) << w.name;
    EXPECT_EQ(got[w.name].first, 1) << w.name;
    // 0 where the file system does not report types.
    EXPECT_TRUE(got[w.name].second == w.kind || got[w.name].second == 0) << w.name;
  }
  EXPECT_FALSE(got.count("."));
  EXPECT_FALSE(got.count(".."));
}

TEST(Dir, EmptyDirectoryAndEndOfListing) {
  Scratch t;
  dir::DirIter it = dir::open(U(t.dir), t.dir.size());
  ASSERT_TRUE(dir::is_open(&it));
  EXPECT_FALSE(dir::next(&it));
  EXPECT_EQ(it.name.len, 0u);
  EXPECT_EQ(it.kind, 0);
  EXPECT_FALSE(dir::next(&it));  // stays at the end
  dir::close(&it);
  EXPECT_FALSE(dir::is_open(&it));
  EXPECT_FALSE(dir::next(&it));
}

TEST(Dir, ManyBatchesAndLongNames) {
  Scratch t;
  std::map<std::string, int> want;
  for (int i = 0; i < 400; ++i) {
    std::string name = "entry_" + std::to_string(i) + "_" + std::string(80, 'n');
    touch(t.at(name));
    want[name] = 1;
  }
  std::string longest(255, 'L');
  touch(t.at(longest));
  want[longest] = 1;
  auto got = list(t.dir);
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [name, n] : want) {
    ASSERT_TRUE(got.count(name)) << name.size();
    EXPECT_EQ(got[name].first, 1);
  }
}

TEST(Dir, PathsThatDoNotOpenAndFiles) {
  Scratch t;
  std::string missing = t.at("missing");
  std::string with_nul = t.dir + std::string("\0junk", 5);
  touch(t.at("file"));
  std::string file = t.at("file");

  dir::DirIter a = dir::open(U(missing), missing.size());
  EXPECT_FALSE(dir::is_open(&a));
  EXPECT_FALSE(dir::next(&a));
  dir::DirIter b = dir::open(nullptr, 0);
  EXPECT_FALSE(dir::is_open(&b));
  EXPECT_FALSE(dir::next(&b));
  // A NUL byte ends the path: this names the scratch directory itself.
  dir::DirIter c = dir::open(U(with_nul), with_nul.size());
  EXPECT_TRUE(dir::is_open(&c));
  ASSERT_TRUE(dir::next(&c));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.name.ptr), c.name.len), "file");
  dir::close(&c);
  // A regular file opens, but has no entries.
  dir::DirIter d = dir::open(U(file), file.size());
  EXPECT_TRUE(dir::is_open(&d));
  int fd = static_cast<int>(d.fd);
  EXPECT_TRUE((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
  EXPECT_FALSE(dir::next(&d));
  dir::close(&d);
}

TEST(Dir, CloseTwiceLeavesAReusedDescriptorAlone) {
  Scratch t;
  dir::DirIter it = dir::open(U(t.dir), t.dir.size());
  ASSERT_TRUE(dir::is_open(&it));
  int old_fd = static_cast<int>(it.fd);
  dir::close(&it);
  // The number is handed out again; a second close must not touch it.
  int reused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(reused, old_fd);
  dir::close(&it);
  EXPECT_NE(fcntl(reused, F_GETFD), -1);
  ::close(reused);
  dir::DirIter never = dir::open(nullptr, 0);
  dir::close(&never);
  dir::close(&never);
  EXPECT_EQ(never.fd, -1);
}

}  // namespace
