// Process-wide state of the modal move and size guard (its switches, the
// main thread's stack range, the patching of the thread environment block,
// the marker files in the temporary folder and the trace lines) and the
// stub page through which the window backend and the profiler call Windows
// functions looked up at run time.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace modsafe {

struct ModalGuard {
  uint32_t init_done;
  uint32_t enabled;
  uint32_t debug;
  uint64_t teb;
  uint64_t main_stack_low;
  uint64_t main_stack_high;
  uint64_t saved_stack_base;
  uint64_t saved_stack_limit;
  uint64_t saved_dealloc_stack;
  uint32_t teb_patched;
  uint32_t no_teb;
  uint64_t get_gui_thread_info;
  uint64_t get_temp_path;
  uint64_t main_thread_id;
};

// The guard state (tests may reset it between cases).
ModalGuard* ms_state();

// --- Stub page ---
extern uint64_t stub_page;
// Maps and fills a new stub page; its address, or 0 on failure. The caller
// stores it in stub_page.
uint64_t ms_stub_make();
uint64_t ms_stub_addr();
// Calls a Windows-convention function with seven arguments through the call
// entry; 0 for a null function or when no page can be made.
uint64_t ms_w64(uint64_t fn, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5,
                uint64_t a6, uint64_t a7);
// The calling thread's thread environment block; 0 when unavailable.
uint64_t ms_teb();
// Calls a function of the program's own convention.
uint64_t ms_ruf0(uint64_t fn);
uint64_t ms_ruf2(uint64_t fn, uint64_t a, uint64_t b);

// --- Guard ---
void ms_init(uint64_t get_gui_thread_info, uint64_t get_temp_path);
bool ms_enabled();
bool ms_debug();
uint64_t ms_now_ms();
bool ms_is_modal_msg(uint32_t msg);
bool ms_on_main();
void ms_enter(uint64_t low, uint64_t high);
void ms_leave();
bool ms_teb_ok();
int64_t ms_gui_flags();
// which = 1: the off flag; any other value: the open flag. The buffer holds
// 300 UTF-16 units.
bool ms_path(uint32_t which, char16_t* buffer);
bool ms_file_exists(uint32_t which);
void ms_file_make(uint32_t which);
void ms_file_drop(uint32_t which);
void ms_mark_open();
void ms_mark_close();
void ms_disable_now(bool make_off_flag);
int64_t ms_env_first(const char* name, uint64_t n);
bool ms_env_set(const char* name, uint64_t n);
bool ms_cmd_has_off();
void ms_log(rt::RtBuf* b);
void ms_trace(uint32_t event, uint64_t a, uint64_t b);

}  // namespace modsafe
