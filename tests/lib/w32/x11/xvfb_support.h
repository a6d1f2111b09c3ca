// Starts a private Xvfb server for the X11 tests and benchmark: it takes
// the first free display and writes the number to a pipe (-displayfd).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace xvfb_support {

struct Server {
  pid_t pid = 0;
  int display = -1;
  std::string why;  // why there is none
};

// Starts Xvfb (found on PATH) with one screen of the given geometry.
inline Server start(const char* screen) {
  Server s;
  int fds[2];
  if (pipe(fds) != 0) {
    s.why = "no pipe";
    return s;
  }
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  // Xvfb keeps none of our streams: a pipe it held would never end.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&s.pid, "Xvfb", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string num;
  while (rc == 0) {
    pollfd p{fds[0], POLLIN, 0};
    char c;
    if (poll(&p, 1, 20000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
    num.push_back(c);
  }
  close(fds[0]);
  if (rc != 0) {
    s.pid = 0;
    s.why = "Xvfb not found (Debian package xvfb)";
  } else if (num.empty()) {
    s.why = "Xvfb did not report a display";
    kill(s.pid, SIGTERM);
    waitpid(s.pid, nullptr, 0);
    s.pid = 0;
  } else {
    s.display = atoi(num.c_str());
  }
  return s;
}

inline void stop(Server* s) {
  if (s->pid) {
    kill(s->pid, SIGTERM);
    waitpid(s->pid, nullptr, 0);
    s->pid = 0;
  }
}

}  // namespace xvfb_support
