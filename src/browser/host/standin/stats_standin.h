// STAND-IN for the run statistics and the console aids as far as the page
// host calls them: the statistics lines (sag, sag3) and timing trace lines
// (zt) in their exact formats, the roll diagnostic, the per-row canvas
// checksum, the timing report of a finished load; the developer console's
// navigation line and network log, and the echo state. The console keeps
// the last 256 network entries for its readers. The run-statistics and
// console subsystems replace this file under the same names.
#pragma once

#include <cstdint>

#include "paint/canvas/canvas.h"

namespace tavrel_app {

// "tag n1 n2\n" on standard output while --laut= is on.
void sag(const char* tag, uint64_t tag_len, int64_t a, int64_t b);
void sag3(const char* tag, uint64_t tag_len, int64_t a, int64_t b, int64_t c);
// "ZT <8-byte tag> <us since the first load start>\n" while --spurzeit= is on.
void zt(const char* tag8);
// "ROLLWHY reason a b c\n" while --laut= is on.
void roll_why(int64_t reason, int64_t a, int64_t b, int64_t c);
// Per-row checksum lines "ZLROW row sum" while --zlrow= is on.
void canvas_checksum(const canvas::Canvas* c);
// The timing report of a finished load (counted; prints nothing here).
void show_timing();
uint64_t show_timing_n();

}  // namespace tavrel_app

namespace devcon {

// One entry of the network log.
struct NetEntry {
  int32_t status;
  char method[8];
  char kind[12];
  uint64_t start_us;
  uint64_t size;
  uint64_t duration_ms;
  uint8_t address[256];
  uint64_t address_len;
};

void con_nav(const uint8_t* address, uint64_t n);
void net_note_str(int32_t status, const char* method, uint64_t start_us, uint64_t size,
                  const char* kind, const uint8_t* address, uint64_t n);
// Readers of the log: entries recorded since the last reset (the last 256
// are kept), entry i counted from the oldest kept one.
uint64_t net_count();
const NetEntry* net_entry(uint64_t i);
uint64_t nav_count();
void net_reset();

}  // namespace devcon

namespace echo {
void echo_drained();
uint64_t echo_drained_n();
}  // namespace echo

// The animation budget's frame accounting: the share of the view a damage
// repaint covered, and the smoothed cost of a frame (paint plus animation
// step, microseconds; each new frame weighs one eighth).
namespace animbudget {
extern uint64_t ab_damage_share;  // the damage share setting (per mille)
void ab_note_damage(uint64_t damaged_px, uint64_t view_px);
void ab_note_frame(uint64_t us);
uint64_t ab_cost();
// The last damage share noted (per mille of the view).
uint64_t ab_last_share();
}  // namespace animbudget

// The gaps between presented frames: a ring of the last 512 and their
// percentiles.
namespace framegap {
inline constexpr uint64_t kRing = 512;
// Notes a frame at the time (microseconds); the first frame notes no gap.
void fg_note(uint64_t now_us);
// Gaps recorded since start (not capped by the ring).
uint64_t fg_count();
// The p-th percentile (0-100) of the gaps in the ring, microseconds; 0
// without gaps.
uint64_t fg_pct(uint32_t p);
void fg_reset();
}  // namespace framegap
