// Child processes: commands, spawning with every stream mode, talking to
// children, waiting, signals and whole runs. The children are ordinary
// system programs (sh, cat, tee, env, pwd, sleep, true).
// The engine's headers come first: system headers that gtest pulls in define
// SYS_* macros that would clash with the runtime's call-number names.
#include "std/sys/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/std_support.h"

namespace {

using namespace std_support;
using process::ProcError;
using process::StdioMode;

constexpr uint8_t kPipe = 1, kNull = 2;

process::ProcCommand cmd_of(std::initializer_list<std::string> argv) {
  auto it = argv.begin();
  process::ProcCommand c = process::command(U(*it), it->size());
  for (++it; it != argv.end(); ++it) process::add_arg(&c, U(*it), it->size());
  return c;
}

struct Bufs {
  rt::RtBuf out, err;
  Bufs() {
    rt::buf_new(&out);
    rt::buf_new(&err);
  }
  ~Bufs() {
    rt::buf_free(&out);
    rt::buf_free(&err);
  }
};

void put(const std::string& path, const std::string& content, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(fd);
  ::chmod(path.c_str(), mode);
}

// True when this process has no child left to collect.
bool no_children() {
  int st;
  return waitpid(-1, &st, WNOHANG) == -1 && errno == ECHILD;
}

std::set<std::string> lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.insert(l);
  return out;
}

TEST(ProcBuild, RefusedArgumentsMakeTheCommandInvalid) {
  std::string nul("a\0b", 3);
  struct Case {
    const char* what;
    void (*edit)(process::ProcCommand*, const std::string&);
  } cases[] = {
      {"arg with NUL",
       [](process::ProcCommand* c, const std::string& n) { process::add_arg(c, U(n), n.size()); }},
      {"cwd with NUL",
       [](process::ProcCommand* c, const std::string& n) { process::set_cwd(c, U(n), n.size()); }},
      {"key with =",
       [](process::ProcCommand* c, const std::string&) {
         process::set_env(c, U(std::string("A=B")), 3, U(std::string("v")), 1);
       }},
      {"empty key",
       [](process::ProcCommand* c, const std::string&) {
         process::set_env(c, U(std::string("")), 0, U(std::string("v")), 1);
       }},
      {"value with NUL",
       [](process::ProcCommand* c, const std::string& n) {
         process::set_env(c, U(std::string("K")), 1, U(n), n.size());
       }},
      {"unset bad key", [](process::ProcCommand* c,
                           const std::string&) { process::unset_env(c, U(std::string("=")), 1); }},
      {"stdin mode 3",
       [](process::ProcCommand* c, const std::string&) { process::set_stdin(c, 3); }},
      {"stdout mode 7",
       [](process::ProcCommand* c, const std::string&) { process::set_stdout(c, 7); }},
      {"stderr mode 3",
       [](process::ProcCommand* c, const std::string&) { process::set_stderr(c, 3); }},
  };
  for (const auto& k : cases) {
    process::ProcCommand c = cmd_of({"true"});
    EXPECT_EQ(c.invalid, 0) << k.what;
    k.edit(&c, nul);
    EXPECT_EQ(c.invalid, 1) << k.what;
    EXPECT_EQ(process::spawn(&c).error, ProcError::InvalidCommand) << k.what;
    EXPECT_EQ(process::run(&c).status, ProcError::InvalidCommand) << k.what;
    process::command_free(&c);
  }
  process::ProcCommand empty = process::command(nullptr, 0);
  EXPECT_EQ(empty.invalid, 1);
  EXPECT_EQ(process::spawn(&empty).error, ProcError::InvalidCommand);
  process::ProcCommand nulprog = process::command(U(nul), nul.size());
  EXPECT_EQ(process::spawn(&nulprog).error, ProcError::InvalidCommand);
  process::command_free(&empty);
  process::command_free(&nulprog);
  process::command_free(&nulprog);  // harmless twice
  EXPECT_EQ(nulprog.arg_count, 0u);
  EXPECT_EQ(nulprog.program.data, nullptr);
}

TEST(ProcBuild, EnvironmentSettingsKeepOneEntryPerKey) {
  process::ProcCommand c = cmd_of({"env"});
  auto set = [&](const std::string& k, const std::string& v) {
    process::set_env(&c, U(k), k.size(), U(v), v.size());
  };
  set("A", "1");
  set("B", "x");
  set("A", "2");
  process::unset_env(&c, U(std::string("HOME")), 4);
  set("path", "lower");
  set("EMPTY", "");
  EXPECT_EQ(entries(c.env),
            (std::vector<std::string>{"B=x", "A=2", "HOME", "path=lower", "EMPTY="}));
  process::unset_env(&c, U(std::string("B")), 1);
  set("HOME", "/h");
  EXPECT_EQ(entries(c.env),
            (std::vector<std::string>{"A=2", "path=lower", "EMPTY=", "B", "HOME=/h"}));
  EXPECT_TRUE(process::key_is(&c.env, 0, 3, U(std::string("A")), 1));
  EXPECT_FALSE(process::key_is(&c.env, 0, 3, U(std::string("A=")), 2));
  EXPECT_FALSE(process::key_is(&c.env, 4, 14, U(std::string("PATH")), 4));
  EXPECT_EQ(c.invalid, 0);
  process::command_free(&c);

  EXPECT_TRUE(process::env_key_ok(U(std::string("K_1")), 3));
  EXPECT_FALSE(process::env_key_ok(U(std::string("K=")), 2));
  EXPECT_FALSE(process::env_key_ok(nullptr, 0));
  for (uint8_t m = 0; m < 5; ++m) EXPECT_EQ(process::mode_ok(m), m <= 2);
  process::ProcCommand k = cmd_of({"true"});
  process::set_kill_with_launcher(&k, true);
  EXPECT_EQ(k.kill_with_launcher, 1);
  EXPECT_EQ(k.group, 1);
  EXPECT_FALSE(process::kill_with_launcher_supported());
  process::command_free(&k);
}

TEST(ProcBuild, ErrorNumbersMap) {
  struct Case {
    int64_t e;
    ProcError want;
  } cases[] = {{2, ProcError::NotFound},          {20, ProcError::NotFound},
               {13, ProcError::PermissionDenied}, {1, ProcError::PermissionDenied},
               {12, ProcError::Resources},        {11, ProcError::Resources},
               {24, ProcError::Resources},        {23, ProcError::Resources},
               {8, ProcError::SpawnFailed},       {5, ProcError::SpawnFailed}};
  for (const auto& c : cases) {
    EXPECT_EQ(process::error_of(c.e), c.want) << c.e;
    EXPECT_EQ(process::last_errno(), c.e);
  }
}

TEST(ProcBuild, AbsolutizeAndPointerArrays) {
  std::string cwd = std::filesystem::current_path();
  struct Case {
    const char *in,
        *want_rel;  // want = cwd + "/" + want_rel, or in unchanged when want_rel is null
  } cases[] = {{"prog", "prog"}, {"./prog", "prog"},  {"././a/./b", "a/./b"},
               {"../x", "../x"}, {"/abs/p", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    rt::RtBuf b;
    rt::buf_new(&b);
    rt::buf_push_bytes(&b, c.in, std::string(c.in).size());
    process::absolutize(&b);
    std::string want = c.want_rel == nullptr ? c.in : (cwd == "/" ? "/" : cwd + "/") + c.want_rel;
    EXPECT_EQ(str(b), want) << c.in;
    rt::buf_free(&b);
  }

  rt::RtBuf b;
  rt::buf_new(&b);
  rt::buf_push_bytes(&b, "ab\0\0cde\0", 8);
  const uint8_t** arr = process::ptr_array(&b, 3);
  ASSERT_NE(arr, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(arr[0]), "ab");
  EXPECT_STREQ(reinterpret_cast<const char*>(arr[1]), "");
  EXPECT_STREQ(reinterpret_cast<const char*>(arr[2]), "cde");
  EXPECT_EQ(arr[3], nullptr);
  process::ptr_array_free(arr, 3);
  process::ptr_array_free(nullptr, 3);
  rt::buf_free(&b);
}

TEST(ProcSpawn, ExitCodesSignalsAndArguments) {
  process::ProcCommand c = cmd_of({"sh", "-c", "exit 3"});
  process::RunResult r = process::run(&c);
  EXPECT_EQ(r.status, ProcError::None);
  EXPECT_EQ(r.code, 3);
  process::command_free(&c);

  c = cmd_of({"sh", "-c", "kill -TERM $$"});
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  EXPECT_EQ(s.child.waitable, 1);
  EXPECT_EQ(process::wait(&s.child), 143);
  EXPECT_EQ(process::term_signal(&s.child), 15);
  EXPECT_EQ(process::exit_code(&s.child), 143);
  EXPECT_TRUE(process::try_wait(&s.child));  // no second collection
  process::command_free(&c);

  // Argument 0 is the name as given; an empty argument is passed as one.
  Bufs b;
  c = cmd_of({"sh", "-c", "printf '[%s]' \"$0\" \"$@\"", "zero", "", "two words"});
  r = process::run_capture(&c, &b.out, &b.err, 0);
  EXPECT_EQ(r.status, ProcError::None);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(str(b.out), "[zero][][two words]");
  process::command_free(&c);
  EXPECT_TRUE(no_children());
}

TEST(ProcSpawn, LookupAndExecFailures) {
  Scratch t;
  put(t.at("data.txt"), "not a program", 0644);
  put(t.at("garbage"), "\x7f\x01\x02 not an executable format", 0755);
  int before = open_fds();
  struct Case {
    std::string program;
    std::string cwd;
    ProcError want;
    int64_t errno_value;
  } cases[] = {
      {"no-such-program-anywhere-1234", "", ProcError::NotFound, 2},
      {t.at("missing/prog"), "", ProcError::NotFound, 2},
      {t.at("data.txt"), "", ProcError::PermissionDenied, 13},
      {t.dir, "", ProcError::PermissionDenied, 13},           // a directory is no program
      {t.at("garbage"), "", ProcError::SpawnFailed, 8},       // ENOEXEC from execve
      {"true", t.at("no/such/dir"), ProcError::NotFound, 2},  // from the child's chdir
      {"true", t.at("data.txt"), ProcError::NotFound, 20},
  };
  for (const auto& k : cases) {
    process::ProcCommand c = process::command(U(k.program), k.program.size());
    process::set_cwd(&c, U(k.cwd), k.cwd.size());
    process::set_stdout(&c, kPipe);
    process::set_stdin(&c, kPipe);
    process::set_stderr(&c, kPipe);
    process::SpawnResult s = process::spawn(&c);
    EXPECT_EQ(s.error, k.want) << k.program << " in " << k.cwd;
    EXPECT_EQ(process::last_errno(), k.errno_value) << k.program;
    process::RunResult r = process::run(&c);
    EXPECT_EQ(r.status, k.want);
    EXPECT_EQ(r.code, 0);
    process::command_free(&c);
  }
  // Nothing is left open and the failed children were collected.
  EXPECT_EQ(open_fds(), before);
  EXPECT_TRUE(no_children());
}

TEST(ProcSpawn, WorkingDirectoryAndEnvironment) {
  Scratch t;
  Bufs b;
  process::ProcCommand c = cmd_of({"pwd"});
  process::set_cwd(&c, U(t.dir), t.dir.size());
  EXPECT_EQ(process::run_capture(&c, &b.out, &b.err, 0).code, 0);
  EXPECT_EQ(str(b.out), t.dir + "\n");
  process::command_free(&c);

  b.out.len = 0;
  c = cmd_of({"env"});
  auto set = [&](const std::string& k, const std::string& v) {
    process::set_env(&c, U(k), k.size(), U(v), v.size());
  };
  set("A", "1");
  set("A", "2");
  set("path", "lower");
  process::unset_env(&c, U(std::string("HOME")), 4);
  ASSERT_EQ(process::run_capture(&c, &b.out, &b.err, 0).status, ProcError::None);
  std::set<std::string> got = lines(str(b.out));
  EXPECT_TRUE(got.count("A=2"));
  EXPECT_FALSE(got.count("A=1"));
  EXPECT_TRUE(got.count("path=lower"));
  bool has_path = false, has_home = false;
  for (const auto& l : got) {
    has_path |= l.rfind("PATH=", 0) == 0;
    has_home |= l.rfind("HOME=", 0) == 0;
  }
  EXPECT_TRUE(has_path);  // "path" did not replace "PATH"
  EXPECT_FALSE(has_home);
  process::command_free(&c);

  b.out.len = 0;
  c = cmd_of({"env"});
  process::clear_env(&c);
  set("ONLY", "1");
  ASSERT_EQ(process::run_capture(&c, &b.out, &b.err, 0).status, ProcError::None);
  EXPECT_EQ(str(b.out), "ONLY=1\n");
  process::command_free(&c);

  // build_env on its own: the parent's entries minus the removals, then the
  // settings.
  c = cmd_of({"x"});
  process::clear_env(&c);
  set("K", "v");
  process::unset_env(&c, U(std::string("GONE")), 4);
  rt::RtBuf blk;
  rt::buf_new(&blk);
  EXPECT_EQ(process::build_env(&c, &blk), 1u);
  EXPECT_EQ(entries(blk), std::vector<std::string>{"K=v"});
  rt::buf_free(&blk);
  process::command_free(&c);
}

TEST(ProcStreams, NullMergeAndInvalidDetachCombinations) {
  Bufs b;
  process::ProcCommand c = cmd_of({"sh", "-c", "echo out; echo err >&2"});
  process::merge_stderr(&c);
  ASSERT_EQ(process::run_capture(&c, &b.out, &b.err, 0).status, ProcError::None);
  EXPECT_EQ(str(b.out), "out\nerr\n");
  EXPECT_EQ(b.err.len, 0u);
  EXPECT_EQ(c.stderr, StdioMode::Merge);
  process::command_free(&c);

  // Merged into a Null standard output, standard error goes to /dev/null too.
  c = cmd_of({"sh", "-c", "test \"$(readlink /proc/$$/fd/2)\" = /dev/null"});
  process::set_stdout(&c, kNull);
  process::merge_stderr(&c);
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  EXPECT_EQ(c.stderr, StdioMode::Null);
  EXPECT_EQ(s.child.stdout, -1);
  EXPECT_EQ(s.child.stderr, -1);
  EXPECT_EQ(s.child.stdin, -1);
  EXPECT_EQ(process::wait(&s.child), 0);
  process::command_free(&c);

  // Null standard input reads as empty.
  b.out.len = 0;
  c = cmd_of({"cat"});
  process::set_stdin(&c, kNull);
  process::set_stdout(&c, kPipe);
  s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  EXPECT_EQ(s.child.stdin, -1);
  ASSERT_GE(s.child.stdout, 0);
  uint8_t buf[16];
  EXPECT_EQ(process::read_out(&s.child, buf, sizeof buf), 0);
  EXPECT_EQ(process::read_err(&s.child, buf, sizeof buf), 0);  // no pipe
  EXPECT_EQ(process::write_in(&s.child, buf, 1), -9);          // no pipe
  EXPECT_EQ(process::wait(&s.child), 0);
  process::close(&s.child);
  process::command_free(&c);

  for (int variant = 0; variant < 4; ++variant) {
    c = cmd_of({"true"});
    process::set_detach(&c, true);
    if (variant == 0) process::set_stdin(&c, kPipe);
    if (variant == 1) process::set_stdout(&c, kPipe);
    if (variant == 2) process::set_stderr(&c, kPipe);
    if (variant == 3) process::merge_stderr(&c);
    EXPECT_EQ(process::spawn(&c).error, ProcError::InvalidCommand) << variant;
    process::command_free(&c);
  }
  EXPECT_TRUE(no_children());
}

TEST(ProcStreams, TalkToAChildThroughItsPipes) {
  process::ProcCommand c = cmd_of({"cat"});
  process::set_stdin(&c, kPipe);
  process::set_stdout(&c, kPipe);
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  process::ProcChild* ch = &s.child;
  EXPECT_TRUE((fcntl(static_cast<int>(ch->stdin), F_GETFD) & FD_CLOEXEC) != 0);
  EXPECT_TRUE((fcntl(static_cast<int>(ch->stdout), F_GETFD) & FD_CLOEXEC) != 0);
  uint8_t buf[64];
  EXPECT_EQ(process::read_out_nb(ch, buf, sizeof buf), -11);  // nothing written yet
  EXPECT_FALSE(process::readable(ch->stdout));
  std::string msg = "hello child\n";
  EXPECT_EQ(process::write_in(ch, U(msg), msg.size()), static_cast<int64_t>(msg.size()));
  process::close_in(ch);
  EXPECT_EQ(ch->stdin, -1);
  std::string got;
  for (;;) {
    int64_t n = process::read_out(ch, buf, sizeof buf);
    ASSERT_GE(n, 0);
    if (n == 0) break;
    got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
  }
  EXPECT_EQ(got, msg);
  EXPECT_TRUE(process::readable(ch->stdout));  // end of file is reported too
  EXPECT_EQ(process::wait(ch), 0);
  process::close(ch);
  EXPECT_EQ(ch->stdout, -1);
  process::command_free(&c);
}

TEST(ProcStreams, WriteToAChildThatClosedItsInput) {
  process::ProcCommand c = cmd_of({"true"});
  process::set_stdin(&c, kPipe);
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  EXPECT_EQ(process::wait(&s.child), 0);
  std::vector<uint8_t> data(100000, 'x');
  // SIGPIPE is neither delivered nor left pending; the caller sees EPIPE.
  EXPECT_EQ(process::write_in(&s.child, data.data(), data.size()), -32);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGPIPE));  // the mask is restored
  process::close(&s.child);
  process::command_free(&c);
}

TEST(ProcStreams, CommunicateMovesLargeDataBothWaysWithoutDeadlock) {
  // tee copies its input to standard output and standard error at once, so
  // both output pipes fill while input is still being fed.
  std::string input(3 << 20, '\0');
  std::mt19937 rng(7);
  for (char& ch : input) ch = static_cast<char>(rng());
  Bufs b;
  rt::buf_push_bytes(&b.out, "pre", 3);  // appended after
  process::ProcCommand c = cmd_of({"sh", "-c", "tee /dev/stderr"});
  process::RunResult r = process::run_io(&c, U(input), input.size(), &b.out, &b.err, 120000);
  EXPECT_EQ(r.status, ProcError::None);
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(b.out.len, input.size() + 3);
  EXPECT_TRUE(str(b.out) == "pre" + input);
  EXPECT_TRUE(str(b.err) == input);
  process::command_free(&c);

  // Without input the child's standard input is closed at once.
  b.out.len = 0;
  c = cmd_of({"cat"});
  r = process::run_io(&c, nullptr, 0, &b.out, &b.err, 0);
  EXPECT_EQ(r.status, ProcError::None);
  EXPECT_EQ(b.out.len, 0u);
  process::command_free(&c);
  EXPECT_TRUE(no_children());
}

TEST(ProcWait, TimeLimitsKillAndCollect) {
  process::ProcCommand c = cmd_of({"sleep", "30"});
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  process::ProcChild* ch = &s.child;
  EXPECT_TRUE(process::is_running(ch));
  EXPECT_FALSE(process::wait_timeout(ch, 0));
  EXPECT_FALSE(process::wait_timeout(ch, 30));
  EXPECT_FALSE(process::is_grouped(ch));
  EXPECT_FALSE(process::kill_tree(ch));  // no group: the child alone is killed
  EXPECT_TRUE(process::wait_timeout(ch, 60000));
  EXPECT_EQ(process::exit_code(ch), 137);
  EXPECT_EQ(process::term_signal(ch), 9);
  EXPECT_TRUE(process::wait_timeout(ch, 0));
  process::kill(ch);  // after the end: nothing is sent
  EXPECT_FALSE(process::kill_tree(ch));
  EXPECT_EQ(process::pid_of(ch), s.child.pid);
  process::command_free(&c);

  // run_io kills a child that outlives its limit and collects it.
  Bufs b;
  c = cmd_of({"sh", "-c", "echo started; exec sleep 30"});
  process::RunResult r = process::run_io(&c, nullptr, 0, &b.out, &b.err, 300);
  EXPECT_EQ(r.status, ProcError::TimedOut);
  EXPECT_EQ(str(b.out), "started\n");  // what arrived in time stays
  EXPECT_TRUE(no_children());
  process::command_free(&c);

  // A terminated child reports SIGTERM.
  c = cmd_of({"sleep", "30"});
  s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  process::terminate(&s.child);
  EXPECT_EQ(process::wait(&s.child), 143);
  process::command_free(&c);
  EXPECT_TRUE(no_children());
}

TEST(ProcWait, GroupsAreSignalledWhole) {
  // The shell starts a background sleep, says so, and waits for it: both
  // belong to the child's new group, and one signal to the group ends both.
  // While this process is a subreaper the orphaned sleep comes back to it,
  // so the test can see how it ended.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  process::ProcCommand c = cmd_of({"sh", "-c", "sleep 30 & echo started; wait"});
  process::set_group(&c, true);
  process::set_stdout(&c, kPipe);
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  EXPECT_EQ(s.child.pgid, s.child.pid);
  EXPECT_TRUE(process::is_grouped(&s.child));
  EXPECT_EQ(getpgid(static_cast<pid_t>(s.child.pid)), s.child.pid);
  uint8_t buf[16];
  ASSERT_GT(process::read_out(&s.child, buf, sizeof buf), 0);  // the sleep exists now
  EXPECT_TRUE(process::terminate_tree(&s.child));
  EXPECT_EQ(process::wait(&s.child), 143);
  int st = 0;
  pid_t other = waitpid(-1, &st, 0);
  EXPECT_GT(other, 0);
  EXPECT_NE(other, s.child.pid);
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM);
  EXPECT_FALSE(process::terminate_tree(&s.child));  // ended: nothing is sent
  process::close(&s.child);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(no_children());
  process::command_free(&c);
}

TEST(ProcWait, UnstartedChildIsNeverWaitedFor) {
  // A child record from a failed spawn must not make wait4 or kill address
  // every child or the whole process group.
  process::ProcCommand c = cmd_of({"no-such-program-anywhere-1234"});
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::NotFound);
  process::ProcCommand live = cmd_of({"sleep", "30"});
  process::SpawnResult other = process::spawn(&live);
  ASSERT_EQ(other.error, ProcError::None);
  EXPECT_TRUE(process::reap(&s.child, 0));
  EXPECT_EQ(process::exit_code(&s.child), -1);
  process::ProcChild zero{};
  EXPECT_TRUE(process::reap(&zero, 0));
  EXPECT_FALSE(process::kill_tree(&zero));
  EXPECT_TRUE(process::is_running(&other.child));  // not collected by mistake
  process::kill(&other.child);
  EXPECT_EQ(process::wait(&other.child), 137);
  process::command_free(&c);
  process::command_free(&live);
}

TEST(ProcWait, DetachedChildRunsInItsOwnSession) {
  // Orphans are handed to this process while it is a subreaper, so the test
  // can collect the grandchild itself instead of relying on init.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  process::ProcCommand c = cmd_of({"sleep", "30"});
  process::set_detach(&c, true);
  process::set_stdin(&c, kNull);
  process::SpawnResult s = process::spawn(&c);
  ASSERT_EQ(s.error, ProcError::None);
  process::ProcChild* ch = &s.child;
  EXPECT_GT(ch->pid, 0);
  EXPECT_EQ(ch->waitable, 0);
  EXPECT_EQ(ch->pgid, 0);  // in the group of the intermediate that started it
  EXPECT_NE(getsid(static_cast<pid_t>(ch->pid)), getsid(0));
  EXPECT_TRUE(process::is_running(ch));
  ASSERT_EQ(::kill(static_cast<pid_t>(ch->pid), SIGKILL), 0);
  int st = 0;
  EXPECT_EQ(waitpid(static_cast<pid_t>(ch->pid), &st, 0), ch->pid);
  EXPECT_TRUE(process::reap(ch, 0));
  EXPECT_EQ(process::exit_code(ch), -1);
  process::command_free(&c);

  // A detached program that cannot start is reported like any other.
  c = cmd_of({"true"});
  process::set_detach(&c, true);
  std::string nowhere = "/nonexistent-dir-for-test";
  process::set_cwd(&c, U(nowhere), nowhere.size());
  EXPECT_EQ(process::spawn(&c).error, ProcError::NotFound);
  EXPECT_EQ(process::last_errno(), 2);
  process::command_free(&c);
  // Collect the grandchild that failed to start (handed to this process).
  while (waitpid(-1, &st, 0) > 0) {
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(no_children());
}

TEST(ProcClock, NowAndSleep) {
  int64_t a = process::now_ms();
  process::sleep_ms_raw(0);
  process::sleep_ms_raw(5);
  int64_t b = process::now_ms();
  EXPECT_GT(a, 0);
  EXPECT_GE(b, a);        // monotonic
  process::close_fd(-1);  // nothing to close
}

}  // namespace
