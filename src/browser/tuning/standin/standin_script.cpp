// Stand-in script-side switches (see standin_script.h).
#include "browser/tuning/standin/standin_script.h"

namespace regexp {
namespace {
bool class_cache = true;
}
void regexp_class_cache(bool on) {
  class_cache = on;
}
bool regexp_class_cache_on() {
  return class_cache;
}
}  // namespace regexp

namespace domjs {
BindingSwitches binding_switches = {true, true, true, true, true, true, 2, 0};
void yt_cefresh(bool on) {
  binding_switches.cefresh = on;
}
void c074_cesnap(bool on) {
  binding_switches.cesnap = on;
}
void c074_tplclone(bool on) {
  binding_switches.tplclone = on;
}
void c074_evsub(bool on) {
  binding_switches.evsub = on;
}
void c074_srproto(bool on) {
  binding_switches.srproto = on;
}
void c074_lenient(bool on) {
  binding_switches.lenient = on;
}
void c074_geo_mode(int32_t mode) {
  binding_switches.geo_mode = mode;
}
void js_errlog_set(int32_t on) {
  binding_switches.errlog = on;
}
}  // namespace domjs

namespace netjs {
namespace {
bool realab = true;
}
void c074_realab(bool on) {
  realab = on;
}
bool c074_realab_on() {
  return realab;
}
}  // namespace netjs

namespace gen {
GenSwitches gen_switches = {true, 1, 1, 0};
void susp_fix(bool on) {
  gen_switches.susp_fix = on;
}
void wasync_set(int32_t v) {
  gen_switches.wasync = v;
}
void wawait_set(int32_t v) {
  gen_switches.wawait = v;
}
void wst_dbg_set(int32_t v) {
  gen_switches.wst_dbg = v;
}
}  // namespace gen

namespace interp {
InterpSwitches interp_switches = {true, 0, 0, 0, 4096, 0, 200, 640, 8ull << 20, 1, 1};
void interp_free_pause(bool on) {
  interp_switches.free_pause = on;
}
void throw_trace_set(uint64_t n) {
  interp_switches.throw_trace = n;
}
void calltrace_set(uint64_t n) {
  interp_switches.calltrace = n;
}
void bcmask_set(uint64_t lo, uint64_t hi) {
  interp_switches.bc_lo = lo;
  interp_switches.bc_hi = hi;
}
void gc_cap_set(uint64_t bytes) {
  interp_switches.gc_cap = bytes;
}
void gc_grow_set(uint64_t percent, uint64_t max_mib) {
  interp_switches.gc_grow = percent;
  // 0 keeps the collector's own maximum.
  if (max_mib != 0) interp_switches.gc_gmax = max_mib;
}
void gc_floor_set(uint64_t bytes) {
  interp_switches.gc_floor = bytes;
}
void jit_on_set(int32_t on) {
  interp_switches.jit_on = on;
}
void fastenv_set(int32_t on) {
  interp_switches.fastenv = on;
}
}  // namespace interp

namespace builtin {
namespace {
int32_t natprof = 0;
}
void natprof_set(int32_t on) {
  natprof = on;
}
int32_t natprof_on() {
  return natprof;
}
}  // namespace builtin

namespace wasmjs {
namespace {
int32_t wasm = 1;
}
void wasm_on_set(int32_t on) {
  wasm = on;
}
int32_t wasm_on() {
  return wasm;
}
}  // namespace wasmjs

namespace rt {
namespace {
uint64_t time_budget_ns = 10000;
}
void gc_set_time_budget(uint64_t ns) {
  time_budget_ns = ns;
}
uint64_t gc_time_budget() {
  return time_budget_ns;
}
}  // namespace rt
