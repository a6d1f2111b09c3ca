// STAND-IN for the media player as far as the page host's media glue calls
// it: the Player record's fields that the glue reads, a player that opens
// uncompressed PCM WAV files only (rate and sample count from the header;
// no sound output, the media time follows the monotonic clock while
// playing), and Media Source mode with per-track buffered ranges that each
// append of a segment extends by one second. No video. The media player
// subsystem replaces this file under the same names.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace player {

struct Player {
  int32_t source_open;
  uint32_t sample_rate;
  int64_t total_samples;
  int32_t mse_mode;
  double mse_duration;
  double ts_offset[2];
  int32_t playing;
  int32_t has_video;
  uint32_t shown_frames;
  uint64_t dropped_frames;
  int32_t cur_frame;  // -1 none
  int64_t frame_pts[4];
  uint32_t timescale;
  int32_t video_busy;
  uint64_t queued_audio;
  uint64_t queued_video;
  // Stand-in state.
  double time;
  uint64_t play_since_us;
  uint64_t last_tick_us;
  int32_t ended;
  int32_t started;
  int32_t mse_ended;
  double volume;
  int32_t muted;
  uint64_t track_ms[2];  // buffered end per track, milliseconds
  int32_t track_has[2];
};

void pl_new(Player* p);
void pl_free(Player* p);
// 0 when the bytes were recognised and opened.
int32_t pl_open(Player* p, const uint8_t* bytes, uint64_t n);
void pl_play(Player* p);
void pl_pause(Player* p);
void pl_seek(Player* p, double seconds);
void pl_set_volume(Player* p, double v);
void pl_set_muted(Player* p, int32_t muted);
uint32_t pl_step(Player* p);
double pl_time(Player* p);
bool pl_video_blit(Player* p, uint32_t* dst, uint64_t w, uint64_t h);
void pl_dbg_state(Player* p, uint64_t out[16]);

}  // namespace player

namespace player_mse {
void pl_open_mse(player::Player* p);
int32_t pl_mse_append(player::Player* p, uint32_t track, const uint8_t* bytes, uint64_t n);
void pl_mse_end(player::Player* p);
void pl_mse_ranges(player::Player* p, uint32_t track, mem::MemBuf* out);
}  // namespace player_mse
