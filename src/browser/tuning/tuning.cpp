// The tuning values and the calls that carry the options' effects to their
// owners (see tuning.h and apply.h).
#include "browser/tuning/tuning.h"

#include <cstring>

#include "breath/breath.h"
#include "browser/app/app_state.h"
#include "browser/app/arg_block.h"
#include "browser/app/standin/standin_echo.h"
#include "browser/area/area.h"
#include "browser/host/media/media.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/pipeline/page.h"
#include "browser/tuning/apply.h"
#include "browser/tuning/standin/standin_input.h"
#include "browser/tuning/standin/standin_live.h"
#include "browser/tuning/standin/standin_machine.h"
#include "browser/tuning/standin/standin_media.h"
#include "browser/tuning/standin/standin_net.h"
#include "browser/tuning/standin/standin_page.h"
#include "browser/tuning/standin/standin_paint.h"
#include "browser/tuning/standin/standin_script.h"
#include "browser/vorrang/vorrang.h"
#include "css/cascade/custom_props.h"
#include "css/cascade/restyle.h"
#include "css/cascade/rule_index.h"
#include "css/cascade/var.h"
#include "css/selectors/selector.h"
#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/syntax/parser_internal.h"
#include "font/select/metrics.h"
#include "lib/gc/heap.h"
#include "lib/windows/standin/trace_standin.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "paint/display/display.h"
#include "paint/painter/painter.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

ShellTuning shell_tuning;
TuningHook tuning_hook = nullptr;

namespace {

struct TuningInit {
  TuningInit() { tuning_reset(); }
} tuning_init;

// The prefetch hook record handed to the shell's client.
http::PrefetchHook prefetch_take = {prefetch::pf_take_hook};

uint32_t u32(int64_t v) {
  if (v < 0) return 0;
  return v > 0xffffffffll ? 0xffffffffu : static_cast<uint32_t>(v);
}

int32_t i32(int64_t v) {
  if (v < -0x7fffffffll) return -0x7fffffff;
  return v > 0x7fffffffll ? 0x7fffffff : static_cast<int32_t>(v);
}

uint64_t u64(int64_t v) {
  return static_cast<uint64_t>(v);
}

// The live-document step: the record from the page heap, registered as a
// root range, set up with the parse driver's name table.
bool make_live_doc(const TuningCtx* ctx) {
  uint64_t bytes = live::live_bytes();
  auto* d = static_cast<live::LiveDocument*>(mem::heap_alloc(bytes));
  if (d == nullptr) return false;
  if (!rt::gc_root_register(d, bytes)) return false;
  live::live_new(d, ctx->names);
  if (!live::live_init(d)) return false;
  shell_tuning.live_doc = d;
  shell_tuning.live_names = ctx->names;
  domjs::c074_geo_mode(shell_tuning.geo_mode == 2 ? 1 : 2);
  return true;
}

// Creates and opens the main window; sets the UI scale from its DPI.
bool open_main_window(const TuningCtx* ctx) {
  if (ctx->window == nullptr) return false;
  window::window_new(ctx->window);
  if (!window::open_window(ctx->window, static_cast<int64_t>(display_nr(ctx->args)))) return false;
  chrome::ui_scale_set(ui_percent(ctx->window));
  return true;
}

}  // namespace

void tuning_reset() {
  mem::buf_free(&shell_tuning.extra_prelude);
  std::memset(static_cast<void*>(&shell_tuning), 0, sizeof(ShellTuning));
  ShellTuning& s = shell_tuning;
  s.wheel_blit_on = 1;
  s.parse_scripting = 1;
  s.job_fix = 1;
  s.late_scripts = 1;
  s.live_phase = 1;
  s.geo_mode = 1;
  s.run_budget_big = 1;
  s.probe_delay_ms = 3000;
  s.image_event_yield = 1;
  s.image_event_cap_us = 9000000;
  s.pump_wall_us = 6000000;
  s.pump_wclock = 1;
  s.frame_budget = 1;
  s.wclock_scale = 1;
  s.wslow_pct = 100;
  s.wcal_on = 1;
  s.build_hold_us = 2500000;
  s.build_cap_us = 30000000;
  s.rest_max_us = 30000000;
  s.rest_share = 9;
  s.rest_share_big = 29;
  s.settle_free_us = 3000000;
  s.active_len_us = 20000000;
  s.net_nb_mode = 2;
  s.settle_script_us = 15000000;
  s.jump_to = -1;
  s.drag_aware = 1;
  s.keep_dirty = 1;
  s.net_breath = 1;
  s.net_wake_fd = 1;
  s.caret_blink = 1;
  s.lock_after_s = 900;
  s.pump_drag_breath = 1;
  s.pump_force = 1;
  s.report_heap = 1;
}

int64_t tuning_apply(const TuningCtx* ctx, const Call& c) {
  if (tuning_hook != nullptr) return tuning_hook(c);
  ShellTuning& s = shell_tuning;
  const bool on = c.a != 0;
  switch (c.target) {
    // Style, fonts and painting.
    case Target::PainterCoreStore:
      painter::painter_core_store(on);
      break;
    case Target::CascadeVarHash:
      cascade::cascade_var_hash(on);
      break;
    case Target::VmCollapse:
      cascade::vm_collapse_enable(on);
      break;
    case Target::Vscratch:
      cascade::vscratch_set(on);
      break;
    case Target::FmPickRun:
      metrics::fm_pr_enable(on);
      break;
    case Target::SheetBatch:
      app.sheetpipe = u32(c.a);
      break;
    case Target::BgrxFast:
      app.fastbgrx = u32(c.a);
      break;
    case Target::SelSlow:
      sel::sel_slow(on);
      break;
    case Target::GradFast:
      painter::painter_grad_fast(on);
      break;
    case Target::GradScale:
      painter::painter_gradscale_set(i32(c.a));
      break;
    case Target::LayerCache:
      painter::painter_lcache_set(i32(c.a));
      break;
    case Target::PassCache:
      painter::painter_pcache_set(i32(c.a));
      break;
    case Target::PassCacheFixed:
      painter::painter_pcfixed_set(i32(c.a));
      break;
    case Target::PassCachePure:
      painter::painter_pcpure_set(i32(c.a));
      break;
    case Target::EdgeStrip:
      painter::painter_bedge_set(i32(c.a));
      break;
    case Target::LayerCacheRect:
      painter::painter_lcrect_set(i32(c.a));
      break;
    case Target::GradCache:
      painter::painter_grc_set(i32(c.a));
      break;
    case Target::RowFast:
      painter::painter_rowfast_set(i32(c.a));
      break;
    case Target::TmFast:
      painter::painter_tmfast_set(i32(c.a));
      break;
    case Target::LayerCompFast:
      painter::painter_lycfast_set(i32(c.a));
      break;
    case Target::BackdropRect:
      painter::painter_bdrect_set(i32(c.a));
      break;
    case Target::BackdropEdge:
      painter::painter_bdedge_set(i32(c.a));
      break;
    case Target::BackdropClip:
      painter::painter_bdclip_set(i32(c.a));
      break;
    case Target::ClipRect:
      painter::painter_cliprect_set(i32(c.a));
      break;
    case Target::MaskFast:
      painter::painter_maskfast_set(i32(c.a));
      break;
    case Target::FixedRowsGap:
      app.fxgap = c.d;
      break;
    case Target::AncFilter:
      sel::anc_set_enabled(on);
      break;
    case Target::ImageCache:
      painter::painter_imgcache_set(i32(c.a));
      break;
    case Target::ImageFast:
      painter::painter_img_fast(on);
      break;
    case Target::CssAtemOff:
      cascade::cascade_atem_off();
      break;
    case Target::WheelBlit:
      s.wheel_blit_on = u32(c.a);
      break;
    // Script engine and page scripts.
    case Target::RegexpClassCache:
      regexp::regexp_class_cache(on);
      break;
    case Target::JsDefer:
      app.jsdefer_on = on ? 1 : 0;
      break;
    case Target::CeFresh:
      domjs::yt_cefresh(on);
      break;
    case Target::CeSnap:
      domjs::c074_cesnap(on);
      break;
    case Target::TplClone:
      domjs::c074_tplclone(on);
      break;
    case Target::EvSub:
      domjs::c074_evsub(on);
      break;
    case Target::RealAb:
      netjs::c074_realab(on);
      break;
    case Target::SrProto:
      domjs::c074_srproto(on);
      break;
    case Target::Lenient:
      domjs::c074_lenient(on);
      break;
    case Target::JobFix:
      s.job_fix = u32(c.a);
      break;
    case Target::SuspFix:
      gen::susp_fix(on);
      break;
    case Target::FreePause:
      interp::interp_free_pause(on);
      break;
    case Target::Probe:
      s.probe_text = c.p;
      s.probe_len = c.n;
      s.probe_state = 1;
      break;
    case Target::ProbeDelayMs:
      s.probe_delay_ms = u64(c.a);
      break;
    case Target::LateScripts:
      s.late_scripts = u32(c.a);
      break;
    case Target::ThrowTrace:
      interp::throw_trace_set(u64(c.a));
      break;
    case Target::CallTrace:
      interp::calltrace_set(u64(c.a));
      break;
    case Target::BcMask:
      interp::bcmask_set(u64(c.a), u64(c.b));
      break;
    case Target::GeoMode:
      s.geo_mode = u32(c.a);
      break;
    case Target::LiveDoc:
      return make_live_doc(ctx) ? 1 : 0;
    case Target::LivePhase:
      s.live_phase = u32(c.a);
      break;
    case Target::RunBudgetBig:
      s.run_budget_big = u32(c.a);
      break;
    case Target::MachineSlice:
      return ctx->machine != nullptr && script::machine_slice(ctx->machine, u64(c.a)) ? 1 : 0;
    case Target::MachineDepth:
      script::machine_depth(ctx->machine, u64(c.a));
      break;
    case Target::MachineRunBudget:
      script::machine_run_budget_set(ctx->machine, u64(c.a), u64(c.b));
      break;
    case Target::LoadCell:
      if (ctx->load_cell != nullptr) *ctx->load_cell = 0;
      break;
    case Target::JsOn:
      app.js_on = on ? 1 : 0;
      s.parse_scripting = on ? 1 : 0;
      break;
    case Target::WasmOn:
      wasmjs::wasm_on_set(i32(c.a));
      app.wasm_on = on ? 1 : 0;
      break;
    case Target::LazyOn:
      images::lazy_on_set(i32(c.a));
      break;
    // Page updates, pacing and the page pump.
    case Target::FreshFrame:
      app.fresh_switch = u32(c.a);
      break;
    case Target::ImgEvYield:
      s.image_event_yield = u64(c.a);
      break;
    case Target::ImgEvCap:
      s.image_event_cap_us = u64(c.a);
      break;
    case Target::ShellThread:
      shellapi::shell_backend_want_set(u32(c.a));
      break;
    case Target::PumpWall:
      s.pump_wall_us = u64(c.a);
      break;
    case Target::PumpWclock:
      s.pump_wclock = u32(c.a);
      break;
    case Target::PageAnim:
      page::page_anim_switch(on);
      break;
    case Target::PageInc:
      page::page_inc_switch(on);
      break;
    case Target::PageBxPart:
      page::page_bxpart_switch(on);
      break;
    case Target::PageGeomDmg:
      page::page_geomdmg_switch(on);
      break;
    case Target::BarSkip:
      barskip::bs_enable(on);
      break;
    case Target::PartBlit:
      barskip::bs_part_enable(on);
      break;
    case Target::FrameBudget:
      s.frame_budget = u32(c.a);
      break;
    case Target::AnimShare:
      animbudget::ab_set_share(u64(c.a));
      break;
    case Target::AnimSmall:
      animbudget::ab_set_small_share(u64(c.a));
      break;
    case Target::AnimSmooth:
      animbudget::ab_set_smooth(u32(c.a));
      break;
    case Target::WclockScale:
      s.wclock_scale = u32(c.a);
      break;
    case Target::WslowPct:
      s.wslow_pct = u64(c.a);
      break;
    case Target::WcalOn:
      s.wcal_on = u32(c.a);
      break;
    case Target::WslowCalibrate:
      return static_cast<int64_t>(wslow_calibrate());
    case Target::BuildHold:
      s.build_hold_us = u64(c.a);
      break;
    case Target::BuildCap:
      s.build_cap_us = u64(c.a);
      break;
    case Target::RestMax:
      s.rest_max_us = u64(c.a);
      break;
    case Target::RestShare:
      s.rest_share = u64(c.a);
      break;
    case Target::RestShareBig:
      s.rest_share_big = u64(c.a);
      break;
    case Target::SettleFree:
      s.settle_free_us = u64(c.a);
      break;
    case Target::ActiveLen:
      s.active_len_us = u64(c.a);
      break;
    case Target::NetNbMode:
      s.net_nb_mode = u64(c.a);
      break;
    case Target::SettleScript:
      s.settle_script_us = u64(c.a);
      break;
    // Second block: collector and script engine.
    case Target::GcCap:
      interp::gc_cap_set(u64(c.a));
      break;
    case Target::GcGrow:
      interp::gc_grow_set(u64(c.a), u64(c.b));
      break;
    case Target::GcFloor:
      interp::gc_floor_set(u64(c.a));
      break;
    case Target::GcPerm:
      gcperm::mode_set(u64(c.a));
      break;
    case Target::Jit:
      interp::jit_on_set(i32(c.a));
      break;
    case Target::FastEnv:
      interp::fastenv_set(i32(c.a));
      break;
    case Target::BudgetTotal:
      script::machine_budget_total(ctx->machine, u64(c.a));
      break;
    case Target::Budget:
      script::machine_budget(ctx->machine, u64(c.a), u64(c.b));
      break;
    case Target::GcTimeBudget:
      rt::gc_set_time_budget(u64(c.a));
      break;
    case Target::ExtraPrelude:
      s.extra_prelude.len = 0;
      if (c.n != 0 && !mem::buf_push_bytes(&s.extra_prelude, c.p, c.n)) return 0;
      s.extra_prelude_ready = 1;
      return 1;
    case Target::FramePrelude:
      framechild::fc_child_prelude(&s.extra_prelude);
      s.extra_prelude_ready = 1;
      break;
    case Target::NatProf:
      builtin::natprof_set(i32(c.a));
      break;
    case Target::WAsync:
      gen::wasync_set(i32(c.a));
      break;
    case Target::WAwait:
      gen::wawait_set(i32(c.a));
      break;
    case Target::WStat:
      gen::wst_dbg_set(i32(c.a));
      break;
    case Target::Intern:
      cv::intern_off(on);
      break;
    // Network, media and images.
    case Target::QuickAck:
      http::http_quickack(u64(c.a));
      break;
    case Target::NetLog:
      http::http_netlog_set(reinterpret_cast<const char*>(c.p));
      break;
    case Target::PrefetchDebug:
      prefetch::pf_debug_set(u32(c.a));
      break;
    case Target::Prefetch: {
      if (ctx->client == nullptr) return 0;
      prefetch::pf_set_dns(ctx->client);
      bool runs = prefetch::pf_start(u64(c.a), prefetch::kResolverBytes, prefetch::kDnsConfigBytes,
                                     ctx->user_agent, ctx->user_agent_len, ctx->user_agent_mode,
                                     ctx->trust_path, ctx->trust_len, http::trust_bundle_ptr(),
                                     http::trust_bundle_len());
      if (!runs) return 0;
      http::client_set_prefetch(ctx->client, &prefetch_take, true);
      return 1;
    }
    case Target::NetBreath:
      s.net_breath = u64(c.a);
      break;
    case Target::NetWakeFd:
      s.net_wake_fd = u64(c.a);
      break;
    case Target::Avif:
      imgaccept::accept_set_avif(on);
      app.avif = on ? 1 : 0;
      break;
    case Target::H264Threads:
      h264::h264_threads(u32(c.a));
      break;
    case Target::PlayerThreads:
      player::pl_threads(u32(c.a));
      break;
    case Target::MseMaxPx:
      mselimit::maxpx_set(on);
      break;
    case Target::SvgLazy:
      image::svg_lazy_set(u32(c.a));
      break;
    case Target::SvgTarget:
      image::svg_target_set(u32(c.a));
      break;
    case Target::JpegLazy:
      image::jpeg_lazy_set(u32(c.a));
      break;
    case Target::Robs:
      webjs::robs_set(u32(c.a));
      break;
    // Page pump, input and window drags.
    case Target::JumpTo:
      s.jump_to = c.a;
      break;
    case Target::DragAware:
      s.drag_aware = u32(c.a);
      break;
    case Target::ModBurst:
      dragtrace::dt_burst_set(u32(c.a));
      break;
    case Target::DragBreath:
      s.pump_drag_breath = u32(c.a);
      break;
    case Target::PumpForce:
      s.pump_force = u32(c.a);
      break;
    case Target::BreathRow:
      breath::breath_row_set(u32(c.a));
      break;
    case Target::KeepDirty:
      s.keep_dirty = u32(c.a);
      break;
    case Target::FakeDrag:
      s.fake_drag_us = u64(c.a);
      break;
    case Target::DragTrace:
      dragtrace::dt_file(c.p, c.n);
      break;
    case Target::BlockadeTrace:
      vorrang::blockade_trace_file(c.p, c.n);
      break;
    case Target::Vorrang:
      vorrang::vorrang_an(on);
      break;
    case Target::FieldFast:
      fielddirty::fd_set_enabled(on);
      break;
    case Target::Echo:
      echo::echo_set_enabled(on);
      break;
    case Target::GeoFlushFull:
      s.geo_flush_full = u32(c.a);
      break;
    case Target::Unfade:
      app.entblenden = u64(c.a);
      break;
    case Target::TailPaint:
      s.tail_paint_always = u32(c.a);
      break;
    case Target::PumpFixedStep:
      s.pump_fixed_step = u32(c.a);
      break;
    case Target::PaintTimerOff:
      s.paint_timer_off = u32(c.a);
      break;
    case Target::JsAfterAlways:
      app.jsaft = u32(c.a);
      break;
    // Style, layout, page update and painting.
    case Target::FontsetFresh:
      app.fssig_off = i32(c.a);
      break;
    case Target::Ifc:
      page::page_ifc_set(c.a != 0, c.b != 0);
      break;
    case Target::Incremental:
      app.incremental_on = i32(c.a);
      break;
    case Target::RawValues:
      cascade::rawvalues_set(on);
      break;
    case Target::SelIndex:
      cascade::selindex_set(u32(c.a));
      break;
    case Target::SelProbe:
      page::page_probe_set(u64(c.a));
      break;
    case Target::PostDefer:
      page::page_post_defer_set(u32(c.a));
      break;
    case Target::UpdDbg:
      page::page_upddbg_set(u32(c.a));
      break;
    case Target::ShallowOff:
      page::page_shallow_off_set(u32(c.a));
      break;
    case Target::SheetDelta:
      page::page_sheet_delta_switch(on);
      break;
    case Target::SheetEarly:
      page::page_sheetearly_switch(on);
      break;
    case Target::SheetDeltaAnc:
      page::page_sheet_delta_anc_switch(on);
      break;
    case Target::GridText:
      page::page_tw_switch(on);
      break;
    case Target::GridSkip:
      page::page_gskip_switch(on);
      break;
    case Target::CqDbg:
      container::cq_dbg_set(u64(c.a));
      break;
    case Target::CascReuse:
      page::page_casc_switch(on);
      break;
    case Target::CascVerify:
      page::page_casc_verify(on);
      break;
    case Target::ReasonOnce:
      page::page_reason_once_set(u32(c.a));
      break;
    case Target::LutCache:
      painter::painter_lutcache_set(i32(c.a));
      break;
    case Target::Crop:
      painter::painter_crop_set(on);
      break;
    case Target::InsetCache:
      painter::ins_rel_set(i32(c.a));
      break;
    case Target::GradOpq:
      painter::painter_gradopq_set(i32(c.a));
      break;
    case Target::GradRows:
      painter::painter_gradrows_set(i32(c.a));
      break;
    case Target::GrcRegion:
      painter::painter_grcregion_set(i32(c.a));
      break;
    case Target::DamageMode:
      app.damage_mode = i32(c.a);
      break;
    case Target::DmgTscale:
      page::page_dmg_tscale_set(u32(c.a));
      break;
    case Target::BdrTm:
      display::bdr_tm_set(i32(c.a));
      break;
    // Diagnostics, window and shell.
    case Target::ReportHeap:
      s.report_heap = u32(c.a);
      break;
    case Target::LoadChecksum:
      app.checksum_on = u32(c.a);
      break;
    case Target::RowChecksums:
      app.row_checks = u32(c.a);
      break;
    case Target::TraceTimes:
      app.spurzeit = u32(c.a);
      break;
    case Target::ReportTiming:
      s.report_timing = u32(c.a);
      break;
    case Target::RestQuit:
      s.rest_quit_ms = u64(c.a);
      break;
    case Target::LockAfter:
      s.lock_after_s = u64(c.a);
      break;
    case Target::MediaErrLog:
      if (!media_dbg_on()) return 0;
      domjs::js_errlog_set(1);
      return 1;
    case Target::Window:
      return open_main_window(ctx) ? 1 : 0;
    case Target::Poison:
      if (ctx->window != nullptr) window::set_poison(ctx->window, true);
      break;
    case Target::Verbose:
      app.laut = u32(c.a);
      break;
    case Target::CaretBlink:
      s.caret_blink = u32(c.a);
      break;
  }
  return 0;
}

}  // namespace tavrel_app
