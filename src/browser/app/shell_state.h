// The shell's module values: main-loop, paint-pass and scroll bookkeeping
// that the functions the main loop calls (input handlers, actions, page
// work) read and write, the smooth-scroll state and the frame clock, and
// the page context the shell owns. Main thread only.
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"
#include "browser/app/standin/standin_anim.h"
#include "window/shellapi.h"

namespace tavrel_app {

// Module values of the shell.
struct ShellValues {
  uint64_t process_start_us;
  uint32_t start_update_tried;
  uint32_t update_confirmed;
  // Main loop.
  uint64_t loop_turns;
  uint64_t loop_turns_pending;
  uint64_t loop_turns_tail;
  uint64_t wait_total_us;
  uint64_t max_busy_us;
  uint64_t last_input_us;
  uint64_t active_until_us;
  int32_t held_event_kind;
  shellapi::ShellEvent event;  // the event being handled (or held)
  uint64_t drag_started_us;
  uint64_t caret_key_last;
  uint8_t caret_drawn;
  uint64_t caret_drawn_frame;
  uint64_t blink_start_us;
  int32_t blink_phase;
  uint8_t quit_armed;
  uint64_t rest_ref_us;
  uint64_t rest_ref_finish;  // the load (its finish_wallclock) rest_ref_us belongs to
  uint64_t last_wait_ms;     // the time-out of the last wait
  // Paint pass.
  int32_t first_show_mark;
  int32_t damage_mark;
  int32_t caret_repaint;
  uint64_t paint_serial;
  uint64_t echo_serial;
  uint64_t pass_us;
  uint64_t pass_total_us;
  uint64_t pass_max_us;
  uint64_t frames;
  uint64_t last_frame_us;
  int32_t frame_cause;
  uint64_t repaints;
  uint64_t frames_after_load;
  uint64_t paint_after_load_us;
  uint64_t empty_damage_passes;
  uint64_t first_present_us;  // time of the first present after start (0 before)
  // Page pump: the page-script state word (0 none started, 7 finished)
  // and the pointer through which the breathing checkpoints reach the
  // shell (null: they do not pump the window).
  uint32_t page_script_state;
  void* pump_context;
  // The fast input path: calls, events served, events left for the loop.
  uint64_t fast_calls, fast_served, fast_left;
  // Scrolling, resizing and anchors.
  fclock::Sched frame_clock;
  double css_scroll_y;
  double css_scroll_reported;
  uint64_t stamp_generation;
  uint64_t child_size_asked_us;
  uint64_t child_size_asked_w, child_size_asked_h;
  double anchor_seen_y;
  double anchor_jump_y;
  uint8_t anchor_follow;
  double anchor_jump_limit;
  uint64_t scroll_step_us;  // time of the last smooth-scroll step
};
extern ShellValues shell;

// The page context the shell owns for the life of the window (null before
// start-up made it).
extern PageContext* shell_page;

// Sets the shell values to their start values.
void shell_values_reset();

// True when a page load finished since the last navigation began.
bool load_finished();

}  // namespace tavrel_app
