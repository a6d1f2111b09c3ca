#include "breath/breath.h"

#include <gtest/gtest.h>

namespace {

int g_calls_seen = 0;
uint64_t g_spin_us = 0;

void count_call() {
  ++g_calls_seen;
}

// A callback that reaches checkpoints itself: they must do nothing.
void reentrant_call() {
  ++g_calls_seen;
  for (int i = 0; i < 1000; ++i) {
    breath::breath_now_s(7);
    breath::breath_tick_s(7);
    breath::breath_row_s(7);
  }
}

// A callback that runs for longer than the budget.
void slow_call() {
  ++g_calls_seen;
  uint64_t until = breath::br_clock() + g_spin_us;
  while (breath::br_clock() < until) {
  }
}

void spin_us(uint64_t us) {
  uint64_t until = breath::br_clock() + us;
  while (breath::br_clock() < until) {
  }
}

// Each test starts from switched-off checkpoints with fresh counters.
class Breath : public testing::Test {
 protected:
  void SetUp() override {
    breath::state = breath::BreathState{};
    breath::state.stride_mask = 15;
    breath::state.row_mode = 1;
    g_calls_seen = 0;
  }
  void TearDown() override { breath::breath_set(nullptr, 0); }
};

TEST_F(Breath, OffMeansNothingAdvances) {
  breath::breath_set(count_call, 0);
  for (int i = 0; i < 1000000; ++i) breath::breath_tick_s(3);
  for (int i = 0; i < 1000; ++i) breath::breath_row_s(4);
  breath::breath_now();
  EXPECT_EQ(breath::state.tick_counter, 0u);
  EXPECT_EQ(breath::state.row_counter, 0u);
  EXPECT_EQ(breath::breath_calls(), 0u);
  EXPECT_EQ(breath::state.stride_clock_us, 0u);  // no clock read
}

TEST_F(Breath, BudgetWithoutCallbackCountsButNeverCalls) {
  breath::breath_set(nullptr, 1);
  for (int i = 0; i < 1000; ++i) breath::breath_tick();
  EXPECT_EQ(breath::state.tick_counter, 1000u);
  EXPECT_EQ(breath::state.stride_clock_us, 0u);
  EXPECT_EQ(breath::breath_calls(), 0u);
}

TEST_F(Breath, TightLoopGrowsStrideToItsCap) {
  breath::breath_set(count_call, 6000);
  for (int i = 0; i < 200000; ++i) breath::breath_tick_s(17);
  EXPECT_EQ(breath::state.stride_mask, 255u);
}

TEST_F(Breath, SlowTicksShrinkStrideTowardsZero) {
  breath::breath_set(count_call, 300);
  for (int i = 0; i < 80; ++i) {
    spin_us(120);  // more than a third of the budget between ticks
    breath::breath_tick_s(2);
  }
  EXPECT_EQ(breath::state.stride_mask, 0u);
  EXPECT_GT(g_calls_seen, 0);
}

TEST_F(Breath, BreathsAtTheDeadlineAndNotBefore) {
  breath::breath_set(count_call, 1000000);  // one second: never reached here
  breath::breath_now_s(5);
  breath::breath_check_s(5);
  EXPECT_EQ(g_calls_seen, 0);
  breath::breath_set(count_call, 1);
  spin_us(2);
  breath::breath_now_s(6);
  EXPECT_EQ(g_calls_seen, 1);
  EXPECT_EQ(breath::breath_calls(), 1u);
  EXPECT_EQ(breath::breath_site_take(), 6u);
  EXPECT_EQ(breath::breath_site_take(), 0u);
}

TEST_F(Breath, SiteRulesPerCheckpoint) {
  breath::breath_set(count_call, 1);
  struct Case {
    void (*check)(uint32_t);
    uint32_t site;
    uint32_t expect;  // recorded site after breathing, with 9 recorded before
  } cases[] = {
      {breath::breath_check_s, 0, 9},                                // keeps an earlier site
      {breath::breath_check_s, 4, 4}, {breath::breath_now_s, 0, 0},  // always stores, 0 included
      {breath::breath_row_s, 0, 0},   {breath::breath_row_s, 10, 10},
  };
  for (const Case& c : cases) {
    breath::breath_site_set(9);
    breath::state.row_mask = 0;
    spin_us(2);
    int before = g_calls_seen;
    c.check(c.site);
    ASSERT_EQ(g_calls_seen, before + 1);
    EXPECT_EQ(breath::breath_site_take(), c.expect) << "site " << c.site;
  }
  // breath_now leaves the recorded site alone.
  breath::breath_site_set(9);
  spin_us(2);
  breath::breath_now();
  EXPECT_EQ(breath::breath_site_take(), 9u);
}

TEST_F(Breath, CheckpointsInsideTheCallbackDoNothing) {
  breath::breath_set(reentrant_call, 1);
  spin_us(2);
  breath::breath_now();
  EXPECT_EQ(g_calls_seen, 1);
  EXPECT_EQ(breath::breath_calls(), 1u);
}

TEST_F(Breath, NextBudgetRunsFromTheEndOfTheCallback) {
  g_spin_us = 3000;
  breath::breath_set(slow_call, 2000);
  spin_us(2100);
  breath::breath_now();
  ASSERT_EQ(g_calls_seen, 1);
  breath::breath_now();  // the callback took longer than the budget
  EXPECT_EQ(g_calls_seen, 1);
}

TEST_F(Breath, KindNotes) {
  breath::breath_kind_note(3, 12345);
  breath::KindNote k = breath::breath_kind_take();
  EXPECT_EQ(k.kind, 4u);
  EXPECT_EQ(k.value, 12345u);
  k = breath::breath_kind_take();
  EXPECT_EQ(k.kind, 0u);
  EXPECT_EQ(k.value, 0u);
}

TEST_F(Breath, RowModeOffSharesTheStridedTick) {
  breath::breath_set(count_call, 1000000);
  breath::breath_row_set(0);
  for (int i = 0; i < 10; ++i) breath::breath_row_s(44);
  EXPECT_EQ(breath::state.tick_counter, 10u);
  EXPECT_EQ(breath::state.row_counter, 0u);
  breath::breath_row_set(1);
  for (int i = 0; i < 10; ++i) breath::breath_row_s(44);
  EXPECT_EQ(breath::state.tick_counter, 10u);
  EXPECT_EQ(breath::state.row_counter, 10u);
}

TEST_F(Breath, RowStrideStaysWithinThree) {
  breath::breath_set(count_call, 64000);
  for (int i = 0; i < 100000; ++i) breath::breath_row_s(21);
  EXPECT_EQ(breath::state.row_mask, 3u);
}

}  // namespace
