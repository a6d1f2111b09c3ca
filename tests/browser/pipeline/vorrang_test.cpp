// Input precedence and stall tracking: the yield point with its hooks,
// input latency, the main loop's pump and wait, section accounting and the
// blockade trace file.
#include "browser/vorrang/vorrang.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int g_operated = 0;
bool g_input = false;
void operate() {
  ++g_operated;
  vorrang::vorrang_atem();  // a yield inside the operation does not operate again
}
bool input() {
  return g_input;
}

void reset() {
  vorrang::priority_host_set(nullptr, &input);
  vorrang::priority_operate_set(&operate);
  vorrang::vorrang_an(true);
  vorrang::vorrang_quittieren();
  vorrang::blockade_null();
  g_operated = 0;
  g_input = false;
}

TEST(Vorrang, OperatesWaitingInputOncePerYieldUntilAcknowledged) {
  reset();
  g_input = true;
  vorrang::vorrang_atem();
  vorrang::vorrang_atem();
  EXPECT_EQ(g_operated, 2);
  g_input = false;
  vorrang::vorrang_quittieren();
  vorrang::vorrang_atem();
  EXPECT_EQ(g_operated, 2);
  vorrang::vorrang_an(false);
  g_input = true;
  uint64_t seen = vorrang::priority_input_n();
  vorrang::vorrang_atem();
  EXPECT_EQ(g_operated, 2);
  EXPECT_EQ(vorrang::priority_input_n(), seen + 1);
  EXPECT_FALSE(vorrang::priority_open());
  reset();
}

TEST(Vorrang, LatencyReasonAndWait) {
  reset();
  vorrang::priority_image_done();
  EXPECT_FALSE(vorrang::priority_key_open());
  vorrang::priority_input_report();
  EXPECT_TRUE(vorrang::priority_key_open());
  vorrang::priority_image_done();
  EXPECT_FALSE(vorrang::priority_key_open());
  EXPECT_EQ(vorrang::priority_reason_set(20), 8u);
  EXPECT_EQ(vorrang::priority_reason_set(8), 20u);
  vorrang::priority_pump_seen();
  EXPECT_EQ(vorrang::state.place, 22u);
  vorrang::state.section_start_us -= 500;
  uint64_t wait = vorrang::priority_wait_us();
  vorrang::priority_wait_end();
  EXPECT_GE(vorrang::priority_wait_us(), wait + 500);
  EXPECT_EQ(vorrang::state.place, 21u);
}

TEST(Vorrang, SectionsAreAccountedByLength) {
  reset();
  struct Case {
    uint64_t d;
    bool network;
    uint64_t recorded;
  } cases[] = {{199, false, 0}, {200, false, 1}, {5000, true, 1}};
  for (const Case& c : cases) {
    vorrang::blockade_null();
    vorrang::state.section_start_us = 1000;
    vorrang::state.network_flag = c.network ? 1 : 0;
    vorrang::section_close(1000 + c.d);
    EXPECT_EQ(vorrang::blockade_abschnitte(), 1u);
    EXPECT_EQ(vorrang::state.length_count, c.recorded);
    EXPECT_EQ(vorrang::vorrang_netz_us(), c.network ? c.d : 0);
    EXPECT_EQ(vorrang::vorrang_max_netto_us(), c.network ? 0 : c.d);
  }
  vorrang::blockade_end();  // closes the section still open since 1000
  EXPECT_EQ(vorrang::blockade_abschnitte(), 2u);
  vorrang::section_close(vorrang::now_us() + 10);
  EXPECT_EQ(vorrang::blockade_abschnitte(), 2u);
}

TEST(Vorrang, BlockadeTraceFile) {
  reset();
  std::string path = ::testing::TempDir() + "blockade.txt";
  vorrang::blockade_trace_file(reinterpret_cast<const uint8_t*>(""), 0);
  EXPECT_EQ(vorrang::state.trace_on, 0u);
  vorrang::blockade_trace_file(reinterpret_cast<const uint8_t*>(path.data()), path.size());
  vorrang::state.section_start_us = vorrang::now_us() - 60000;
  vorrang::section_close(vorrang::now_us());  // a long stall writes a B line at once
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char line[128] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(std::string(line).substr(0, 4), "V 1 ");
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(line[0], 'B');
  std::fclose(f);
  vorrang::state.trace_on = 0;
}

}  // namespace
