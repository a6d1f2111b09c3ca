// The page state record and its accessors, the page's breath, slice mode,
// the environment switches, the page trace file and the per-load sums.
#include "breath/breath.h"
#include "browser/app/app_state.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "browser/pipeline/standin_services.h"
#include "css/cascade/restyle.h"
#include "html/tokenizer/tokenizer.h"
#include "layout/flow/document.h"
#include "layout/flow/entry.h"
#include "layout/flow/flow.h"
#include "lib/gc/heap.h"
#include "lib/gc/rt.h"
#include "vclock/vclock.h"

namespace page {

PageState state = [] {
  PageState s{};
  s.reason_once = 1;
  s.slice_budget_us = 100000;
  s.breath_budget_us = 6000;
  s.trace_fresh = 1;
  return s;
}();

namespace {

// The preset document is a reference: its word is a root region.
struct PresetRoot {
  PresetRoot() { rt::gc_root_register(&state.document_preset, sizeof(state.document_preset)); }
} g_preset_root;

}  // namespace

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------

uint64_t page_layout_gen() {
  return state.layout_gen;
}
uint32_t page_relayout_reason() {
  return state.relayout_reason;
}
void page_reason_once_set(uint32_t value) {
  state.reason_once = value;
}
void page_flow_force(bool on) {
  state.flow_force = on ? 1 : 0;
}
void page_ifc_set(bool memo, bool check) {
  flow::fl_ifc_set(memo ? 1 : 0, check ? 1 : 0);
}
void page_document_preset(node::Document* document) {
  state.document_preset = document;
}
void page_media_window(double width, double height) {
  state.media_w = width;
  state.media_h = height;
}
double med_w(double fallback) {
  return state.media_w > 0 ? state.media_w : fallback;
}
double med_h(double fallback) {
  return state.media_h > 0 ? state.media_h : fallback;
}
void page_source_equal(bool on) {
  state.source_equal = on ? 1 : 0;
}
void* kld(uint64_t slot) {
  if (state.kept == nullptr || slot >= kKeptSlots) return nullptr;
  return reinterpret_cast<void*>(state.kept[slot]);
}
void kst(uint64_t slot, const void* value) {
  if (state.kept == nullptr || slot >= kKeptSlots) return;
  state.kept[slot] = reinterpret_cast<uint64_t>(value);
}
Node* page_kept_doc() {
  return static_cast<Node*>(kld(kKeptDocument));
}
Box* page_kept_root() {
  return static_cast<Box*>(kld(kKeptRoot));
}
rt::GcMap* page_kept_styles() {
  return static_cast<rt::GcMap*>(kld(kKeptStyles));
}

bool keep_auf() {
  if (state.kept != nullptr) return true;
  uint64_t* block = static_cast<uint64_t*>(mem::heap_alloc(kKeptSlots * 8));
  if (block == nullptr) return false;
  for (uint64_t i = 0; i < kKeptSlots; ++i) block[i] = 0;
  if (!rt::gc_root_register(block, kKeptSlots * 8)) {
    mem::heap_free(block, kKeptSlots * 8);
    return false;
  }
  state.kept = block;
  return true;
}

void page_breath_set(BreathFn callback) {
  state.breath_callback = callback;
  png::breath_hook = callback;
  jpeg::breath_hook = callback;
  cascade::cascade_breath_set(callback);
  if (cascade::breath_state.breath_off != 0) cascade::cascade_breath_set(nullptr);
}

void place_set(uint32_t code) {
  state.place = code;
  tavrel_app::place_word = code;
}

void breath_slice() {
  if (state.slice_budget_us != 0) page_atem();
}

uint32_t page_phase() {
  return state.phase;
}
uint64_t page_phase_us(uint64_t i) {
  return i < 6 ? state.phase_us[i] : 0;
}
uint64_t page_unteilbar_max() {
  return state.indivisible_max_us;
}
uint32_t page_atomic_place() {
  return state.indivisible_phase;
}

void phase_set(uint32_t phase) {
  state.phase = phase;
  trace_line('F', now_us(), phase, 0);
}

void pp_set(uint32_t profiler_phase) {
  if (state.prof_phase == profiler_phase) return;
  if (state.prof_phase != 0) prof::prof_phase_end(state.prof_phase);
  state.prof_phase = profiler_phase;
  if (profiler_phase != 0) prof::prof_phase_begin(profiler_phase);
}

void page_prof_close() {
  if (state.prof_phase != 0) prof::prof_phase_end(state.prof_phase);
  state.prof_phase = 0;
}

uint64_t now_us() {
  return vclock::vclock_mono_us();
}

// ---------------------------------------------------------------------------
// Breath and slice mode
// ---------------------------------------------------------------------------

namespace {

void account_stretch(uint64_t stretch) {
  ++state.breath_count;
  if (stretch > state.stretch_max_us) state.stretch_max_us = stretch;
  if (stretch > state.indivisible_max_us) {
    state.indivisible_max_us = stretch;
    state.indivisible_phase = state.phase;
  }
}

}  // namespace

void page_atem() {
  uint64_t now = now_us();
  if (state.last_breath_us != 0 && now > state.last_breath_us) {
    uint64_t stretch = now - state.last_breath_us;
    account_stretch(stretch);
    trace_line('P', now, state.phase, stretch);
  }
  if (state.slice_callback != nullptr) {
    state.slice_callback();
  } else if (state.breath_callback != nullptr) {
    state.breath_callback();
  }
  state.last_breath_us = now_us();
}

void stretch_close(uint64_t now, bool account) {
  uint64_t stretch = 0;
  if (account && state.last_breath_us != 0 && now > state.last_breath_us) {
    stretch = now - state.last_breath_us;
    account_stretch(stretch);
  }
  trace_line('Z', now, state.phase, stretch);
  trace_line('M', now, state.indivisible_phase, state.stretch_max_us);
  page_trace_clear();
  state.last_breath_us = 0;
}

void page_scheiben_an(uint64_t budget_us) {
  state.slice_budget_us = budget_us;
  driver::drv_slice_budget(budget_us);
  driver::drv_between_fn(&page_atem);
  tokenizer::tk_slice_budget(budget_us);
  tokenizer::tk_between_fn(&page_atem);
  uint64_t breath = state.slice_callback != nullptr ? 0 : state.breath_budget_us;
  flow::fl_slice_budget(breath != 0 ? breath : budget_us);
  flow::fl_between_fn(&page_atem);
  flow::fl_slice_start();
  breath::breath_set(&page_atem, breath);
  images::img_slice_budget(budget_us);
  images::img_between_fn(&page_atem);
  images::img_null();
}

void page_slice_budget(uint64_t budget_us) {
  state.slice_budget_us = budget_us;
}
uint64_t page_slice_max() {
  return state.stretch_max_us;
}
uint64_t page_slice_n() {
  return state.breath_count;
}
void page_slice_null() {
  state.stretch_max_us = 0;
  state.breath_count = 0;
  state.indivisible_max_us = 0;
  state.indivisible_phase = 0;
}
void page_between_fn(BreathFn fn) {
  state.slice_callback = fn;
}
void call_between(BreathFn fn) {
  if (fn != nullptr) fn();
}
uint64_t page_code_of(BreathFn fn) {
  return reinterpret_cast<uint64_t>(fn);
}

// ---------------------------------------------------------------------------
// Environment
// ---------------------------------------------------------------------------

bool env_fits(const uint8_t* bytes, uint64_t length, uint64_t position, const char* name,
              uint64_t name_length) {
  if (position + name_length + 1 > length) return false;
  for (uint64_t i = 0; i < name_length; ++i) {
    if (bytes[position + i] != static_cast<uint8_t>(name[i])) return false;
  }
  return bytes[position + name_length] == '=';
}

namespace {

// Decimal digits from p up to the first non-digit; clamped at the top of
// the 64-bit range.
uint64_t env_number(const uint8_t* b, uint64_t length, uint64_t p) {
  uint64_t v = 0;
  while (p < length && b[p] >= '0' && b[p] <= '9') {
    uint64_t d = b[p] - '0';
    v = v > (UINT64_MAX - d) / 10 ? UINT64_MAX : v * 10 + d;
    ++p;
  }
  return v;
}

}  // namespace

void env_read() {
  if (state.env_done == 1) return;
  state.env_done = 1;
  int64_t fd = rt::win_syscall(2, reinterpret_cast<uint64_t>("/proc/self/environ"), 0, 0);
  if (fd < 0) return;
  uint64_t n = 0;
  for (uint32_t reads = 0; reads < 64 && n < kEnvBytes; ++reads) {
    int64_t r = rt::win_syscall(0, static_cast<uint64_t>(fd),
                                reinterpret_cast<uint64_t>(state.env_buf + n), kEnvBytes - n);
    if (r <= 0) break;
    n += static_cast<uint64_t>(r);
  }
  rt::win_syscall(3, static_cast<uint64_t>(fd));
  const uint8_t* b = state.env_buf;
  uint64_t p = 0;
  while (p < n) {
    if (env_fits(b, n, p, "TAVREL_NOWC", 11)) {
      state.width_cache_off = 1;
      flow::fl_wc_off(1);
    } else if (env_fits(b, n, p, "TAVREL_NOINV", 12)) {
      state.invalidation_off = 1;
    } else if (env_fits(b, n, p, "TAVREL_NOCUT", 12)) {
      state.restyle_cut_off = 1;
    } else if (env_fits(b, n, p, "TAVREL_ATEM_US", 14)) {
      state.breath_budget_us = env_number(b, n, p + 15);
    } else if (env_fits(b, n, p, "TAVREL_BLOCKADE_SPUR", 20)) {
      uint64_t s = p + 21, e = s;
      while (e < n && b[e] != 0) ++e;
      if (e > s) page_trace_file(b + s, e - s);
    } else if (env_fits(b, n, p, "TAVREL_SCHEIBE_US", 17)) {
      state.slice_budget_us = env_number(b, n, p + 18);
    }
    while (p < n && b[p] != 0) ++p;
    ++p;
  }
}

// ---------------------------------------------------------------------------
// Page trace file
// ---------------------------------------------------------------------------

void page_trace_file(const uint8_t* path, uint64_t length) {
  uint64_t n = length < 255 ? length : 255;
  for (uint64_t i = 0; i < n; ++i) state.trace_path[i] = path[i];
  state.trace_path[n] = 0;
  state.trace_path_len = n;
  state.trace_on = 1;
  state.trace_fresh = 1;
  state.trace_fill = 0;
}

void page_trace_off() {
  page_trace_clear();
  state.trace_on = 0;
}

void trace_push(uint8_t byte) {
  if (state.trace_fill < kTraceBytes) state.trace_buf[state.trace_fill++] = byte;
}

void trace_push_dec(uint64_t value) {
  uint8_t digits[20];
  uint32_t n = 0;
  do {
    digits[n++] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) trace_push(digits[--n]);
}

void trace_line(uint8_t letter, uint64_t time, uint32_t a, uint64_t b) {
  if (state.trace_on == 0) return;
  if (state.trace_fill + 64 > kTraceBytes) page_trace_clear();
  trace_push(letter);
  trace_push(' ');
  trace_push_dec(time);
  trace_push(' ');
  trace_push_dec(a);
  trace_push(' ');
  trace_push_dec(b);
  trace_push(' ');
  trace_push_dec(state.place);
  trace_push('\n');
}

void page_trace_clear() {
  if (state.trace_on == 0 || state.trace_fill == 0) return;
  uint64_t flags = state.trace_fresh == 1 ? 0x241 : 0x441;
  int64_t fd = rt::win_syscall(2, reinterpret_cast<uint64_t>(state.trace_path), flags, 0644);
  if (fd < 0) {
    state.trace_fill = 0;
    return;
  }
  uint64_t done = 0;
  while (done < state.trace_fill) {
    int64_t w = rt::win_syscall(1, static_cast<uint64_t>(fd),
                                reinterpret_cast<uint64_t>(state.trace_buf + done),
                                state.trace_fill - done);
    if (w <= 0) break;
    done += static_cast<uint64_t>(w);
  }
  rt::win_syscall(3, static_cast<uint64_t>(fd));
  state.trace_fresh = 0;
  state.trace_fill = 0;
}

// ---------------------------------------------------------------------------
// Sums, counts and small accessors
// ---------------------------------------------------------------------------

uint64_t page_time(uint64_t i) {
  return i < kTimes ? state.time_us[i] : 0;
}
uint64_t page_sum(uint64_t i) {
  return i < kTimes ? state.phase_sum_us[i] : 0;
}
uint64_t page_sum_n_build() {
  return state.sum_builds;
}
uint64_t page_sum_n_relay() {
  return state.sum_relayouts;
}
void sum_drag(bool is_relayout) {
  for (uint64_t i = 0; i < kTimes; ++i) state.phase_sum_us[i] += state.time_us[i];
  if (is_relayout) {
    ++state.sum_relayouts;
  } else {
    ++state.sum_builds;
  }
}
void page_sum_null() {
  for (uint64_t i = 0; i < kTimes; ++i) state.phase_sum_us[i] = 0;
  state.sum_builds = 0;
  state.sum_relayouts = 0;
}
uint64_t page_number(uint64_t i) {
  return i < kNumbers ? state.number[i] : 0;
}
const uint8_t* page_abw_name() {
  return state.abw_name;
}
uint64_t page_abw_name_n() {
  return state.abw_name_n;
}
void page_probe_set(uint64_t value) {
  state.probe = value;
}
Node* page_document() {
  return page_kept_doc();
}
Box* page_root() {
  return page_kept_root();
}
bool page_relayout_possible() {
  return state.relayout_possible != 0;
}
void page_forget_boxes() {
  kst(kKeptRoot, nullptr);
  state.relayout_possible = 0;
}
uint64_t page_discarded_sel() {
  return cascade::discarded_sel();
}
uint64_t page_discarded_atfremd() {
  return cascade::discarded_atfremd();
}
uint64_t page_discarded_media() {
  return cascade::discarded_media();
}
uint64_t page_rules_ok() {
  return cascade::rules_ok();
}
uint8_t byte_at(const uint8_t* bytes, uint64_t length, uint64_t i) {
  return i < length ? bytes[i] : 0;
}

}  // namespace page
