// Audio output over the wave-out device (see ton_backend.h). Eight buffers
// of 960 frames; the device only flips their done flags, so nothing here
// ever waits.
#include "lib/windows/media/ton_backend.h"

#include <cstring>

#include "lib/w32/w32.h"
#include "vclock/vclock.h"

namespace ton_backend {

constexpr uint64_t kBuffers = 8;
constexpr uint64_t kFrames = 960;
constexpr uint64_t kHeader = 48;

void write16(uint8_t* a, uint64_t off, uint16_t v) {
  memcpy(a + off, &v, 2);
}
void write32(uint8_t* a, uint64_t off, uint32_t v) {
  memcpy(a + off, &v, 4);
}
void write64(uint8_t* a, uint64_t off, uint64_t v) {
  memcpy(a + off, &v, 8);
}
uint32_t read32(const uint8_t* a, uint64_t off) {
  uint32_t v;
  memcpy(&v, a + off, 4);
  return v;
}
uint64_t read64(const uint8_t* a, uint64_t off) {
  uint64_t v;
  memcpy(&v, a + off, 8);
  return v;
}

// Header flags are written by the device thread: read and write them
// atomically.
static uint32_t flags_of(TonBackend* t, uint64_t i) {
  return __atomic_load_n(reinterpret_cast<uint32_t*>(t->headers + i * kHeader + 24),
                         __ATOMIC_ACQUIRE);
}
static void flags_set(TonBackend* t, uint64_t i, uint32_t v) {
  __atomic_store_n(reinterpret_cast<uint32_t*>(t->headers + i * kHeader + 24), v, __ATOMIC_RELEASE);
}
static WAVEHDR* header(TonBackend* t, uint64_t i) {
  return reinterpret_cast<WAVEHDR*>(t->headers + i * kHeader);
}
static HWAVEOUT dev(TonBackend* t) {
  return reinterpret_cast<HWAVEOUT>(t->handle);
}

TonBackend* back_new(TonBackend* t) {
  memset(t, 0, sizeof *t);
  t->rate = 48000;
  t->channels = 2;
  t->volume = 100;
  return t;
}

uint64_t mono_us() {
  uint64_t ts[2] = {0, 0};
  vclock::clock_read(1, ts);
  return ts[0] * 1000000 + ts[1] / 1000;
}

uint32_t warum_von(uint32_t code) {
  if (code == 4) return 2;
  if (code == 32) return 3;
  return 1;
}

bool back_on(TonBackend* t, uint32_t rate, uint32_t channels, uint32_t bits, uint32_t* reason) {
  if (t->open) return true;
  HANDLE heap = GetProcessHeap();
  if (!heap) {
    *reason = 4;
    return false;
  }
  uint32_t align = channels * (bits / 8);
  uint8_t fmt[18];
  write16(fmt, 0, 1);
  write16(fmt, 2, static_cast<uint16_t>(channels));
  write32(fmt, 4, rate);
  write32(fmt, 8, rate * align);
  write16(fmt, 12, static_cast<uint16_t>(align));
  write16(fmt, 14, static_cast<uint16_t>(bits));
  write16(fmt, 16, 0);
  HWAVEOUT h = nullptr;
  if (waveOutOpen(&h, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(fmt), 0, 0,
                  CALLBACK_NULL) != 0) {
    *reason = 0;
    t->rate = rate;
    t->channels = channels;
    t->open = 1;
    t->playing = 0;
    t->silent = 1;
    t->clock_start_us = 0;
    t->clock_run_us = 0;
    t->silent_written = 0;
    t->idle_writes = 0;
    return true;
  }
  uint64_t buffer_bytes = kFrames * align;
  auto* samples = static_cast<uint8_t*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kBuffers * buffer_bytes));
  auto* headers = static_cast<uint8_t*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kBuffers * kHeader));
  if (!samples || !headers) {
    if (samples) HeapFree(heap, 0, samples);
    if (headers) HeapFree(heap, 0, headers);
    waveOutClose(h);
    *reason = 4;
    return false;
  }
  t->headers = headers;
  for (uint64_t i = 0; i < kBuffers; ++i) {
    write64(headers, i * kHeader, reinterpret_cast<uint64_t>(samples + i * buffer_bytes));
    write32(headers, i * kHeader + 8, static_cast<uint32_t>(buffer_bytes));
    waveOutPrepareHeader(h, header(t, i), 48);
    flags_set(t, i, 3);
  }
  t->handle = reinterpret_cast<uint64_t>(h);
  t->samples = samples;
  t->next = 0;
  t->rate = rate;
  t->channels = channels;
  t->open = 1;
  t->playing = 0;
  t->silent = 0;
  t->idle_writes = 0;
  *reason = 0;
  return true;
}

uint64_t back_slot(TonBackend* t) {
  if (!t->open) return 0;
  if (t->silent) {
    uint64_t lead = static_cast<uint64_t>(t->rate) * 160 / 1000;
    uint64_t played = back_played(t);
    if (t->silent_written < played) return lead;
    uint64_t ahead = t->silent_written - played;
    return ahead >= lead ? 0 : lead - ahead;
  }
  uint64_t free_n = 0;
  for (uint64_t i = 0; i < kBuffers; ++i) {
    if (flags_of(t, i) & WHDR_DONE) ++free_n;
  }
  return free_n * kFrames;
}

uint64_t back_write(TonBackend* t, const uint8_t* src, uint64_t frames) {
  if (!t->open || frames == 0) return 0;
  if (t->silent) {
    uint64_t room = back_slot(t);
    if (room == 0) {
      ++t->idle_writes;
      return 0;
    }
    uint64_t n = frames < room ? frames : room;
    if (t->clock_start_us == 0) {
      t->clock_start_us = mono_us();
      t->playing = 1;
    }
    t->silent_written += n;
    return n;
  }
  uint64_t bpf = 2ull * t->channels;
  uint64_t buffer_bytes = kFrames * bpf;
  uint64_t taken = 0, remaining = frames;
  for (int round = 0; round < 8 && remaining > 0; ++round) {
    uint64_t i = t->next;
    if (!(flags_of(t, i) & WHDR_DONE)) break;
    uint64_t n = remaining < kFrames ? remaining : kFrames;
    uint8_t* dst = t->samples + i * buffer_bytes;
    memcpy(dst, src + taken * bpf, n * bpf);
    memset(dst + n * bpf, 0, buffer_bytes - n * bpf);
    write32(t->headers, i * kHeader + 8, static_cast<uint32_t>(buffer_bytes));
    flags_set(t, i, 2);
    if (waveOutWrite(dev(t), header(t, i), 48) != 0) {
      flags_set(t, i, 3);
      break;
    }
    taken += n;
    remaining -= n;
    t->next = (t->next + 1) % kBuffers;
    t->playing = 1;
  }
  if (taken == 0) ++t->idle_writes;
  return taken;
}

uint64_t back_played(TonBackend* t) {
  if (!t->open) return 0;
  if (t->silent) {
    if (t->clock_start_us == 0) return 0;
    uint64_t us = t->clock_run_us;
    if (t->playing) us += mono_us() - t->clock_start_us;
    uint64_t frames = us * t->rate / 1000000;
    return frames < t->silent_written ? frames : t->silent_written;
  }
  uint8_t time[16];
  memset(time, 0, sizeof time);
  write32(time, 0, 2);
  if (waveOutGetPosition(dev(t), reinterpret_cast<MMTIME*>(time), 16) != 0) return 0;
  if (read32(time, 0) != 2) return 0;
  return read32(time, 4);
}

void back_start(TonBackend* t) {
  if (!t->open) return;
  if (t->silent) {
    if (!t->playing) {
      t->clock_start_us = mono_us();
      t->playing = 1;
    }
    return;
  }
  waveOutRestart(dev(t));
  t->playing = 1;
}

void back_stop(TonBackend* t) {
  if (!t->open) return;
  if (t->silent) {
    if (t->playing) {
      t->clock_run_us += mono_us() - t->clock_start_us;
      t->playing = 0;
    }
    return;
  }
  waveOutPause(dev(t));
  t->playing = 0;
}

void back_to(TonBackend* t) {
  if (!t->open) return;
  if (t->silent) {
    t->silent = 0;
    t->open = 0;
    t->playing = 0;
    return;
  }
  waveOutReset(dev(t));
  for (uint64_t i = 0; i < kBuffers; ++i) waveOutUnprepareHeader(dev(t), header(t, i), 48);
  waveOutClose(dev(t));
  HANDLE heap = GetProcessHeap();
  if (heap) {
    if (t->samples) HeapFree(heap, 0, t->samples);
    if (t->headers) HeapFree(heap, 0, t->headers);
  }
  t->handle = 0;
  t->headers = nullptr;
  t->samples = nullptr;
  t->open = 0;
  t->playing = 0;
}

static void send_level(TonBackend* t) {
  uint32_t level = t->muted ? 0 : t->volume * 65535 / 100;
  waveOutSetVolume(dev(t), level * 65536 + level);
}

void back_volume(TonBackend* t, uint32_t percent) {
  if (!t->open) return;
  t->volume = percent > 100 ? 100 : percent;
  if (t->silent) return;
  send_level(t);
}

void back_mute(TonBackend* t, bool muted) {
  t->muted = muted ? 1 : 0;
  if (t->open && !t->silent) send_level(t);
}

bool back_ready(TonBackend* t) {
  return t->open != 0;
}
bool back_real(TonBackend* t) {
  return t->silent == 0;
}
uint32_t back_hz(TonBackend* t) {
  return t->rate;
}
uint32_t back_channels(TonBackend* t) {
  return t->channels;
}
uint64_t back_idle(TonBackend* t) {
  return t->idle_writes;
}
void back_target_lang(TonBackend*) {}
void back_end(TonBackend*) {}

}  // namespace ton_backend
