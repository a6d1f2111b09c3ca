// Stand-in for the switches of the script side that are not built yet: the
// regular expressions, the DOM binding and element features, the network
// binding, generators, the interpreter and its collector tuning, the
// built-ins, WebAssembly and the collector's incremental step budget. Each
// is the switch with its setter and default; the real modules replace this
// file under the same names.
#pragma once

#include <cstdint>

namespace regexp {
void regexp_class_cache(bool on);
bool regexp_class_cache_on();
}  // namespace regexp

namespace domjs {
struct BindingSwitches {
  bool cefresh;      // yt_cefresh (true)
  bool cesnap;       // c074_cesnap (true)
  bool tplclone;     // c074_tplclone (true)
  bool evsub;        // c074_evsub (true)
  bool srproto;      // c074_srproto (true)
  bool lenient;      // c074_lenient (true)
  int32_t geo_mode;  // c074_geo_mode: 2 geometry from the page layout, 1 live layout (2)
  int32_t errlog;    // js_errlog_set (0)
};
extern BindingSwitches binding_switches;
void yt_cefresh(bool on);
void c074_cesnap(bool on);
void c074_tplclone(bool on);
void c074_evsub(bool on);
void c074_srproto(bool on);
void c074_lenient(bool on);
void c074_geo_mode(int32_t mode);
void js_errlog_set(int32_t on);
}  // namespace domjs

namespace netjs {
void c074_realab(bool on);
bool c074_realab_on();
}  // namespace netjs

namespace gen {
struct GenSwitches {
  bool susp_fix;    // true
  int32_t wasync;   // 1
  int32_t wawait;   // 1
  int32_t wst_dbg;  // 0
};
extern GenSwitches gen_switches;
void susp_fix(bool on);
void wasync_set(int32_t v);
void wawait_set(int32_t v);
void wst_dbg_set(int32_t v);
}  // namespace gen

namespace interp {
struct InterpSwitches {
  bool free_pause;       // cooperative pauses (true)
  uint64_t throw_trace;  // throw-trace lines still to write (0)
  uint64_t calltrace;    // call-trace lines still to write (0)
  uint64_t bc_lo;        // functions run as bytecode: lo <= bucket < hi (0, 4096)
  uint64_t bc_hi;
  uint64_t gc_cap;    // heap cap in bytes, 0 none (0)
  uint64_t gc_grow;   // growth percentage (200)
  uint64_t gc_gmax;   // largest step in MiB, 0 the collector's own (640)
  uint64_t gc_floor;  // lowest collection trigger in bytes (8 MiB)
  int32_t jit_on;     // 1
  int32_t fastenv;    // 1
};
extern InterpSwitches interp_switches;
void interp_free_pause(bool on);
void throw_trace_set(uint64_t n);
void calltrace_set(uint64_t n);
void bcmask_set(uint64_t lo, uint64_t hi);
void gc_cap_set(uint64_t bytes);
void gc_grow_set(uint64_t percent, uint64_t max_mib);
void gc_floor_set(uint64_t bytes);
void jit_on_set(int32_t on);
void fastenv_set(int32_t on);
}  // namespace interp

namespace builtin {
void natprof_set(int32_t on);
int32_t natprof_on();
}  // namespace builtin

namespace wasmjs {
void wasm_on_set(int32_t on);
int32_t wasm_on();
}  // namespace wasmjs

namespace rt {
// Time budget of one incremental collector step, in nanoseconds.
void gc_set_time_budget(uint64_t ns);
uint64_t gc_time_budget();
}  // namespace rt
