// After scripts and load finish (see finish.h).
#include "browser/host/load/finish.h"

#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/fetch/images.h"
#include "browser/host/load/show.h"
#include "browser/host/render/render.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/fx_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "browser/vorrang/vorrang.h"
#include "lib/gc/rt.h"
#include "net/http/client.h"
#include "paint/painter/painter.h"
#include "prof/standin/prof_standin.h"
#include "window/shellapi.h"

namespace tavrel_app {

namespace {

int64_t ins(uint64_t i) {
  return static_cast<int64_t>(painter::ins_c_stat(i));
}

void after_update_stats(uint32_t code, uint64_t images, uint64_t t_u) {
  if (app.laut == 0) return;
  sag3("JSAFTER", 7, code, static_cast<int64_t>(images), static_cast<int64_t>(micros() - t_u));
  sag3("INSCACHE", 8, ins(0), ins(1), ins(2));
  sag3("INSCACHE", 8, ins(3), ins(4), ins(5));
  const uint64_t* g = gen::suspend_counters.stepper;
  for (int k = 0; k < 3; ++k)
    sag3("GENSTAT", 7, static_cast<int64_t>(g[3 * k]), static_cast<int64_t>(g[3 * k + 1]),
         static_cast<int64_t>(g[3 * k + 2]));
  sag3("INSTIMES", 8, ins(100), ins(101), ins(102));
}

uint64_t pending(const PageContext& pc) {
  return pc.images == nullptr ? 0 : pc.images->pending;
}

canvas::Canvas* page_canvas(PageContext& pc) {
  return pc.painter == nullptr ? nullptr : painter::painter_canvas(pc.painter);
}

}  // namespace

void js_after(PageContext& pc) {
  zt("JS_END  ");
  load_times.slot[kLtScripts] = micros() - app.script_start;
  sag("FRESH-KEPT", 10, static_cast<int64_t>(app.kept_frames), 0);
  sag("SUSP-LOAD", 9, static_cast<int64_t>(gen::suspend_counters.calls),
      static_cast<int64_t>(gen::suspend_counters.fresh));
  sag3("INSC-PRE", 8, ins(0), ins(1), ins(3));
  script::ScriptMachine* m = pc.machine;
  sag3("SKRIPTE", 7, static_cast<int64_t>(scripts_run),
       m == nullptr ? 0 : static_cast<int64_t>(m->run_counters[3]),
       static_cast<int64_t>(pc.page_height));
  if (app.laut != 0 && m != nullptr && m->log.len != 0) {
    uint64_t off = 0;
    while (off < m->log.len) {
      int64_t w =
          rt::win_syscall(1, 1, reinterpret_cast<uint64_t>(m->log.data + off), m->log.len - off);
      if (w <= 0) break;
      off += static_cast<uint64_t>(w);
    }
    m->log.len = 0;
  }
  if (scripts_run == 0) return;
  uint64_t t_u = micros();
  bool full = app.jsaft != 0 || pc.doc_kind != kDocHtml || !page::page_inc_on() ||
              !page::page_relayout_possible();
  if (!full) {
    metrics::FontSet* fonts = pc.base_font_len > 0 ? pc.fonts : nullptr;
    double w = css_w(pc.width);
    double h = static_cast<double>(view_h(pc.height)) / eff_zoom();
    uint32_t r = page::page_update_core(pc.driver, fonts, pc.images, micros(), &pc.page_height,
                                        &pc.root, &pc.paint_context, w, h);
    if (page::state.prof_phase != 0) page::page_prof_close();
    if (r == 3) {
      after_update_stats(r, 0, t_u);
      full = true;
    } else {
      geo_adopt_page();
      vorrang::vorrang_atem();
      uint64_t n = 0;
      if (pending(pc) > 0)
        n = get_images(pc.client, pc.final_address.data, pc.final_address.len, pc.images);
      if (n > 0) {
        neu_umbrechen(pc);
      } else {
        uint64_t t = micros();
        prof::prof_phase_begin(5);
        if (pc.painter != nullptr)
          page::page_paint_core(pc.root, pc.fonts, pc.painter, 0xFFFFFFFFu, w, h);
        prof::prof_phase_end(5);
        uint64_t d = micros() - t;
        load_times.slot[kLtPaint] = d;
        load_times.slot[kLtPaintSum] += d;
      }
      page::page_damage_clear();
      after_update_stats(r, n, t_u);
    }
  }
  if (full) {
    page::kst(page::kKeptRoot, nullptr);
    page::state.relayout_possible = 0;
    vorrang::vorrang_atem();
    neu_umbrechen(pc);
    if (pending(pc) > 0 &&
        get_images(pc.client, pc.final_address.data, pc.final_address.len, pc.images) > 0)
      neu_umbrechen(pc);
  }
  load_times.slot[kLtAfterScripts] = micros() - t_u;
  slot_greifen(18);
  first_show(page_canvas(pc), pc.width, pc.height);
}

void load_finish(PageContext& pc, uint64_t t0) {
  http::HttpClient* c = pc.client;
  sag3("LAZY", 4, static_cast<int64_t>(images::lazy_deferred),
       static_cast<int64_t>(lazy_counters[0]), static_cast<int64_t>(lazy_counters[1]));
  sag3("NETZ", 4, c == nullptr ? 0 : static_cast<int64_t>(c->requests),
       c == nullptr ? 0 : static_cast<int64_t>(c->sockets),
       c == nullptr ? 0 : static_cast<int64_t>(c->reused));
  sag3("HOEHE", 5, static_cast<int64_t>(pc.page_height), 0, 0);
  title_take(&pc.body, &pc.address);
  zt("PRUEF_AB");
  uint64_t ta = micros();
  if (app.checksum_on != 0) canvas_checksum(page_canvas(pc));
  load_times.slot[kLtChecksum] = micros() - ta;
  uint64_t tb = micros();
  favicon_get(c, &pc.body, &pc.final_address);
  load_times.slot[kLtFavicon] = micros() - tb;
  if (micros() - t0 > 150000 && chrome_record != nullptr) {
    draw_bar(1.0);
    if (chrome_record->window != nullptr) {
      shellapi::ShellFrame f{};
      f.kind = 3;
      shellapi::shell_submit_frame(chrome_record->window, &f);
    }
  }
  zt("ENDE    ");
  uint64_t now = micros();
  load_times.slot[kLtWhole] = now - t0;
  for (uint64_t i = 0; i < 6; ++i) load_times.slot[kLtPhaseSum0 + i] = page::page_sum(i);
  load_times.slot[kLtPhaseSum8] = page::page_sum(8);
  load_times.slot[kLtPhaseSum6] = page::page_sum(6);
  load_times.slot[kLtBuilds] = page::page_sum_n_build();
  load_times.slot[kLtRelayouts] = page::page_sum_n_relay();
  load_times.slot[kLtDomBuildCopy] = load_times.slot[kLtDomBuildSum];
  load_times.slot[kLtPaintCopy] = load_times.slot[kLtPaintSum];
  if (app.first_finish == 0) app.first_finish = now;
  app.finish_wallclock = wclock_us();
  show_timing();
}

}  // namespace tavrel_app
