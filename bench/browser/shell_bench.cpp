// The browser as a whole on the headless window host: process start to the
// first presented frame of a small page (the run ends after that frame:
// loop limit 1, so shutdown is included), and the CPU time per second of
// the browser while its window has nothing to do.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>

#include "browser/shell/shell_support.h"

namespace {

// Runs the browser; the child's CPU microseconds (user + system) in cpu_us.
int run_child(const std::vector<std::string>& args, const std::vector<std::string>& env,
              uint64_t* cpu_us) {
  std::vector<std::string> argv = {shelltest::browser()};
  for (const auto& a : args) argv.push_back(a);
  std::vector<std::string> envs = {"W32X_HOST=headless", "HOME=/tmp", "PATH=/usr/bin:/bin"};
  for (const auto& e : env) envs.push_back(e);
  std::vector<char*> a, e;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  for (auto& s : envs) e.push_back(s.data());
  e.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data()) == 0) {
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    if (cpu_us != nullptr)
      *cpu_us = static_cast<uint64_t>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000 +
                static_cast<uint64_t>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  }
  posix_spawn_file_actions_destroy(&fa);
  return status;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  if (shelltest::site() == nullptr) {
    state.SkipWithError("needs python3");
    return;
  }
  std::string page = shelltest::at("/wide.html");
  for (auto _ : state) {
    int st = run_child({"--update=aus", "--groesse=800x600", page, "", "1"}, {}, nullptr);
    if (st != 0) state.SkipWithError("the browser failed");
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Nanoseconds of CPU that the process's threads have run so far (the sum
// of /proc/<pid>/task/*/schedstat).
uint64_t cpu_ns(pid_t pid) {
  uint64_t sum = 0;
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(dir + "/" + e->d_name + "/schedstat");
    uint64_t run = 0;
    if (f >> run) sum += run;
  }
  closedir(d);
  return sum;
}

// CPU per second of an idle window: the browser's CPU time between 3 s and
// 7 s after its start, with the page shown and no input (the first seconds
// hold the load's own late work).
void BM_IdleCpuPerSecond(benchmark::State& state) {
  if (shelltest::site() == nullptr) {
    state.SkipWithError("needs python3");
    return;
  }
  std::string page = shelltest::at("/wide.html");
  double per_s = 0;
  for (auto _ : state) {
    std::vector<std::string> argv = {shelltest::browser(), "--update=aus", page};
    std::vector<std::string> envs = {"W32X_HOST=headless", "HOME=/tmp", "PATH=/usr/bin:/bin",
                                     shelltest::input_script("@ms 7500 close\n")};
    std::vector<char*> a, e;
    for (auto& x : argv) a.push_back(x.data());
    a.push_back(nullptr);
    for (auto& x : envs) e.push_back(x.data());
    e.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), e.data()) != 0) {
      state.SkipWithError("cannot start the browser");
      return;
    }
    usleep(3000000);
    uint64_t c0 = cpu_ns(pid);
    usleep(4000000);
    uint64_t c1 = cpu_ns(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    per_s = static_cast<double>(c1 - c0) / 4.0 / 1000.0;
  }
  state.counters["cpu_us_per_s"] = per_s;
}
BENCHMARK(BM_IdleCpuPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
