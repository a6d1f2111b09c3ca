// Whole-program test support: the loopback site (the page-host tests'
// serve.py with this folder's pages added) and the browser run as a child
// process on the headless window host, with its positional arguments,
// options and an input script, under LeakSanitizer; its exit code, output
// and the PPM it wrote at exit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace shelltest {

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The loopback site, started once per test program.
struct Site {
  pid_t pid = -1;
  int port = 0;
  Site() {
    if (access("/usr/bin/python3", X_OK) != 0) return;
    std::string src = TAVREL_SOURCE_DIR;
    std::string here = src + "/tests/browser/shell/site/";
    std::vector<std::string> argv = {"/usr/bin/python3", src + "/tests/browser/host/serve.py"};
    for (const char* f : {"long.html", "links.html", "target.html", "wide.html"})
      argv.push_back(std::string("/") + f + "=" + here + f);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      pid = -1;
      close(fds[0]);
      return;
    }
    std::string line;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(fds[0]);
    port = std::atoi(line.c_str());
  }
  ~Site() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

inline Site* site() {
  static Site s;
  return s.port > 0 ? &s : nullptr;
}

inline std::string at(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(site()->port) + path;
}

// A scratch folder for one run (the PPM, the input script, HOME).
inline std::string scratch() {
  char dir[] = "/tmp/tavrel-shell-XXXXXX";
  return mkdtemp(dir) != nullptr ? std::string(dir) : std::string("/tmp");
}

// The browser program beside the test program.
inline std::string browser() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  return self.substr(0, self.rfind('/') + 1) + "tavrel";
}

struct Run {
  int code = -1;  // exit code; 128 + signal when killed
  std::string out, err;
};

// Runs the browser with the arguments and extra environment entries
// (NAME=value) and waits for it.
inline Run run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  Run r;
  std::string dir = scratch();
  std::string out = dir + "/stdout", err = dir + "/stderr";
  std::vector<std::string> argv = {browser()};
  for (const auto& a : args) argv.push_back(a);
  std::vector<std::string> envs = {"W32X_HOST=headless",
                                   "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0",
                                   "HOME=" + dir, "PATH=/usr/bin:/bin"};
  // The collector-stress run of the tests stresses the browser too.
  if (const char* stress = std::getenv("TAVREL_GC_STRESS"); stress != nullptr)
    envs.push_back(std::string("TAVREL_GC_STRESS=") + stress);
  for (const auto& e : env) {
    std::string key = e.substr(0, e.find('=') + 1);
    bool replaced = false;
    for (auto& have : envs)
      if (have.compare(0, key.size(), key) == 0) have = e, replaced = true;
    if (!replaced) envs.push_back(e);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> a, e;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  for (auto& s : envs) e.push_back(s.data());
  e.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

// Writes an input script for W32X_INPUT and returns the environment entry.
inline std::string input_script(const std::string& text) {
  std::string file = scratch() + "/input.txt";
  std::ofstream(file) << text;
  return "W32X_INPUT=" + file;
}

// A binary PPM read back.
struct Picture {
  uint64_t w = 0, h = 0;
  std::string rgb;
  bool ok() const { return w > 0 && h > 0 && rgb.size() == w * h * 3; }
  // 0xRRGGBB at (x, y).
  uint32_t at(uint64_t x, uint64_t y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (y * w + x) * 3;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};

inline Picture read_ppm(const std::string& path) {
  Picture p;
  std::string d = read_file(path);
  std::istringstream in(d);
  std::string magic;
  uint64_t maxv = 0;
  in >> magic >> p.w >> p.h >> maxv;
  if (magic != "P6" || maxv != 255) return Picture{};
  in.get();
  p.rgb = d.substr(static_cast<size_t>(in.tellg()));
  return p;
}

}  // namespace shelltest
