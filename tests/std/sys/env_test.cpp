// The environment and the executable search. The environment is read from
// /proc/self/environ, which holds what the process was started with, so the
// cases that need particular variables start this test program again with
// that environment and let a probe (a test that only runs when asked for)
// report what the module sees.
// The engine's headers come first: system headers that gtest pulls in define
// SYS_* macros that would clash with the runtime's call-number names.
#include "std/sys/env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "std/sys/process.h"
#include "support/std_support.h"

extern char** environ;

namespace {

using namespace std_support;

void put(const std::string& path, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "#!/bin/sh\n", 10), 10);
  ::close(fd);
  ::chmod(path.c_str(), mode);
}

// ---------------------------------------------------------------------------
// The probe: PROBE_OPS holds operations separated by ';' (get:NAME,
// has:NAME, into:NAME, int:NAME, find:NAME, list); each prints one line
// "@@ <op> => <result>".
// ---------------------------------------------------------------------------

std::string show(const rt::GcStr* s) {
  return s == nullptr ? "<none>"
                      : "[" + std::string(reinterpret_cast<const char*>(s->bytes), s->len) + "]";
}

TEST(EnvProbe, DISABLED_Report) {
  rt::GcStr* ops = env::get(U(std::string("PROBE_OPS")), 9);
  ASSERT_NE(ops, nullptr);
  std::string all(reinterpret_cast<const char*>(ops->bytes), ops->len);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string op = all.substr(start, end - start);
    start = end + 1;
    if (op.empty()) continue;
    size_t colon = op.find(':');
    std::string kind = op.substr(0, colon);
    std::string arg = colon == std::string::npos ? "" : op.substr(colon + 1);
    std::string result;
    rt::RtBuf b;
    rt::buf_new(&b);
    if (kind == "get") {
      result = show(env::get(U(arg), arg.size()));
    } else if (kind == "has") {
      result = env::has(U(arg), arg.size()) ? "1" : "0";
    } else if (kind == "into") {
      rt::buf_push_bytes(&b, "<", 1);
      bool found = env::get_into(U(arg), arg.size(), &b);
      result = (found ? "1 " : "0 ") + str(b);
    } else if (kind == "int") {
      result = std::to_string(env::get_int(U(arg), arg.size(), -99));
    } else if (kind == "find") {
      bool found = env::find_executable(U(arg), arg.size(), &b);
      result = found ? "[" + str(b) + "]" : "<none>";
    } else if (kind == "list") {
      uint64_t n = env::list_into(&b);
      std::string joined;
      for (uint64_t i = 0; i < b.len; ++i)
        joined += b.data[i] == 0 ? '|' : static_cast<char>(b.data[i]);
      result = std::to_string(n) + " " + joined;
    }
    rt::buf_free(&b);
    printf("@@ %s => %s\n", op.c_str(), result.c_str());
  }
  fflush(stdout);
}

struct ProbeEnv {
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
  std::string cwd;
};

// Runs the probe in a child with the given changes to this process's
// environment; returns op -> result.
std::map<std::string, std::string> probe(const std::string& ops, const ProbeEnv& e) {
  std::map<std::string, std::string> out;
  std::string self = "/proc/self/exe";
  process::ProcCommand c = process::command(U(self), self.size());
  for (std::string a :
       {"--gtest_filter=EnvProbe.DISABLED_Report", "--gtest_also_run_disabled_tests"})
    process::add_arg(&c, U(a), a.size());
  process::set_env(&c, U(std::string("PROBE_OPS")), 9, U(ops), ops.size());
  for (const auto& [k, v] : e.set) process::set_env(&c, U(k), k.size(), U(v), v.size());
  for (const auto& k : e.unset) process::unset_env(&c, U(k), k.size());
  process::set_cwd(&c, U(e.cwd), e.cwd.size());
  rt::RtBuf o, er;
  rt::buf_new(&o);
  rt::buf_new(&er);
  process::RunResult r = process::run_capture(&c, &o, &er, 120000);
  EXPECT_EQ(r.status, process::ProcError::None);
  EXPECT_EQ(r.code, 0) << str(o) << str(er);
  std::string text = str(o);
  size_t pos = 0;
  while ((pos = text.find("@@ ", pos)) != std::string::npos) {
    size_t eol = text.find('\n', pos);
    std::string line = text.substr(pos + 3, eol - pos - 3);
    size_t arrow = line.find(" => ");
    out[line.substr(0, arrow)] = line.substr(arrow + 4);
    pos = eol;
  }
  rt::buf_free(&o);
  rt::buf_free(&er);
  process::command_free(&c);
  return out;
}

TEST(Env, LookupMatchesWholeNamesCaseSensitively) {
  ProbeEnv e;
  e.set = {{"A", "1"}, {"AB", "2"}, {"E", ""}, {"EQ", "x=y"}};
  auto got = probe(
      "get:A;get:AB;get:a;has:a;get:E;has:E;into:E;into:A;into:a;get:EQ;get:A=B;get:;has:;into:A=1",
      e);
  std::map<std::string, std::string> want = {
      {"get:A", "[1]"},    {"get:AB", "[2]"},   {"get:a", "<none>"},   {"has:a", "0"},
      {"get:E", "<none>"}, {"has:E", "1"},      {"into:E", "1 <"},     {"into:A", "1 <1"},
      {"into:a", "0 <"},   {"get:EQ", "[x=y]"}, {"get:A=B", "<none>"}, {"get:", "<none>"},
      {"has:", "0"},       {"into:A=1", "0 <"},
  };
  EXPECT_EQ(got, want);
}

TEST(Env, NumbersMustBeWholeValues) {
  ProbeEnv e;
  e.set = {{"I1", "42"},
           {"I2", "-7"},
           {"I3", "+5"},
           {"I4", ""},
           {"I5", " 5"},
           {"I6", "5x"},
           {"I7", "-"},
           {"I8", "9223372036854775808"},
           {"I9", "-9223372036854775808"},
           {"I10", "0"}};
  auto got = probe(
      "int:I1;int:I2;int:I3;int:I4;int:I5;int:I6;int:I7;int:I8;int:I9;int:I10;int:UNSET_X", e);
  std::map<std::string, std::string> want = {
      {"int:I1", "42"},  {"int:I2", "-7"},       {"int:I3", "5"},
      {"int:I4", "-99"}, {"int:I5", "-99"},      {"int:I6", "-99"},
      {"int:I7", "-99"}, {"int:I8", "-99"},      {"int:I9", "-9223372036854775808"},
      {"int:I10", "0"},  {"int:UNSET_X", "-99"},
  };
  EXPECT_EQ(got, want);
}

TEST(Env, ExecutableSearchAlongPath) {
  Scratch t;
  std::string d1 = t.at("d1"), d2 = t.at("d2");
  ASSERT_EQ(::mkdir(d1.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(d2.c_str(), 0755), 0);
  put(d1 + "/prog", 0755);
  put(d2 + "/prog", 0644);  // not executable
  put(d1 + "/tool", 0755);
  ASSERT_EQ(::mkdir((d2 + "/tool").c_str(), 0755), 0);  // a directory, even one that may be entered
  ASSERT_EQ(::symlink((d1 + "/prog").c_str(), (d2 + "/linked").c_str()), 0);
  struct Case {
    const char* what;
    ProbeEnv env;
    std::map<std::string, std::string> want;
  } cases[] = {
      {"first executable candidate wins",
       {{{"PATH", d2 + ":" + d1}}, {}, ""},
       {{"find:prog", "[" + d1 + "/prog]"},
        {"find:tool", "[" + d1 + "/tool]"},
        {"find:linked", "[" + d2 + "/linked]"},
        {"find:nothere", "<none>"}}},
      {"no doubled slash",
       {{{"PATH", d1 + "/"}}, {}, ""},
       {{"find:prog", "[" + d1 + "/prog]"},
        {"find:tool", "[" + d1 + "/tool]"},
        {"find:linked", "<none>"},
        {"find:nothere", "<none>"}}},
      {"empty first piece is the current directory",
       {{{"PATH", ":" + d2}}, {}, d1},
       {{"find:prog", "[prog]"},
        {"find:tool", "[tool]"},
        {"find:linked", "[" + d2 + "/linked]"},
        {"find:nothere", "<none>"}}},
      {"empty last piece is the current directory",
       {{{"PATH", d2 + ":"}}, {}, d1},
       {{"find:prog", "[prog]"},
        {"find:tool", "[tool]"},
        {"find:linked", "[" + d2 + "/linked]"},
        {"find:nothere", "<none>"}}},
      {"empty PATH searches only the current directory",
       {{{"PATH", ""}}, {}, d1},
       {{"find:prog", "[prog]"},
        {"find:tool", "[tool]"},
        {"find:linked", "<none>"},
        {"find:nothere", "<none>"}}},
      {"unset PATH finds nothing",
       {{}, {"PATH"}, d1},
       {{"find:prog", "<none>"},
        {"find:tool", "<none>"},
        {"find:linked", "<none>"},
        {"find:nothere", "<none>"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(probe("find:prog;find:tool;find:linked;find:nothere", c.env), c.want) << c.what;
  }
  // Names with a slash are taken as they are, relative to the working
  // directory, and PATH is not consulted.
  ProbeEnv in_d1{{{"PATH", d2}}, {}, d1};
  EXPECT_EQ(probe("find:./prog;find:./tool;find:../d2/prog", in_d1),
            (std::map<std::string, std::string>{{"find:./prog", "[./prog]"},
                                                {"find:./tool", "[./tool]"},
                                                {"find:../d2/prog", "<none>"}}));
}

TEST(Env, SlashNamesAndCandidatesInThisProcess) {
  Scratch t;
  put(t.at("run.sh"), 0755);
  put(t.at("plain"), 0644);
  put(t.at("owner_x"), 0100);
  struct Case {
    std::string name;
    bool want;
  } cases[] = {
      {t.at("run.sh"), true},
      {t.at("plain"), false},
      {t.dir, false},
      {t.at("missing"), false},
      {t.at("owner_x"), true},
      {"", false},
      {std::string("/bin/sh\0x", 9), false},
  };
  for (const auto& c : cases) {
    rt::RtBuf out;
    rt::buf_new(&out);
    rt::buf_push_bytes(&out, "=", 1);
    EXPECT_EQ(env::find_executable(U(c.name), c.name.size(), &out), c.want) << c.name;
    EXPECT_EQ(str(out), c.want ? "=" + c.name : "=") << c.name;

    // is_executable leaves the caller's buffer as it was.
    rt::RtBuf cand;
    rt::buf_new(&cand);
    rt::buf_push_bytes(&cand, c.name.data(), c.name.size());
    if (!c.name.empty() && c.name.find('\0') == std::string::npos) {
      EXPECT_EQ(env::is_executable(&cand), c.want) << c.name;
      EXPECT_EQ(str(cand), c.name);
    }
    rt::buf_free(&cand);
    rt::buf_free(&out);
  }
}

TEST(Env, ThisProcessEnvironment) {
  // /proc/self/environ is what this process was started with; nothing in
  // the test program changes its environment, so libc agrees.
  const char* path = getenv("PATH");
  rt::GcStr* got = env::get(U(std::string("PATH")), 4);
  if (path == nullptr || *path == 0) {
    EXPECT_EQ(got, nullptr);
  } else {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->bytes), got->len), path);
  }
  uint64_t expected = 0;
  for (char** e = environ; *e != nullptr; ++e)
    if (**e != 0) ++expected;
  rt::RtBuf all;
  rt::buf_new(&all);
  EXPECT_EQ(env::list_into(&all), expected);
  rt::RtBuf blob;
  rt::buf_new(&blob);
  EXPECT_TRUE(env::environ_blob(&blob));
  EXPECT_GE(blob.len, all.len);
  rt::buf_free(&blob);
  rt::buf_free(&all);
}

TEST(Env, ListingSkipsEmptyEntries) {
  // execve can hand a process empty environment entries; they are not
  // listed. posix_spawn is used because the module's own builder cannot
  // make such entries.
  std::string filter = "--gtest_filter=EnvProbe.DISABLED_Report";
  std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {const_cast<char*>("probe"), filter.data(), also.data(), nullptr};
  std::string ops = "PROBE_OPS=list";
  std::string asan =
      std::string("ASAN_OPTIONS=") + (getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "");
  std::string x = "X=1", y = "Y=", empty;
  char* envp[] = {ops.data(),   empty.data(), x.data(),    empty.data(),
                  empty.data(), y.data(),     asan.data(), nullptr};
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_EQ(WEXITSTATUS(st), 0) << text;
  std::string want = "@@ list => 4 PROBE_OPS=list|X=1|Y=|" + asan + "|\n";
  EXPECT_NE(text.find(want), std::string::npos) << text;
}

}  // namespace
