// Child processes: spawn, talk to, wait for and signal them.
#include "std/sys/process.h"

#include "std/sys/env.h"
#include "std/sys/envblock.h"
#include "std/sys/fs.h"

namespace process {

namespace {

using rt::RtBuf;
using rt::win_syscall;

constexpr int64_t kEPERM = 1, kENOENT = 2, kEINTR = 4, kEIO = 5, kEBADF = 9, kEAGAIN = 11,
                  kENOMEM = 12, kEACCES = 13, kENOTDIR = 20, kENFILE = 23, kEMFILE = 24,
                  kEPIPE = 32;
constexpr uint64_t kOCloexec = 0x80000;
constexpr uint64_t kORdwr = 2;
constexpr uint64_t kONonblock = 0x800;
constexpr uint64_t kFSetfd = 2;
constexpr uint64_t kFSetfl = 4;
constexpr int16_t kPollIn = 1;
constexpr int16_t kPollOut = 4;
constexpr int16_t kPollErr = 8;
constexpr int16_t kPollHup = 16;
constexpr uint64_t kSigKill = 9;
constexpr uint64_t kSigTerm = 15;
constexpr uint64_t kSigPipeMask = uint64_t{1} << 12;  // SIGPIPE (13)
constexpr uint64_t kSigBlock = 0;
constexpr uint64_t kSigSetmask = 2;
constexpr uint64_t kChunk = 4096;

int64_t g_last_errno = 0;

uint64_t addr(const void* p) {
  return reinterpret_cast<uint64_t>(p);
}

struct PollFd {
  int32_t fd;
  int16_t events;
  int16_t revents;
};
static_assert(sizeof(PollFd) == 8);

int64_t poll_raw(PollFd* fds, uint64_t n, int64_t timeout_ms) {
  return win_syscall(rt::SYS_poll, addr(fds), n, static_cast<uint64_t>(timeout_ms));
}

void close_pair(int32_t p[2]) {
  close_fd(p[0]);
  close_fd(p[1]);
  p[0] = -1;
  p[1] = -1;
}

// Reads up to 4 bytes (retrying interrupted reads); the count read.
uint64_t read4(int32_t fd, uint8_t out[4]) {
  uint64_t got = 0;
  while (got < 4) {
    int64_t r = win_syscall(rt::SYS_read, static_cast<uint64_t>(fd), addr(out + got), 4 - got);
    if (r == -kEINTR) continue;
    if (r <= 0) break;
    got += static_cast<uint64_t>(r);
  }
  return got;
}

// Marks the command invalid unless the buffer grew to `want` bytes.
void check_len(ProcCommand* cmd, const RtBuf* b, uint64_t want) {
  if (b->len != want) cmd->invalid = 1;
}

// ---------------------------------------------------------------------------
// The forked child. Between fork and execve only raw system calls are made:
// no allocation, no locks, no buffered output; everything was prepared by
// the parent before the fork.
// ---------------------------------------------------------------------------

struct ChildPlan {
  const uint8_t* path;  // absolute, NUL-terminated
  const uint8_t** argv;
  const uint8_t** envp;
  const uint8_t* cwd;  // NUL-terminated, or null
  const char* dev_null;
  int32_t err_w;                // error-report pipe, write end
  int32_t detach_w;             // detach pipe, write end (-1 when not detached)
  int32_t in_r, out_w, errp_w;  // the child's ends of the stream pipes
  StdioMode in_mode, out_mode, err_mode;
  bool detach;
  bool group;
};

[[noreturn]] void child_fail(int32_t err_w, int64_t r) {
  int32_t e = static_cast<int32_t>(-r);
  win_syscall(rt::SYS_write, static_cast<uint64_t>(err_w), addr(&e), 4);
  for (;;) win_syscall(rt::SYS_exit_group, 127);
}

// Puts `fd` on `target`: dup2 clears close-on-exec on the copy; when fd
// already is the target its own flag is cleared instead.
void child_dup(int32_t err_w, int32_t fd, int32_t target) {
  if (fd == target) {
    int64_t r = win_syscall(rt::SYS_fcntl, static_cast<uint64_t>(fd), kFSetfd, 0);
    if (r < 0) child_fail(err_w, r);
    return;
  }
  int64_t r = win_syscall(rt::SYS_dup2, static_cast<uint64_t>(fd), static_cast<uint64_t>(target));
  if (r < 0) child_fail(err_w, r);
}

void child_null(int32_t err_w, int32_t target, const char* path) {
  int64_t fd = win_syscall(rt::SYS_open, addr(path), kORdwr, 0);
  if (fd < 0) child_fail(err_w, fd);
  if (fd != target) {
    int64_t r = win_syscall(rt::SYS_dup2, static_cast<uint64_t>(fd), static_cast<uint64_t>(target));
    if (r < 0) child_fail(err_w, r);
    win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  } else {
    win_syscall(rt::SYS_fcntl, static_cast<uint64_t>(fd), kFSetfd, 0);
  }
}

void child_stream(const ChildPlan* p, StdioMode m, int32_t pipe_end, int32_t target) {
  if (m == StdioMode::Pipe)
    child_dup(p->err_w, pipe_end, target);
  else if (m == StdioMode::Null)
    child_null(p->err_w, target, p->dev_null);
}

[[noreturn]] void child_run(const ChildPlan* p) {
  if (p->detach) {
    win_syscall(rt::SYS_setsid);
    int64_t pid = win_syscall(rt::SYS_fork);
    if (pid < 0) child_fail(p->err_w, pid);
    if (pid > 0) {
      int32_t v = static_cast<int32_t>(pid);
      win_syscall(rt::SYS_write, static_cast<uint64_t>(p->detach_w), addr(&v), 4);
      for (;;) win_syscall(rt::SYS_exit_group, 0);
    }
  } else if (p->group) {
    win_syscall(rt::SYS_setpgid, 0, 0);
  }
  if (p->cwd != nullptr) {
    int64_t r = win_syscall(rt::SYS_chdir, addr(p->cwd));
    if (r < 0) child_fail(p->err_w, r);
  }
  child_stream(p, p->in_mode, p->in_r, 0);
  child_stream(p, p->out_mode, p->out_w, 1);
  if (p->err_mode == StdioMode::Merge) {
    int64_t r = win_syscall(rt::SYS_dup2, 1, 2);
    if (r < 0) child_fail(p->err_w, r);
  } else {
    child_stream(p, p->err_mode, p->errp_w, 2);
  }
  int64_t r = win_syscall(rt::SYS_execve, addr(p->path), addr(p->argv), addr(p->envp));
  child_fail(p->err_w, r);
}

SpawnResult spawn_fail(ProcError e) {
  SpawnResult r;
  r.error = e;
  r.child = ProcChild{0, 0, -1, -1, -1, 1, -1, 0, 0};
  return r;
}

bool has_slash(const uint8_t* p, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (p[i] == '/') return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building a command
// ---------------------------------------------------------------------------

bool push_cstr(RtBuf* buf, const uint8_t* s, uint64_t n) {
  // The file layer's path copy, except that an empty text is just its NUL.
  if (n == 0) {
    rt::buf_push(buf, 0);
    return true;
  }
  return fs::cpath(s, n, buf);
}

ProcCommand command(const uint8_t* program, uint64_t n) {
  ProcCommand cmd{};
  cmd.stdin = StdioMode::Inherit;
  cmd.stdout = StdioMode::Inherit;
  cmd.stderr = StdioMode::Inherit;
  if (n == 0 || !push_cstr(&cmd.program, program, n))
    cmd.invalid = 1;
  else
    check_len(&cmd, &cmd.program, n + 1);
  return cmd;
}

void command_free(ProcCommand* cmd) {
  rt::buf_free(&cmd->program);
  rt::buf_free(&cmd->args);
  rt::buf_free(&cmd->cwd);
  rt::buf_free(&cmd->env);
  cmd->arg_count = 0;
}

void add_arg(ProcCommand* cmd, const uint8_t* s, uint64_t n) {
  uint64_t want = cmd->args.len + n + 1;
  if (!push_cstr(&cmd->args, s, n)) {
    cmd->invalid = 1;
    return;
  }
  check_len(cmd, &cmd->args, want);
  ++cmd->arg_count;
}

void set_cwd(ProcCommand* cmd, const uint8_t* dir, uint64_t n) {
  cmd->cwd.len = 0;
  if (n == 0) return;
  if (!push_cstr(&cmd->cwd, dir, n)) {
    cmd->invalid = 1;
    return;
  }
  check_len(cmd, &cmd->cwd, n + 1);
}

bool env_key_ok(const uint8_t* key, uint64_t n) {
  if (n == 0) return false;
  for (uint64_t i = 0; i < n; ++i)
    if (key[i] == '=' || key[i] == 0) return false;
  return true;
}

void set_env(ProcCommand* cmd, const uint8_t* key, uint64_t key_n, const uint8_t* value,
             uint64_t value_n) {
  if (!env_key_ok(key, key_n)) {
    cmd->invalid = 1;
    return;
  }
  for (uint64_t i = 0; i < value_n; ++i) {
    if (value[i] == 0) {
      cmd->invalid = 1;
      return;
    }
  }
  envs_drop(cmd, key, key_n);
  uint64_t want = cmd->env.len + key_n + 1 + value_n + 1;
  rt::buf_push_bytes(&cmd->env, key, key_n);
  rt::buf_push(&cmd->env, '=');
  rt::buf_push_bytes(&cmd->env, value, value_n);
  rt::buf_push(&cmd->env, 0);
  check_len(cmd, &cmd->env, want);
}

void unset_env(ProcCommand* cmd, const uint8_t* key, uint64_t key_n) {
  if (!env_key_ok(key, key_n)) {
    cmd->invalid = 1;
    return;
  }
  envs_drop(cmd, key, key_n);
  uint64_t want = cmd->env.len + key_n + 1;
  push_cstr(&cmd->env, key, key_n);
  check_len(cmd, &cmd->env, want);
}

void clear_env(ProcCommand* cmd) {
  cmd->clear_env = 1;
}

bool key_is(const RtBuf* buf, uint64_t start, uint64_t end, const uint8_t* key, uint64_t key_n) {
  uint64_t k = start;
  while (k < end && buf->data[k] != '=') ++k;
  return k - start == key_n && rt::mem_eq(buf->data + start, key, key_n);
}

void envs_drop(ProcCommand* cmd, const uint8_t* key, uint64_t key_n) {
  // Entries are compacted in place: each kept entry moves to an offset at
  // or before its own, front to back.
  RtBuf* b = &cmd->env;
  uint64_t w = 0;
  for (uint64_t i = 0; i < b->len;) {
    uint64_t j = i;
    while (j < b->len && b->data[j] != 0) ++j;
    uint64_t next = j < b->len ? j + 1 : j;
    if (!key_is(b, i, j, key, key_n)) {
      for (uint64_t k = i; k < next; ++k) b->data[w++] = b->data[k];
    }
    i = next;
  }
  b->len = w;
}

bool mode_ok(uint8_t m) {
  return m <= 2;
}

void set_stdin(ProcCommand* cmd, uint8_t m) {
  if (mode_ok(m))
    cmd->stdin = static_cast<StdioMode>(m);
  else
    cmd->invalid = 1;
}

void set_stdout(ProcCommand* cmd, uint8_t m) {
  if (mode_ok(m))
    cmd->stdout = static_cast<StdioMode>(m);
  else
    cmd->invalid = 1;
}

void set_stderr(ProcCommand* cmd, uint8_t m) {
  if (mode_ok(m))
    cmd->stderr = static_cast<StdioMode>(m);
  else
    cmd->invalid = 1;
}

void merge_stderr(ProcCommand* cmd) {
  cmd->stderr = StdioMode::Merge;
}
void set_no_window(ProcCommand* cmd, bool on) {
  cmd->no_window = on ? 1 : 0;
}
void set_detach(ProcCommand* cmd, bool on) {
  cmd->detach = on ? 1 : 0;
}
void set_group(ProcCommand* cmd, bool on) {
  cmd->group = on ? 1 : 0;
}

void set_kill_with_launcher(ProcCommand* cmd, bool on) {
  cmd->kill_with_launcher = on ? 1 : 0;
  if (on) cmd->group = 1;
}

bool kill_with_launcher_supported() {
  return false;
}

// ---------------------------------------------------------------------------
// Starting
// ---------------------------------------------------------------------------

ProcError error_of(int64_t e) {
  g_last_errno = e;
  switch (e) {
    case kENOENT:
    case kENOTDIR:
      return ProcError::NotFound;
    case kEACCES:
    case kEPERM:
      return ProcError::PermissionDenied;
    case kENOMEM:
    case kEAGAIN:
    case kEMFILE:
    case kENFILE:
      return ProcError::Resources;
    default:
      return ProcError::SpawnFailed;
  }
}

uint64_t build_env(const ProcCommand* cmd, RtBuf* out) {
  RtBuf base;
  rt::buf_new(&base);
  if (!cmd->clear_env) env::list_into(&base);
  uint64_t count = envblock::merge_env(&base, &cmd->env, false, out);
  rt::buf_free(&base);
  return count;
}

const uint8_t** ptr_array(const RtBuf* buf, uint64_t n) {
  if (n >= (uint64_t{1} << 40)) return nullptr;
  auto** arr = static_cast<const uint8_t**>(rt::heap_alloc((n + 1) * sizeof(void*)));
  if (arr == nullptr) return nullptr;
  uint64_t pos = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (pos >= buf->len) break;  // fewer strings than asked for: the rest stay null
    arr[i] = buf->data + pos;
    while (pos < buf->len && buf->data[pos] != 0) ++pos;
    ++pos;
  }
  arr[n] = nullptr;
  return arr;
}

void ptr_array_free(const uint8_t** array, uint64_t n) {
  if (array != nullptr) rt::heap_free(array, (n + 1) * sizeof(void*));
}

void absolutize(RtBuf* path) {
  if (path->len == 0 || path->data[0] == '/') return;
  uint8_t cwd[4096] = {};
  int64_t r = win_syscall(rt::SYS_getcwd, addr(cwd), sizeof(cwd));
  if (r <= 0) return;
  uint64_t clen = 0;
  while (clen < sizeof(cwd) && cwd[clen] != 0) ++clen;
  uint64_t skip = 0;
  while (path->len - skip >= 2 && path->data[skip] == '.' && path->data[skip + 1] == '/') skip += 2;
  RtBuf t;
  rt::buf_new(&t);
  rt::buf_push_bytes(&t, cwd, clen);
  if (clen == 0 || cwd[clen - 1] != '/') rt::buf_push(&t, '/');
  rt::buf_push_bytes(&t, path->data + skip, path->len - skip);
  uint64_t want = clen + (clen == 0 || cwd[clen - 1] != '/' ? 1 : 0) + path->len - skip;
  if (t.len == want) {
    path->len = 0;
    rt::buf_push_bytes(path, t.data, t.len);
  }
  rt::buf_free(&t);
}

bool make_pipe(int32_t fds[2]) {
  fds[0] = -1;
  fds[1] = -1;
  int32_t p[2];
  int64_t r = win_syscall(rt::SYS_pipe2, addr(p), kOCloexec);
  if (r < 0) return false;
  fds[0] = p[0];
  fds[1] = p[1];
  return true;
}

SpawnResult spawn(ProcCommand* cmd) {
  if (cmd->invalid || cmd->program.len <= 1) return spawn_fail(ProcError::InvalidCommand);
  bool any_pipe = cmd->stdin == StdioMode::Pipe || cmd->stdout == StdioMode::Pipe ||
                  cmd->stderr == StdioMode::Pipe;
  if (cmd->detach && (any_pipe || cmd->stderr == StdioMode::Merge))
    return spawn_fail(ProcError::InvalidCommand);
  if (cmd->stderr == StdioMode::Merge && cmd->stdout == StdioMode::Null)
    cmd->stderr = StdioMode::Null;

  // The program name as the caller gave it (without its NUL).
  const uint8_t* name = cmd->program.data;
  uint64_t name_n = 0;
  while (name_n < cmd->program.len && name[name_n] != 0) ++name_n;
  if (name_n == 0) return spawn_fail(ProcError::InvalidCommand);

  RtBuf path;
  rt::buf_new(&path);
  if (!env::find_executable(name, name_n, &path)) {
    rt::buf_free(&path);
    if (has_slash(name, name_n) && fs::exists(name, name_n)) {
      g_last_errno = kEACCES;
      return spawn_fail(ProcError::PermissionDenied);
    }
    g_last_errno = kENOENT;
    return spawn_fail(ProcError::NotFound);
  }
  absolutize(&path);
  uint64_t plen = path.len;
  rt::buf_push(&path, 0);

  RtBuf argblock;
  rt::buf_new(&argblock);
  rt::buf_push_bytes(&argblock, cmd->program.data, cmd->program.len);
  rt::buf_push_bytes(&argblock, cmd->args.data, cmd->args.len);
  bool arg_ok = argblock.len == cmd->program.len + cmd->args.len;
  const uint8_t** argv = arg_ok ? ptr_array(&argblock, cmd->arg_count + 1) : nullptr;
  RtBuf envbuf;
  rt::buf_new(&envbuf);
  uint64_t env_n = build_env(cmd, &envbuf);
  const uint8_t** envp = ptr_array(&envbuf, env_n);

  static const char kDevNull[] = "/dev/null";
  int32_t errp[2] = {-1, -1}, detp[2] = {-1, -1}, inp[2] = {-1, -1}, outp[2] = {-1, -1},
          errs[2] = {-1, -1};
  auto close_pipes = [&]() {
    close_pair(errp);
    close_pair(detp);
    close_pair(inp);
    close_pair(outp);
    close_pair(errs);
  };
  auto release = [&]() {
    ptr_array_free(argv, cmd->arg_count + 1);
    ptr_array_free(envp, env_n);
    argv = nullptr;
    envp = nullptr;
    rt::buf_free(&path);
    rt::buf_free(&argblock);
    rt::buf_free(&envbuf);
  };
  bool made = argv != nullptr && envp != nullptr && path.len == plen + 1 && plen > 0 &&
              make_pipe(errp) && (!cmd->detach || make_pipe(detp)) &&
              (cmd->stdin != StdioMode::Pipe || make_pipe(inp)) &&
              (cmd->stdout != StdioMode::Pipe || make_pipe(outp)) &&
              (cmd->stderr != StdioMode::Pipe || make_pipe(errs));
  if (!made) {
    close_pipes();
    release();
    g_last_errno = kEMFILE;
    return spawn_fail(ProcError::Resources);
  }

  ChildPlan plan;
  plan.path = path.data;
  plan.argv = argv;
  plan.envp = envp;
  plan.cwd = cmd->cwd.len > 1 ? cmd->cwd.data : nullptr;
  plan.dev_null = kDevNull;
  plan.err_w = errp[1];
  plan.detach_w = detp[1];
  plan.in_r = inp[0];
  plan.out_w = outp[1];
  plan.errp_w = errs[1];
  plan.in_mode = cmd->stdin;
  plan.out_mode = cmd->stdout;
  plan.err_mode = cmd->stderr;
  plan.detach = cmd->detach != 0;
  plan.group = cmd->group != 0;

  int64_t forked = win_syscall(rt::SYS_fork);
  if (forked == 0) child_run(&plan);

  // The child's ends belong to the child alone.
  close_fd(inp[0]);
  close_fd(outp[1]);
  close_fd(errs[1]);
  close_fd(errp[1]);
  close_fd(detp[1]);
  inp[0] = outp[1] = errs[1] = errp[1] = detp[1] = -1;
  release();

  if (forked < 0) {
    close_pipes();
    g_last_errno = -forked;
    return spawn_fail(ProcError::Resources);
  }

  int64_t pid = forked;
  uint8_t waitable = 1;
  if (cmd->detach) {
    uint8_t pidbytes[4];
    uint64_t got = read4(detp[0], pidbytes);
    int32_t status = 0;
    while (win_syscall(rt::SYS_wait4, static_cast<uint64_t>(forked), addr(&status), 0, 0) ==
           -kEINTR) {
    }
    close_pair(detp);
    if (got == 4) {
      int32_t gpid;
      __builtin_memcpy(&gpid, pidbytes, 4);
      pid = gpid;
      waitable = 0;
    } else {
      pid = -1;
    }
  }

  uint8_t report[4];
  uint64_t got = read4(errp[0], report);
  close_pair(errp);
  if (got == 4 || pid == -1) {
    // The intermediate of a detached start was collected above; only a
    // direct child is still to be collected here.
    if (waitable && !cmd->detach) {
      int32_t status = 0;
      while (win_syscall(rt::SYS_wait4, static_cast<uint64_t>(forked), addr(&status), 0, 0) ==
             -kEINTR) {
      }
    }
    close_pair(inp);
    close_pair(outp);
    close_pair(errs);
    if (got == 4) {
      int32_t e;
      __builtin_memcpy(&e, report, 4);
      return spawn_fail(error_of(e));
    }
    g_last_errno = kEIO;
    return spawn_fail(ProcError::SpawnFailed);
  }

  SpawnResult res;
  res.error = ProcError::None;
  ProcChild& c = res.child;
  c.pid = pid;
  c.pgid = 0;
  if ((cmd->detach || cmd->group) && pid > 1 &&
      win_syscall(rt::SYS_getpgid, static_cast<uint64_t>(pid)) == pid)
    c.pgid = pid;
  c.stdin = inp[1];
  c.stdout = outp[0];
  c.stderr = errs[0];
  c.exited = 0;
  c.code = 0;
  c.signal = 0;
  c.waitable = waitable;
  return res;
}

// ---------------------------------------------------------------------------
// Talking to a child
// ---------------------------------------------------------------------------

int64_t write_in(ProcChild* child, const uint8_t* data, uint64_t n) {
  if (child->stdin < 0) return -kEBADF;
  uint64_t mask = kSigPipeMask;
  uint64_t old = 0;
  win_syscall(rt::SYS_rt_sigprocmask, kSigBlock, addr(&mask), addr(&old), 8);
  uint64_t done = 0;
  int64_t result = 0;
  while (done < n) {
    int64_t r = win_syscall(rt::SYS_write, static_cast<uint64_t>(child->stdin), addr(data + done),
                            n - done);
    if (r == -kEINTR) continue;
    if (r == -kEAGAIN) {
      PollFd p{static_cast<int32_t>(child->stdin), kPollOut, 0};
      poll_raw(&p, 1, -1);
      continue;
    }
    if (r < 0) {
      result = r;
      break;
    }
    done += static_cast<uint64_t>(r);
  }
  if (result == -kEPIPE) {
    int64_t zero[2] = {0, 0};
    win_syscall(rt::SYS_rt_sigtimedwait, addr(&mask), 0, addr(zero), 8);
  }
  win_syscall(rt::SYS_rt_sigprocmask, kSigSetmask, addr(&old), 0, 8);
  return result < 0 ? result : static_cast<int64_t>(n);
}

void close_in(ProcChild* child) {
  close_fd(child->stdin);
  child->stdin = -1;
}

int64_t read_fd_blocking(int64_t fd, uint8_t* buf, uint64_t n) {
  if (fd < 0) return 0;
  for (;;) {
    int64_t r = win_syscall(rt::SYS_read, static_cast<uint64_t>(fd), addr(buf), n);
    if (r != -kEINTR) return r;
  }
}

int64_t read_fd_nb(int64_t fd, uint8_t* buf, uint64_t n) {
  if (fd < 0) return 0;
  if (!readable(fd)) return -kEAGAIN;
  return read_fd_blocking(fd, buf, n);
}

int64_t read_out(ProcChild* child, uint8_t* buf, uint64_t n) {
  return read_fd_blocking(child->stdout, buf, n);
}
int64_t read_err(ProcChild* child, uint8_t* buf, uint64_t n) {
  return read_fd_blocking(child->stderr, buf, n);
}
int64_t read_out_nb(ProcChild* child, uint8_t* buf, uint64_t n) {
  return read_fd_nb(child->stdout, buf, n);
}
int64_t read_err_nb(ProcChild* child, uint8_t* buf, uint64_t n) {
  return read_fd_nb(child->stderr, buf, n);
}

bool readable(int64_t fd) {
  PollFd p{static_cast<int32_t>(fd), kPollIn, 0};
  for (;;) {
    int64_t r = poll_raw(&p, 1, 0);
    if (r == -kEINTR) continue;
    return r > 0;
  }
}

void set_nonblocking(int64_t fd) {
  if (fd >= 0) win_syscall(rt::SYS_fcntl, static_cast<uint64_t>(fd), kFSetfl, kONonblock);
}

bool communicate(ProcChild* child, const uint8_t* input, uint64_t n, RtBuf* out, RtBuf* err,
                 uint64_t timeout_ms) {
  if (child->stdin >= 0) {
    set_nonblocking(child->stdin);
    if (n == 0) close_in(child);
  }
  int64_t deadline = now_ms() + static_cast<int64_t>(timeout_ms);
  uint8_t scratch[kChunk];
  uint64_t written = 0;
  bool out_open = child->stdout >= 0;
  bool err_open = child->stderr >= 0;
  int idle = 0;
  while (out_open || err_open || child->stdin >= 0) {
    PollFd p[3];
    p[0] = PollFd{static_cast<int32_t>(child->stdin), kPollOut, 0};
    p[1] = PollFd{out_open ? static_cast<int32_t>(child->stdout) : -1, kPollIn, 0};
    p[2] = PollFd{err_open ? static_cast<int32_t>(child->stderr) : -1, kPollIn, 0};
    int64_t wait = 50;
    if (timeout_ms != 0) {
      int64_t now = now_ms();
      if (now >= deadline) return false;
      if (deadline - now < wait) wait = deadline - now;
    }
    int64_t r = poll_raw(p, 3, wait);
    if (r == -kEINTR) continue;
    if (r < 0) break;
    if (r == 0) {
      if (child->waitable && reap(child, 1)) {
        if (++idle >= 2) break;
      }
      continue;
    }
    if (child->stdin >= 0 && p[0].revents != 0) {
      if ((p[0].revents & (kPollErr | kPollHup)) != 0) {
        close_in(child);
      } else if (written < n) {
        uint64_t chunk = n - written < kChunk ? n - written : kChunk;
        int64_t w = write_in(child, input + written, chunk);
        if (w < 0 && w != -kEAGAIN)
          close_in(child);
        else if (w > 0)
          written += static_cast<uint64_t>(w);
        if (written >= n) close_in(child);
      }
    }
    if (out_open && p[1].revents != 0) {
      int64_t got = read_fd_blocking(child->stdout, scratch, kChunk);
      if (got > 0) {
        if (out != nullptr) rt::buf_push_bytes(out, scratch, static_cast<uint64_t>(got));
      } else {
        out_open = false;
      }
    }
    if (err_open && p[2].revents != 0) {
      int64_t got = read_fd_blocking(child->stderr, scratch, kChunk);
      if (got > 0) {
        if (err != nullptr) rt::buf_push_bytes(err, scratch, static_cast<uint64_t>(got));
      } else {
        err_open = false;
      }
    }
  }
  return true;
}

void close(ProcChild* child) {
  close_fd(child->stdin);
  close_fd(child->stdout);
  close_fd(child->stderr);
  child->stdin = child->stdout = child->stderr = -1;
}

// ---------------------------------------------------------------------------
// Waiting and signals
// ---------------------------------------------------------------------------

bool reap(ProcChild* child, uint64_t flags) {
  if (child->exited) return true;
  if (child->pid <= 0) {
    // Not a started child: wait4 and kill would address every child or the
    // whole process group for these numbers.
    child->exited = 1;
    child->code = -1;
    return true;
  }
  if (child->waitable) {
    int32_t status = 0;
    int64_t r;
    do {
      r = win_syscall(rt::SYS_wait4, static_cast<uint64_t>(child->pid), addr(&status), flags, 0);
    } while (r == -kEINTR);
    if (r == 0) return false;
    child->exited = 1;
    if (r < 0) {
      child->code = -1;
    } else if ((status & 0x7F) != 0) {
      child->signal = status & 0x7F;
      child->code = 128 + child->signal;
    } else {
      child->code = (status >> 8) & 0xFF;
    }
    return true;
  }
  for (;;) {
    int64_t r = win_syscall(rt::SYS_kill, static_cast<uint64_t>(child->pid), 0);
    if (r < 0) {
      child->exited = 1;
      child->code = -1;
      return true;
    }
    if (flags != 0) return false;
    sleep_ms_raw(20);
  }
}

int32_t wait(ProcChild* child) {
  reap(child, 0);
  return child->code;
}

bool try_wait(ProcChild* child) {
  return reap(child, 1);
}
bool is_running(ProcChild* child) {
  return !reap(child, 1);
}

bool wait_timeout(ProcChild* child, uint64_t ms) {
  if (reap(child, 1)) return true;
  int64_t deadline = now_ms() + static_cast<int64_t>(ms);
  int64_t step = 1;
  for (;;) {
    int64_t now = now_ms();
    if (now >= deadline) return false;
    sleep_ms_raw(static_cast<uint64_t>(step < deadline - now ? step : deadline - now));
    if (reap(child, 1)) return true;
    if (step < 10) step *= 2;
  }
}

int32_t exit_code(const ProcChild* child) {
  return child->code;
}
int32_t term_signal(const ProcChild* child) {
  return child->signal;
}
int64_t pid_of(const ProcChild* child) {
  return child->pid;
}

void kill(ProcChild* child) {
  if (!child->exited && child->pid > 0)
    win_syscall(rt::SYS_kill, static_cast<uint64_t>(child->pid), kSigKill);
}

void terminate(ProcChild* child) {
  if (!child->exited && child->pid > 0)
    win_syscall(rt::SYS_kill, static_cast<uint64_t>(child->pid), kSigTerm);
}

bool is_grouped(const ProcChild* child) {
  return child->pgid > 1;
}

namespace {

bool signal_tree(ProcChild* child, uint64_t sig) {
  if (child->exited) return false;
  if (child->pgid > 1)
    return win_syscall(rt::SYS_kill, static_cast<uint64_t>(-child->pgid), sig) == 0;
  if (child->pid > 0) win_syscall(rt::SYS_kill, static_cast<uint64_t>(child->pid), sig);
  return false;
}

}  // namespace

bool kill_tree(ProcChild* child) {
  return signal_tree(child, kSigKill);
}
bool terminate_tree(ProcChild* child) {
  return signal_tree(child, kSigTerm);
}

// ---------------------------------------------------------------------------
// Whole runs
// ---------------------------------------------------------------------------

RunResult run(ProcCommand* cmd) {
  SpawnResult s = spawn(cmd);
  if (s.error != ProcError::None) return RunResult{s.error, 0};
  close(&s.child);
  reap(&s.child, 0);
  return RunResult{ProcError::None, s.child.code};
}

RunResult run_io(ProcCommand* cmd, const uint8_t* input, uint64_t n, RtBuf* out, RtBuf* err,
                 uint64_t timeout_ms) {
  cmd->stdin = StdioMode::Pipe;
  cmd->stdout = StdioMode::Pipe;
  if (cmd->stderr != StdioMode::Merge) cmd->stderr = StdioMode::Pipe;
  SpawnResult s = spawn(cmd);
  if (s.error != ProcError::None) return RunResult{s.error, 0};
  ProcChild* c = &s.child;
  if (!communicate(c, input, n, out, err, timeout_ms)) {
    kill(c);
    reap(c, 0);
    close(c);
    return RunResult{ProcError::TimedOut, 0};
  }
  close(c);
  if (timeout_ms != 0) {
    if (wait_timeout(c, 2000)) return RunResult{ProcError::None, c->code};
    kill(c);
    reap(c, 0);
    return RunResult{ProcError::TimedOut, 0};
  }
  reap(c, 0);
  return RunResult{ProcError::None, c->code};
}

RunResult run_capture(ProcCommand* cmd, RtBuf* out, RtBuf* err, uint64_t timeout_ms) {
  return run_io(cmd, nullptr, 0, out, err, timeout_ms);
}

// ---------------------------------------------------------------------------
// Clock and small system calls
// ---------------------------------------------------------------------------

int64_t now_ms() {
  int64_t ts[2] = {0, 0};
  win_syscall(rt::SYS_clock_gettime, 1, addr(ts));
  return ts[0] * 1000 + ts[1] / 1000000;
}

void sleep_ms_raw(uint64_t ms) {
  int64_t req[2] = {static_cast<int64_t>(ms / 1000), static_cast<int64_t>((ms % 1000) * 1000000)};
  int64_t rem[2] = {0, 0};
  while (win_syscall(rt::SYS_nanosleep, addr(req), addr(rem)) == -kEINTR) {
    req[0] = rem[0];
    req[1] = rem[1];
  }
}

void close_fd(int64_t fd) {
  if (fd >= 0) win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
}

int64_t last_errno() {
  return g_last_errno;
}

}  // namespace process
