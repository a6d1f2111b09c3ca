// Document build, render and relayout (see render.h).
#include "browser/host/render/render.h"

#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/fetch/webfonts.h"
#include "browser/host/render/body.h"
#include "browser/host/standin/fx_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/vorrang/vorrang.h"
#include "css/selectors/selector.h"
#include "css/style/containers.h"
#include "css/style/env.h"
#include "dom/parser/driver.h"
#include "font/select/fallback.h"
#include "font/select/metrics.h"
#include "layout/box/scroll.h"
#include "prof/standin/prof_standin.h"

namespace tavrel_app {

namespace {

void publish_viewport(const RenderArgs& a) {
  cascade::set_viewport(a.width, a.height);
  clip::clip_viewport_set(a.width, a.height);
  page::page_document_preset(a.document);
}

bool build(const RenderArgs& a, metrics::FontSet* fonts, uint64_t* boxes) {
  const uint8_t* linked[1] = {a.sheets};
  uint64_t lens[1] = {a.sheets_len};
  bool present = a.sheets_len > 0;
  return page::page_build(a.driver, nullptr, 0, a.ua, a.ua_len, present ? linked : nullptr,
                          present ? lens : nullptr, present ? 1 : 0, a.width, a.height, fonts,
                          a.images, a.page_height, a.root, a.paint_context, a.area_atom, boxes);
}

void close_phase() {
  if (page::state.prof_phase != 0) page::page_prof_close();
}

void restore_reason(uint32_t reason, uint32_t place) {
  vorrang::state.reason = reason;
  vorrang::state.place = place;
}

}  // namespace

double view_css_w(const PageContext& pc) {
  return static_cast<double>(view_w(pc.width)) / eff_zoom();
}

double view_css_h(const PageContext& pc) {
  return static_cast<double>(view_h(pc.height)) / eff_zoom();
}

RenderArgs render_args(PageContext& pc, double width, double height) {
  RenderArgs a{};
  a.driver = pc.driver;
  a.document = pc.document;
  a.ua = pc.ua_sheet.data;
  a.ua_len = pc.ua_sheet.len;
  a.sheets = pc.sheets.data;
  a.sheets_len = pc.sheets.len;
  a.font = pc.base_font;
  a.font_len = pc.base_font_len;
  a.images = pc.images;
  a.fonts = pc.fonts;
  a.painter = pc.painter;
  a.page_height = &pc.page_height;
  a.root = &pc.root;
  a.paint_context = &pc.paint_context;
  a.area_atom = &pc.area_atom;
  a.width = width;
  a.height = height;
  return a;
}

node::Document* dom_build(driver::ParseRun* driver, const uint8_t* bytes, uint64_t n) {
  uint64_t t0 = micros();
  driver::run_scripting_set(driver, app.js_on != 0);
  driver::run_text_out_bytes(driver, bytes, n);
  driver::run_document_build(driver);
  uint64_t d = micros() - t0;
  load_times.slot[kLtDomBuild] = d;
  load_times.slot[kLtDomBuildSum] += d;
  return driver::run_document(driver);
}

bool cq_dbg_loop_off() {
  return container::cq_dbg(container::kDbgNoRebuild);
}

bool render_page(const RenderArgs& a) {
  vorrang::vorrang_sub_set(33);
  bool ok = render_page_w6(a);
  interp::gc_tune();
  vorrang::vorrang_sub_set(0);
  return ok;
}

bool render_page_w6(const RenderArgs& a) {
  vorrang::vorrang_atem();
  uint64_t t0 = micros();
  // Font set.
  bool sig_on = app.fssig_off == 0;
  bool have_old = false;
  uint64_t old_sig = 0;
  if (sig_on && app.fontsig_valid != 0 && a.fonts != nullptr) {
    old_sig = metrics::fontset_sig(a.fonts);
    have_old = true;
  }
  uint64_t clears_before = metrics::fm_clears();
  metrics::FontSet* fonts = nullptr;
  if (a.fonts != nullptr) {
    metrics::fontset_new(a.fonts);
    if (a.font_len > 0 && metrics::fontset_load(a.fonts, a.font, a.font_len)) {
      fallback::fallback_add_all(a.fonts);
      fallback::sysfaces_add_all(a.fonts);
      fonts = a.fonts;
    }
  }
  if (a.document == nullptr) return false;
  publish_viewport(a);
  vorrang::vorrang_atem();
  app.font_prep_us = micros() - t0;
  // Web fonts.
  uint64_t t1 = micros();
  page::page_faces_prescan(a.driver, a.document, a.sheets, a.sheets_len);
  uint64_t installed = fonts_nachladen(fonts, true);
  app.webfont_us = micros() - t1;
  if (sig_on && a.fonts != nullptr) {
    uint64_t sig = metrics::fontset_sig(a.fonts);
    if (have_old && sig == old_sig) {
      metrics::fm_epoch_skip(clears_before);
      ++app.sig_hits;
    }
    app.fontsig_valid = 1;
  }
  if (installed > 0)
    sag("WEBFONT", 7, static_cast<int64_t>(installed),
        static_cast<int64_t>(page::page_face_count()));
  // Page build, with the container-query settle.
  uint64_t boxes = 0;
  if (a.document != last_rendered_doc.ptr) {
    last_rendered_doc = a.document;
    box::scroll_clear();
    container::cq_table_reset();
  }
  bool ok = build(a, fonts, &boxes);
  close_phase();
  container::cq_fresh_set(false);
  for (uint32_t extra = 0; ok && !cq_dbg_loop_off() && extra < 2 && page::page_cq_settle(*a.root);
       ++extra) {
    container::cq_fresh_set(true);
    publish_viewport(a);
    ok = build(a, fonts, &boxes);
    close_phase();
    container::cq_fresh_set(false);
  }
  sag("STUFEN", 6, static_cast<int64_t>(page::page_number(0)), static_cast<int64_t>(boxes));
  sag("CSSOKT", 6, static_cast<int64_t>(page::page_number(3)),
      static_cast<int64_t>(page::page_number(2)));
  sag("REGELN", 6, static_cast<int64_t>(page::page_number(1)),
      static_cast<int64_t>(page::page_number(0)));
  sag("PROBEN", 6, static_cast<int64_t>(page::page_number(5)),
      static_cast<int64_t>(page::page_number(6)));
  sag("ANCF", 4, static_cast<int64_t>(sel::measure_counter(4)),
      static_cast<int64_t>(sel::measure_counter(5)));
  sag("VERW", 4, static_cast<int64_t>(page::page_discarded_sel()),
      static_cast<int64_t>(page::page_discarded_atfremd()));
  sag("VERW2", 5, static_cast<int64_t>(page::page_discarded_media()),
      static_cast<int64_t>(page::page_rules_ok()));
  for (uint64_t i = 0; i < 4; ++i) load_times.slot[kLtPhaseSheets + i] = page::page_time(1 + i);
  load_times.slot[kLtZero] = 0;
  load_times.slot[kLtStyled] = page::page_number(0);
  load_times.slot[kLtRuleIndex] = page::page_time(8);
  // Paint.
  uint64_t t2 = micros();
  vorrang::vorrang_atem();
  app.paint_us = 0;
  uint64_t painted = 0;
  if (paint_defer == 0 && a.painter != nullptr) {
    prof::prof_phase_begin(5);
    uint64_t tp = micros();
    painted = page::page_paint_core(*a.root, fonts, a.painter, 0xFFFFFFFFu, a.width, a.height);
    prof::prof_phase_end(5);
    app.paint_us = micros() - tp;
  }
  sag("TINTE", 5, static_cast<int64_t>(painted), 0);
  uint64_t d = micros() - t2;
  load_times.slot[kLtPaint] = d;
  load_times.slot[kLtPaintSum] += d;
  return true;
}

bool neu_umbrechen(PageContext& pc) {
  vorrang::vorrang_sub_set(38);
  prof::prof_phase_begin(4);
  bool ok = neu_umbrechen_w6(pc);
  prof::prof_phase_end(4);
  vorrang::vorrang_sub_set(0);
  return ok;
}

bool neu_umbrechen_w6(PageContext& pc) {
  if (pc.doc_kind == kDocNone) {
    pc.page_height = 0;
    return true;
  }
  if (pc.doc_kind == kDocPdf) {
    pc.status.len = 0;
    return pdf_show(pc.body.data, pc.body.len, view_w(pc.width), &pc.page_height, &pc.status);
  }
  if (pc.body.len == 0 || pc.document == nullptr) {
    pc.page_height = 0;
    return false;
  }
  uint32_t saved_reason = vorrang::state.reason, saved_place = vorrang::state.place;
  vorrang::priority_reason_set(vorrang::kPlaceRelayout);
  metrics::FontSet* fonts = pc.base_font_len > 0 ? pc.fonts : nullptr;
  if (app.incremental_on != 0 && page::page_relayout_possible()) {
    page::page_flow_force(true);
    double w = view_css_w(pc), h = view_css_h(pc);
    uint64_t boxes = 0;
    bool ok = page::page_relayout(pc.driver, fonts, pc.images, &pc.page_height, &pc.root,
                                  &pc.paint_context, &pc.area_atom, &boxes, w, h);
    page::page_flow_force(false);
    restore_reason(saved_reason, saved_place);
    if (ok) {
      ++app.relayout_count;
      load_times.slot[kLtPhaseCascade] = 0;
      load_times.slot[kLtPhaseBoxes] = page::page_time(3);
      load_times.slot[kLtPhaseLayout] = page::page_time(4);
      uint64_t t0 = micros();
      vorrang::vorrang_atem();
      w = view_css_w(pc);
      h = view_css_h(pc);
      prof::prof_phase_begin(5);
      if (pc.painter != nullptr)
        page::page_paint_core(pc.root, fonts, pc.painter, 0xFFFFFFFFu, w, h);
      prof::prof_phase_end(5);
      uint64_t d = micros() - t0;
      load_times.slot[kLtPaint] = d;
      load_times.slot[kLtPaintSum] += d;
      return true;
    }
    vorrang::priority_reason_set(vorrang::kPlaceRelayout);
  }
  page::page_source_equal(true);
  page::page_document_preset(pc.document);
  RenderArgs a = render_args(pc, view_css_w(pc), view_css_h(pc));
  vorrang::vorrang_sub_set(33);
  bool ok = render_page_w6(a);
  interp::gc_tune();
  vorrang::vorrang_sub_set(0);
  restore_reason(saved_reason, saved_place);
  page::page_source_equal(false);
  return ok;
}

}  // namespace tavrel_app
