// Tests of the test driver programs html-tree and html-tokens as a user
// runs them: input on standard input, the dump or token lines on standard
// output, failures with their meaning on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

struct DriverRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The driver programs are built beside the test programs.
std::string program(const char* name) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return name;
  std::string dir(exe, static_cast<size_t>(n));
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

// Runs a driver with `input` on standard input (files, so neither side can
// block on a full pipe).
DriverRun run(const char* name, const std::string& input) {
  std::string base = testing::TempDir() + "drivers-" + std::to_string(getpid()) + "-" + name;
  std::string in = base + ".in", out = base + ".out", err = base + ".err";
  std::ofstream(in, std::ios::binary) << input;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string path = program(name);
  char* argv[] = {path.data(), nullptr};
  DriverRun r;
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = slurp(out);
  r.err = slurp(err);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

TEST(HtmlTree, FailedBuildSaysItsCodeAndMeaning) {
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "<div>";
  struct Case {
    std::string input;
    int exit_code;
    const char* err;
  } cases[] = {
      {"<p>fine", 0, ""},
      {deep + "x", 1, "html-tree: build failed: 2 (open-element stack full)\n"},
  };
  for (const auto& c : cases) {
    DriverRun r = run("html-tree", c.input);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.input.substr(0, 40);
    EXPECT_EQ(r.err, c.err) << c.input.substr(0, 40);
  }
}

// A line far longer than the driver's read buffer (64 KB) comes out whole,
// and the lines around it are unchanged: the unfinished line is carried
// across reads without losing or repeating bytes.
TEST(HtmlTokens, LinesLongerThanTheReadBuffer) {
  std::string long_text(200000, 'y');
  DriverRun r = run("html-tokens", "\"a<b>\"\n\"" + long_text + "\"\n\"z<i>\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string expected =
      "[[\"Character\",\"a\"],[\"StartTag\",\"b\",{}]]\t[]\n"
      "[[\"Character\",\"" +
      long_text +
      "\"]]\t[]\n"
      "[[\"Character\",\"z\"],[\"StartTag\",\"i\",{}]]\t[]\n";
  EXPECT_EQ(r.out, expected);
}

}  // namespace
