// Navigation (see navigation.h).
#include "browser/host/load/navigation.h"

#include <cstring>

#include "browser/host/base/address.h"
#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/fetch/docfetch.h"
#include "browser/host/fetch/images.h"
#include "browser/host/fetch/sheets.h"
#include "browser/host/load/finish.h"
#include "browser/host/load/show.h"
#include "browser/host/render/body.h"
#include "browser/host/render/render.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/res_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "browser/vorrang/vorrang.h"
#include "net/http/client.h"
#include "paint/painter/painter.h"
#include "prof/standin/prof_standin.h"

namespace tavrel_app {

namespace {

constexpr uint64_t kSourceMax = 4194304;
constexpr uint64_t kFinalMax = 4000;
// Internal redirects (search and exception pages) nest at most this deep.
constexpr uint32_t kRedirectDepth = 16;

uint32_t g_depth = 0;

canvas::Canvas* page_canvas(PageContext& pc) {
  return pc.painter == nullptr ? nullptr : painter::painter_canvas(pc.painter);
}

void progress(uint64_t t0, double fraction) {
  if (micros() - t0 > 150000) bar2(fraction);
}

void colours_for(const PageContext& pc, intern::Farben* f) {
  theme::Theme t;
  theme::theme_new(&t, pc.dark != 0);
  intern::farben_neu(f, t.colours);
}

// Content type, disposition and final address of a page written here.
void as_internal(PageContext& pc) {
  buf_set(&pc.content_type, "text/html; charset=utf-8");
  pc.disposition.len = 0;
  buf_set(&pc.final_address, pc.address.data, pc.address.len);
}

// Shows a page written here at once: body display, title, first show.
bool show_now(PageContext& pc) {
  bool shown = show_body(pc);
  title_take(&pc.body, &pc.address);
  if (shown) first_show(page_canvas(pc), pc.width, pc.height);
  return shown;
}

bool redirect(PageContext& pc, const uint8_t* to, uint64_t n) {
  buf_set(&pc.address, to, n);
  return load_url(pc);
}

bool to_new_tab(PageContext& pc) {
  return redirect(pc, reinterpret_cast<const uint8_t*>("tavrel://neu"), 12);
}

void write_internal(PageContext& pc, uint32_t kind, uint32_t leaving) {
  app.password_origin.len = 0;
  if (settings != nullptr && kind == intern::kSettings && leaving == intern::kSettings &&
      settings_off_address(settings, &pc.address)) {
    einst_sichern(&pc.profile, settings);
    settings_apply(settings);
  }
  intern::Farben f;
  colours_for(pc, &f);
  pc.body.len = 0;
  switch (kind) {
    case intern::kNewTab:
      new_page(&pc.body, pc.dark, &f);
      break;
    case intern::kSource:
      source_page(&pc.body, &f);
      break;
    case intern::kConsole:
      devtools_page(&pc.body, &f, &pc.address, pc.machine);
      break;
    case intern::kPasswords:
      if (leaving == intern::kPasswords) pw_aktion(&pc.profile, &pc.address);
      pw_page(&pc.body, &f, &pc.address);
      break;
    case intern::kHistory:
    case intern::kBookmarks:
    case intern::kDownloads:
      if (leaving == kind) list_action(&pc.profile, kind, &pc.address);
      list_page(&pc.body, kind, pc.dark, &f, &pc.address);
      break;
    default:
      intern::page_build2(&pc.body, kind, settings, pc.dark, &f);
      if (kind == intern::kAbout) over_update_append(&pc.profile, &pc.body);
  }
  pc.status.len = 0;
  as_internal(pc);
}

bool internal_redirect(PageContext& pc, uint32_t kind, bool leaving_cert) {
  mem::MemBuf v;
  mem::buf_new(&v);
  bool result;
  if (kind == intern::kSearch) {
    if (adr_param(&pc.address, 'q', &v) && v.len != 0) {
      buf_set(&pc.address, v.data, v.len);
      address_amend(&pc.address);
      result = load_url(pc);
    } else {
      result = to_new_tab(pc);
    }
  } else if (adr_param(&pc.address, 'u', &v) && v.len != 0 && leaving_cert &&
             v.len == pc.final_address.len &&
             std::memcmp(v.data, pc.final_address.data, v.len) == 0) {
    mem::MemBuf host;
    mem::buf_new(&host);
    exc_host_in(&v, &host);
    if (host.len != 0) {
      if (pc.client != nullptr) http::client_tls_allow(pc.client, host.data, host.len);
      exc_mirror_add(host.data, host.len);
    }
    mem::buf_free(&host);
    result = redirect(pc, v.data, v.len);
  } else {
    result = to_new_tab(pc);
  }
  mem::buf_free(&v);
  return result;
}

}  // namespace

bool load_url(PageContext& pc) {
  if (g_depth >= kRedirectDepth) return false;
  ++g_depth;
  vorrang::vorrang_sub_set(41);
  bool shown = load_url_w6(pc);
  vorrang::vorrang_sub_set(0);
  --g_depth;
  return shown;
}

bool load_url_w6(PageContext& pc) {
  // ---- Load start ----
  page_input_state.caret = 0;
  page_input_state.oldest_us = 0;
  echo::echo_drained();
  page::page_faces_reset();
  app.late_font_client = pc.client;
  app.late_font_address = &pc.address;
  pw_aktualisieren(&pc.profile);
  ls_sichern(pc.machine, 0);
  idb_sichern(pc.machine, 1);
  find_clear();
  uint64_t t0 = micros();
  if (app.first_load_start == 0) app.first_load_start = t0;
  app.load_start = t0;
  if (app.loadstart_written == 0 && app.start_us != 0) {
    app.loadstart_written = 1;
    sag("LOADSTART", 9, static_cast<int64_t>(t0 - app.start_us), 0);
  }
  app.first_frame_shown = 0;
  lazy_reset(pc.height);
  tail_drop();
  page::page_sum_null();
  load_times.slot[kLtDomBuildSum] = 0;
  load_times.slot[kLtPaintSum] = 0;
  bool armed = anker::anchor_off_address(pc.address.data, pc.address.len);
  if (app.laut != 0)
    sag("ANKERSETZ", 9, armed ? 1 : 0, armed ? static_cast<int64_t>(anker::anchor_text_n()) : 0);
  uint64_t now = vorrang::now_us();
  vorrang::section_close(now);
  vorrang::state.section_start_us = now;
  vorrang::state.place = vorrang::kPlaceNavigation;
  uint32_t kind = intern::ist_intern(pc.address.data, pc.address.len);
  uint32_t leaving = intern::ist_intern(pc.final_address.data, pc.final_address.len);
  bool leaving_cert = app.cert_error_shown != 0;
  app.cert_error_shown = 0;
  ++app.nav_serial;
  if (pw_offer_state.state == 2) {
    pw_offer_state.bubble = 0;
    pw_offer_state.state = 0;
  }

  // ---- Internal pages ----
  if (kind == intern::kSearch || kind == intern::kException)
    return internal_redirect(pc, kind, leaving_cert);
  bool fetched_like = false;
  if (kind != intern::kNone) {
    write_internal(pc, kind, leaving);
    if (kind != intern::kSettings && kind != intern::kNewTab && kind != intern::kHistory &&
        kind != intern::kBookmarks && kind != intern::kDownloads && kind != intern::kPasswords)
      return show_now(pc);
    fetched_like = true;
  }

  // ---- Fetch ----
  if (!fetched_like) {
    devcon::con_nav(pc.address.data, pc.address.len);
    uint64_t abort0 = http::http_abort_n();
    vorrang::vorrang_sub_set(34);
    bool ok = fetch_w6(pc.client, &pc.address, &pc.body, &pc.status, &pc.content_type,
                       &pc.disposition, &pc.final_address);
    vorrang::vorrang_sub_set(0);
    if (http::http_abort_n() != abort0) {
      pc.body.len = 0;
      buf_set(&pc.status, "Abgebrochen (Esc gedrueckt)");
      pc.doc_kind = kDocNone;
      pc.page_height = 0;
      pc.document = nullptr;
      pc.root = nullptr;
      pc.paint_context = nullptr;
      pc.area_atom = 0;
      return true;
    }
    if (!ok) {
      intern::Farben f;
      colours_for(pc, &f);
      pc.body.len = 0;
      int32_t reason = pc.client == nullptr ? 0 : http::client_tls_reason(pc.client);
      bool cert = pc.client != nullptr && http::client_tls_err(pc.client) != 0 && reason != 0 &&
                  reason != 1;
      if (cert) {
        intern::zertseite(&pc.body, pc.address.data, pc.address.len, reason, &f);
        app.cert_error_shown = 1;
        buf_set(&pc.status, "Zertifikat ung\xC3\xBCltig");
      } else {
        intern::fehlerseite(&pc.body, pc.address.data, pc.address.len, &f);
      }
      as_internal(pc);
      bool shown = show_now(pc);
      // The error page ends the load (the rest-time quit counts from here).
      if (shown) app.finish_wallclock = wclock_us();
      return shown;
    }
  }

  // ---- After a successful fetch ----
  app.page_source.len = 0;
  app.page_source_address.len = 0;
  if (pc.body.len <= kSourceMax) rt::buf_push_bytes(&app.page_source, pc.body.data, pc.body.len);
  rt::buf_push_bytes(&app.page_source_address, pc.final_address.data, pc.final_address.len);
  if (!pwstore::pw_origin_of(pc.final_address.data, pc.final_address.len, &app.password_origin))
    app.password_origin.len = 0;
  if (pc.final_address.len >= 1 && pc.final_address.len < kFinalMax &&
      (pc.final_address.len != pc.address.len ||
       std::memcmp(pc.final_address.data, pc.address.data, pc.address.len) != 0))
    buf_set(&pc.address, pc.final_address.data, pc.final_address.len);
  if (app.wasm_on != 0) {
    mem::MemBuf title;
    mem::buf_new(&title);
    if (kolmseite::kolm_load(pc.client, &pc.final_address, &pc.address, &pc.body, pc.dark,
                             &title)) {
      kolmseite::kolm_titel_html(&pc.body, &title);
      buf_set(&pc.content_type, "text/html; charset=utf-8");
      bool shown = show_now(pc);
      if (kolmseite::kolm_takt(&pc.address, view_w(pc.width), view_h(pc.height), pc.dark))
        kolm_show(pc.width, pc.height);
      mem::buf_free(&title);
      return shown;
    }
    mem::buf_free(&title);
  }
  zt("DOK_END ");
  load_times.slot[kLtFetch] = micros() - t0;
  progress(t0, 0.25);
  zt("KOD_AB  ");
  uint32_t code = body_is_text(&pc.body, &pc.content_type)
                      ? transcode::transcode_k(&pc.body, &pc.content_type)
                      : 1;
  app.encoding_code = code;
  if (code != 1) sag("KODIERUNG", 9, code, 0);
  if (app.entblenden != 0) {
    uint64_t n = entblenden(&pc.body);
    sag3("ENTBLENDET", 10, static_cast<int64_t>(n), 0, 0);
  }
  zt("KOD_END ");
  progress(t0, 0.35);
  uint64_t t1 = micros();
  uint64_t queued = prescan::prescan_run(pc.client, &pc.final_address, &pc.body);
  if (queued > 0 && app.laut != 0) sag3("PRESCAN", 7, static_cast<int64_t>(queued), 0, 0);
  get_stile(pc.client, pc.final_address.data, pc.final_address.len, pc.body.data, pc.body.len,
            &pc.sheets);
  sag3("STILE", 5, static_cast<int64_t>(app.stile_links), static_cast<int64_t>(app.stile_ok),
       static_cast<int64_t>(app.stile_fail));
  sag("STILPIPE", 8, static_cast<int64_t>(app.stile_pipe), 0);
  sag("STILENT", 7, static_cast<int64_t>(app.stile_ent), 0);
  zt("STIL_END");
  load_times.slot[kLtSheets] = micros() - t1;
  progress(t0, 0.6);
  uint64_t t2 = micros();
  bool shown = show_body(pc);
  zt("UMBR_END");
  load_times.slot[kLtBody] = micros() - t2;
  slot_greifen(0);
  progress(t0, 0.85);
  if (shown) {
    first_show(page_canvas(pc), pc.width, pc.height);
    load_times.slot[kLtFirstShow] = micros() - t0;
  }
  zt("BILD1_EN");
  if (shown && pc.doc_kind == kDocHtml) {
    if (pc.images != nullptr && pc.images->pending > 0) {
      uint64_t t3 = micros();
      uint64_t n = get_images(pc.client, pc.final_address.data, pc.final_address.len, pc.images);
      zt("IMG_END ");
      load_times.slot[kLtImages] = micros() - t3;
      sag3("BILDER", 6, static_cast<int64_t>(app.bilder_n), static_cast<int64_t>(app.bilder_ok),
           static_cast<int64_t>(app.bilder_fail));
      if (n > 0) {
        uint64_t t4 = micros();
        vorrang::vorrang_sub_set(38);
        prof::prof_phase_begin(4);
        neu_umbrechen_w6(pc);
        prof::prof_phase_end(4);
        vorrang::vorrang_sub_set(0);
        zt("UMBR2_EN");
        load_times.slot[kLtRelayoutImages] = micros() - t4;
        slot_greifen(9);
        first_show(page_canvas(pc), pc.width, pc.height);
        vorrang::vorrang_atem();
      }
    }
    if (app.js_on != 0) {
      vorrang::vorrang_atem();
      app.script_start = micros();
      uint32_t saved_reason = vorrang::state.reason, saved_place = vorrang::state.place;
      vorrang::priority_reason_set(vorrang::kPlaceScripts);
      app.script_sheets = &pc.sheets;
      uint64_t w = static_cast<uint64_t>(css_w(pc.width));
      uint64_t h = static_cast<uint64_t>(static_cast<double>(view_h(pc.height)) / eff_zoom());
      bool started = js_begin(pc.machine, pc.client, pc.document, &pc.final_address, w, h, pc.dark);
      if (started && app.jsdefer_on != 0 && chrome_record != nullptr) {
        vorrang::state.reason = saved_reason;
        vorrang::state.place = saved_place;
        load_tail.pending = 1;
        load_tail.steps = 0;
        load_tail.start = t0;
        title_take(&pc.body, &pc.address);
        return shown;
      }
      vorrang::vorrang_sub_set(31);
      js_step_w6(0);
      vorrang::vorrang_sub_set(0);
      vorrang::state.reason = saved_reason;
      vorrang::state.place = saved_place;
      js_after(pc);
    }
  }
  load_finish(pc, t0);
  return shown;
}

}  // namespace tavrel_app
