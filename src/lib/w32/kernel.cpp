// kernel32 half of the Win32 subset: files, processes (CreateProcessW over
// posix_spawn with the Windows command-line rules), global memory blocks,
// the process heap and Sleep.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lib/w32/w32_internal.h"

extern char** environ;

namespace w32x {

// Children whose handle was closed while they ran: reaped later, so that
// no zombie stays behind. Only our own pids are ever waited for.
static std::vector<int64_t> g_reap_list;

static void reap_pending_locked() {
  for (size_t i = 0; i < g_reap_list.size();) {
    int status = 0;
    pid_t r = waitpid(static_cast<pid_t>(g_reap_list[i]), &status, WNOHANG);
    if (r == 0) {
      ++i;
    } else {
      g_reap_list.erase(g_reap_list.begin() + static_cast<long>(i));
    }
  }
}

static DWORD errno_to_win(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// Splits a command line by the rules of the Windows C runtime: blanks and
// tabs separate arguments outside quotes; 2n backslashes before a quote give
// n backslashes and the quote toggles quoting; 2n+1 give n backslashes and a
// literal quote; other backslashes are literal; "" inside quotes is a quote.
std::vector<std::string> split_command_line(const std::u16string& line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (i < n) {
      char16_t c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t k = 0;
        while (i < n && line[i] == '\\') {
          ++k;
          ++i;
        }
        if (i < n && line[i] == '"') {
          arg.append(k / 2, u'\\');
          if (k % 2 == 1) {
            arg.push_back(u'"');
            ++i;
          }
        } else {
          arg.append(k, u'\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg.push_back(u'"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(c);
      ++i;
    }
    args.push_back(arg);
  }
  std::vector<std::string> out;
  for (auto& a : args) out.push_back(to_utf8(a.data(), a.size()));
  return out;
}

}  // namespace w32x

using namespace w32x;

HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD, SECURITY_ATTRIBUTES*,
                          DWORD disposition, DWORD, HANDLE) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string p = to_utf8(path);
  int flags = O_CLOEXEC;
  bool r = access & GENERIC_READ;
  bool w = access & GENERIC_WRITE;
  flags |= (r && w) ? O_RDWR : (w ? O_WRONLY : O_RDONLY);
  switch (disposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  int fd = open(p.c_str(), flags, 0644);
  if (fd < 0) {
    SetLastError(errno_to_win(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  KObject o{};
  o.kind = HandleKind::File;
  o.fd = fd;
  return handle_new(o);
}

namespace w32x {

// The descriptor of a file handle, -1 (and the error set) when it names none.
static int file_fd(HANDLE file) {
  int fd = -1;
  handle_with(file, [&](KObject& o) {
    if (o.kind == HandleKind::File) fd = o.fd;
  });
  if (fd < 0) SetLastError(ERROR_INVALID_HANDLE);
  return fd;
}

// One read or write, repeated when a signal interrupts it.
template <typename Op>
static BOOL transfer(HANDLE file, DWORD* done, Op op) {
  int fd = file_fd(file);
  if (done) *done = 0;
  if (fd < 0) return FALSE;
  ssize_t n;
  do {
    n = op(fd);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(errno_to_win(errno));
    return FALSE;
  }
  if (done) *done = static_cast<DWORD>(n);
  return TRUE;
}

}  // namespace w32x

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD n, DWORD* read, void*) {
  return transfer(file, read, [&](int fd) { return ::read(fd, buffer, n); });
}

BOOL WINAPI WriteFile(HANDLE file, const void* buffer, DWORD n, DWORD* written, void*) {
  return transfer(file, written, [&](int fd) { return ::write(fd, buffer, n); });
}

BOOL WINAPI CloseHandle(HANDLE h) {
  std::lock_guard<std::mutex> g(handle_lock());
  KObject* o = handle_get_locked(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->kind == HandleKind::File && o->fd >= 0) ::close(o->fd);
  if (o->kind == HandleKind::Process && o->pid > 0 && !o->reaped) g_reap_list.push_back(o->pid);
  if (o->kind == HandleKind::Global) free(o->mem);
  *o = KObject{};
  reap_pending_locked();
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR path) {
  if (!path) return FALSE;
  if (unlink(to_utf8(path).c_str()) != 0) {
    SetLastError(errno_to_win(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path) {
  struct stat st;
  if (!path || stat(to_utf8(path).c_str(), &st) != 0) {
    SetLastError(errno_to_win(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL WINAPI CreateProcessW(LPCWSTR app, LPWSTR cmdline, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*,
                           BOOL, DWORD, LPVOID, LPCWSTR cwd, STARTUPINFOW*,
                           PROCESS_INFORMATION* pi) {
  std::vector<std::string> args;
  if (cmdline) args = split_command_line(std::u16string(cmdline, wlen(cmdline)));
  std::string path;
  if (app) {
    path = to_utf8(app);
  } else if (!args.empty()) {
    path = args[0];
  }
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (args.empty()) args.push_back(path);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::string dir;
  if (cwd) {
    dir = to_utf8(cwd);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  }
  pid_t pid = 0;
  int rc = (path.find('/') == std::string::npos)
               ? posix_spawnp(&pid, path.c_str(), &fa, nullptr, argv.data(), environ)
               : posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    SetLastError(errno_to_win(rc));
    return FALSE;
  }
  // posix_spawn reports a failed exec only through the child's exit code
  // 127 on some C libraries; glibc reports it here, which is what we rely on.
  KObject proc{};
  proc.kind = HandleKind::Process;
  proc.pid = pid;
  KObject thread{};
  thread.kind = HandleKind::Process;  // the main thread: never waited for
  thread.pid = 0;
  thread.reaped = true;
  if (pi) {
    pi->hProcess = handle_new(proc);
    pi->hThread = handle_new(thread);
    pi->dwProcessId = static_cast<DWORD>(pid);
    pi->dwThreadId = static_cast<DWORD>(pid);
  } else {
    std::lock_guard<std::mutex> g(handle_lock());
    g_reap_list.push_back(pid);
  }
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, DWORD* code) {
  std::lock_guard<std::mutex> g(handle_lock());
  KObject* o = handle_get_locked(process);
  if (!o || o->kind != HandleKind::Process || o->pid <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!o->reaped) {
    int status = 0;
    pid_t r = waitpid(static_cast<pid_t>(o->pid), &status, WNOHANG);
    if (r == 0) {
      if (code) *code = STILL_ACTIVE;
      return TRUE;
    }
    if (r < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    o->reaped = true;
    o->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (code) *code = static_cast<DWORD>(o->exit_code);
  return TRUE;
}

void WINAPI Sleep(DWORD ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

HGLOBAL WINAPI GlobalAlloc(UINT, SIZE_T bytes) {
  KObject o{};
  o.kind = HandleKind::Global;
  o.mem = static_cast<uint8_t*>(calloc(1, bytes ? bytes : 1));
  if (!o.mem) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  o.mem_size = bytes;
  return handle_new(o);
}

LPVOID WINAPI GlobalLock(HGLOBAL mem) {
  LPVOID p = nullptr;
  handle_with(mem, [&](KObject& o) {
    if (o.kind == HandleKind::Global && o.mem_size > 0) {
      ++o.locks;
      p = o.mem;
    }
  });
  return p;
}

BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
  BOOL still = FALSE;
  handle_with(mem, [&](KObject& o) {
    if (o.kind == HandleKind::Global && o.locks > 0) {
      --o.locks;
      still = o.locks > 0;
    }
  });
  return still;
}

SIZE_T WINAPI GlobalSize(HGLOBAL mem) {
  SIZE_T n = 0;
  handle_with(mem, [&](KObject& o) {
    if (o.kind == HandleKind::Global) n = o.mem_size;
  });
  return n;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
  bool global = false;
  handle_with(mem, [&](KObject& o) { global = o.kind == HandleKind::Global; });
  if (!global) return mem;
  CloseHandle(mem);
  return nullptr;
}

HANDLE WINAPI GetProcessHeap() {
  return reinterpret_cast<HANDLE>(0x7E0000);
}

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (heap != GetProcessHeap()) return nullptr;
  if (bytes == 0) bytes = 1;
  return (flags & HEAP_ZERO_MEMORY) ? calloc(1, bytes) : malloc(bytes);
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD, LPVOID mem) {
  if (heap != GetProcessHeap()) return FALSE;
  free(mem);
  return TRUE;
}
