// Stand-in fibers: a stack mapping with a guard page and a page of switch
// code written at run time (save the callee-saved registers, swap stack
// pointers, restore, return). The collector scans the stack that runs: the
// fiber's while it is active, with the resumer's stack kept as a root range,
// and the used part of a paused fiber's stack as a root range.
#include "lib/windows/standin/fiber_standin.h"

#include <cstring>

#include "lib/gc/heap.h"
#include "lib/gc/rt.h"

#if defined(__SANITIZE_ADDRESS__)
#define FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIBER_ASAN 1
#endif
#endif
#ifdef FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace fiber {

namespace {

// switch(save_sp*, new_sp): rdi, rsi.
constexpr uint8_t kSwitch[] = {
    0x55,              // push rbp
    0x53,              // push rbx
    0x41, 0x54,        // push r12
    0x41, 0x55,        // push r13
    0x41, 0x56,        // push r14
    0x41, 0x57,        // push r15
    0x48, 0x89, 0x27,  // mov [rdi], rsp
    0x48, 0x89, 0xF4,  // mov rsp, rsi
    0x41, 0x5F,        // pop r15
    0x41, 0x5E,        // pop r14
    0x41, 0x5D,        // pop r13
    0x41, 0x5C,        // pop r12
    0x5B,              // pop rbx
    0x5D,              // pop rbp
    0xC3,              // ret
};
// First frame of a fiber: r12 = the record, r13 = the run function.
constexpr uint8_t kStart[] = {
    0x4C, 0x89, 0xE7,        // mov rdi, r12
    0x48, 0x83, 0xE4, 0xF0,  // and rsp, -16
    0x41, 0xFF, 0xD5,        // call r13
    0x0F, 0x0B,              // ud2: the run function never returns
};
constexpr uint64_t kStartOffset = 64;

using SwitchFn = void (*)(uint64_t* save, uint64_t sp);

void do_switch(Fiber* f, uint64_t* save, uint64_t sp) {
  reinterpret_cast<SwitchFn>(f->code)(save, sp);
}

uint64_t stack_pointer() {
  uint64_t sp;
  asm volatile("mov %%rsp, %0" : "=r"(sp));
  return sp;
}

[[noreturn]] void run(Fiber* f) {
#ifdef FIBER_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &f->caller_stack_low, &f->caller_stack_size);
#endif
  f->entry(f->arg);
  f->running = 0;
#ifdef FIBER_ASAN
  __sanitizer_start_switch_fiber(nullptr, f->caller_stack_low, f->caller_stack_size);
#endif
  uint64_t dead;
  do_switch(f, &dead, f->caller_sp);
  rt::panic("fiber resumed after its end");
}

}  // namespace

void fiber_new(Fiber* f) {
  memset(f, 0, sizeof *f);
}

bool fiber_ready(const Fiber* f) {
  return f->code != 0;
}

bool fiber_init(Fiber* f, uint64_t stack_size) {
  if (f->code) return true;
  uint64_t size = rt::round_pages(stack_size < (8ull << 20) ? (8ull << 20) : stack_size);
  int64_t stack = rt::win_syscall(rt::SYS_mmap, 0, size, 3, 0x22, static_cast<uint64_t>(-1), 0);
  if (rt::sys_failed(stack)) return false;
  rt::win_syscall(rt::SYS_mprotect, static_cast<uint64_t>(stack), 4096, 0);
  int64_t page = rt::win_syscall(rt::SYS_mmap, 0, 4096, 3, 0x22, static_cast<uint64_t>(-1), 0);
  if (rt::sys_failed(page)) {
    rt::win_syscall(rt::SYS_munmap, static_cast<uint64_t>(stack), size);
    return false;
  }
  auto* p = reinterpret_cast<uint8_t*>(page);
  memcpy(p, kSwitch, sizeof kSwitch);
  memcpy(p + kStartOffset, kStart, sizeof kStart);
  if (rt::win_syscall(rt::SYS_mprotect, static_cast<uint64_t>(page), 4096, 5) != 0) {
    rt::win_syscall(rt::SYS_munmap, static_cast<uint64_t>(page), 4096);
    rt::win_syscall(rt::SYS_munmap, static_cast<uint64_t>(stack), size);
    return false;
  }
  f->stack_base = static_cast<uint64_t>(stack);
  f->stack_size = size;
  f->stack_top = (static_cast<uint64_t>(stack) + size) & ~uint64_t{15};
  f->code = static_cast<uint64_t>(page);
  return true;
}

void fiber_start(Fiber* f, void (*entry)(void*), void* arg) {
  f->entry = entry;
  f->arg = arg;
  // The first switch pops six registers and returns into the start code.
  auto* sp = reinterpret_cast<uint64_t*>(f->stack_top - 16);
  sp[1] = 0;
  sp[0] = f->code + kStartOffset;
  uint64_t* regs = sp - 6;
  regs[0] = 0;                                 // r15
  regs[1] = 0;                                 // r14
  regs[2] = reinterpret_cast<uint64_t>(&run);  // r13
  regs[3] = reinterpret_cast<uint64_t>(f);     // r12
  regs[4] = 0;                                 // rbx
  regs[5] = 0;                                 // rbp
  f->fiber_sp = reinterpret_cast<uint64_t>(regs);
  f->running = 1;
}

bool fiber_resume(Fiber* f) {
  if (!f->running) return true;
  if (f->active) return false;
  // While the fiber runs, the collector scans its stack; the resumer's
  // frames (and the registers the switch pushes) stay roots.
  uint64_t sp = stack_pointer() - 128;
  rt::gc_root_unregister(reinterpret_cast<void*>(f->fiber_sp));
  f->saved_bottom = rt::gc_bottom_swap(reinterpret_cast<void*>(f->stack_top));
  uint64_t bottom = reinterpret_cast<uint64_t>(f->saved_bottom);
  f->caller_root = nullptr;
  if (bottom > sp && rt::gc_root_register(reinterpret_cast<void*>(sp), bottom - sp)) {
    f->caller_root = reinterpret_cast<void*>(sp);
  }
  f->active = 1;
  ++f->switches;
#ifdef FIBER_ASAN
  __sanitizer_start_switch_fiber(&f->asan_fake, reinterpret_cast<void*>(f->stack_base + 4096),
                                 f->stack_size - 4096);
#endif
  do_switch(f, &f->caller_sp, f->fiber_sp);
#ifdef FIBER_ASAN
  __sanitizer_finish_switch_fiber(f->asan_fake, nullptr, nullptr);
#endif
  f->active = 0;
  rt::gc_bottom_swap(f->saved_bottom);
  if (f->caller_root) rt::gc_root_unregister(f->caller_root);
  f->caller_root = nullptr;
  if (f->running) {
    rt::gc_root_register(reinterpret_cast<void*>(f->fiber_sp), f->stack_top - f->fiber_sp);
    return false;
  }
  return true;
}

void fiber_pause(Fiber* f) {
  if (!f->active) return;
#ifdef FIBER_ASAN
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, f->caller_stack_low, f->caller_stack_size);
#endif
  do_switch(f, &f->fiber_sp, f->caller_sp);
#ifdef FIBER_ASAN
  __sanitizer_finish_switch_fiber(fake, &f->caller_stack_low, &f->caller_stack_size);
#endif
}

}  // namespace fiber
