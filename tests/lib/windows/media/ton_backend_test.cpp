// Tests of the audio output over the manual wave-out device and in silent
// mode.
#include "lib/windows/media/ton_backend.h"

#include <vector>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_support.h"

namespace {

using ton_backend::TonBackend;

class TonTest : public w32test::Headless {
 protected:
  TonBackend t{};
  void SetUp() override {
    w32test::Headless::SetUp();
    ton_backend::back_new(&t);
  }
  void TearDown() override {
    ton_backend::back_to(&t);
    w32test::Headless::TearDown();
  }
};

TEST_F(TonTest, DeviceModeBuffersAndRoom) {
  w32x::audio_sink("manual");
  uint32_t reason = 9;
  ASSERT_TRUE(ton_backend::back_on(&t, 48000, 2, 16, &reason));
  EXPECT_EQ(reason, 0u);
  EXPECT_TRUE(ton_backend::back_real(&t));
  EXPECT_EQ(ton_backend::back_slot(&t), 7680u);
  std::vector<uint8_t> pcm(10000 * 4, 1);
  EXPECT_EQ(ton_backend::back_write(&t, pcm.data(), 1000), 1000u);
  EXPECT_EQ(ton_backend::back_slot(&t), 5760u);
  // The second buffer holds 40 frames and silence after them.
  const uint8_t* buf1 = t.samples + 960 * 4;
  EXPECT_EQ(buf1[39 * 4], 1);
  EXPECT_EQ(buf1[40 * 4], 0);
  EXPECT_EQ(ton_backend::back_write(&t, pcm.data(), 0), 0u);
  EXPECT_EQ(ton_backend::back_idle(&t), 0u);
  EXPECT_EQ(ton_backend::back_write(&t, pcm.data(), 10000), 5760u);
  EXPECT_EQ(ton_backend::back_write(&t, pcm.data(), 10), 0u);
  EXPECT_EQ(ton_backend::back_idle(&t), 1u);
  EXPECT_EQ(w32x::audio_complete(2), 2);
  EXPECT_EQ(ton_backend::back_slot(&t), 1920u);
  EXPECT_EQ(ton_backend::back_played(&t), 1920u);
  ton_backend::back_volume(&t, 50);
  EXPECT_EQ(w32x::audio_volume(), 0x7FFF7FFFu);
  ton_backend::back_volume(&t, 100);
  EXPECT_EQ(w32x::audio_volume(), 0xFFFFFFFFu);
  ton_backend::back_mute(&t, true);
  EXPECT_EQ(w32x::audio_volume(), 0u);
  EXPECT_TRUE(ton_backend::back_on(&t, 8000, 1, 16, &reason));  // already open
  EXPECT_EQ(ton_backend::back_hz(&t), 48000u);
}

TEST_F(TonTest, SilentModeWithoutDevice) {
  uint32_t reason = 9;
  ASSERT_TRUE(ton_backend::back_on(&t, 44100, 2, 16, &reason));
  EXPECT_EQ(reason, 0u);
  EXPECT_FALSE(ton_backend::back_real(&t));
  EXPECT_TRUE(ton_backend::back_ready(&t));
  EXPECT_EQ(ton_backend::back_played(&t), 0u);
  EXPECT_EQ(ton_backend::back_slot(&t), 7056u);
  std::vector<uint8_t> pcm(10000 * 4);
  EXPECT_EQ(ton_backend::back_write(&t, pcm.data(), 10000), 7056u);
  EXPECT_LE(ton_backend::back_played(&t), 7056u);
  ton_backend::back_stop(&t);
  uint64_t p = ton_backend::back_played(&t);
  EXPECT_EQ(ton_backend::back_played(&t), p);
  // A clock that ran far ahead stops at what was written.
  t.clock_run_us = 10000000;
  EXPECT_EQ(ton_backend::back_played(&t), 7056u);
}

TEST_F(TonTest, ClosedRecordAndReasons) {
  ton_backend::back_volume(&t, 30);
  EXPECT_EQ(t.volume, 100u);
  ton_backend::back_mute(&t, true);
  EXPECT_EQ(t.muted, 1);
  EXPECT_EQ(ton_backend::back_slot(&t), 0u);
  EXPECT_EQ(ton_backend::warum_von(4), 2u);
  EXPECT_EQ(ton_backend::warum_von(32), 3u);
  EXPECT_EQ(ton_backend::warum_von(6), 1u);
  EXPECT_EQ(ton_backend::warum_von(11), 1u);
}

}  // namespace
