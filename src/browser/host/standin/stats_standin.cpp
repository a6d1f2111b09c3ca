// STAND-IN run statistics and console aids (see stats_standin.h).
#include "browser/host/standin/stats_standin.h"

#include <algorithm>
#include <cstring>

#include "browser/app/app_state.h"
#include "lib/gc/rt.h"
#include "vclock/vclock.h"

namespace tavrel_app {

namespace {

uint64_t g_timing = 0;

void put(char* line, uint64_t* n, const char* bytes, uint64_t len) {
  for (uint64_t i = 0; i < len && *n < 255; ++i) line[(*n)++] = bytes[i];
}

void put_num(char* line, uint64_t* n, int64_t v) {
  char digits[24];
  uint64_t k = 0;
  uint64_t u =
      v < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    digits[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) digits[k++] = '-';
  while (k > 0 && *n < 255) line[(*n)++] = digits[--k];
}

void write_all(const char* line, uint64_t n) {
  uint64_t off = 0;
  while (off < n) {
    int64_t w = rt::win_syscall(1, 1, reinterpret_cast<uint64_t>(line + off), n - off);
    if (w <= 0) return;
    off += static_cast<uint64_t>(w);
  }
}

void line_out(const char* tag, uint64_t tag_len, const int64_t* v, uint64_t count) {
  char line[256];
  uint64_t n = 0;
  put(line, &n, tag, tag_len);
  for (uint64_t i = 0; i < count; ++i) {
    put(line, &n, " ", 1);
    put_num(line, &n, v[i]);
  }
  line[n++] = '\n';
  write_all(line, n);
}

}  // namespace

void sag(const char* tag, uint64_t tag_len, int64_t a, int64_t b) {
  if (app.laut == 0) return;
  int64_t v[2] = {a, b};
  line_out(tag, tag_len, v, 2);
}

void sag3(const char* tag, uint64_t tag_len, int64_t a, int64_t b, int64_t c) {
  if (app.laut == 0) return;
  int64_t v[3] = {a, b, c};
  line_out(tag, tag_len, v, 3);
}

void zt(const char* tag8) {
  if (app.spurzeit == 0) return;
  char line[64];
  uint64_t n = 0;
  put(line, &n, "ZT ", 3);
  put(line, &n, tag8, 8);
  put(line, &n, " ", 1);
  put_num(
      line, &n,
      static_cast<int64_t>(vclock::vclock_mono_us()) - static_cast<int64_t>(app.first_load_start));
  line[n++] = '\n';
  write_all(line, n);
}

void roll_why(int64_t reason, int64_t a, int64_t b, int64_t c) {
  if (app.laut == 0) return;
  int64_t v[4] = {reason, a, b, c};
  line_out("ROLLWHY", 7, v, 4);
}

void canvas_checksum(const canvas::Canvas* c) {
  if (app.row_checks == 0 || c == nullptr || c->pixels == nullptr) return;
  for (uint64_t y = 0; y < c->height; ++y) {
    uint64_t sum = 0;
    const uint32_t* row = c->pixels + y * c->width;
    for (uint64_t x = 0; x < c->width; ++x) sum = sum * 31 + row[x];
    int64_t v[2] = {static_cast<int64_t>(y), static_cast<int64_t>(sum & 0x7FFFFFFFFFFFFFFFull)};
    line_out("ZLROW", 5, v, 2);
  }
}

void show_timing() {
  ++g_timing;
}

uint64_t show_timing_n() {
  return g_timing;
}

}  // namespace tavrel_app

namespace devcon {

namespace {

constexpr uint64_t kKeep = 256;
NetEntry g_log[kKeep];
uint64_t g_count = 0;
uint64_t g_nav = 0;

void copy_text(char* dst, uint64_t cap, const char* src) {
  uint64_t i = 0;
  for (; src != nullptr && src[i] != 0 && i + 1 < cap; ++i) dst[i] = src[i];
  dst[i] = 0;
}

}  // namespace

void con_nav(const uint8_t*, uint64_t) {
  ++g_nav;
}

void net_note_str(int32_t status, const char* method, uint64_t start_us, uint64_t size,
                  const char* kind, const uint8_t* address, uint64_t n) {
  NetEntry* e = &g_log[g_count % kKeep];
  std::memset(e, 0, sizeof(NetEntry));
  e->status = status;
  copy_text(e->method, sizeof e->method, method);
  copy_text(e->kind, sizeof e->kind, kind);
  e->start_us = start_us;
  e->size = size;
  uint64_t now = vclock::vclock_mono_us();
  e->duration_ms = now > start_us ? (now - start_us) / 1000 : 0;
  e->address_len = n < sizeof e->address ? n : sizeof e->address;
  if (address != nullptr) std::memcpy(e->address, address, e->address_len);
  ++g_count;
}

uint64_t net_count() {
  return g_count;
}

const NetEntry* net_entry(uint64_t i) {
  uint64_t first = g_count > kKeep ? g_count - kKeep : 0;
  if (first + i >= g_count) return nullptr;
  return &g_log[(first + i) % kKeep];
}

uint64_t nav_count() {
  return g_nav;
}

void net_reset() {
  g_count = 0;
  g_nav = 0;
}

}  // namespace devcon

namespace echo {
namespace {
uint64_t g_drained = 0;
}
void echo_drained() {
  ++g_drained;
}
uint64_t echo_drained_n() {
  return g_drained;
}
}  // namespace echo

namespace animbudget {

uint64_t ab_damage_share = 0;

namespace {
uint64_t g_cost = 0;
uint64_t g_share = 0;
}  // namespace

void ab_note_damage(uint64_t damaged_px, uint64_t view_px) {
  g_share = view_px == 0 ? 0 : damaged_px * 1000 / view_px;
}

void ab_note_frame(uint64_t us) {
  g_cost = g_cost == 0 ? us : (g_cost * 7 + us) / 8;
}

uint64_t ab_cost() {
  return g_cost;
}

uint64_t ab_last_share() {
  return g_share;
}

}  // namespace animbudget

namespace framegap {

namespace {
uint64_t g_ring[kRing];
uint64_t g_count = 0;
uint64_t g_last_us = 0;
}  // namespace

void fg_note(uint64_t now_us) {
  if (g_last_us != 0 && now_us >= g_last_us) {
    g_ring[g_count % kRing] = now_us - g_last_us;
    g_count++;
  }
  g_last_us = now_us;
}

uint64_t fg_count() {
  return g_count;
}

uint64_t fg_pct(uint32_t p) {
  uint64_t n = g_count < kRing ? g_count : kRing;
  if (n == 0) return 0;
  uint64_t sorted[kRing];
  for (uint64_t i = 0; i < n; i++) sorted[i] = g_ring[i];
  std::sort(sorted, sorted + n);
  if (p > 100) p = 100;
  uint64_t idx = (n - 1) * p / 100;
  return sorted[idx];
}

void fg_reset() {
  g_count = 0;
  g_last_us = 0;
}

}  // namespace framegap
