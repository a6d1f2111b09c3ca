// Breath checkpoints: the budget test and the turn handed to the application.
#include "breath/breath.h"

#include "vclock/vclock.h"

namespace breath {

BreathState state = {nullptr, 0, 0, 0, 0, 0, 0, 15, 0, 1, 0, 0, 0, 0, 0, 0};

namespace {

bool checks_off() {
  return state.budget_us == 0 || state.callback == nullptr || state.in_callback != 0;
}

// Steps 2.2-2.5 of a deadline check for a clock reading `now`; returns the
// new last_us when it breathed, else 0.
enum SiteRule { kKeepSite, kStoreSite, kStoreNonZero };
uint64_t deadline(uint64_t now, uint32_t site, SiteRule rule) {
  if (now < state.last_us + state.budget_us) return 0;
  if (rule == kStoreSite || (rule == kStoreNonZero && site != 0)) state.site = site;
  state.in_callback = 1;
  state.calls += 1;
  br_call(state.callback);
  state.in_callback = 0;
  state.last_us = br_clock();
  return state.last_us;
}

}  // namespace

void breath_set(Callback callback, uint64_t budget_us) {
  state.callback = callback;
  state.budget_us = budget_us;
  state.last_us = br_clock();
}

uint64_t breath_budget() {
  return state.budget_us;
}
uint64_t breath_calls() {
  return state.calls;
}

void breath_now() {
  if (checks_off()) return;
  deadline(br_clock(), 0, kKeepSite);
}

void breath_now_s(uint32_t site) {
  if (checks_off()) return;
  deadline(br_clock(), site, kStoreSite);
}

void breath_check_s(uint32_t site) {
  if (checks_off()) return;
  uint64_t now = br_clock();
  br_adapt(now);
  uint64_t last = deadline(now, site, kStoreNonZero);
  if (last != 0) state.stride_clock_us = last;
}

void breath_tick_s(uint32_t site) {
  if (state.budget_us == 0) return;
  state.tick_counter += 1;
  if ((state.tick_counter & state.stride_mask) == 0) breath_check_s(site);
}

void breath_tick() {
  breath_tick_s(0);
}

void breath_row_s(uint32_t site) {
  if (state.budget_us == 0) return;
  if (state.row_mode == 0) {
    breath_tick_s(site);
    return;
  }
  state.row_counter += 1;
  if ((state.row_counter & state.row_mask) != 0) return;
  if (state.callback == nullptr || state.in_callback != 0) return;
  uint64_t now = br_clock();
  if (state.row_clock_us == 0 || now <= state.row_clock_us) {
    state.row_clock_us = now;
  } else {
    uint64_t d = now - state.row_clock_us;
    if (d > state.budget_us / 3) {
      state.row_mask >>= 1;
    } else if (d < state.budget_us / 64 && state.row_mask < 3) {
      state.row_mask = state.row_mask * 2 + 1;
    }
    state.row_clock_us = now;
  }
  uint64_t last = deadline(now, site, kStoreSite);
  if (last != 0) {
    state.stride_clock_us = last;
    state.row_clock_us = last;
  }
}

void breath_row_set(uint32_t mode) {
  state.row_mode = mode;
}
void breath_site_set(uint32_t site) {
  state.site = site;
}

uint32_t breath_site_take() {
  uint32_t s = state.site;
  state.site = 0;
  return s;
}

void breath_kind_note(uint64_t kind, uint64_t value) {
  state.noted_kind = kind + 1;
  state.noted_value = value;
}

KindNote breath_kind_take() {
  KindNote k{state.noted_kind, state.noted_value};
  state.noted_kind = 0;
  state.noted_value = 0;
  return k;
}

uint64_t br_clock() {
  return vclock::vclock_mono_us();
}

void br_call(Callback fn) {
  if (fn != nullptr) fn();
}

void br_adapt(uint64_t now) {
  if (state.stride_clock_us == 0 || now <= state.stride_clock_us) {
    state.stride_clock_us = now;
    return;
  }
  uint64_t d = now - state.stride_clock_us;
  if (d > state.budget_us / 3) {
    state.stride_mask >>= 1;
  } else if (d < state.budget_us / 32 && state.stride_mask < 255) {
    state.stride_mask = state.stride_mask * 2 + 1;
  }
  state.stride_clock_us = now;
}

}  // namespace breath
