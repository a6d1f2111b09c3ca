// The painter's process-wide switches (fast paths and optional behaviour
// that can be turned off for diagnosis) and its statistics counters.
#include <cstring>

#include "paint/painter/painter.h"
#include "paint/painter/standin_gradient.h"

namespace painter {

namespace {

int32_t crop_enabled = 1;
int32_t kern_direct = 0;
int32_t hint_enabled = 1;
int32_t aaa_enabled = 1;
int32_t imgcache_on = 1;
int32_t imgskia_on = 1;
int32_t img_fast_on = 1;
int32_t tmfast_on = 1;

KindStats kind_stats[10];
KindStats no_stats;
uint64_t n_clip = 0, t_clip = 0;
uint64_t gcz_hits = 0, gcz_miss = 0, gcz_clears = 0, gcz_bytes = 0;
uint64_t mgly = 0, mzell = 0, mspar = 0, mb_in = 0, mb_cv = 0;

// The value of "--name=value" when arg has that name, else null.
const char* option_value(const char* arg, const char* name) {
  size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 ? arg + n : nullptr;
}

}  // namespace

void painter_crop_set(bool on) {
  crop_enabled = on ? 1 : 0;
}
bool zuschnitt_an() {
  return crop_enabled != 0;
}
void painter_core_store(bool on) {
  kern_direct = on ? 0 : 1;
}
bool painter_kern_direct() {
  return kern_direct != 0;
}
void painter_hint_set(bool on) {
  hint_enabled = on ? 1 : 0;
}
void painter_aaa_set(bool on) {
  aaa_enabled = on ? 1 : 0;
}
bool painter_hint_on() {
  return hint_enabled != 0;
}
bool painter_aaa_on() {
  return aaa_enabled != 0;
}
void painter_imgcache_set(int32_t v) {
  imgcache_on = v;
}
void painter_imgskia_set(int32_t v) {
  imgskia_on = v;
}
int32_t painter_imgcache_on() {
  return imgcache_on;
}
int32_t painter_imgskia_on() {
  return imgskia_on;
}
void painter_img_fast(bool on) {
  img_fast_on = on ? 1 : 0;
}
int32_t painter_img_fast_on() {
  return img_fast_on;
}
void painter_tmfast_set(int32_t v) {
  tmfast_on = v;
}
int32_t painter_tmfast_on() {
  return tmfast_on;
}

bool painter_option(const char* arg) {
  const char* v;
  if ((v = option_value(arg, "--zuschnitt=")) != nullptr) {
    if (v[0] == '0') painter_crop_set(false);
  } else if ((v = option_value(arg, "--paintkern=")) != nullptr) {
    if (v[0] == '0') painter_core_store(false);
  } else if ((v = option_value(arg, "--imgcache=")) != nullptr) {
    if (v[0] == '0') painter_imgcache_set(0);
  } else if ((v = option_value(arg, "--imgfast=")) != nullptr) {
    if (v[0] == '0') painter_img_fast(false);
  } else if ((v = option_value(arg, "--tmfast=")) != nullptr) {
    if (v[0] == '0') painter_tmfast_set(0);
  } else {
    return false;
  }
  return true;
}

KindStats* painter_kind_stats(int32_t kind) {
  if (kind < 0 || kind > 9) {
    no_stats = KindStats{};
    return &no_stats;
  }
  return &kind_stats[kind];
}

uint64_t painter_t_rect() {
  return kind_stats[0].t;
}
uint64_t painter_n_rect() {
  return kind_stats[0].n;
}
uint64_t painter_t_grad() {
  return kind_stats[1].t;
}
uint64_t painter_t_bord() {
  return kind_stats[2].t;
}
uint64_t painter_n_bord() {
  return kind_stats[2].n;
}
uint64_t painter_t_text() {
  return kind_stats[3].t;
}
uint64_t painter_n_text() {
  return kind_stats[3].n;
}
uint64_t painter_t_shad() {
  return kind_stats[4].t;
}
uint64_t painter_n_shad() {
  return kind_stats[4].n;
}
uint64_t painter_t_img() {
  return kind_stats[7].t;
}
uint64_t painter_n_img() {
  return kind_stats[7].n;
}
uint64_t painter_pxs_rect() {
  return kind_stats[0].pxs;
}
uint64_t painter_pxb_rect() {
  return kind_stats[0].pxb;
}
uint64_t painter_pxs_grad() {
  return kind_stats[1].pxs;
}
uint64_t painter_pxb_grad() {
  return kind_stats[1].pxb;
}
uint64_t painter_pxs_text() {
  return kind_stats[3].pxs;
}
uint64_t painter_pxb_text() {
  return kind_stats[3].pxb;
}
uint64_t painter_pxs_bord() {
  return kind_stats[2].pxs;
}
uint64_t painter_pxb_bord() {
  return kind_stats[2].pxb;
}
uint64_t painter_pxs_shad() {
  return kind_stats[4].pxs;
}
uint64_t painter_pxb_shad() {
  return kind_stats[4].pxb;
}
uint64_t painter_pxs_img() {
  return kind_stats[7].pxs;
}
uint64_t painter_pxb_img() {
  return kind_stats[7].pxb;
}
uint64_t painter_n_clip() {
  return n_clip;
}
uint64_t painter_t_clip() {
  return t_clip;
}
void painter_clip_count(uint64_t n, uint64_t us) {
  n_clip += n;
  t_clip += us;
}

uint64_t painter_gcz_hits() {
  return gcz_hits;
}
uint64_t painter_gcz_miss() {
  return gcz_miss;
}
uint64_t painter_gcz_clears() {
  return gcz_clears;
}
uint64_t painter_gcz_bytes() {
  return gcz_bytes;
}
void painter_gcz_snapshot(const Painter* p) {
  gcz_hits = gcache::gcache_hits(&p->gcache);
  gcz_miss = gcache::gcache_misses(&p->gcache);
  gcz_clears = gcache::gcache_clears(&p->gcache);
  gcz_bytes = gcache::gcache_bytes(&p->gcache);
}

uint64_t painter_mgly() {
  return mgly;
}
uint64_t painter_mzell() {
  return mzell;
}
uint64_t painter_mspar() {
  return mspar;
}
uint64_t painter_mb_in() {
  return mb_in;
}
uint64_t painter_mb_cv() {
  return mb_cv;
}
void painter_mcount(uint64_t gly, uint64_t zell, uint64_t spar, uint64_t b_in, uint64_t b_cv) {
  mgly += gly;
  mzell += zell;
  mspar += spar;
  mb_in += b_in;
  mb_cv += b_cv;
}

uint64_t painter_gc_hits(const Painter* p) {
  return gcache::gcache_hits(&p->gcache);
}
uint64_t painter_gc_misses(const Painter* p) {
  return gcache::gcache_misses(&p->gcache);
}
uint64_t painter_gc_clears(const Painter* p) {
  return gcache::gcache_clears(&p->gcache);
}
uint64_t painter_gc_bytes(const Painter* p) {
  return gcache::gcache_bytes(&p->gcache);
}
uint64_t painter_gc_count(const Painter* p) {
  return gcache::gcache_count(&p->gcache);
}

void painter_stats_reset() {
  canvas::cfr_reset();
  for (KindStats& k : kind_stats) k = KindStats{};
  n_clip = t_clip = 0;
  grad_stats_reset();
  canvas::px_reset();
}

}  // namespace painter
