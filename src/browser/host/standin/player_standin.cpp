// STAND-IN media player (see player_standin.h).
#include "browser/host/standin/player_standin.h"

#include <cstring>

#include "vclock/vclock.h"

namespace player {

namespace {

uint32_t rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

double duration_of(const Player* p) {
  if (p->sample_rate == 0 || p->total_samples <= 0) return 0;
  return static_cast<double>(p->total_samples) / static_cast<double>(p->sample_rate);
}

}  // namespace

void pl_new(Player* p) {
  std::memset(p, 0, sizeof(Player));
  p->cur_frame = -1;
  p->volume = 1.0;
}

void pl_free(Player* p) {
  p->source_open = 0;
  p->playing = 0;
}

int32_t pl_open(Player* p, const uint8_t* b, uint64_t n) {
  if (n < 44 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return 1;
  uint64_t pos = 12;
  uint32_t rate = 0, channels = 0, bits = 0;
  while (pos + 8 <= n) {
    uint32_t size = rd32(b + pos + 4);
    if (std::memcmp(b + pos, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= n) {
      if ((b[pos + 8] | b[pos + 9] << 8) != 1) return 2;  // PCM only
      channels = static_cast<uint32_t>(b[pos + 10] | b[pos + 11] << 8);
      rate = rd32(b + pos + 12);
      bits = static_cast<uint32_t>(b[pos + 22] | b[pos + 23] << 8);
    } else if (std::memcmp(b + pos, "data", 4) == 0) {
      if (rate == 0 || channels == 0 || bits == 0 || bits % 8 != 0) return 3;
      uint64_t have = n - (pos + 8) < size ? n - (pos + 8) : size;
      p->total_samples = static_cast<int64_t>(have / (channels * (bits / 8)));
      p->sample_rate = rate;
      p->source_open = 1;
      return 0;
    }
    if (size > n) return 4;
    pos += 8 + size + (size & 1);
  }
  return 5;
}

void pl_play(Player* p) {
  if (p->source_open == 0 && p->mse_mode == 0) return;
  if (p->playing == 0) {
    p->playing = 1;
    p->play_since_us = vclock::vclock_mono_us();
  }
  p->ended = 0;
}

void pl_pause(Player* p) {
  if (p->playing != 0) p->time = pl_time(p);
  p->playing = 0;
}

void pl_seek(Player* p, double seconds) {
  double d = p->mse_mode != 0 ? p->mse_duration : duration_of(p);
  if (seconds < 0) seconds = 0;
  if (d > 0 && seconds > d) seconds = d;
  p->time = seconds;
  p->play_since_us = vclock::vclock_mono_us();
  p->ended = 0;
}

void pl_set_volume(Player* p, double v) {
  p->volume = v;
}

void pl_set_muted(Player* p, int32_t muted) {
  p->muted = muted;
}

double pl_time(Player* p) {
  if (p->source_open == 0 && p->mse_mode == 0) return 0;
  double t = p->time;
  if (p->playing != 0) t += static_cast<double>(vclock::vclock_mono_us() - p->play_since_us) / 1e6;
  double d = p->mse_mode != 0 ? p->mse_duration : duration_of(p);
  if (d > 0 && t > d) t = d;
  return t;
}

uint32_t pl_step(Player* p) {
  if ((p->source_open == 0 && p->mse_mode == 0) || p->playing == 0) return 0;
  uint32_t flags = 0;
  uint64_t now = vclock::vclock_mono_us();
  if (p->started == 0) {
    p->started = 1;
    flags |= 1;
  }
  if (now - p->last_tick_us >= 250000) {
    p->last_tick_us = now;
    flags |= 4;
  }
  double d = p->mse_mode != 0 ? p->mse_duration : duration_of(p);
  double t = pl_time(p);
  if (d > 0 && t >= d) {
    p->time = d;
    p->playing = 0;
    p->ended = 1;
    flags |= 2;
  }
  return flags;
}

bool pl_video_blit(Player*, uint32_t*, uint64_t, uint64_t) {
  return false;
}

void pl_dbg_state(Player* p, uint64_t out[16]) {
  std::memset(out, 0, 16 * sizeof(uint64_t));
  out[0] = static_cast<uint64_t>(p->playing);
  out[1] = static_cast<uint64_t>(p->started);
  out[2] = p->source_open != 0 ? 1 : 0;
  out[3] = static_cast<uint64_t>(p->has_video);
  out[4] = p->sample_rate;
  out[5] = p->sample_rate;
  out[15] = static_cast<uint64_t>(p->mse_mode);
}

}  // namespace player

namespace player_mse {

void pl_open_mse(player::Player* p) {
  p->mse_mode = 1;
}

int32_t pl_mse_append(player::Player* p, uint32_t track, const uint8_t*, uint64_t n) {
  if (p->mse_mode == 0 || track > 1 || n == 0) return 1;
  p->track_has[track] = 1;
  p->track_ms[track] += 1000;
  if (track == 0) ++p->queued_audio;
  return 0;
}

void pl_mse_end(player::Player* p) {
  p->mse_ended = 1;
}

void pl_mse_ranges(player::Player* p, uint32_t track, mem::MemBuf* out) {
  if (p->mse_mode == 0 || track > 1 || p->track_has[track] == 0) return;
  mem::buf_push(out, '0');
  mem::buf_push(out, ',');
  mem::buf_push_dec(out, p->track_ms[track]);
}

}  // namespace player_mse
