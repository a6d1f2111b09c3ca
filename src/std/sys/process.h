// Child processes the Linux way: a command record says what to run and how
// to connect its standard streams (pipe, /dev/null or the parent's own);
// spawn starts it with fork and execve; the parent then talks to it, waits
// for it with or without a time limit, and signals it.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace process {

// How one standard stream of the child is connected.
enum class StdioMode : uint8_t {
  Inherit = 0,  // the parent's descriptor
  Pipe = 1,     // a new pipe; the parent keeps the other end
  Null = 2,     // /dev/null, read-write
  Merge = 3,    // standard error only: a copy of standard output
};

// What to run. Every buffer holds NUL-terminated strings.
struct ProcCommand {
  rt::RtBuf program;  // the program name; also argument 0
  rt::RtBuf args;     // further arguments in order
  uint64_t arg_count;
  rt::RtBuf cwd;      // empty: the parent's working directory
  rt::RtBuf env;      // key=value sets, a bare key removes; one entry per key
  uint8_t clear_env;  // start from an empty environment
  StdioMode stdin;
  StdioMode stdout;
  StdioMode stderr;
  uint8_t no_window;           // recorded only
  uint8_t detach;              // run as a grandchild cut off by setsid
  uint8_t group;               // leader of a new process group
  uint8_t kill_with_launcher;  // recorded only (also sets group)
  uint8_t invalid;             // a builder call refused its argument
};

// A started child.
struct ProcChild {
  int64_t pid;
  int64_t pgid;    // pid when the child leads its own group, else 0
  int64_t stdin;   // the parent's write end, -1 when none
  int64_t stdout;  // the parent's read ends, -1 when none
  int64_t stderr;
  uint8_t exited;
  int32_t code;      // 0..255, 128 + signal, or -1 when the status cannot be had
  int32_t signal;    // the signal that ended the child, else 0
  uint8_t waitable;  // collected with wait4; 0 for a detached child
};

enum class ProcError : int32_t {
  None = 0,
  NotFound = 1,
  PermissionDenied = 2,
  InvalidCommand = 3,
  Resources = 4,
  SpawnFailed = 5,
  TimedOut = 6,
};

struct SpawnResult {
  ProcError error;
  ProcChild child;  // meaningful only when error is None
};

struct RunResult {
  ProcError status;
  int32_t code;  // the exit code when status is None
};

// Building a command. Builders never fail visibly: a refused argument (a NUL
// byte, a bad key, a stream mode above 2, a buffer that cannot grow) marks
// the command invalid and spawn refuses it.
bool push_cstr(rt::RtBuf* buf, const uint8_t* s, uint64_t n);
ProcCommand command(const uint8_t* program, uint64_t n);
void command_free(ProcCommand* cmd);
void add_arg(ProcCommand* cmd, const uint8_t* s, uint64_t n);
void set_cwd(ProcCommand* cmd, const uint8_t* dir, uint64_t n);
bool env_key_ok(const uint8_t* key, uint64_t n);
void set_env(ProcCommand* cmd, const uint8_t* key, uint64_t key_n, const uint8_t* value,
             uint64_t value_n);
void unset_env(ProcCommand* cmd, const uint8_t* key, uint64_t key_n);
void clear_env(ProcCommand* cmd);
bool key_is(const rt::RtBuf* buf, uint64_t start, uint64_t end, const uint8_t* key, uint64_t key_n);
void envs_drop(ProcCommand* cmd, const uint8_t* key, uint64_t key_n);
bool mode_ok(uint8_t m);
void set_stdin(ProcCommand* cmd, uint8_t m);
void set_stdout(ProcCommand* cmd, uint8_t m);
void set_stderr(ProcCommand* cmd, uint8_t m);
void merge_stderr(ProcCommand* cmd);
void set_no_window(ProcCommand* cmd, bool on);
void set_detach(ProcCommand* cmd, bool on);
void set_group(ProcCommand* cmd, bool on);
void set_kill_with_launcher(ProcCommand* cmd, bool on);
bool kill_with_launcher_supported();

// Starting.
SpawnResult spawn(ProcCommand* cmd);
// Records errno in last_errno and maps it.
ProcError error_of(int64_t errno_value);
// The child's environment block (the parent's unless clear_env, merged with
// the command's settings); the entry count.
uint64_t build_env(const ProcCommand* cmd, rt::RtBuf* out);
// n + 1 pointers (the starts of the first n strings of buf, then null) in
// pages of their own; null when they cannot be had.
const uint8_t** ptr_array(const rt::RtBuf* buf, uint64_t n);
void ptr_array_free(const uint8_t** array, uint64_t n);
// Turns a relative path into one from the working directory, in place.
void absolutize(rt::RtBuf* path);
bool make_pipe(int32_t fds[2]);

// Talking to a child.
// Writes all n bytes to standard input: n, -9 without a pipe, -32 when the
// child closed its end, or another negative error number. SIGPIPE never
// reaches the parent.
int64_t write_in(ProcChild* child, const uint8_t* data, uint64_t n);
void close_in(ProcChild* child);
int64_t read_fd_blocking(int64_t fd, uint8_t* buf, uint64_t n);
int64_t read_fd_nb(int64_t fd, uint8_t* buf, uint64_t n);
int64_t read_out(ProcChild* child, uint8_t* buf, uint64_t n);
int64_t read_err(ProcChild* child, uint8_t* buf, uint64_t n);
int64_t read_out_nb(ProcChild* child, uint8_t* buf, uint64_t n);
int64_t read_err_nb(ProcChild* child, uint8_t* buf, uint64_t n);
bool readable(int64_t fd);
void set_nonblocking(int64_t fd);
// Feeds input and collects both outputs until every pipe is done; false
// when the time limit (0 = none) passed first. Output collected so far
// stays in out and err (either may be null to discard).
bool communicate(ProcChild* child, const uint8_t* input, uint64_t n, rt::RtBuf* out, rt::RtBuf* err,
                 uint64_t timeout_ms);
void close(ProcChild* child);

// Waiting and signals. reap flags: 0 waits, 1 (WNOHANG) only looks.
bool reap(ProcChild* child, uint64_t flags);
int32_t wait(ProcChild* child);
bool try_wait(ProcChild* child);
bool is_running(ProcChild* child);
bool wait_timeout(ProcChild* child, uint64_t ms);
int32_t exit_code(const ProcChild* child);
int32_t term_signal(const ProcChild* child);
int64_t pid_of(const ProcChild* child);
void kill(ProcChild* child);
void terminate(ProcChild* child);
bool is_grouped(const ProcChild* child);
bool kill_tree(ProcChild* child);
bool terminate_tree(ProcChild* child);

// Whole runs.
RunResult run(ProcCommand* cmd);
RunResult run_io(ProcCommand* cmd, const uint8_t* input, uint64_t n, rt::RtBuf* out, rt::RtBuf* err,
                 uint64_t timeout_ms);
RunResult run_capture(ProcCommand* cmd, rt::RtBuf* out, rt::RtBuf* err, uint64_t timeout_ms);

// Clock and small system calls.
int64_t now_ms();
void sleep_ms_raw(uint64_t ms);
void close_fd(int64_t fd);
// The Linux error number behind the most recent spawn failure.
int64_t last_errno();

}  // namespace process
