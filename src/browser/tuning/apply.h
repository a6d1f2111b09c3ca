// The settings the tuning options make, as calls: each option's effect is
// one call naming its target (a setter of another module, or a shell value)
// with its arguments. The blocks route every call through tuning_apply,
// which performs it; tests may install a hook that sees (and answers) the
// calls instead.
#pragma once

#include <cstdint>

namespace tavrel_app {

enum class Target : uint16_t {
  // Style, fonts and painting.
  PainterCoreStore,  // painter::painter_core_store(a != 0)
  CascadeVarHash,    // cascade::cascade_var_hash(a != 0)
  VmCollapse,        // cascade::vm_collapse_enable(a != 0)
  Vscratch,          // cascade::vscratch_set(a != 0)
  FmPickRun,         // metrics::fm_pr_enable(a != 0)
  SheetBatch,        // sheet_batch (AppState::sheetpipe)
  BgrxFast,          // bgrx_fast (AppState::fastbgrx)
  SelSlow,           // sel::sel_slow(a != 0)
  GradFast,          // painter::painter_grad_fast(a != 0)
  GradScale,         // painter::painter_gradscale_set(a)
  LayerCache,        // painter::painter_lcache_set(a)
  PassCache,         // painter::painter_pcache_set(a)
  PassCacheFixed,    // painter::painter_pcfixed_set(a)
  PassCachePure,     // painter::painter_pcpure_set(a)
  EdgeStrip,         // painter::painter_bedge_set(a)
  LayerCacheRect,    // painter::painter_lcrect_set(a)
  GradCache,         // painter::painter_grc_set(a)
  RowFast,           // painter::painter_rowfast_set(a)
  TmFast,            // painter::painter_tmfast_set(a)
  LayerCompFast,     // painter::painter_lycfast_set(a)
  BackdropRect,      // painter::painter_bdrect_set(a)
  BackdropEdge,      // painter::painter_bdedge_set(a)
  BackdropClip,      // painter::painter_bdclip_set(a)
  ClipRect,          // painter::painter_cliprect_set(a)
  MaskFast,          // painter::painter_maskfast_set(a)
  FixedRowsGap,      // fixed_rows_gap = d (AppState::fxgap)
  AncFilter,         // sel::anc_set_enabled(a != 0)
  ImageCache,        // painter::painter_imgcache_set(a)
  ImageFast,         // painter::painter_img_fast(a != 0)
  CssAtemOff,        // cascade::cascade_atem_off()
  WheelBlit,         // wheel_blit_on = a
  // Script engine and page scripts.
  RegexpClassCache,  // regexp::regexp_class_cache(a != 0)
  JsDefer,           // js_defer (AppState::jsdefer_on)
  CeFresh,           // domjs::yt_cefresh(a != 0)
  CeSnap,            // domjs::c074_cesnap(a != 0)
  TplClone,          // domjs::c074_tplclone(a != 0)
  EvSub,             // domjs::c074_evsub(a != 0)
  RealAb,            // netjs::c074_realab(a != 0)
  SrProto,           // domjs::c074_srproto(a != 0)
  Lenient,           // domjs::c074_lenient(a != 0)
  JobFix,            // job_fix = a
  SuspFix,           // gen::susp_fix(a != 0)
  FreePause,         // interp::interp_free_pause(a != 0)
  Probe,             // probe_text, probe_len = p, n; probe_state = 1
  ProbeDelayMs,      // probe_delay_ms = a
  LateScripts,       // late_scripts = a
  ThrowTrace,        // interp::throw_trace_set(a)
  CallTrace,         // interp::calltrace_set(a)
  BcMask,            // interp::bcmask_set(a, b)
  GeoMode,           // geo_mode = a
  LiveDoc,           // live-document step: answers 1 when the live document was made
  LivePhase,         // live_phase = a
  RunBudgetBig,      // run_budget_big = a
  MachineSlice,      // script::machine_slice(machine, a): answers 1 when slice mode is on
  MachineDepth,      // script::machine_depth(machine, a)
  MachineRunBudget,  // the machine's run budget fields: a steps, b ms
  LoadCell,          // the page-loading cell of AppState = 0
  JsOn,              // js_on = a and parse_scripting = a
  WasmOn,            // wasmjs::wasm_on_set(a) (and AppState::wasm_on)
  LazyOn,            // images::lazy_on_set(a)
  // Page updates, pacing and the page pump.
  FreshFrame,      // fresh_frame (AppState::fresh_switch)
  ImgEvYield,      // image_event_yield = a
  ImgEvCap,        // image_event_cap_us = a
  ShellThread,     // shellapi::shell_backend_want_set(a)
  PumpWall,        // pump_wall_us = a
  PumpWclock,      // pump_wclock = a
  PageAnim,        // page::page_anim_switch(a != 0)
  PageInc,         // page::page_inc_switch(a != 0)
  PageBxPart,      // page::page_bxpart_switch(a != 0)
  PageGeomDmg,     // page::page_geomdmg_switch(a != 0)
  BarSkip,         // barskip::bs_enable(a != 0)
  PartBlit,        // barskip::bs_part_enable(a != 0)
  FrameBudget,     // frame_budget = a
  AnimShare,       // animbudget::ab_set_share(a)
  AnimSmall,       // animbudget::ab_set_small_share(a)
  AnimSmooth,      // animbudget::ab_set_smooth(a)
  WclockScale,     // wclock_scale = a
  WslowPct,        // wslow_pct = a
  WcalOn,          // wcal_on = a
  WslowCalibrate,  // answers tavrel_app::wslow_calibrate()
  BuildHold,       // build_hold_us = a
  BuildCap,        // build_cap_us = a
  RestMax,         // rest_max_us = a
  RestShare,       // rest_share = a
  RestShareBig,    // rest_share_big = a
  SettleFree,      // settle_free_us = a
  ActiveLen,       // active_len_us = a
  NetNbMode,       // net_nb_mode = a
  SettleScript,    // settle_script_us = a
  // Second block: collector and script engine.
  GcCap,         // interp::gc_cap_set(a)
  GcGrow,        // interp::gc_grow_set(a, b)
  GcFloor,       // interp::gc_floor_set(a)
  GcPerm,        // gcperm::mode_set(a)
  Jit,           // interp::jit_on_set(a)
  FastEnv,       // interp::fastenv_set(a)
  BudgetTotal,   // script::machine_budget_total(machine, a)
  Budget,        // script::machine_budget(machine, a steps, b ms)
  GcTimeBudget,  // rt::gc_set_time_budget(a)
  ExtraPrelude,  // extra_prelude = the bytes p, n; answers 1 when the file was read
  FramePrelude,  // framechild::fc_child_prelude(extra_prelude)
  NatProf,       // builtin::natprof_set(a)
  WAsync,        // gen::wasync_set(a)
  WAwait,        // gen::wawait_set(a)
  WStat,         // gen::wst_dbg_set(a)
  Intern,        // cv::intern_off(a != 0)
  // Network, media and images.
  QuickAck,       // http::http_quickack(a)
  NetLog,         // http::http_netlog_set(p)
  PrefetchDebug,  // prefetch::pf_debug_set(a)
  Prefetch,       // prefetch step with count a: answers 1 when the worker runs
  NetBreath,      // net_breath = a
  NetWakeFd,      // net_wake_fd = a
  Avif,           // imgaccept::accept_set_avif(a != 0) (and AppState::avif)
  H264Threads,    // h264::h264_threads(a)
  PlayerThreads,  // player::pl_threads(a)
  MseMaxPx,       // mselimit::maxpx_set(a != 0)
  SvgLazy,        // image::svg_lazy_set(a)
  SvgTarget,      // image::svg_target_set(a)
  JpegLazy,       // image::jpeg_lazy_set(a)
  Robs,           // webjs::robs_set(a)
  // Page pump, input and window drags.
  JumpTo,         // jump_to = a
  DragAware,      // drag_aware = a
  ModBurst,       // dragtrace::dt_burst_set(a)
  DragBreath,     // pump_drag_breath = a
  PumpForce,      // pump_force = a
  BreathRow,      // breath::breath_row_set(a)
  KeepDirty,      // keep_dirty = a
  FakeDrag,       // fake_drag_us = a
  DragTrace,      // dragtrace::dt_file(p, n)
  BlockadeTrace,  // vorrang::blockade_trace_file(p, n)
  Vorrang,        // vorrang::vorrang_an(a != 0)
  FieldFast,      // fielddirty::fd_set_enabled(a != 0)
  Echo,           // echo::echo_set_enabled(a != 0)
  GeoFlushFull,   // geo_flush_full = a
  Unfade,         // unfade (AppState::entblenden) = a
  TailPaint,      // tail_paint_always = a
  PumpFixedStep,  // pump_fixed_step = a
  PaintTimerOff,  // paint_timer_off = a
  JsAfterAlways,  // js_after_always (AppState::jsaft) = a
  // Style, layout, page update and painting.
  FontsetFresh,   // fontset_fresh (AppState::fssig_off) = a
  Ifc,            // page::page_ifc_set(a, b)
  Incremental,    // incremental_relayout (AppState::incremental_on) = a
  RawValues,      // cascade::rawvalues_set(a != 0)
  SelIndex,       // cascade::selindex_set(a)
  SelProbe,       // page::page_probe_set(a)
  PostDefer,      // page::page_post_defer_set(a)
  UpdDbg,         // page::page_upddbg_set(a)
  ShallowOff,     // page::page_shallow_off_set(a)
  SheetDelta,     // page::page_sheet_delta_switch(a != 0)
  SheetEarly,     // page::page_sheetearly_switch(a != 0)
  SheetDeltaAnc,  // page::page_sheet_delta_anc_switch(a != 0)
  GridText,       // page::page_tw_switch(a != 0)
  GridSkip,       // page::page_gskip_switch(a != 0)
  CqDbg,          // container::cq_dbg_set(a)
  CascReuse,      // page::page_casc_switch(a != 0)
  CascVerify,     // page::page_casc_verify(a != 0)
  ReasonOnce,     // page::page_reason_once_set(a)
  LutCache,       // painter::painter_lutcache_set(a)
  Crop,           // painter::painter_crop_set(a != 0)
  InsetCache,     // painter::ins_rel_set(a)
  GradOpq,        // painter::painter_gradopq_set(a)
  GradRows,       // painter::painter_gradrows_set(a)
  GrcRegion,      // painter::painter_grcregion_set(a)
  DamageMode,     // damage_mode (AppState::damage_mode) = a
  DmgTscale,      // page::page_dmg_tscale_set(a)
  BdrTm,          // display::bdr_tm_set(a)
  // Diagnostics, window and shell.
  ReportHeap,    // report_heap = a
  LoadChecksum,  // load_checksum (AppState::checksum_on) = a
  RowChecksums,  // row_checksums (AppState::row_checks) = a
  TraceTimes,    // trace_times (AppState::spurzeit) = a
  ReportTiming,  // report_timing = a
  RestQuit,      // rest_quit_ms = a
  LockAfter,     // lock_after_s = a
  MediaErrLog,   // domjs::js_errlog_set(1) when tavrel_app::media_dbg_on()
  Window,        // window_new, open_window, ui_scale_set: answers 1 when open
  Poison,        // window::set_poison(window, true)
  Verbose,       // verbose (AppState::laut) = a
  CaretBlink,    // caret_blink = a
};

struct TuningCtx;

struct Call {
  Target target;
  int64_t a;
  int64_t b;
  double d;
  const uint8_t* p;  // bytes of a path or a file (valid during the call)
  uint64_t n;
};

// Performs one call; its answer where the target has one (else 0).
int64_t tuning_apply(const TuningCtx* ctx, const Call& call);

// When set, tuning_apply hands every call to the hook instead and returns
// its answer (tests).
using TuningHook = int64_t (*)(const Call& call);
extern TuningHook tuning_hook;

}  // namespace tavrel_app
