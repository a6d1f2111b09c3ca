// winmm half of the Win32 subset: the wave-out device over a sink chosen by
// W32X_AUDIO: "none" (the default: no device, opening fails with
// MMSYSERR_NODRIVER), "null" (played at the real-time rate and discarded),
// "manual" (tests mark buffers done), "wav:PATH" (written to a WAV file at
// the real-time rate) and "alsa" (the system's sound library, loaded at run
// time). The device thread only flips the done flags of the buffers, with
// release stores, and counts the frames played.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_internal.h"

namespace w32x {

enum class Sink : uint8_t { None, Null, Manual, Wav, Alsa };

// The few entries of the ALSA library that the sink uses.
struct Alsa {
  void* lib;
  int (*open)(void** pcm, const char* name, int stream, int mode);
  int (*set_params)(void* pcm, int format, int access, unsigned channels, unsigned rate,
                    int soft_resample, unsigned latency_us);
  long (*writei)(void* pcm, const void* buf, unsigned long frames);
  int (*recover)(void* pcm, int err, int silent);
  int (*delay)(void* pcm, long* frames);
  int (*drop)(void* pcm);
  int (*close)(void* pcm);
};

struct Device {
  Sink sink;
  WAVEFORMATEX fmt;
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<WAVEHDR*> queue;
  bool paused;
  bool stop;
  uint64_t played;  // frames
  uint32_t volume;
  std::thread thread;
  FILE* wav;
  uint64_t wav_bytes;
  Alsa alsa;
  void* pcm;
};

static std::mutex g_sink_mutex;
static std::string g_sink_override;
static bool g_sink_overridden = false;
static std::atomic<uint32_t> g_last_volume{0};
static Device* g_manual = nullptr;  // the open device of the manual sink

void audio_sink(const char* name) {
  std::lock_guard<std::mutex> g(g_sink_mutex);
  g_sink_overridden = name != nullptr;
  g_sink_override = name ? name : "";
}

uint32_t audio_volume() {
  return g_last_volume.load();
}

void reset_winmm() {
  audio_sink(nullptr);
  g_last_volume.store(0);
}

static void mark_done(WAVEHDR* h) {
  __atomic_fetch_or(&h->dwFlags, WHDR_DONE, __ATOMIC_RELEASE);
}

static uint32_t frames_of(const Device* d, const WAVEHDR* h) {
  return d->fmt.nBlockAlign ? h->dwBufferLength / d->fmt.nBlockAlign : 0;
}

int audio_complete(int n) {
  Device* d = g_manual;
  if (!d) return 0;
  std::lock_guard<std::mutex> g(d->mutex);
  int done = 0;
  while (done < n && !d->queue.empty()) {
    WAVEHDR* h = d->queue.front();
    d->queue.pop_front();
    d->played += frames_of(d, h);
    mark_done(h);
    ++done;
  }
  return done;
}

static void wav_header(FILE* f, const WAVEFORMATEX& fmt, uint32_t data_bytes) {
  uint8_t h[44];
  auto le32 = [&](int at, uint32_t v) { memcpy(h + at, &v, 4); };
  auto le16 = [&](int at, uint16_t v) { memcpy(h + at, &v, 2); };
  memcpy(h, "RIFF", 4);
  le32(4, 36 + data_bytes);
  memcpy(h + 8, "WAVEfmt ", 8);
  le32(16, 16);
  le16(20, 1);
  le16(22, fmt.nChannels);
  le32(24, fmt.nSamplesPerSec);
  le32(28, fmt.nAvgBytesPerSec);
  le16(32, fmt.nBlockAlign);
  le16(34, fmt.wBitsPerSample);
  memcpy(h + 36, "data", 4);
  le32(40, data_bytes);
  fseek(f, 0, SEEK_SET);
  fwrite(h, 1, 44, f);
  fseek(f, 0, SEEK_END);
}

// Applies the device volume (low word left, high word right) to 16-bit
// samples.
static void apply_volume(const Device* d, int16_t* s, size_t samples) {
  uint32_t v = d->volume;
  if (v == 0xFFFFFFFF) return;
  uint32_t left = v & 0xFFFF, right = v >> 16;
  for (size_t i = 0; i < samples; ++i) {
    uint32_t g = (d->fmt.nChannels == 2 && (i & 1)) ? right : left;
    s[i] = static_cast<int16_t>((static_cast<int32_t>(s[i]) * static_cast<int32_t>(g)) / 65535);
  }
}

static void device_thread(Device* d) {
  using clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lk(d->mutex);
  while (!d->stop) {
    if (d->paused || d->queue.empty()) {
      d->cv.wait(lk);
      continue;
    }
    WAVEHDR* h = d->queue.front();
    uint32_t frames = frames_of(d, h);
    if (d->sink == Sink::Alsa) {
      std::vector<int16_t> buf(h->dwBufferLength / 2);
      memcpy(buf.data(), h->lpData, buf.size() * 2);
      lk.unlock();
      apply_volume(d, buf.data(), buf.size());
      size_t off = 0;
      while (off < frames) {
        long w = d->alsa.writei(d->pcm, buf.data() + off * d->fmt.nChannels, frames - off);
        if (w < 0) {
          if (d->alsa.recover(d->pcm, static_cast<int>(w), 1) < 0) break;
          continue;
        }
        off += static_cast<size_t>(w);
      }
      lk.lock();
    } else {
      auto until = clock::now() + std::chrono::microseconds(
                                      static_cast<uint64_t>(frames) * 1000000 /
                                      (d->fmt.nSamplesPerSec ? d->fmt.nSamplesPerSec : 48000));
      if (d->sink == Sink::Wav && d->wav) {
        std::vector<int16_t> buf(h->dwBufferLength / 2);
        memcpy(buf.data(), h->lpData, buf.size() * 2);
        apply_volume(d, buf.data(), buf.size());
        fwrite(buf.data(), 2, buf.size(), d->wav);
        d->wav_bytes += buf.size() * 2;
      }
      if (d->cv.wait_until(lk, until, [&] {
            return d->stop || d->paused || d->queue.empty() || d->queue.front() != h;
          })) {
        continue;  // paused, reset or closed while this buffer played
      }
    }
    if (!d->queue.empty() && d->queue.front() == h) {
      d->queue.pop_front();
      d->played += frames;
      mark_done(h);
    }
  }
}

static bool alsa_load(Alsa* a) {
  a->lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!a->lib) return false;
  a->open = reinterpret_cast<decltype(a->open)>(dlsym(a->lib, "snd_pcm_open"));
  a->set_params = reinterpret_cast<decltype(a->set_params)>(dlsym(a->lib, "snd_pcm_set_params"));
  a->writei = reinterpret_cast<decltype(a->writei)>(dlsym(a->lib, "snd_pcm_writei"));
  a->recover = reinterpret_cast<decltype(a->recover)>(dlsym(a->lib, "snd_pcm_recover"));
  a->delay = reinterpret_cast<decltype(a->delay)>(dlsym(a->lib, "snd_pcm_delay"));
  a->drop = reinterpret_cast<decltype(a->drop)>(dlsym(a->lib, "snd_pcm_drop"));
  a->close = reinterpret_cast<decltype(a->close)>(dlsym(a->lib, "snd_pcm_close"));
  if (!a->open || !a->set_params || !a->writei || !a->recover || !a->delay || !a->drop ||
      !a->close) {
    dlclose(a->lib);
    a->lib = nullptr;
    return false;
  }
  return true;
}

static Device* device_of(HWAVEOUT wo) {
  return reinterpret_cast<Device*>(wo);
}

}  // namespace w32x

using namespace w32x;

MMRESULT WINAPI waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, ULONG_PTR,
                            ULONG_PTR, DWORD flags) {
  if (!out || !format) return MMSYSERR_INVALPARAM;
  if (device != WAVE_MAPPER && device != 0) return MMSYSERR_BADDEVICEID;
  if (flags != CALLBACK_NULL) return MMSYSERR_INVALPARAM;
  std::string name;
  {
    std::lock_guard<std::mutex> g(g_sink_mutex);
    if (g_sink_overridden) {
      name = g_sink_override;
    } else {
      const char* env = getenv("W32X_AUDIO");
      name = env ? env : "none";
    }
  }
  Sink sink = Sink::None;
  if (name == "null") sink = Sink::Null;
  if (name == "manual") sink = Sink::Manual;
  if (name.rfind("wav:", 0) == 0) sink = Sink::Wav;
  if (name == "alsa") sink = Sink::Alsa;
  if (sink == Sink::None) return MMSYSERR_NODRIVER;
  if (format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 ||
      (format->nChannels != 1 && format->nChannels != 2) || format->nSamplesPerSec == 0 ||
      format->nBlockAlign != format->nChannels * 2) {
    return WAVERR_BADFORMAT;
  }
  if (sink == Sink::Manual && g_manual) return MMSYSERR_ALLOCATED;
  auto* d = new Device();
  d->sink = sink;
  d->fmt = *format;
  d->volume = 0xFFFFFFFF;
  if (sink == Sink::Wav) {
    d->wav = fopen(name.c_str() + 4, "wb");
    if (!d->wav) {
      delete d;
      return MMSYSERR_NODRIVER;
    }
    wav_header(d->wav, d->fmt, 0);
  }
  if (sink == Sink::Alsa) {
    if (!alsa_load(&d->alsa) || d->alsa.open(&d->pcm, "default", 0, 0) < 0) {
      if (d->alsa.lib) dlclose(d->alsa.lib);
      delete d;
      return MMSYSERR_NODRIVER;
    }
    // SND_PCM_FORMAT_S16_LE = 2, SND_PCM_ACCESS_RW_INTERLEAVED = 3, 100 ms.
    if (d->alsa.set_params(d->pcm, 2, 3, format->nChannels, format->nSamplesPerSec, 1, 100000) <
        0) {
      d->alsa.close(d->pcm);
      dlclose(d->alsa.lib);
      delete d;
      return WAVERR_BADFORMAT;
    }
  }
  if (sink == Sink::Manual) {
    g_manual = d;
  } else {
    d->thread = std::thread(device_thread, d);
  }
  *out = reinterpret_cast<HWAVEOUT>(d);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT wo, WAVEHDR* hdr, UINT size) {
  if (!device_of(wo)) return MMSYSERR_INVALHANDLE;
  if (!hdr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  __atomic_fetch_or(&hdr->dwFlags, WHDR_PREPARED, __ATOMIC_RELEASE);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT wo, WAVEHDR* hdr, UINT size) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!hdr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(d->mutex);
  for (WAVEHDR* q : d->queue) {
    if (q == hdr) return WAVERR_STILLPLAYING;
  }
  __atomic_fetch_and(&hdr->dwFlags, ~WHDR_PREPARED, __ATOMIC_RELEASE);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT wo, WAVEHDR* hdr, UINT size) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!hdr || size != sizeof(WAVEHDR) || !hdr->lpData) return MMSYSERR_INVALPARAM;
  if (!(__atomic_load_n(&hdr->dwFlags, __ATOMIC_ACQUIRE) & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  __atomic_fetch_and(&hdr->dwFlags, ~WHDR_DONE, __ATOMIC_RELEASE);
  {
    std::lock_guard<std::mutex> g(d->mutex);
    d->queue.push_back(hdr);
  }
  d->cv.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutGetPosition(HWAVEOUT wo, MMTIME* time, UINT size) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  uint64_t frames;
  {
    std::lock_guard<std::mutex> g(d->mutex);
    frames = d->played;
  }
  if (d->sink == Sink::Alsa && d->pcm) {
    long delay = 0;
    if (d->alsa.delay(d->pcm, &delay) == 0 && delay > 0 && static_cast<uint64_t>(delay) <= frames) {
      frames -= static_cast<uint64_t>(delay);
    }
  }
  time->wType = TIME_SAMPLES;
  time->u.sample = static_cast<DWORD>(frames);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPause(HWAVEOUT wo) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> g(d->mutex);
    d->paused = true;
  }
  d->cv.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutRestart(HWAVEOUT wo) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> g(d->mutex);
    d->paused = false;
  }
  d->cv.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutReset(HWAVEOUT wo) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> g(d->mutex);
    for (WAVEHDR* h : d->queue) mark_done(h);
    d->queue.clear();
    d->played = 0;
    d->paused = false;
  }
  if (d->sink == Sink::Alsa && d->pcm) d->alsa.drop(d->pcm);
  d->cv.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT wo) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> g(d->mutex);
    if (!d->queue.empty()) return WAVERR_STILLPLAYING;
    d->stop = true;
  }
  d->cv.notify_all();
  if (d->thread.joinable()) d->thread.join();
  if (d->wav) {
    wav_header(d->wav, d->fmt, static_cast<uint32_t>(d->wav_bytes));
    fclose(d->wav);
  }
  if (d->sink == Sink::Alsa && d->pcm) {
    d->alsa.close(d->pcm);
    dlclose(d->alsa.lib);
  }
  if (g_manual == d) g_manual = nullptr;
  delete d;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutSetVolume(HWAVEOUT wo, DWORD volume) {
  Device* d = device_of(wo);
  if (!d) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> g(d->mutex);
  d->volume = volume;
  g_last_volume.store(volume);
  return MMSYSERR_NOERROR;
}
