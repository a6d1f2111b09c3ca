// Input precedence (the yield point, input latency, hooks and counters) and
// stall tracking with the blockade trace file.
#include "browser/vorrang/vorrang.h"

#include "breath/breath.h"
#include "lib/gc/rt.h"
#include "prof/standin/prof_standin.h"
#include "std/text/mem.h"
#include "vclock/vclock.h"

namespace vorrang {

VorrangState state = [] {
  VorrangState s{};
  s.precedence_on = 1;
  s.reason = kPlacePage;
  return s;
}();

// ---------------------------------------------------------------------------
// Setters and readers
// ---------------------------------------------------------------------------

void priority_host_set(Hook pump, CheckHook input_check) {
  state.pump_hook = pump;
  state.input_check_hook = input_check;
}
void priority_operate_set(Hook operate) {
  state.operate_hook = operate;
}
void priority_timer_set(Hook timer) {
  state.timer_hook = timer;
}
void vorrang_an(bool on) {
  state.precedence_on = on ? 1 : 0;
}
bool vorrang_ist_an() {
  return state.precedence_on != 0;
}
bool vorrang_im_bedienen() {
  return state.in_operation != 0;
}
uint32_t priority_reason_set(uint32_t place) {
  uint32_t old = state.reason;
  state.reason = place;
  state.place = place;
  return old;
}
void vorrang_quittieren() {
  state.input_waiting = 0;
}
void priority_moved() {
  ++state.open_count;
}
bool priority_key_open() {
  return state.key_since_us != 0;
}
uint64_t vorrang_bedien_n() {
  return state.operate_count;
}
uint64_t priority_number() {
  return state.open_count;
}
uint64_t priority_input_n() {
  return state.input_count;
}
uint64_t vorrang_atem_n() {
  return state.atem_count;
}
uint64_t priority_time_n() {
  return state.timer_count;
}
uint64_t priority_key_last_us() {
  return state.key_last_us;
}
uint64_t vorrang_taste_max_us() {
  return state.key_max_us;
}
uint64_t priority_wait_us() {
  return state.wait_us;
}
uint64_t vorrang_netz_us() {
  return state.network_us;
}
uint64_t vorrang_max_netto_us() {
  return state.max_net_us;
}
uint64_t now_us() {
  return vclock::vclock_mono_us();
}
uint64_t code_of0(const Hook* cell) {
  return reinterpret_cast<uint64_t>(*cell);
}
uint64_t code_of1(const CheckHook* cell) {
  return reinterpret_cast<uint64_t>(*cell);
}
void ruf0(Hook fn) {
  if (fn != nullptr) fn();
}
uint64_t ruf1(CheckHook fn) {
  return fn != nullptr && fn() ? 1 : 0;
}
uint64_t vorrang_atem_code() {
  return reinterpret_cast<uint64_t>(&vorrang_atem);
}
uint64_t vorrang_atem_netz_code() {
  return reinterpret_cast<uint64_t>(&vorrang_atem_netz);
}

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

namespace {

uint64_t gap_at(uint64_t now) {
  return state.section_start_us != 0 && now > state.section_start_us ? now - state.section_start_us
                                                                     : 0;
}

void input_seen() {
  state.input_waiting = 1;
  ++state.input_count;
  if (state.key_since_us == 0) state.key_since_us = now_us();
  trace_input();
}

}  // namespace

void vorrang_atem() {
  ++state.atem_count;
  uint64_t now = now_us();
  uint32_t prev_place = state.place;
  uint64_t gap = gap_at(now);
  state.cur_site = breath::breath_site_take();
  breath::KindNote note = breath::breath_kind_take();
  dragtrace::dt_span(gap, prev_place, state.cur_site, state.prev_site, note.kind + 1, note.value);
  section_close(now);
  state.prev_site = state.cur_site;
  state.section_start_us = now;
  state.network_flag = 0;
  ruf0(state.pump_hook);
  if (state.input_check_hook != nullptr && state.input_check_hook()) input_seen();
  if (state.operate_hook != nullptr && state.in_operation == 0 && state.precedence_on == 1 &&
      state.input_waiting == 1) {
    state.in_operation = 1;
    ++state.operate_count;
    trace_operate();
    state.operate_hook();
    state.in_operation = 0;
  }
  state.place = state.reason;
  trace_pump(now, gap, prev_place);
}

void vorrang_atem_netz(uint64_t kind) {
  vorrang_atem();
  if (kind != 0) {
    state.place = static_cast<uint32_t>(kind);
    state.network_flag = 1;
  }
}

void priority_pump_seen() {
  ++state.atem_count;
  uint64_t now = now_us();
  uint32_t prev_place = state.place;
  uint64_t gap = gap_at(now);
  dragtrace::dt_span(gap, prev_place, 99, state.prev_site, 0, 0);
  section_close(now);
  state.section_start_us = now;
  state.network_flag = 0;
  state.place = kPlacePump;
  trace_pump(now, gap, prev_place);
}

void priority_wait_end() {
  ++state.atem_count;
  uint64_t now = now_us();
  uint64_t gap = gap_at(now);
  state.wait_us += gap;
  state.section_start_us = now;
  state.network_flag = 0;
  state.place = kPlaceEvents;
  trace_pump(now, gap, kPlacePump);
}

void priority_input_report() {
  input_seen();
}

bool priority_open() {
  if (state.precedence_on == 1 && state.input_waiting == 1) {
    ++state.open_count;
    return true;
  }
  return false;
}

void priority_image_done() {
  if (state.key_since_us == 0) return;
  uint64_t now = now_us();
  if (now > state.key_since_us) {
    state.key_last_us = now - state.key_since_us;
    if (state.key_last_us > state.key_max_us) state.key_max_us = state.key_last_us;
    trace_key(state.key_last_us);
  }
  state.key_since_us = 0;
}

void priority_time() {
  if (state.timer_hook == nullptr || state.timer_busy != 0 || state.in_operation != 0) return;
  state.timer_busy = 1;
  ++state.timer_count;
  state.timer_hook();
  state.timer_busy = 0;
}

// ---------------------------------------------------------------------------
// Stall sections
// ---------------------------------------------------------------------------

void blockade_start(uint32_t place) {
  uint64_t now = now_us();
  section_close(now);
  state.section_start_us = now;
  state.place = place;
}

void blockade_end() {
  section_close(now_us());
  state.section_start_us = 0;
}

void section_close(uint64_t now) {
  if (state.section_start_us == 0 || now <= state.section_start_us) return;
  uint64_t d = now - state.section_start_us;
  ++state.sections;
  state.last_place = state.place;
  if (d > state.max_us) {
    state.max_us = d;
    state.max_place = state.place;
  }
  if (state.network_flag != 0) {
    state.network_us += d;
  } else if (d > state.max_net_us) {
    state.max_net_us = d;
  }
  if (d >= 200) {
    if (state.length_count < kLengths) {
      state.lengths[state.length_count++] = d;
    } else {
      ++state.length_overflow;
    }
  }
  if (d >= 50000) trace_blockade(d, state.place);
}

uint64_t blockade_max_us() {
  return state.max_us;
}
uint32_t blockade_max_place() {
  return state.max_place;
}
uint32_t blockade_last_place() {
  return state.last_place;
}
uint64_t blockade_abschnitte() {
  return state.sections;
}
uint64_t blockade_over(uint64_t limit) {
  uint64_t n = 0;
  for (uint64_t i = 0; i < state.length_count; ++i) n += state.lengths[i] > limit ? 1 : 0;
  return n;
}

void blockade_null() {
  state.max_us = 0;
  state.max_place = 0;
  state.last_place = 0;
  state.sections = 0;
  state.length_count = 0;
  state.length_overflow = 0;
  state.section_start_us = 0;
  state.network_flag = 0;
  state.network_us = 0;
  state.max_net_us = 0;
  state.wait_us = 0;
  state.key_last_us = 0;
  state.key_max_us = 0;
  state.key_since_us = 0;
}

void vorrang_sub_set(uint32_t sub) {
  state.sub = sub;
}
uint32_t vorrang_sub() {
  return state.sub;
}

// ---------------------------------------------------------------------------
// Blockade trace
// ---------------------------------------------------------------------------

void blockade_trace_file(const uint8_t* path, uint64_t length) {
  uint64_t n = length < 510 ? length : 510;
  for (uint64_t i = 0; i < n; ++i) state.path[i] = path[i];
  state.path[n] = 0;
  state.path_len = n;
  if (n == 0) {
    state.trace_on = 0;
    return;
  }
  if (state.buffer == nullptr) {
    state.buffer = static_cast<uint8_t*>(mem::heap_alloc(kTraceBuffer));
    if (state.buffer == nullptr) {
      state.trace_on = 0;
      return;
    }
  }
  state.trace_on = 1;
  state.buffer_len = 0;
  state.lines = 0;
  state.written = 0;
  state.last_write_len = 0;
  state.base_us = now_us();
  trace_c('V');
  trace_l();
  trace_c('1');
  trace_l();
  trace_number(state.base_us);
  trace_c('\n');
  ++state.lines;
  blockade_trace_write();
}

void blockade_trace_write() {
  if (state.trace_on == 0 || state.buffer_len == 0) return;
  int64_t fd = rt::win_syscall(2, reinterpret_cast<uint64_t>(state.path), 0x241, 0644);
  if (fd < 0) return;
  uint64_t done = 0;
  while (done < state.buffer_len) {
    int64_t w =
        rt::win_syscall(1, static_cast<uint64_t>(fd),
                        reinterpret_cast<uint64_t>(state.buffer + done), state.buffer_len - done);
    if (w <= 0) break;
    done += static_cast<uint64_t>(w);
  }
  rt::win_syscall(3, static_cast<uint64_t>(fd));
  state.written = done;
  state.last_write_len = state.buffer_len;
}

void trace_maybe() {
  if (state.buffer_len >= state.last_write_len + 8192) blockade_trace_write();
}

void trace_c(uint8_t byte) {
  if (state.buffer != nullptr && state.buffer_len < kTraceBuffer)
    state.buffer[state.buffer_len++] = byte;
}

void trace_l() {
  trace_c(' ');
}

void trace_number(uint64_t value) {
  uint8_t digits[20];
  uint32_t n = 0;
  do {
    digits[n++] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) trace_c(digits[--n]);
}

uint64_t trace_t(uint64_t time) {
  return time > state.base_us ? time - state.base_us : 0;
}

namespace {

void line_head(uint8_t letter, uint64_t time) {
  trace_c(letter);
  trace_l();
  trace_number(trace_t(time));
}

void line_field(uint64_t v) {
  trace_l();
  trace_number(v);
}

void line_end() {
  trace_c('\n');
  ++state.lines;
}

}  // namespace

void trace_pump(uint64_t now, uint64_t gap, uint32_t place) {
  if (state.trace_on == 0) return;
  line_head('P', now);
  line_field(gap);
  line_field(state.atem_count);
  line_field(place);
  line_end();
  trace_maybe();
}

void trace_input() {
  if (state.trace_on == 0) return;
  line_head('E', now_us());
  line_field(state.input_count);
  line_end();
  trace_maybe();
}

void trace_operate() {
  if (state.trace_on == 0) return;
  line_head('S', now_us());
  line_field(state.operate_count);
  line_end();
  trace_maybe();
}

void trace_key(uint64_t latency) {
  if (state.trace_on == 0) return;
  line_head('T', now_us());
  line_field(latency);
  line_end();
  trace_maybe();
}

void vorrang_notiz(uint64_t code, uint64_t a, uint64_t b) {
  if (state.trace_on == 0) return;
  line_head('N', now_us());
  line_field(code);
  line_field(a);
  line_field(b);
  line_end();
}

void trace_blockade(uint64_t length, uint32_t place) {
  if (state.trace_on == 0) return;
  line_head('B', now_us());
  line_field(length);
  line_field(place);
  line_field(state.sub);
  line_field(state.prev_site);
  line_field(state.cur_site);
  line_end();
  blockade_trace_write();
}

}  // namespace vorrang
