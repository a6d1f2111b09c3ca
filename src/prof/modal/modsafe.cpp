// The modal guard's process-wide state and the stub page (see modsafe.h).
#include "prof/modal/modsafe.h"

#include "lib/w32/testapi.h"
#include "lib/w32/w32.h"
#include "vclock/vclock.h"

namespace modsafe {

uint64_t stub_page = 0;

static ModalGuard g_guard;

ModalGuard* ms_state() {
  return &g_guard;
}

// ---------------------------------------------------------------------------
// Stub page
// ---------------------------------------------------------------------------

namespace {

// Offset 0: the TEB entry; 16: the call entry (the program's convention in,
// the Windows x64 convention out, seven integer arguments).
constexpr uint8_t kTebEntry[] = {0x65, 0x48, 0x8B, 0x04, 0x25, 0x30, 0x00, 0x00, 0x00, 0xC3};
constexpr uint8_t kCallEntry[] = {
    0x55,                          // push rbp
    0x48, 0x89, 0xE5,              // mov rbp, rsp
    0x48, 0x83, 0xEC, 0x40,        // sub rsp, 0x40
    0x48, 0x89, 0xF8,              // mov rax, rdi      function
    0x4D, 0x89, 0xCA,              // mov r10, r9       argument 5
    0x4D, 0x89, 0xC1,              // mov r9, r8        argument 4
    0x49, 0x89, 0xC8,              // mov r8, rcx       argument 3
    0x48, 0x89, 0xF1,              // mov rcx, rsi      argument 1 (2 stays in rdx)
    0x4C, 0x89, 0x54, 0x24, 0x20,  // mov [rsp+0x20], r10
    0x4C, 0x8B, 0x5D, 0x10,        // mov r11, [rbp+0x10]  argument 6
    0x4C, 0x89, 0x5C, 0x24, 0x28,  // mov [rsp+0x28], r11
    0x4C, 0x8B, 0x5D, 0x18,        // mov r11, [rbp+0x18]  argument 7
    0x4C, 0x89, 0x5C, 0x24, 0x30,  // mov [rsp+0x30], r11
    0xFF, 0xD0,                    // call rax
    0xC9,                          // leave
    0xC3,                          // ret
};
static_assert(sizeof kCallEntry == 50);

using CallEntry = uint64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                               uint64_t);

bool page_ready() {
  if (stub_page == 0) stub_page = ms_stub_make();
  return stub_page != 0;
}

}  // namespace

uint64_t ms_stub_make() {
  int64_t p = rt::win_syscall(rt::SYS_mmap, 0, 4096, 3, 0x22, static_cast<uint64_t>(-1), 0);
  if (rt::sys_failed(p)) return 0;
  auto* page = reinterpret_cast<uint8_t*>(p);
  for (int i = 0; i < 4096; ++i) page[i] = 0;
  for (size_t i = 0; i < sizeof kTebEntry; ++i) page[i] = kTebEntry[i];
  for (size_t i = 0; i < sizeof kCallEntry; ++i) page[16 + i] = kCallEntry[i];
  for (int i = 66; i < 72; ++i) page[i] = 0xCC;
  if (rt::win_syscall(rt::SYS_mprotect, static_cast<uint64_t>(p), 4096, 5) != 0) {
    rt::win_syscall(rt::SYS_munmap, static_cast<uint64_t>(p), 4096);
    return 0;
  }
  return static_cast<uint64_t>(p);
}

uint64_t ms_stub_addr() {
  return stub_page;
}

uint64_t ms_w64(uint64_t fn, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5,
                uint64_t a6, uint64_t a7) {
  if (fn == 0 || !page_ready()) return 0;
  auto call = reinterpret_cast<CallEntry>(stub_page + 16);
  return call(fn, a1, a2, a3, a4, a5, a6, a7);
}

uint64_t ms_teb() {
  if (!page_ready()) return 0;
  // The TEB entry reads GS:0x30, which Linux does not set up for user code;
  // the Win32 subset keeps a thread environment block of its own for every
  // thread, and that is the one answered here.
  return reinterpret_cast<uint64_t>(w32x::teb());
}

uint64_t ms_ruf0(uint64_t fn) {
  if (fn == 0) return 0;
  return reinterpret_cast<uint64_t (*)()>(fn)();
}

uint64_t ms_ruf2(uint64_t fn, uint64_t a, uint64_t b) {
  if (fn == 0) return 0;
  return reinterpret_cast<uint64_t (*)(uint64_t, uint64_t)>(fn)(a, b);
}

// ---------------------------------------------------------------------------
// Guard
// ---------------------------------------------------------------------------

static uint64_t rd64(uint64_t addr) {
  return *reinterpret_cast<const uint64_t*>(addr);
}
static void wr64(uint64_t addr, uint64_t v) {
  *reinterpret_cast<uint64_t*>(addr) = v;
}

static uint64_t stack_position() {
  uint64_t sp;
  asm volatile("mov %%rsp, %0" : "=r"(sp));
  return sp;
}

bool ms_enabled() {
  return g_guard.enabled != 0;
}
bool ms_debug() {
  return g_guard.debug != 0;
}

uint64_t ms_now_ms() {
  uint64_t ts[2] = {0, 0};
  vclock::clock_read(1, ts);
  return ts[0] * 1000 + ts[1] / 1000000;
}

bool ms_is_modal_msg(uint32_t msg) {
  return (msg >= 0xA1 && msg <= 0xAD) || msg == 0x112 || msg == 0x104 || msg == 0x105;
}

bool ms_on_main() {
  if (g_guard.main_stack_high == 0) return true;
  uint64_t sp = stack_position();
  return sp >= g_guard.main_stack_low && sp < g_guard.main_stack_high;
}

void ms_enter(uint64_t low, uint64_t high) {
  if (g_guard.teb == 0 || g_guard.no_teb || g_guard.teb_patched) return;
  g_guard.saved_stack_base = rd64(g_guard.teb + 8);
  g_guard.saved_stack_limit = rd64(g_guard.teb + 16);
  g_guard.saved_dealloc_stack = rd64(g_guard.teb + 0x1478);
  wr64(g_guard.teb + 8, high);
  wr64(g_guard.teb + 16, low + 4096);
  wr64(g_guard.teb + 0x1478, low);
  g_guard.teb_patched = 1;
}

void ms_leave() {
  if (g_guard.teb_patched != 1) return;
  wr64(g_guard.teb + 8, g_guard.saved_stack_base);
  wr64(g_guard.teb + 16, g_guard.saved_stack_limit);
  wr64(g_guard.teb + 0x1478, g_guard.saved_dealloc_stack);
  g_guard.teb_patched = 0;
}

bool ms_teb_ok() {
  if (g_guard.teb == 0 || g_guard.no_teb == 1) return true;
  uint64_t sp = stack_position();
  return sp >= rd64(g_guard.teb + 16) && sp < rd64(g_guard.teb + 8);
}

int64_t ms_gui_flags() {
  if (g_guard.get_gui_thread_info == 0) return -1;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  uint64_t r = ms_w64(g_guard.get_gui_thread_info, g_guard.main_thread_id,
                      reinterpret_cast<uint64_t>(&info), 0, 0, 0, 0, 0);
  if (static_cast<uint32_t>(r) == 0) return -1;
  return info.flags;
}

bool ms_path(uint32_t which, char16_t* buffer) {
  if (g_guard.get_temp_path == 0 || !page_ready()) return false;
  uint64_t r =
      ms_w64(g_guard.get_temp_path, 260, reinterpret_cast<uint64_t>(buffer), 0, 0, 0, 0, 0);
  uint32_t n = static_cast<uint32_t>(r);
  if (n < 1 || n > 260) return false;
  const char* name = which == 1 ? "tavrel-modal-off.flag" : "tavrel-modal-open.flag";
  uint64_t i = 0;
  for (; name[i]; ++i) buffer[n + i] = static_cast<char16_t>(name[i]);
  buffer[n + i] = 0;
  return true;
}

bool ms_file_exists(uint32_t which) {
  char16_t path[300];
  if (!ms_path(which, path)) return false;
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

void ms_file_make(uint32_t which) {
  char16_t path[300];
  if (!ms_path(which, path)) return;
  HANDLE h =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

void ms_file_drop(uint32_t which) {
  char16_t path[300];
  if (!ms_path(which, path)) return;
  DeleteFileW(path);
}

void ms_mark_open() {
  ms_file_make(0);
}
void ms_mark_close() {
  ms_file_drop(0);
}

void ms_disable_now(bool make_off_flag) {
  g_guard.enabled = 0;
  if (make_off_flag) ms_file_make(1);
}

static char16_t fold(char16_t c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

int64_t ms_env_first(const char* name, uint64_t n) {
  char16_t* block = GetEnvironmentStringsW();
  if (!block) return -1;
  int64_t answer = -1;
  const char16_t* e = block;
  while (*e) {
    uint64_t len = 0;
    while (e[len]) ++len;
    uint64_t i = 0;
    while (i < n && i < len &&
           fold(e[i]) == fold(static_cast<char16_t>(static_cast<uint8_t>(name[i]))))
      ++i;
    if (i == n && n < len && e[n] == u'=') {
      answer = e[n + 1];
      break;
    }
    e += len + 1;
  }
  FreeEnvironmentStringsW(block);
  return answer;
}

bool ms_env_set(const char* name, uint64_t n) {
  int64_t c = ms_env_first(name, n);
  return c > 0 && c != '0';
}

bool ms_cmd_has_off() {
  const char16_t* cmd = GetCommandLineW();
  if (!cmd) return false;
  static const char kOff[] = "--modalfiber=0";
  for (uint64_t i = 0; cmd[i]; ++i) {
    uint64_t k = 0;
    while (k < 14 && cmd[i + k] == static_cast<char16_t>(kOff[k])) ++k;
    if (k == 14) return true;
  }
  return false;
}

void ms_log(rt::RtBuf* b) {
  rt::buf_push(b, '\n');
  uint64_t done = 0;
  while (done < b->len) {
    int64_t w = rt::win_syscall(rt::SYS_write, 2, reinterpret_cast<uint64_t>(b->data + done),
                                b->len - done);
    if (w <= 0) break;
    done += static_cast<uint64_t>(w);
  }
}

static void push_text(rt::RtBuf* b, const char* s) {
  rt::buf_push_bytes(b, s, rt::c_length(s));
}

void ms_trace(uint32_t event, uint64_t a, uint64_t b) {
  if (g_guard.debug != 1) return;
  const char* word = "zombie";
  switch (event) {
    case 1:
      word = "open";
      break;
    case 2:
      word = "close";
      break;
    case 3:
      word = "teb_bad";
      break;
    case 5:
      word = "tmppath";
      break;
    case 6:
      word = "probe";
      break;
    default:
      break;
  }
  rt::RtBuf buf;
  rt::buf_new(&buf);
  push_text(&buf, "modalfiber: ");
  push_text(&buf, word);
  rt::buf_push(&buf, ' ');
  rt::buf_push_dec_u64(&buf, a);
  rt::buf_push(&buf, ' ');
  rt::buf_push_dec_u64(&buf, b);
  ms_log(&buf);
  rt::buf_free(&buf);
}

void ms_init(uint64_t get_gui_thread_info, uint64_t get_temp_path) {
  if (g_guard.init_done == 1) return;
  g_guard.init_done = 1;
  g_guard.get_gui_thread_info = get_gui_thread_info;
  g_guard.get_temp_path = get_temp_path;
  g_guard.main_thread_id =
      static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(GetCurrentThreadId())));
  if (ms_env_set("TAVREL_MODALDBG", 15)) g_guard.debug = 1;
  if (ms_env_set("TAVREL_NOMODALTEB", 17)) g_guard.no_teb = 1;
  g_guard.teb = ms_teb();
  if (g_guard.teb != 0) {
    g_guard.main_stack_high = rd64(g_guard.teb + 8);
    g_guard.main_stack_low = rd64(g_guard.teb + 0x1478);
    if (g_guard.main_stack_low >= g_guard.main_stack_high) g_guard.main_stack_high = 0;
  }
  g_guard.enabled = 1;
  uint64_t why = 0;
  if (g_guard.teb == 0 && g_guard.no_teb == 0) {
    g_guard.enabled = 0;
    why = 1;
  }
  if (ms_env_first("TAVREL_MODALFIBER", 17) != 'f') {
    if (ms_env_set("TAVREL_NOMODALFIBER", 19)) {
      g_guard.enabled = 0;
      why = 2;
    }
    if (ms_cmd_has_off()) {
      g_guard.enabled = 0;
      why = 3;
    }
    if (ms_file_exists(1)) {
      g_guard.enabled = 0;
      why = 4;
    }
    if (ms_file_exists(0)) {
      ms_file_drop(0);
      ms_file_make(1);
      g_guard.enabled = 0;
      why = 5;
    }
  }
  if (g_guard.debug) {
    char16_t path[300];
    bool ok = ms_path(1, path);
    ms_trace(5, ok ? 1 : 0, ok ? path[0] : 0);
  }
  if (g_guard.enabled == 0 || g_guard.debug == 1) {
    rt::RtBuf buf;
    rt::buf_new(&buf);
    push_text(&buf, "modalfiber: enabled=");
    rt::buf_push_dec_u64(&buf, g_guard.enabled);
    push_text(&buf, " why=");
    rt::buf_push_dec_u64(&buf, why);
    push_text(&buf, " teb=");
    rt::buf_push_dec_u64(&buf, g_guard.teb);
    ms_log(&buf);
    rt::buf_free(&buf);
  }
}

}  // namespace modsafe
