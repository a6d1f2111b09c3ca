// Breath checkpoints as the page pipeline arms them: off without a budget,
// site and kind notes taken once, the stride growing in a tight loop, no
// re-entry from inside the callback.
#include "breath/breath.h"

#include <gtest/gtest.h>

namespace {

int g_calls = 0;
void nested() {
  ++g_calls;
  breath::breath_now_s(3);
}

TEST(Breath, OffWithoutBudget) {
  breath::breath_set(&nested, 0);
  uint32_t ticks = breath::state.tick_counter;
  for (int i = 0; i < 1000000; ++i) breath::breath_tick();
  EXPECT_EQ(breath::state.tick_counter, ticks);
  EXPECT_EQ(g_calls, 0);
}

TEST(Breath, NotesAreTakenOnceAndNoReentry) {
  breath::breath_site_set(7);
  EXPECT_EQ(breath::breath_site_take(), 7u);
  EXPECT_EQ(breath::breath_site_take(), 0u);
  breath::breath_kind_note(3, 42);
  breath::KindNote k = breath::breath_kind_take();
  EXPECT_EQ(k.kind, 4u);
  EXPECT_EQ(k.value, 42u);
  EXPECT_EQ(breath::breath_kind_take().kind, 0u);
  breath::breath_set(&nested, 1);
  breath::state.last_us = 0;
  uint64_t calls = breath::breath_calls();
  breath::breath_now_s(5);
  EXPECT_EQ(breath::breath_calls(), calls + 1);  // the nested checkpoint did nothing
  breath::breath_set(nullptr, 0);
}

TEST(Breath, StrideGrowsInTightLoops) {
  breath::breath_set(&nested, 6000);
  breath::state.stride_mask = 15;
  for (int i = 0; i < 200000; ++i) breath::breath_tick_s(6);
  EXPECT_EQ(breath::state.stride_mask, 255u);
  breath::breath_set(nullptr, 0);
}

}  // namespace
