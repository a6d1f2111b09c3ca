// Input precedence and stall tracking. The yield point vorrang_atem is the
// page pipeline's between-callback: it closes the current stall section,
// lets the application pump its window messages, asks whether user input
// waits and, while precedence is on, has the application handle that input
// at once, in the middle of long page work. The module also measures input
// latency up to the presented frame, accounts stall sections by place, and
// writes the blockade trace file. Main thread only; plain module state.
#pragma once

#include <cstdint>

namespace vorrang {

using Hook = void (*)();
using CheckHook = bool (*)();

// Place codes.
enum Place : uint32_t {
  kPlacePage = 8,
  kPlaceScripts = 11,
  kPlaceNavigation = 19,
  kPlaceRelayout = 20,
  kPlaceEvents = 21,
  kPlacePump = 22,
  kPlaceImages = 23,
};

inline constexpr uint64_t kLengths = 8192;
inline constexpr uint64_t kTraceBuffer = 1048576;

struct VorrangState {
  uint64_t precedence_on;  // starts at 1
  Hook pump_hook;
  CheckHook input_check_hook;
  Hook operate_hook;
  Hook timer_hook;
  uint64_t input_waiting;
  uint64_t in_operation;
  uint64_t timer_busy;
  uint64_t open_count;
  uint64_t input_count;
  uint64_t atem_count;
  uint64_t operate_count;
  uint64_t timer_count;
  uint32_t reason;  // starts at 8
  uint64_t key_since_us;
  uint64_t key_last_us;
  uint64_t key_max_us;
  uint64_t wait_us;
  // Stall sections.
  uint64_t section_start_us;
  uint32_t place;
  uint32_t sub;
  uint32_t prev_site;
  uint32_t cur_site;
  uint64_t network_flag;
  uint64_t sections;
  uint32_t last_place;
  uint64_t max_us;
  uint32_t max_place;
  uint64_t lengths[kLengths];
  uint64_t length_count;
  uint64_t length_overflow;
  uint64_t network_us;
  uint64_t max_net_us;
  // Blockade trace.
  uint64_t trace_on;
  uint8_t path[512];
  uint64_t path_len;
  uint8_t* buffer;  // kTraceBuffer bytes, allocated when the trace opens
  uint64_t buffer_len;
  uint64_t lines;
  uint64_t written;
  uint64_t base_us;
  uint64_t last_write_len;
};
extern VorrangState state;

// ---- Setters and readers ----
void priority_host_set(Hook pump, CheckHook input_check);
void priority_operate_set(Hook operate);
void priority_timer_set(Hook timer);
void vorrang_an(bool on);
bool vorrang_ist_an();
bool vorrang_im_bedienen();
uint32_t priority_reason_set(uint32_t place);
void vorrang_quittieren();
void priority_moved();
bool priority_key_open();
uint64_t vorrang_bedien_n();
uint64_t priority_number();
uint64_t priority_input_n();
uint64_t vorrang_atem_n();
uint64_t priority_time_n();
uint64_t priority_key_last_us();
uint64_t vorrang_taste_max_us();
uint64_t priority_wait_us();
uint64_t vorrang_netz_us();
uint64_t vorrang_max_netto_us();
uint64_t now_us();
uint64_t code_of0(const Hook* cell);
uint64_t code_of1(const CheckHook* cell);
void ruf0(Hook fn);
uint64_t ruf1(CheckHook fn);
uint64_t vorrang_atem_code();
uint64_t vorrang_atem_netz_code();

// ---- Operations ----
void vorrang_atem();
void vorrang_atem_netz(uint64_t kind);
void priority_pump_seen();
void priority_wait_end();
void priority_input_report();
bool priority_open();
void priority_image_done();
void priority_time();

// ---- Stall sections ----
void blockade_start(uint32_t place);
void blockade_end();
void section_close(uint64_t now);
uint64_t blockade_max_us();
uint32_t blockade_max_place();
uint32_t blockade_last_place();
uint64_t blockade_abschnitte();
uint64_t blockade_over(uint64_t limit);
void blockade_null();
void vorrang_sub_set(uint32_t sub);
uint32_t vorrang_sub();

// ---- Blockade trace ----
void blockade_trace_file(const uint8_t* path, uint64_t length);
void blockade_trace_write();
void trace_maybe();
void trace_c(uint8_t byte);
void trace_l();
void trace_number(uint64_t value);
uint64_t trace_t(uint64_t time);
void trace_pump(uint64_t now, uint64_t gap, uint32_t place);
void trace_input();
void trace_operate();
void trace_key(uint64_t latency);
void vorrang_notiz(uint64_t code, uint64_t a, uint64_t b);
void trace_blockade(uint64_t length, uint32_t place);

}  // namespace vorrang
