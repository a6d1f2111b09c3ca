// Media players and commands (see media.h).
#include "browser/host/media/media.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/player_standin.h"
#include "browser/pipeline/standin_images.h"
#include "lib/gc/rt.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "net/http/resp.h"
#include "net/url/url.h"
#include "vclock/vclock.h"
#include "windows/env/winenv.h"

namespace tavrel_app {

const char kMseBlob[] = "blob:tavrel-mse/";

namespace {

constexpr uint64_t kFetchMax = 100000000;

bool has_doc(const script::ScriptMachine* m) {
  return m != nullptr && m->realm != 0 && m->document != nullptr;
}

uint64_t player_bytes() {
  return (sizeof(player::Player) + 4095) / 4096 * 4096;
}

player::Player* player_make() {
  player::Player* p = static_cast<player::Player*>(rt::heap_alloc(sizeof(player::Player)));
  if (p != nullptr) player::pl_new(p);
  return p;
}

void player_release(player::Player* p) {
  if (p == nullptr) return;
  player::pl_free(p);
  rt::heap_free(p, player_bytes());
}

// Puts the player into the slot for the element.
void slot_fill(int64_t slot, player::Player* p, int64_t elem_id) {
  app.media_players[slot] = p;
  app.media_elem_ids[slot] = elem_id;
  app.media_seek_pending[slot] = 0;
  app.media_last_frames[slot] = 0;
}

void send(script::ScriptMachine* m, const domjs::MedReport* r) {
  if (has_doc(m)) domjs::host_med_update(&m->host, m->realm, r);
}

void put_dec(char* out, uint64_t* n, uint64_t v) {
  char d[24];
  int k = 0;
  do {
    d[k++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (k > 0) out[(*n)++] = d[--k];
}

void dump_state(player::Player* p) {
  uint64_t v[16];
  player::pl_dbg_state(p, v);
  for (uint64_t i = 0; i < 16; ++i) media_dbg("player-state", i, v[i]);
}

// "done <track> <result> <ranges>"
void say_done(script::ScriptMachine* m, int64_t id, player::Player* p, uint32_t track,
              uint64_t result) {
  mem::MemBuf t;
  mem::buf_new(&t);
  lit(&t, "done ");
  mem::buf_push_dec(&t, track);
  mem::buf_push(&t, ' ');
  mem::buf_push_dec(&t, result);
  mem::buf_push(&t, ' ');
  player_mse::pl_mse_ranges(p, track, &t);
  mse_say_buf(m, id, &t);
  mem::buf_free(&t);
}

void report_loaded(script::ScriptMachine* m, int64_t id, player::Player* p, int32_t detail) {
  domjs::MedReport r{};
  r.elem_id = id;
  r.kind = 1;
  r.duration = player_duration(p);
  r.detail = detail;
  r.buf_start = r.buf_end = -1;
  bool accepted = has_doc(m) && domjs::host_med_update(&m->host, m->realm, &r);
  media_dbg("loaded-update", accepted ? 1 : 0, static_cast<uint64_t>(id));
}

// The two control numbers of a Media Source control command.
void control_numbers(const uint8_t* t, uint64_t n, int64_t* a, int64_t* b) {
  int64_t v[2] = {0, 0};
  bool neg[2] = {false, false};
  int which = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t c = t[i];
    if (c == ' ' && which == 0) {
      which = 1;
    } else if (c >= '0' && c <= '9') {
      if (v[which] < 100000000000000000ll) v[which] = v[which] * 10 + (c - '0');
    } else if (c == '-') {
      neg[which] = true;
    }
  }
  *a = neg[0] ? -v[0] : v[0];
  *b = neg[1] ? -v[1] : v[1];
}

void mse_append(script::ScriptMachine* m, int64_t slot, const domjs::MedCmd* cmd) {
  player::Player* p = app.media_players[slot];
  uint32_t track = static_cast<uint32_t>(cmd->arg) & 0xFF;
  const uint8_t* seg = nullptr;
  uint64_t seg_n = 0;
  int32_t result = 1;
  if (m != nullptr && m->document != nullptr && domjs::host_mse_blob_next(&m->host, &seg, &seg_n)) {
    if (media_dbg_on()) {
      ++app.mse_dump_count;
      char name[64];
      uint64_t n = 0;
      const char* head = "/tmp/tavrel-mse-n";
      for (const char* q = head; *q != 0; ++q) name[n++] = *q;
      put_dec(name, &n, app.mse_dump_count);
      if (n > 40) n = 40;  // the count's digits stop at byte 40
      name[n++] = '-';
      name[n++] = static_cast<char>('0' + (track & 7));
      name[n] = 0;
      // Best effort: created or truncated, mode 0600; failures are ignored.
      int64_t fd = rt::win_syscall(2, reinterpret_cast<uint64_t>(name), 0x241, 0600);
      if (fd >= 0) {
        uint64_t off = 0;
        while (off < seg_n) {
          int64_t w = rt::win_syscall(1, static_cast<uint64_t>(fd),
                                      reinterpret_cast<uint64_t>(seg + off), seg_n - off);
          if (w <= 0) break;
          off += static_cast<uint64_t>(w);
        }
        rt::win_syscall(3, static_cast<uint64_t>(fd));
      }
    }
    result = player_mse::pl_mse_append(p, track, seg, seg_n);
  }
  media_dbg("mse-append", track, static_cast<uint64_t>(result));
  say_done(m, cmd->elem_id, p, track, static_cast<uint64_t>(result));
  if (result == 0 && app.media_mse_state[slot] == 1 &&
      (p->queued_audio > 0 || p->queued_video > 0)) {
    app.media_mse_state[slot] = 2;
    report_loaded(m, cmd->elem_id, p, 1);
  }
  media_report_tick(m, cmd->elem_id, p, 0);
}

void mse_control(script::ScriptMachine* m, int64_t slot, const domjs::MedCmd* cmd) {
  player::Player* p = app.media_players[slot];
  uint32_t sub = static_cast<uint32_t>(cmd->arg) >> 8;
  uint32_t track = static_cast<uint32_t>(cmd->arg) & 0xFF;
  int64_t a = 0, b = 0;
  control_numbers(cmd->url, cmd->url_len, &a, &b);
  switch (sub) {
    case 1:
      say_done(m, cmd->elem_id, p, track, 0);
      break;
    case 2:
      player_mse::pl_mse_end(p);
      break;
    case 3:
      p->mse_duration = static_cast<double>(a) / 1000.0;
      break;
    case 4:
      if (track <= 1) p->ts_offset[track] = static_cast<double>(a) / 1000.0;
      break;
    default:
      break;
  }
  media_report_tick(m, cmd->elem_id, p, 0);
}

}  // namespace

bool media_dbg_on() {
  if (app.media_dbg_state == 9) {
    rt::RtBuf v{};
    bool set = winenv::win_env(reinterpret_cast<const uint8_t*>("TAVREL_MEDIA_DEBUG"), 18, &v);
    rt::buf_free(&v);
    app.media_dbg_state = set ? 1 : 0;
  }
  return app.media_dbg_state == 1;
}

void media_dbg(const char* tag, uint64_t a, uint64_t b) {
  if (!media_dbg_on()) return;
  char line[160];
  uint64_t n = 0;
  for (const char* q = "media "; *q != 0; ++q) line[n++] = *q;
  put_dec(line, &n, vclock::vclock_mono_us() / 1000 % 1000000);
  line[n++] = ' ';
  for (const char* q = tag; *q != 0 && n < 100; ++q) line[n++] = *q;
  line[n++] = ' ';
  put_dec(line, &n, a);
  line[n++] = ' ';
  put_dec(line, &n, b);
  line[n++] = '\n';
  uint64_t off = 0;
  while (off < n) {
    int64_t w = rt::win_syscall(1, 2, reinterpret_cast<uint64_t>(line + off), n - off);
    if (w <= 0) break;
    off += static_cast<uint64_t>(w);
  }
}

int64_t mpl_find(int64_t elem_id) {
  for (uint64_t i = 0; i < kMediaSlots; ++i) {
    if (app.media_players[i] != nullptr && app.media_elem_ids[i] == elem_id)
      return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t mpl_free_slot() {
  for (uint64_t i = 0; i < kMediaSlots; ++i) {
    if (app.media_players[i] == nullptr) return static_cast<int64_t>(i);
  }
  return -1;
}

void mpl_drop(int64_t slot) {
  if (slot < 0 || slot >= static_cast<int64_t>(kMediaSlots) || app.media_players[slot] == nullptr)
    return;
  player_release(app.media_players[slot]);
  app.media_players[slot] = nullptr;
  app.media_elem_ids[slot] = 0;
  app.media_seek_pending[slot] = 0;
}

void media_drop_all() {
  for (int64_t i = 0; i < static_cast<int64_t>(kMediaSlots); ++i) mpl_drop(i);
  app.media_scanned = 0;
  app.media_playing = 0;
}

void media_report_failed(script::ScriptMachine* m, int64_t elem_id, int32_t code) {
  domjs::MedReport r{};
  r.elem_id = elem_id;
  r.kind = 2;
  r.detail = code;
  r.buf_start = r.buf_end = -1;
  send(m, &r);
}

void mse_say(script::ScriptMachine* m, int64_t elem_id, const char* text) {
  if (has_doc(m))
    domjs::host_mse_msg(&m->host, m->realm, elem_id, reinterpret_cast<const uint8_t*>(text),
                        arg_len(text));
}

void mse_say_buf(script::ScriptMachine* m, int64_t elem_id, const mem::MemBuf* text) {
  if (has_doc(m)) domjs::host_mse_msg(&m->host, m->realm, elem_id, text->data, text->len);
}

double player_duration(const player::Player* p) {
  if (p->mse_mode != 0) return p->mse_duration > 0 ? p->mse_duration : -1;
  if (p->source_open != 0 && p->total_samples != 0 && p->sample_rate != 0)
    return static_cast<double>(p->total_samples) / static_cast<double>(p->sample_rate);
  return -1;
}

bool parse_range_ms(const uint8_t* t, uint64_t n, double* start, double* end) {
  uint64_t v = 0, first = 0;
  bool comma = false;
  for (uint64_t i = 0; i < n; ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      v = v * 10 + (t[i] - '0');
    } else if (t[i] == ',') {
      first = v;
      v = 0;
      comma = true;
    }
  }
  if (!comma) return false;
  *start = static_cast<double>(first) / 1000.0;
  *end = static_cast<double>(v) / 1000.0;
  return true;
}

bool pl_buffered_range(player::Player* p, double* start, double* end) {
  *start = *end = -1;
  if (p->mse_mode != 0) {
    double s[2] = {-1, -1}, e[2] = {-1, -1};
    bool has[2];
    for (uint32_t t = 0; t < 2; ++t) {
      mem::MemBuf b;
      mem::buf_new(&b);
      player_mse::pl_mse_ranges(p, t, &b);
      has[t] = parse_range_ms(b.data, b.len, &s[t], &e[t]) && e[t] > s[t];
      mem::buf_free(&b);
    }
    if (has[0] && has[1]) {
      *start = s[0] > s[1] ? s[0] : s[1];
      *end = e[0] < e[1] ? e[0] : e[1];
      return true;
    }
    for (int t = 0; t < 2; ++t) {
      if (has[t]) {
        *start = s[t];
        *end = e[t];
        return true;
      }
    }
    return false;
  }
  double d = player_duration(p);
  if (d > 0) {
    *start = 0;
    *end = d;
    return true;
  }
  return false;
}

void media_report_tick(script::ScriptMachine* m, int64_t elem_id, player::Player* p,
                       int32_t flags) {
  uint64_t now = vclock::vclock_mono_us();
  if (media_dbg_on() && now - app.media_dump_at_us > 2000000) {
    app.media_dump_at_us = now;
    dump_state(p);
  }
  domjs::MedReport r{};
  r.elem_id = elem_id;
  r.kind = 3;
  r.flags = flags;
  r.time = player::pl_time(p);
  r.duration = player_duration(p);
  pl_buffered_range(p, &r.buf_start, &r.buf_end);
  r.frames_total = static_cast<double>(p->shown_frames) + static_cast<double>(p->dropped_frames);
  r.frames_dropped = static_cast<double>(p->dropped_frames);
  send(m, &r);
}

bool media_url_unsupported(const uint8_t* url, uint64_t n) {
  static const char kExt[12][6] = {".ogv ", ".spx ", ".mka ", ".opus", ".mkv ", ".flv ",
                                   ".avi ", ".wmv ", ".m3u8", ".mpd ", ".midi", ".ogm "};
  uint64_t end = 0;
  while (end < n && url[end] != '?' && url[end] != '#') ++end;
  for (const auto& field : kExt) {
    uint64_t k = 5;
    while (k > 0 && field[k - 1] == ' ') --k;
    if (end < k) continue;
    bool hit = true;
    for (uint64_t i = 0; i < k && hit; ++i)
      hit = small_okt(url[end - k + i]) == static_cast<uint8_t>(field[i]);
    if (hit) return true;
  }
  return false;
}

uint32_t media_fetch(http::HttpClient* c, const mem::MemBuf* base, const uint8_t* url, uint64_t n,
                     mem::MemBuf* out) {
  out->len = 0;
  if (images::data_url_bytes(url, n, out)) return 0;
  out->len = 0;
  if (base == nullptr) return 2;
  url::Url b, u;
  url::url_new(&b);
  url::url_new(&u);
  if (!url::url_parse_rel(nullptr, base->data, base->len, &b) ||
      !url::url_parse_rel(&b, url, n, &u))
    return 2;
  rt::RtBuf w{};
  url::url_write(&u, &w);
  http::HttpResp r;
  http::resp_new(&r);
  http::resp_reset(&r);
  bool ok = c != nullptr && http::ok(http::http_get(c, w.data, w.len, &r)) && r.status == 200 &&
            r.body.len >= 1 && r.body.len < kFetchMax;
  if (ok) buf_append_bulk(out, r.body.data, r.body.len);
  http::resp_free(&r);
  rt::buf_free(&w);
  return ok ? 0 : 2;
}

void media_command(script::ScriptMachine* m, http::HttpClient* c, const mem::MemBuf* base,
                   const domjs::MedCmd* cmd) {
  media_dbg("cmd", cmd->kind, static_cast<uint64_t>(cmd->elem_id));
  if (cmd->kind == 1) {
    mpl_drop(mpl_find(cmd->elem_id));
    int64_t slot = mpl_free_slot();
    if (slot < 0) {
      media_report_failed(m, cmd->elem_id, 4);
      return;
    }
    uint64_t prefix = sizeof kMseBlob - 1;
    if (cmd->url_len > prefix && std::memcmp(cmd->url, kMseBlob, prefix) == 0) {
      player::Player* p = player_make();
      if (p == nullptr) return;
      player_mse::pl_open_mse(p);
      player::pl_set_volume(p, cmd->volume);
      player::pl_set_muted(p, cmd->muted);
      slot_fill(slot, p, cmd->elem_id);
      app.media_mse_state[slot] = 1;
      mem::MemBuf t;
      mem::buf_new(&t);
      lit(&t, "open ");
      buf_append_bulk(&t, cmd->url + prefix, cmd->url_len - prefix);
      mse_say_buf(m, cmd->elem_id, &t);
      mem::buf_free(&t);
      media_dbg("mse-open", static_cast<uint64_t>(cmd->elem_id), 0);
      return;
    }
    if (media_url_unsupported(cmd->url, cmd->url_len)) {
      media_report_failed(m, cmd->elem_id, 4);
      return;
    }
    mem::MemBuf bytes;
    mem::buf_new(&bytes);
    uint32_t fr = media_fetch(c, base, cmd->url, cmd->url_len, &bytes);
    media_dbg("fetched", fr, bytes.len);
    if (fr != 0) {
      mem::buf_free(&bytes);
      media_report_failed(m, cmd->elem_id, 2);
      return;
    }
    player::Player* p = player_make();
    if (p == nullptr) {
      mem::buf_free(&bytes);
      media_report_failed(m, cmd->elem_id, 4);
      return;
    }
    int32_t opened = player::pl_open(p, bytes.data, bytes.len);
    media_dbg("opened", static_cast<uint64_t>(opened), static_cast<uint64_t>(cmd->elem_id));
    mem::buf_free(&bytes);
    if (opened != 0) {
      player_release(p);
      media_report_failed(m, cmd->elem_id, 4);
      return;
    }
    player::pl_set_volume(p, cmd->volume);
    player::pl_set_muted(p, cmd->muted);
    slot_fill(slot, p, cmd->elem_id);
    report_loaded(m, cmd->elem_id, p, 0);
    if ((cmd->arg & 1) != 0) player::pl_play(p);
    return;
  }
  int64_t slot = mpl_find(cmd->elem_id);
  if (slot < 0) return;
  player::Player* p = app.media_players[slot];
  switch (cmd->kind) {
    case 2:
      player::pl_play(p);
      break;
    case 3:
      player::pl_pause(p);
      break;
    case 4:
      player::pl_seek(p, cmd->value);
      app.media_seek_pending[slot] = 1;
      break;
    case 5:
      media_dbg("volume-permille", static_cast<uint64_t>(cmd->value * 1000),
                static_cast<uint64_t>(cmd->elem_id));
      player::pl_set_volume(p, cmd->value);
      break;
    case 6: {
      int32_t muted = cmd->value > 0.5 ? 1 : 0;
      media_dbg("muted", static_cast<uint64_t>(muted), static_cast<uint64_t>(cmd->elem_id));
      player::pl_set_muted(p, muted);
      break;
    }
    case 7:
      mpl_drop(slot);
      break;
    case 8:
      mse_append(m, slot, cmd);
      break;
    case 9:
      mse_control(m, slot, cmd);
      break;
    default:
      break;
  }
}

}  // namespace tavrel_app
