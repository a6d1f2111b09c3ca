// Audio output: 16-bit PCM on the wave-out device, or a silent clock that
// counts frames as played at the real-time rate when no device opens.
#pragma once

#include <cstdint>

namespace ton_backend {

struct TonBackend {
  uint64_t handle;
  uint8_t* headers;
  uint8_t* samples;
  uint64_t next;
  uint32_t rate;
  uint32_t channels;
  uint8_t open;
  uint8_t playing;
  uint8_t muted;
  uint32_t volume;
  uint64_t idle_writes;
  uint8_t silent;
  uint64_t clock_start_us;
  uint64_t clock_run_us;
  uint64_t silent_written;
};

TonBackend* back_new(TonBackend* t);
bool back_on(TonBackend* t, uint32_t rate, uint32_t channels, uint32_t bits, uint32_t* reason);
void back_to(TonBackend* t);
uint64_t back_slot(TonBackend* t);
uint64_t back_write(TonBackend* t, const uint8_t* samples, uint64_t frames);
uint64_t back_played(TonBackend* t);
void back_start(TonBackend* t);
void back_stop(TonBackend* t);
void back_volume(TonBackend* t, uint32_t percent);
void back_mute(TonBackend* t, bool muted);
bool back_ready(TonBackend* t);
bool back_real(TonBackend* t);
uint32_t back_hz(TonBackend* t);
uint32_t back_channels(TonBackend* t);
uint64_t back_idle(TonBackend* t);
void back_target_lang(TonBackend* t);
void back_end(TonBackend* t);
uint64_t mono_us();
uint32_t warum_von(uint32_t code);
void write16(uint8_t* a, uint64_t off, uint16_t v);
void write32(uint8_t* a, uint64_t off, uint32_t v);
void write64(uint8_t* a, uint64_t off, uint64_t v);
uint32_t read32(const uint8_t* a, uint64_t off);
uint64_t read64(const uint8_t* a, uint64_t off);

}  // namespace ton_backend
