// STAND-IN page pump, page update, script machine and media host (see
// pump_standin.h).
#include "browser/host/standin/pump_standin.h"

#include <cstring>
#include <ctime>

#include "lib/gc/rt.h"
#include "vclock/vclock.h"

namespace domjs {

namespace {

uint64_t rd64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void wr64(mem::MemBuf* b, uint64_t v) {
  for (int i = 0; i < 8; ++i) mem::buf_push(b, static_cast<uint8_t>(v >> (8 * i)));
}

bool known(const PageHost* h, int64_t id) {
  for (uint64_t i = 0; i < h->known_n; ++i) {
    if (h->known_ids[i] == id) return true;
  }
  return false;
}

}  // namespace

bool host_med_cmd_next(PageHost* h, MedCmd* out) {
  uint64_t left = h->cmd_queue.len - h->cmd_pos;
  if (left < 56) {
    h->cmd_queue.len = 0;
    h->cmd_pos = 0;
    return false;
  }
  const uint8_t* p = h->cmd_queue.data + h->cmd_pos;
  uint64_t url_len = rd64(p + 48);
  if (url_len > left - 56) {
    h->cmd_queue.len = 0;
    h->cmd_pos = 0;
    return false;
  }
  out->kind = static_cast<uint32_t>(rd64(p));
  out->elem_id = static_cast<int64_t>(rd64(p + 8));
  out->arg = static_cast<int32_t>(rd64(p + 16));
  uint64_t v = rd64(p + 24), vol = rd64(p + 32);
  std::memcpy(&out->value, &v, 8);
  std::memcpy(&out->volume, &vol, 8);
  out->muted = static_cast<int32_t>(rd64(p + 40));
  out->url_len = url_len < sizeof out->url ? url_len : sizeof out->url;
  std::memcpy(out->url, p + 56, out->url_len);
  h->cmd_pos += 56 + url_len;
  return true;
}

uint64_t host_med_count(PageHost* h) {
  return h == nullptr ? 0 : h->known_n;
}

bool host_med_info(PageHost* h, node::Node* n, MedInfo* out) {
  if (h == nullptr) return false;
  for (uint64_t i = 0; i < h->info_n; ++i) {
    if (h->info_nodes[i] == reinterpret_cast<uint64_t>(n)) {
      *out = h->info[i]->info;
      return true;
    }
  }
  return false;
}

void host_med_info_set(PageHost* h, const node::Node* n, MedInfoRec* rec) {
  if (h->info_n < 16) {
    h->info_nodes[h->info_n] = reinterpret_cast<uint64_t>(n);
    h->info[h->info_n] = rec;
    ++h->info_n;
  }
}

void host_med_scan(uint64_t* out, PageHost*, uint64_t, node::Node*, uint32_t, uint32_t) {
  if (out != nullptr) *out = 0;
}

bool host_med_ui(PageHost* h, uint64_t, node::Node*, uint32_t action, double value) {
  if (h == nullptr || h->media_off != 0) return false;
  ++h->ui_actions;
  h->last_action = action;
  h->last_value = value;
  return true;
}

bool host_med_update(PageHost* h, uint64_t, const MedReport* r) {
  if (h == nullptr || !known(h, r->elem_id)) return false;
  ++h->reports;
  h->last_id = r->elem_id;
  h->last_kind = r->kind;
  h->last_flags = r->flags;
  h->last_detail = r->detail;
  h->last_time = r->time;
  h->last_duration = r->duration;
  h->last_buf_start = r->buf_start;
  h->last_buf_end = r->buf_end;
  return true;
}

bool host_mse_blob_next(PageHost* h, const uint8_t** out, uint64_t* out_len) {
  uint64_t left = h->blob_queue.len - h->blob_pos;
  if (left < 8) {
    h->blob_queue.len = 0;
    h->blob_pos = 0;
    return false;
  }
  uint64_t n = rd64(h->blob_queue.data + h->blob_pos);
  if (n > left - 8) {
    h->blob_queue.len = 0;
    h->blob_pos = 0;
    return false;
  }
  *out = h->blob_queue.data + h->blob_pos + 8;
  *out_len = n;
  h->blob_pos += 8 + n;
  return true;
}

bool host_mse_msg(PageHost* h, uint64_t, int64_t elem_id, const uint8_t* text, uint64_t n) {
  if (h == nullptr || !known(h, elem_id)) return false;
  mem::buf_push_dec(&h->mse_msgs, static_cast<uint64_t>(elem_id));
  mem::buf_push(&h->mse_msgs, ' ');
  mem::buf_push_bytes(&h->mse_msgs, text, n);
  mem::buf_push(&h->mse_msgs, '\n');
  return true;
}

void med_cmd_push(PageHost* h, uint32_t kind, int64_t elem_id, int32_t arg, double value,
                  double volume, int32_t muted, const uint8_t* url, uint64_t url_len) {
  uint64_t v, vol;
  std::memcpy(&v, &value, 8);
  std::memcpy(&vol, &volume, 8);
  wr64(&h->cmd_queue, kind);
  wr64(&h->cmd_queue, static_cast<uint64_t>(elem_id));
  wr64(&h->cmd_queue, static_cast<uint64_t>(static_cast<int64_t>(arg)));
  wr64(&h->cmd_queue, v);
  wr64(&h->cmd_queue, vol);
  wr64(&h->cmd_queue, static_cast<uint64_t>(static_cast<int64_t>(muted)));
  wr64(&h->cmd_queue, url_len);
  mem::buf_push_bytes(&h->cmd_queue, url, url_len);
}

void mse_blob_push(PageHost* h, const uint8_t* bytes, uint64_t n) {
  wr64(&h->blob_queue, n);
  mem::buf_push_bytes(&h->blob_queue, bytes, n);
}

void host_med_known(PageHost* h, int64_t elem_id) {
  if (h->known_n < 16) h->known_ids[h->known_n++] = elem_id;
}

void host_free(PageHost* h) {
  mem::buf_free(&h->cmd_queue);
  mem::buf_free(&h->mse_msgs);
  mem::buf_free(&h->blob_queue);
  h->cmd_pos = h->blob_pos = 0;
}

}  // namespace domjs

namespace script {

bool machine_is_loaded(ScriptMachine* m) {
  return m != nullptr && m->loaded != 0;
}

uint32_t machine_media_run(ScriptMachine* m) {
  if (m == nullptr || m->document == nullptr || m->media_events == 0) return 0;
  m->media_events = 0;
  return 1;
}

}  // namespace script

namespace gen {
SuspendCounters suspend_counters;
}

namespace interp {
namespace {
uint64_t g_tunes = 0;
}
void gc_tune() {
  ++g_tunes;
}
uint64_t gc_tune_n() {
  return g_tunes;
}
}  // namespace interp

namespace page {

DamageMarks damage_marks;

namespace {
uint64_t g_pt[256];
}

uint32_t page_update_core(void*, void*, void*, uint64_t, double*, void*, void*, double, double) {
  return 3;
}

void page_damage_clear() {
  damage_marks.a = 0;
  damage_marks.b = 0;
}

void page_pt_dbg(char kind, int64_t, int64_t, int64_t) {
  ++g_pt[static_cast<uint8_t>(kind)];
}

uint64_t page_pt_dbg_n(char kind) {
  return g_pt[static_cast<uint8_t>(kind)];
}

}  // namespace page

namespace anker {

namespace {
uint8_t g_text[256];
uint64_t g_len = 0;

int hexval(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool anchor_off_address(const uint8_t* a, uint64_t n) {
  g_len = 0;
  uint64_t i = 0;
  while (i < n && a[i] != '#') ++i;
  if (i >= n) return false;
  for (++i; i < n && g_len < sizeof g_text; ++i) {
    if (a[i] == '%' && i + 2 < n && hexval(a[i + 1]) >= 0 && hexval(a[i + 2]) >= 0) {
      g_text[g_len++] = static_cast<uint8_t>(hexval(a[i + 1]) * 16 + hexval(a[i + 2]));
      i += 2;
    } else {
      g_text[g_len++] = a[i];
    }
  }
  return g_len != 0;
}

uint64_t anchor_text_n() {
  return g_len;
}

const uint8_t* anchor_text() {
  return g_text;
}

}  // namespace anker

namespace damage_region {

bool damage_region(void*, double* out, double, double, double canvas_w, double canvas_h,
                   double margin, double x0, double x1, double y0, double y1) {
  double ix0 = x0 < 0 ? 0 : x0, ix1 = x1 > canvas_w ? canvas_w : x1;
  double iy0 = y0 < 0 ? 0 : y0, iy1 = y1 > canvas_h ? canvas_h : y1;
  if (!(ix1 > ix0) || !(iy1 > iy0)) return false;
  out[0] = ix0;
  out[1] = ix1;
  out[2] = iy0;
  out[3] = iy1;
  out[4] = ix0 - margin < 0 ? 0 : ix0 - margin;
  out[5] = ix1 + margin > canvas_w ? canvas_w : ix1 + margin;
  out[6] = iy0 - margin < 0 ? 0 : iy0 - margin;
  out[7] = iy1 + margin > canvas_h ? canvas_h : iy1 + margin;
  return true;
}

}  // namespace damage_region

namespace tavrel_app {

uint64_t lazy_counters[2];
LoadTail load_tail;
PageInputState page_input_state;
int32_t paint_defer = 0;
uint64_t scripts_run = 0;

namespace {
uint64_t g_bar2 = 0, g_js_begin = 0;
mem::MemBuf g_last_call;
}  // namespace

void bar2(double) {
  ++g_bar2;
}

uint64_t bar2_n() {
  return g_bar2;
}

void geo_adopt_page() {}

void in_run(mem::MemBuf* call, PageContext*) {
  g_last_call.len = 0;
  mem::buf_push_bytes(&g_last_call, call->data, call->len);
}

const mem::MemBuf* in_run_last() {
  return &g_last_call;
}

void input_fast() {}

bool input_waits() {
  return false;
}

bool js_begin(script::ScriptMachine*, http::HttpClient*, node::Document*, const mem::MemBuf*,
              uint64_t, uint64_t, uint8_t) {
  ++g_js_begin;
  return false;
}

uint64_t js_begin_n() {
  return g_js_begin;
}

void js_step_w6(uint32_t) {}

void lazy_reset(uint64_t) {
  lazy_counters[0] = lazy_counters[1] = 0;
}

void tail_drop() {
  load_tail.pending = 0;
}

void slot_greifen(uint32_t) {}

uint64_t wclock_us() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void paint_timer_hook() {}
void pump_short() {}

}  // namespace tavrel_app
