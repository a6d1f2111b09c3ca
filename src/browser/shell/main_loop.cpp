// The main loop: the head (drag hold, rest-time quit, resize, scroll limit
// and anchor), at most one paint pass, the time-out computation, the wait
// for window input and the handling of at most one window event, until
// running is cleared or the iteration limit runs out.
#include <cmath>
#include <cstring>

#include "browser/app/options.h"
#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/load/navigation.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/shell/geometry.h"
#include "browser/shell/input_dispatch.h"
#include "browser/shell/page_work.h"
#include "browser/shell/shell.h"
#include "browser/tuning/tuning.h"
#include "prof/standin/prof_standin.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

// Cap at c.
void cap(int64_t* t, int64_t c) {
  if (*t < 0 || *t > c) *t = c;
}

// The rest-time quit reference: the end of the last paint pass after the
// finished load, else the load's end.
uint64_t rest_reference() {
  if (shell.rest_ref_us != 0 && shell.rest_ref_finish == app.finish_wallclock)
    return shell.rest_ref_us;
  // The load's end on the wall clock, carried over to the monotonic one.
  uint64_t wall = wclock_us(), now = micros();
  uint64_t ago = wall > app.finish_wallclock ? wall - app.finish_wallclock : 0;
  return now > ago ? now - ago : 1;
}

// The start-up click of positional arguments 6 and 7 (CSS pixels).
void startup_click(const rt::ArgBlock* args) {
  const char* xs = stellung(args, 6);
  const char* ys = stellung(args, 7);
  if (xs == nullptr || ys == nullptr || shell_page == nullptr) return;
  double x = static_cast<double>(number_from(xs));
  double y = static_cast<double>(number_from(ys));
  rt::RtBuf line{};
  rt::buf_push_bytes(&line, "KLICK ", 6);
  mem::MemBuf target;
  mem::buf_new(&target);
  PageContext& pc = *shell_page;
  // The link is resolved against the page's address.
  const mem::MemBuf& base = pc.final_address.len > 0 ? pc.final_address : pc.address;
  mem::buf_push_bytes(&target, base.data, base.len);
  bool hit = pc.root != nullptr &&
             page::page_hit_link(&target, pc.document, pc.root, pc.area_atom, x, y) &&
             target.len > 0;
  if (hit) {
    rt::buf_push_bytes(&line, target.data, target.len);
  } else {
    rt::buf_push(&line, '-');
  }
  rt::buf_push(&line, '\n');
  rt::win_syscall(rt::SYS_write, 1, reinterpret_cast<uint64_t>(line.data), line.len);
  rt::buf_free(&line);
  if (hit) {
    pc.address.len = 0;
    mem::buf_push_bytes(&pc.address, target.data, target.len);
    load_url(pc);
  }
  mem::buf_free(&target);
}

// Head step 2: drag hold.
void drag_hold_step(uint64_t now) {
  bool hold = false;
  if (shell_tuning.drag_aware != 0 && window::dragging(app.window)) {
    if (shell.drag_started_us == 0) shell.drag_started_us = now;
    hold = now - shell.drag_started_us < 30000000;
  } else {
    shell.drag_started_us = 0;
  }
  if (shell_tuning.fake_drag_us != 0 && now - app.start_us < shell_tuning.fake_drag_us) hold = true;
  app.drag_hold = hold ? 1 : 0;
}

// Whether the head may paint: not while input waits under input priority
// (no input priority in this build) nor during drag hold.
bool paint_allowed() {
  return app.drag_hold == 0;
}

// The time-out computation; false when the iteration ends inside it.
bool wait_time(int64_t* out) {
  uint64_t now = micros();
  scroll::Scroll& sc = shell_scroll;
  bool moving = sc.vel != 0 || std::isnan(sc.vel);
  fclock::sched_set_animating(&shell.frame_clock, moving);
  int64_t t = fclock::sched_timeout_ms(&shell.frame_clock);
  int64_t clock_t_ms = t;
  // The update check's wait comes with the updater check record.
  if (load_tail.pending != 0) t = 0;
  // Live documents and animations: their waits come with the script
  // engine and the animations subsystem.
  if (app.resize_pending != 0) cap(&t, 30);
  if (app.loop_limit > 0) cap(&t, 50);
  if (shell_tuning.rest_quit_ms != 0 && load_finished() && shell.quit_armed == 0) {
    cap(&t, static_cast<int64_t>(shell_tuning.rest_quit_ms));
    shell.quit_armed = 1;
  }
  if (now - app.woke_us > shell.max_busy_us) shell.max_busy_us = now - app.woke_us;
  if (shell.held_event_kind != 0) t = 0;
  // Media, Kolm pages and the tab table cap the wait when they exist; the
  // caret blink comes with the page caret.
  if (t < 0 || t > 2000) t = 2000;
  if (app.drag_hold != 0) t = 16;
  if (app.is_frame_child != 0 && t > 40) t = 40;
  if (app.laut > 0 && t > 300) {
    // The page-work, animation and update-check waits are -1 (none) until
    // their subsystems exist; so is the rest pause.
    sag3("WAITLONG", 8, t, clock_t_ms, -1);
    sag3("WAITLNG2", 8, -1, -1, 0);
  }
  *out = t;
  return true;
}

// Dispatch of one event.
void dispatch(const shellapi::ShellEvent& ev) {
  uint8_t dirty_after_paint = (app.dirty != 0 && shell_tuning.keep_dirty != 0) ? 1 : 0;
  uint64_t now = micros();
  if (ev.kind != 1 && ev.kind != 7) shell.first_show_mark = 0;
  if (ev.kind != 1) shell.last_input_us = now;
  if ((ev.kind == 2 && ev.a == 36) || (ev.kind == 3 && ev.a == 1))
    shell.active_until_us = wclock_us() + shell_tuning.active_len_us;
  switch (ev.kind) {
    case 1:
      shellapi::shell_present(app.window);
      app.dirty = dirty_after_paint;
      return;
    case 4:
      sag("CONFIGURE", 9, ev.x, ev.y);
      app.pending_w = static_cast<uint32_t>(ev.x);
      app.pending_h = static_cast<uint32_t>(ev.y);
      app.resize_pending = 1;
      app.resize_asked_us = now;
      break;
    case 5:
      app.running = 0;
      break;
    case 2:
    case 3:
    case 6:
    case 7:
      app.dirty = 1;  // unless the handler says otherwise
      input_dispatch(ev);
      return;
    // System colours (8) and focus changes (9) are the actions folder's.
    default:
      break;
  }
  app.dirty = 1;
}

// One iteration; false when the iteration limit ended the loop.
bool iteration() {
  // 1. The profiler's tick comes with the profiler.
  uint64_t now = micros();
  drag_hold_step(now);
  // 3. The scroll position in CSS pixels for the hit tester and scripts.
  shell.css_scroll_y = shell_scroll.pos / eff_zoom();
  // 4. The page's scroll requests and box stamps.
  if (shell_page != nullptr && shell_page->root != nullptr) page_requests_step();
  // 5. Frame child: none in this build.
  // 6. Rest-time quit.
  if (shell_tuning.rest_quit_ms != 0 && load_finished() && !window::pending(app.window)) {
    uint64_t ref = rest_reference();
    if (ref != 0 && micros() - ref > shell_tuning.rest_quit_ms * 1000) {
      app.running = 0;
      return true;
    }
  }
  // 7-8. The updater check and the address-field focus come with the
  // updater check record and the between-callback.
  // 9. The debounced resize.
  if (app.resize_pending != 0) resize_step();
  // 10. Scroll limit and anchor.
  scroll_limit_step();
  anchor_step();
  // 11. Dirty form fields come with the page's form bindings.
  // 12. Paint pass.
  if (app.dirty != 0 && paint_allowed()) paint_pass();
  // 13. Iteration limit.
  if (app.loop_limit > 0) {
    app.loop_limit--;
    if (app.loop_limit == 0) return false;
  }
  // 14. The load tail, then the turn counters.
  if (page_work_early()) return true;
  shell.loop_turns++;
  if (window::pending(app.window)) shell.loop_turns_pending++;
  if (load_tail.pending != 0) shell.loop_turns_tail++;
  // 15. Pending tab and window actions and page requests are the actions
  // folder's steps; the page work follows them.
  if (page_work_late()) return true;

  int64_t t = 0;
  if (!wait_time(&t)) return true;
  shell.last_wait_ms = static_cast<uint64_t>(t);

  // The wait.
  uint64_t t0 = micros();
  prof::prof_phase_begin(11);
  window::wait_event(app.window, t);
  prof::prof_phase_end(11);
  app.woke_us = micros();
  shell.wait_total_us += app.woke_us - t0;

  // Taking one event.
  if (shell.held_event_kind == 0 && app.drag_hold == 0 && !window::pending(app.window)) {
    idle_step();
    return true;
  }
  if (shell.held_event_kind != 0) {
    shell.event.kind = shell.held_event_kind;
    shell.held_event_kind = 0;
  } else {
    shellapi::shell_poll_event(app.window, &shell.event);
  }
  if (shell.event.kind == 0) {
    app.dirty = 1;
    return true;
  }
  dispatch(shell.event);
  return true;
}

}  // namespace

void main_loop(const rt::ArgBlock* args) {
  startup_click(args);
  input_begin();
  fclock::sched_start(&shell.frame_clock);
  app.running = 1;
  app.dirty = 1;
  app.woke_us = micros();
  app.resize_pending = 0;
  app.pending_w = app.pending_h = 0;
  app.resize_asked_us = 0;
  app.applied_w = static_cast<uint32_t>(app.window_w);
  app.applied_h = static_cast<uint32_t>(app.window_h);
  app.scroll_moved = 0;
  app.drag_hold = 0;
  while (app.running != 0) {
    if (!iteration()) break;
  }
}

}  // namespace tavrel_app
