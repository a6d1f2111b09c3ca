// Tests of the dialog programs, the dialog service protocol and the system
// dialog requests, with fake zenity, kdialog and dialogd scripts on PATH.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/w32/w32_support.h"
#include "lib/windows/dlg/dialogos.h"
#include "lib/windows/dlg/dialogproto.h"
#include "lib/windows/dlg/sysdlg.h"

namespace {

using dialogos::Text;
using dialogos::view;
using w32test::str;

Text T(const std::string& s) {
  return Text{reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The system library reads the environment of the process as it was
// started (/proc/self/environ), so every dialog test runs in a child
// process of this program started with the environment it needs: the
// parent tests (DialogTest) start the child tests (DialogChild), which skip
// when run on their own.
std::string g_dir;  // the child's folder of fake programs ($W32DLG_DIR)

bool InChild() {
  const char* d = getenv("W32DLG_DIR");
  if (!d) return false;
  g_dir = d;
  return true;
}

// A fake dialog program in the folder: records its arguments (NUL-separated)
// in args and its first input line in req, then prints OUT and exits with
// CODE as set in the folder's conf file.
void Fake(const char* name) {
  std::string p = g_dir + "/" + name;
  FILE* f = fopen(p.c_str(), "w");
  fputs(
      "#!/bin/sh\n"
      "d=${0%/*}\n"
      "OUT=; CODE=0; . \"$d/conf\"\n"
      "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$d/args\"\n"
      "IFS= read -r line; printf '%s' \"$line\" > \"$d/req\"\n"
      "printf '%b' \"$OUT\"\n"
      "exit $CODE\n",
      f);
  fclose(f);
  chmod(p.c_str(), 0755);
}

// What the fake programs answer next.
void Answer(const char* out, int code) {
  FILE* f = fopen((g_dir + "/conf").c_str(), "w");
  fprintf(f, "OUT='%s'\nCODE=%d\n", out, code);
  fclose(f);
}

std::vector<std::string> Args() {
  std::vector<std::string> out;
  FILE* f = fopen((g_dir + "/args").c_str(), "rb");
  if (!f) return out;
  std::string cur;
  int c;
  while ((c = fgetc(f)) != EOF) {
    if (c == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  fclose(f);
  return out;
}

std::string Req() {
  FILE* f = fopen((g_dir + "/req").c_str(), "rb");
  if (!f) return "<none>";
  std::string s;
  int c;
  while ((c = fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
  fclose(f);
  return s;
}

class DialogChild : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InChild()) GTEST_SKIP() << "runs as a child of DialogTest";
    Answer("", 0);
    rt::buf_new(&out_);
  }
  void TearDown() override { rt::buf_free(&out_); }
  rt::RtBuf out_{};
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/w32dlgXXXXXX";
    dir_ = mkdtemp(t);
  }
  void TearDown() override {
    for (const char* f : {"zenity", "kdialog", "dialogd", "args", "req", "conf"}) {
      unlink((dir_ + "/" + f).c_str());
    }
    rmdir(dir_.c_str());
  }
  // Runs one child test with the given environment (and PATH = the folder,
  // W32DLG_DIR = the folder); true when it passed.
  bool Child(const char* test, std::vector<std::string> env) {
    env.push_back("PATH=" + dir_);
    env.push_back("W32DLG_DIR=" + dir_);
    if (const char* a = getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + a);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=DialogChild.") + test;
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string dir_;
};

TEST(DialogTexts, ColourAndFont) {
  struct C {
    const char* text;
    bool ok;
    uint32_t colour;
  } colours[] = {{"rgb(255,0,0)", true, 0xFF0000},
                 {"rgb( 1 , 2 , 3 )", true, 0x010203},
                 {"rgba(10, 20, 30, 0.5)", true, 0x0A141E},
                 {"#00ff00", true, 0x00FF00},
                 {"#00FF00", true, 0x00FF00},
                 {"#11223344", true, 0x112233},
                 {"#ffff00000000", true, 0xFF0000},
                 {"#abc", false, 0},
                 {"rgb(256,0,0)", false, 0},
                 {"rgb(1 2 3)", false, 0},
                 {"", false, 0}};
  for (const C& c : colours) {
    uint32_t v = 0;
    EXPECT_EQ(dialogos::parse_color(&v, view(c.text)), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.colour) << c.text;
    }
  }
  struct F {
    const char* text;
    bool ok;
    const char* family;
    uint32_t size, style;
  } fonts[] = {{"Sans Bold Italic 12", true, "Sans", 12, 3},
               {"DejaVu Sans Bold Oblique 12", true, "DejaVu Sans", 12, 3},
               {"Sans 10.4", true, "Sans", 10, 0},
               {"Sans 10.5", true, "Sans", 11, 0},
               {"Sans 10.05", true, "Sans", 10, 0},
               {"Bold 12", true, "Bold", 12, 0},
               {"12", true, "12", 0, 0},
               {"   ", false, "", 0, 0}};
  for (const F& f : fonts) {
    rt::RtBuf fam;
    rt::buf_new(&fam);
    uint32_t size = 99, style = 99;
    EXPECT_EQ(dialogos::parse_font(view(f.text), &fam, &size, &style), f.ok) << f.text;
    if (f.ok) {
      EXPECT_EQ(str(fam), f.family) << f.text;
      EXPECT_EQ(size, f.size) << f.text;
      EXPECT_EQ(style, f.style) << f.text;
    }
    rt::buf_free(&fam);
  }
}

TEST(DialogProto, EscapingAndFields) {
  rt::RtBuf b;
  rt::buf_new(&b);
  dialogproto::push_field(&b, reinterpret_cast<const uint8_t*>("\\\t\n\r"), 4, true);
  EXPECT_EQ(str(b), "\\\\\\t\\n\\r");
  rt::RtBuf f;
  rt::buf_new(&f);
  ASSERT_TRUE(dialogproto::field_at(b.data, b.len, 0, &f));
  EXPECT_EQ(str(f), "\\\t\n\r");
  f.len = 0;
  EXPECT_FALSE(dialogproto::field_at(reinterpret_cast<const uint8_t*>("a\tb"), 3, 2, &f));
  EXPECT_TRUE(dialogproto::field_at(reinterpret_cast<const uint8_t*>("a\t"), 2, 1, &f));
  EXPECT_EQ(f.len, 0u);
  EXPECT_EQ(dialogproto::field_count(nullptr, 0), 1u);
  EXPECT_TRUE(dialogproto::field_at(reinterpret_cast<const uint8_t*>("x\\"), 2, 0, &f));
  EXPECT_EQ(str(f), "x\\");
  rt::buf_free(&b);
  rt::buf_free(&f);
}

// --- Child tests: run only inside a child started by a DialogTest ---

TEST_F(DialogChild, Choice) {
  const char* files = getenv("W32DLG_FAKES");
  for (const char* p = files; p && *p; ++p) {
    if (*p == 'z') Fake("zenity");
    if (*p == 'k') Fake("kdialog");
    if (*p == 'd') Fake("dialogd");
  }
  EXPECT_EQ(dialogos::choose(), atoi(getenv("W32DLG_WANT")));
  EXPECT_EQ(sysdlg::sd_native(), atoi(getenv("W32DLG_WANT")) != 0);
}

TEST_F(DialogChild, ZenityFiles) {
  Fake("zenity");
  Answer("/home/u/a.txt\\n", 0);
  ASSERT_EQ(dialogos::os_file(2, view("Speichern"), view("/home/u"), view("a.txt"),
                              view("Bilder|*.png;*.jpg|Alle|*"), &out_),
            0);
  EXPECT_EQ(str(out_), "/home/u/a.txt");
  std::vector<std::string> want = {
      "--file-selection",      "--title=Speichern",        "--save",
      "--confirm-overwrite",   "--filename=/home/u/a.txt", "--file-filter=Bilder | *.png *.jpg",
      "--file-filter=Alle | *"};
  EXPECT_EQ(Args(), want);
  out_.len = 0;
  ASSERT_EQ(dialogos::os_file(1, view(""), view("/home/u/"), view(""), view("Alle"), &out_), 0);
  want = {"--file-selection", "--multiple", "--separator=\n", "--filename=/home/u/",
          "--file-filter=Alle |"};
  EXPECT_EQ(Args(), want);
  Answer("\\n", 0);
  out_.len = 0;
  EXPECT_EQ(dialogos::os_file(0, view(""), view(""), view(""), view(""), &out_), 1);
  EXPECT_EQ(out_.len, 0u);
  EXPECT_EQ(Args(), std::vector<std::string>{"--file-selection"});
  // A NUL in the title: failed, no program started.
  unlink((g_dir + "/args").c_str());
  std::string bad("a\0b", 3);
  EXPECT_EQ(dialogos::os_file(0, T(bad), view(""), view(""), view(""), &out_), 3);
  EXPECT_TRUE(Args().empty());
}

TEST_F(DialogChild, KdialogFiles) {
  Fake("kdialog");
  Answer("/x\\n", 0);
  ASSERT_EQ(dialogos::os_file(0, view(""), view(""), view(""), view(""), &out_), 0);
  EXPECT_EQ(Args(), (std::vector<std::string>{"--getopenfilename", "."}));
  ASSERT_EQ(dialogos::os_file(3, view("T"), view("/home/u"), view(""), view("A|*"), &out_), 0);
  EXPECT_EQ(Args(),
            (std::vector<std::string>{"--title", "T", "--getexistingdirectory", "/home/u"}));
  ASSERT_EQ(dialogos::os_file(1, view(""), view("/h"), view(""), view("Bilder|*.png;*.jpg|Alle|*"),
                              &out_),
            0);
  EXPECT_EQ(Args(),
            (std::vector<std::string>{"--multiple", "--separate-output", "--getopenfilename", "/h",
                                      "*.png *.jpg|Bilder\n*|Alle"}));
  Answer("", 2);
  dialogos::MessageAnswer a = 0;
  EXPECT_EQ(dialogos::os_message(0, view("T"), view("x"), 3, &a), 0);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(dialogos::os_message(0, view("T"), view("x"), 2, &a), 3);
  rt::RtBuf fam;
  rt::buf_new(&fam);
  uint32_t size = 0;
  dialogos::FontStyle style = 0;
  EXPECT_EQ(dialogos::os_font(view(""), view(""), 0, &fam, &size, &style), 2);
  rt::buf_free(&fam);
}

TEST_F(DialogChild, ZenityColourAndMessages) {
  Fake("zenity");
  Answer("rgb(1,2,3)\\n", 0);
  uint32_t c = 0;
  ASSERT_EQ(dialogos::os_color(view(""), 0x00FF80, &c), 0);
  EXPECT_EQ(c, 0x010203u);
  EXPECT_EQ(Args(), (std::vector<std::string>{"--color-selection", "--color=#00ff80"}));
  Answer("purple\\n", 0);
  EXPECT_EQ(dialogos::os_color(view(""), 0, &c), 3);
  struct M {
    int buttons, code;
    const char* out;
    int status, answer;
  } cases[] = {{0, 0, "", 0, 1},          {1, 1, "", 0, 2}, {2, 0, "", 0, 3}, {2, 1, "", 0, 4},
               {3, 1, "Cancel\\n", 0, 2}, {3, 1, "", 0, 4}, {2, 5, "", 3, 0}};
  for (const M& m : cases) {
    Answer(m.out, m.code);
    int32_t a = 0;
    EXPECT_EQ(dialog::message(1, view("T"), view("x"), m.buttons, &a), m.status) << m.buttons;
    if (m.status == 0) {
      EXPECT_EQ(a, m.answer) << m.buttons << " " << m.code;
    }
  }
  int32_t a = 0;
  EXPECT_EQ(dialog::message(4, view("T"), view("x"), 0, &a), 3);
  bool yes = false;
  Answer("", 0);
  EXPECT_EQ(dialog::confirm(view("T"), view("x"), &yes), 0);
  EXPECT_TRUE(yes);
  Answer("", 1);
  EXPECT_EQ(dialog::confirm(view("T"), view("x"), &yes), 0);
  EXPECT_FALSE(yes);
}

TEST_F(DialogChild, Service) {
  Fake("dialogd");
  ASSERT_EQ(dialogos::choose(), 3);
  Answer("ok\\t/tmp\\n", 0);
  ASSERT_EQ(dialogos::os_file(3, view(""), view("/tmp"), view(""), view(""), &out_), 0);
  EXPECT_EQ(Req(), "pick_folder\t\t/tmp");
  EXPECT_EQ(Args(), std::vector<std::string>{"--stdio"});
  EXPECT_EQ(str(out_), "/tmp");
  Answer("ok\\t/a\\\\n/b\\n", 0);  // the field holds /a, an escaped line feed, /b
  out_.len = 0;
  ASSERT_EQ(dialogos::os_file(1, view("T"), view("/"), view(""), view("A|*"), &out_), 0);
  EXPECT_EQ(str(out_), "/a\n/b");
  Answer("ok\\t/x", 0);  // no final line feed
  EXPECT_EQ(dialogos::os_file(0, view(""), view(""), view(""), view(""), &out_), 3);
  uint32_t c = 0;
  Answer("ok\\t112233\\n", 0);
  ASSERT_EQ(dialogos::os_color(view(""), 0x00FF80, &c), 0);
  EXPECT_EQ(Req(), "pick_color\t\t00ff80");
  EXPECT_EQ(c, 0x112233u);
  Answer("ok\\t#112233\\n", 0);
  EXPECT_EQ(dialogos::os_color(view(""), 0, &c), 3);
  Answer("cancel\\n", 0);
  EXPECT_EQ(dialogos::os_color(view(""), 0, &c), 1);
  rt::RtBuf fam;
  rt::buf_new(&fam);
  uint32_t size = 0;
  dialogos::FontStyle style = 0;
  Answer("ok\\tSans\\t12pt\\t1\\t0\\n", 0);
  ASSERT_EQ(dialogos::os_font(view(""), view("Serif"), 10, &fam, &size, &style), 0);
  EXPECT_EQ(Req(), "pick_font\t\tSerif\t10");
  EXPECT_EQ(str(fam), "Sans");
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(style, 1u);
  fam.len = 0;
  Answer("ok\\tSans\\tabc\\t0\\t1\\n", 0);
  ASSERT_EQ(dialogos::os_font(view(""), view(""), 0, &fam, &size, &style), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(style, 2u);
  fam.len = 0;
  Answer("ok\\tSans\\t12\\n", 0);
  EXPECT_EQ(dialogos::os_font(view(""), view(""), 0, &fam, &size, &style), 3);
  EXPECT_EQ(str(fam), "Sans");
  rt::buf_free(&fam);
  dialogos::MessageAnswer a = 0;
  Answer("cancel\\n", 0);
  EXPECT_EQ(dialogos::os_message(1, view("t"), view("x"), 2, &a), 0);
  EXPECT_EQ(a, 4);
  Answer("ok\\tans_yes\\n", 0);
  EXPECT_EQ(dialogos::os_message(1, view("t"), view("x"), 2, &a), 0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(Req(), "message\t1\tt\tx\t2");
  Answer("ok\\twhatever\\n", 0);
  EXPECT_EQ(dialogos::os_message(1, view("t"), view("x"), 2, &a), 0);
  EXPECT_EQ(a, 1);
  Answer("ok\\n", 0);
  EXPECT_EQ(dialogos::os_message(1, view("t"), view("x"), 2, &a), 3);
}

TEST_F(DialogChild, Requests) {
  using namespace sysdlg_backend;
  sd_abort();
  request()->dlg_state = 7;
  EXPECT_FALSE(sysdlg::sd_begin_files(false, nullptr, 0, nullptr, 0));  // no backend yet
  EXPECT_EQ(sysdlg::sd_poll(), 7u);
  Fake("zenity");
  Answer("a\\n\\nb\\n", 0);
  ASSERT_TRUE(
      sysdlg::sd_begin_files(true, reinterpret_cast<const uint8_t*>(".png"), 4, nullptr, 0));
  EXPECT_EQ(sysdlg::sd_poll(), 2u);
  EXPECT_EQ(sysdlg::sd_kind(), 1u);
  ASSERT_EQ(sysdlg::sd_path_n(), 2u);
  uint8_t buf[8];
  EXPECT_EQ(sysdlg::sd_path(2, buf, 8), 0u);
  EXPECT_EQ(sysdlg::sd_path(1, buf, 1), 0u);
  EXPECT_EQ(sysdlg::sd_path(1, buf, 2), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), std::string("b\0", 2));
  std::vector<std::string> args = Args();
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args[1], "--title=Dateien w\xC3\xA4hlen");
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "p" + std::to_string(i) + "\n";
  sd_abort();
  take_paths(reinterpret_cast<const uint8_t*>(lines.data()), lines.size());
  EXPECT_EQ(sysdlg::sd_path_n(), 256u);
  Answer("", 1);
  EXPECT_TRUE(sysdlg::sd_begin_color(0x123456));
  EXPECT_EQ(sysdlg::sd_poll(), 3u);
  EXPECT_EQ(sysdlg::sd_color(), 0u);
  Answer("", 9);
  EXPECT_FALSE(sysdlg::sd_begin_folder(nullptr, 0));
  EXPECT_EQ(sysdlg::sd_poll(), 4u);
  sysdlg::sd_done();
  EXPECT_EQ(sysdlg::sd_poll(), 0u);
}

// --- Parent tests ---

TEST_F(DialogTest, BackendChoice) {
  struct Case {
    std::vector<std::string> env;
    const char* fakes;
    int want;
  } cases[] = {
      {{"DISPLAY=:9", "KOLM_DIALOG=none"}, "zk", 0},
      {{"DISPLAY=:9", "KOLM_DIALOG=zenity"}, "k", 0},
      {{"DISPLAY=:9", "XDG_CURRENT_DESKTOP=KDE"}, "z", 1},
      {{"DISPLAY=:9", "XDG_CURRENT_DESKTOP=X-KDE-Y"}, "zk", 2},
      {{"DISPLAY=:9"}, "zk", 1},
      {{"DISPLAY=:9"}, "d", 3},
      {{"WAYLAND_DISPLAY=w"}, "k", 2},
      {{"DISPLAY=", "WAYLAND_DISPLAY="}, "zkd", 0},
      {{"DISPLAY=:9", "KOLM_DIALOG=service", "KOLM_DIALOG_SERVICE=/no/such"}, "", 3},
  };
  for (auto& c : cases) {
    std::vector<std::string> env = c.env;
    env.push_back(std::string("W32DLG_FAKES=") + c.fakes);
    env.push_back("W32DLG_WANT=" + std::to_string(c.want));
    EXPECT_TRUE(Child("Choice", env)) << c.fakes << " " << c.want;
    for (const char* f : {"zenity", "kdialog", "dialogd"}) unlink((dir_ + "/" + f).c_str());
  }
}

TEST_F(DialogTest, ZenityFiles) {
  EXPECT_TRUE(Child("ZenityFiles", {"DISPLAY=:9"}));
}
TEST_F(DialogTest, KdialogFiles) {
  EXPECT_TRUE(Child("KdialogFiles", {"DISPLAY=:9"}));
}
TEST_F(DialogTest, ZenityColourAndMessages) {
  EXPECT_TRUE(Child("ZenityColourAndMessages", {"DISPLAY=:9"}));
}
TEST_F(DialogTest, Service) {
  EXPECT_TRUE(Child("Service", {"DISPLAY=:9", "KOLM_DIALOG=service"}));
}
TEST_F(DialogTest, Requests) {
  EXPECT_TRUE(Child("Requests", {"DISPLAY=:9"}));
}

}  // namespace
