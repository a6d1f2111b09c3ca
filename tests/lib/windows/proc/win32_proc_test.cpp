// Tests of the updater process operations with fake updater programs.
#include "lib/windows/proc/win32_proc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/w32/w32_support.h"

namespace {

class ProcTest : public w32test::Headless {
 protected:
  void SetUp() override {
    w32test::Headless::SetUp();
    char t[] = "/tmp/w32procXXXXXX";
    dir_ = mkdtemp(t);
    w32x::set_module_path((dir_ + "/tavrel").c_str());
  }
  void TearDown() override {
    for (int i = 0; i < 200 && win32_proc::r_update_poll() == -1; ++i) usleep(5000);
    unlink((dir_ + "/tavrel-update").c_str());
    rmdir(dir_.c_str());
    w32test::Headless::TearDown();
  }
  // A fake updater: a shell script that exits with `code`, with or without
  // the protocol tag (placed at `tag_at` when given).
  void Updater(int code, long tag_at) {
    std::string path = dir_ + "/tavrel-update";
    FILE* f = fopen(path.c_str(), "wb");
    std::string script = "#!/bin/sh\nexit " + std::to_string(code) + "\n#";
    fwrite(script.data(), 1, script.size(), f);
    if (tag_at >= 0) {
      std::string pad(static_cast<size_t>(tag_at) - script.size(), 'x');
      fwrite(pad.data(), 1, pad.size(), f);
      fputs("TAVREL-UPDATE-PROTO-2", f);
    }
    fputs("\n", f);
    fclose(f);
    chmod(path.c_str(), 0755);
  }
  int64_t WaitExit() {
    int64_t r = -1;
    for (int i = 0; i < 400 && r == -1; ++i) {
      r = win32_proc::r_update_poll();
      if (r == -1) usleep(5000);
    }
    return r;
  }
  std::string dir_;
};

TEST_F(ProcTest, TagIsFoundAcrossTheReadBoundary) {
  Updater(0, 8180);
  std::u16string p(dir_.begin(), dir_.end());
  p += u"/tavrel-update";
  EXPECT_TRUE(win32_proc::updater_neu(p.c_str()));
  Updater(0, -1);
  EXPECT_FALSE(win32_proc::updater_neu(p.c_str()));
}

TEST_F(ProcTest, VerbsTagCheckAndPolling) {
  Updater(3, -1);
  EXPECT_FALSE(win32_proc::r_update_run(3));  // no tag
  EXPECT_EQ(win32_proc::r_update_poll(), -2);
  ASSERT_TRUE(win32_proc::r_update_run(0));
  EXPECT_FALSE(win32_proc::r_update_run(0));  // one tracked at a time
  HANDLE first = win32_proc::tracked();
  Updater(3, 100);
  EXPECT_TRUE(win32_proc::r_update_run(4));
  EXPECT_EQ(win32_proc::tracked(), first);
  EXPECT_EQ(WaitExit(), 3);
  EXPECT_EQ(win32_proc::r_update_poll(), -2);
}

TEST_F(ProcTest, PathTooLongFails) {
  std::string longdir = "/" + std::string(330, 'd');
  w32x::set_module_path((longdir + "/tavrel").c_str());
  EXPECT_FALSE(win32_proc::r_update_run(0));
  EXPECT_FALSE(win32_proc::r_restart_self());
  char16_t buf[320];
  w32x::set_module_path("noslash");
  EXPECT_FALSE(win32_proc::neben_exe(buf, 320, u"x", 2));
}

}  // namespace
