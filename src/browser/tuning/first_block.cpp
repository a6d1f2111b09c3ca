// The first tuning block: style, font and painter switches, the script
// engine's and the DOM binding's switches, and the page-update, pacing and
// page-pump values, tested in one fixed order.
#include "browser/app/options.h"
#include "browser/tuning/opt_read.h"
#include "browser/tuning/tuning.h"

namespace tavrel_app {

namespace {

using T = Target;

// --imgevcap=: first digit 0 no limit, 1 to 9 that many seconds.
void imgevcap(const TuningCtx* ctx) {
  rt::RtBuf v;
  if (opt_value(ctx, "--imgevcap=", &v)) {
    uint8_t c = v.data[0];
    if (c == '0') opt_call(ctx, T::ImgEvCap, -1);
    if (c >= '1' && c <= '9') opt_call(ctx, T::ImgEvCap, (c - '0') * 1000000ll);
  }
  rt::buf_free(&v);
}

// --jsprobe-live=: the probe script's file, read whole and kept for the run.
void probe(const TuningCtx* ctx) {
  rt::RtBuf v;
  if (opt_value(ctx, "--jsprobe-live=", &v)) {
    rt::RtBuf text;
    rt::buf_new(&text);
    if (rt::read_file(reinterpret_cast<const char*>(v.data), &text)) {
      Call c = {T::Probe, 0, 0, 0.0, text.data, text.len};
      tuning_apply(ctx, c);
    }
  }
  rt::buf_free(&v);
}

// --bcmask= with --bcmask-hi= inside it: functions in buckets lo .. hi-1 may
// run as bytecode.
void bcmask(const TuningCtx* ctx) {
  uint64_t lo = 0;
  if (!opt_number(ctx, "--bcmask=", &lo)) return;
  uint64_t hi = 4096;
  opt_number(ctx, "--bcmask-hi=", &hi);
  opt_call(ctx, T::BcMask, static_cast<int64_t>(lo), static_cast<int64_t>(hi));
}

}  // namespace

void tuning_first_block(const TuningCtx* ctx) {
  uint64_t n = 0;
  uint32_t n32 = 0;
  opt_first(ctx, "--paintkern=", '0', 0, T::PainterCoreStore);
  opt_first(ctx, "--varhash=", '0', 0, T::CascadeVarHash);
  opt_first(ctx, "--vmshare=", '0', 0, T::VmCollapse);
  opt_first(ctx, "--vscratch=", '0', 0, T::Vscratch);
  opt_first(ctx, "--pickrun=", '0', 0, T::FmPickRun);
  opt_first(ctx, "--sheetpipe=", '0', 0, T::SheetBatch);
  opt_first(ctx, "--fastbgrx=", '0', 0, T::BgrxFast);
  opt_first(ctx, "--selfast=", '0', 1, T::SelSlow);
  opt_first(ctx, "--freshframe=", '0', 0, T::FreshFrame);
  opt_first(ctx, "--gradfast=", '0', 0, T::GradFast);
  opt_first(ctx, "--gradscale=", '0', 0, T::GradScale);
  opt_first_of(ctx, "--lcache=", "023", T::LayerCache);
  opt_first(ctx, "--pcache=", '1', 1, T::PassCache);
  opt_first(ctx, "--pcfixed=", '0', 0, T::PassCacheFixed);
  opt_first(ctx, "--pcpure=", '0', 0, T::PassCachePure);
  opt_first(ctx, "--bedge=", '0', 0, T::EdgeStrip);
  opt_first(ctx, "--lcrect=", '1', 1, T::LayerCacheRect);
  opt_first(ctx, "--gradcache=", '0', 0, T::GradCache);
  opt_first(ctx, "--rowfast=", '0', 0, T::RowFast);
  opt_first(ctx, "--imgev=", '0', 0, T::ImgEvYield);
  imgevcap(ctx);
  opt_first(ctx, "--tmfast=", '0', 0, T::TmFast);
  opt_first(ctx, "--lycfast=", '0', 0, T::LayerCompFast);
  opt_first(ctx, "--shellthread=", '1', 1, T::ShellThread);
  opt_first_of(ctx, "--bdrect=", "02", T::BackdropRect);
  opt_first(ctx, "--bdedge=", '0', 0, T::BackdropEdge);
  opt_first(ctx, "--bdclip=", '0', 0, T::BackdropClip);
  opt_first(ctx, "--cliprect=", '0', 0, T::ClipRect);
  opt_first(ctx, "--maskfast=", '0', 0, T::MaskFast);
  double gap = 0.0;
  if (opt_decimal(ctx, "--fxgap=", &gap)) {
    Call c = {T::FixedRowsGap, 0, 0, gap, nullptr, 0};
    tuning_apply(ctx, c);
  }
  opt_first(ctx, "--ancfilter=", '0', 0, T::AncFilter);
  opt_first(ctx, "--imgcache=", '0', 0, T::ImageCache);
  opt_first(ctx, "--imgfast=", '0', 0, T::ImageFast);
  opt_first(ctx, "--cssatem=", '0', 0, T::CssAtemOff);
  opt_first(ctx, "--reclass=", '0', 0, T::RegexpClassCache);
  opt_first(ctx, "--wheelblit=", '0', 0, T::WheelBlit);
  opt_first(ctx, "--jsdefer=", '0', 0, T::JsDefer);
  opt_first(ctx, "--cefresh=", '0', 0, T::CeFresh);
  opt_first(ctx, "--cesnap=", '0', 0, T::CeSnap);
  opt_first(ctx, "--tplclone=", '0', 0, T::TplClone);
  opt_first(ctx, "--evsub=", '0', 0, T::EvSub);
  opt_first(ctx, "--realab=", '0', 0, T::RealAb);
  opt_first(ctx, "--srproto=", '0', 0, T::SrProto);
  opt_first(ctx, "--lenient=", '0', 0, T::Lenient);
  opt_first(ctx, "--jobfix=", '0', 0, T::JobFix);
  opt_first(ctx, "--suspfix=", '0', 0, T::SuspFix);
  opt_first(ctx, "--freepause=", '0', 0, T::FreePause);
  probe(ctx);
  if (opt_number(ctx, "--jsprobe-ms=", &n)) opt_call(ctx, T::ProbeDelayMs, static_cast<int64_t>(n));
  opt_first(ctx, "--late=", '0', 0, T::LateScripts);
  if (opt_number(ctx, "--wurfspur=", &n)) opt_call(ctx, T::ThrowTrace, static_cast<int64_t>(n));
  if (opt_number(ctx, "--calltrace=", &n)) opt_call(ctx, T::CallTrace, static_cast<int64_t>(n));
  bcmask(ctx);

  // Pump limit: the plain clock without a wall limit of its own shortens
  // the script phase's limit to 1.5 s; an explicit --pumpwall= always wins.
  bool wall_given = false;
  if (opt_ms(ctx, "--pumpwall=", &n)) {
    wall_given = true;
    opt_call(ctx, T::PumpWall, static_cast<int64_t>(n));
  }
  uint32_t pump_wclock = 1;
  if (opt_num32(ctx, "--pumpwc=", &n32)) {
    pump_wclock = n32;
    opt_call(ctx, T::PumpWclock, n32);
  }
  if (pump_wclock == 0 && !wall_given) opt_call(ctx, T::PumpWall, 1500000);

  // Live document: made unless --geo= chose mode 0.
  uint32_t geo = 1;
  rt::RtBuf v;
  if (opt_value(ctx, "--geo=", &v) && (v.data[0] == '0' || v.data[0] == '2')) {
    geo = static_cast<uint32_t>(v.data[0] - '0');
    opt_call(ctx, T::GeoMode, geo);
  }
  rt::buf_free(&v);
  if (geo != 0) opt_call(ctx, T::LiveDoc, geo);

  opt_first(ctx, "--live=", '0', 0, T::LivePhase);
  opt_first(ctx, "--anim=", '0', 0, T::PageAnim);
  opt_first(ctx, "--inc=", '0', 0, T::PageInc);
  opt_first(ctx, "--bxpart=", '0', 0, T::PageBxPart);
  opt_first(ctx, "--geomdmg=", '0', 0, T::PageGeomDmg);
  opt_first(ctx, "--barskip=", '0', 0, T::BarSkip);
  opt_first(ctx, "--partblit=", '0', 0, T::PartBlit);
  bool budget_big = true;
  rt::buf_new(&v);
  if (opt_value(ctx, "--budget074=", &v) && v.data[0] == '0') {
    budget_big = false;
    opt_call(ctx, T::RunBudgetBig, 0);
  }
  rt::buf_free(&v);

  // Slice mode: jobs on the machine's fiber, a recursion depth of 10,000 and
  // the larger run budget; none of it with --faser=0 or when the machine
  // cannot switch.
  bool slice_ok = true;
  if (opt_value(ctx, "--faser=", &v) && v.data[0] == '0') slice_ok = false;
  rt::buf_free(&v);
  if (slice_ok) slice_ok = opt_call(ctx, T::MachineSlice, 8000) != 0;
  if (slice_ok) opt_call(ctx, T::MachineDepth, 10000);
  if (slice_ok && budget_big) opt_call(ctx, T::MachineRunBudget, 400000000, 30000);
  opt_call(ctx, T::LoadCell, 0);

  if (opt_number(ctx, "--js=", &n) && n == 0) opt_call(ctx, T::JsOn, 0);
  if (opt_number(ctx, "--wasm=", &n) && n == 0) opt_call(ctx, T::WasmOn, 0);
  if (opt_number(ctx, "--lazy=", &n) && n == 0) opt_call(ctx, T::LazyOn, 0);
  if (opt_number(ctx, "--animbudget=", &n) && n == 0) opt_call(ctx, T::FrameBudget, 0);
  if (opt_number(ctx, "--animshare=", &n)) opt_call(ctx, T::AnimShare, static_cast<int64_t>(n));
  if (opt_number(ctx, "--animsmall=", &n)) opt_call(ctx, T::AnimSmall, static_cast<int64_t>(n));
  if (opt_number(ctx, "--animsmooth=", &n) && n != 0) opt_call(ctx, T::AnimSmooth, 1);

  // Calibration of the page pump's CPU clock, unless --wslow= gave the
  // scale or --wcal= or --wclock= is 0.
  uint32_t wclock = 1;
  if (opt_num32(ctx, "--wclock=", &n32)) {
    wclock = n32;
    opt_call(ctx, T::WclockScale, n32);
  }
  bool wslow_given = false;
  if (opt_number(ctx, "--wslow=", &n)) {
    wslow_given = true;
    opt_call(ctx, T::WslowPct, static_cast<int64_t>(n));
  }
  uint32_t wcal = 1;
  if (opt_num32(ctx, "--wcal=", &n32)) {
    wcal = n32;
    opt_call(ctx, T::WcalOn, n32);
  }
  if (!wslow_given && wcal != 0 && wclock != 0)
    opt_call(ctx, T::WslowPct, opt_call(ctx, T::WslowCalibrate, 0));

  if (opt_ms(ctx, "--buildhold=", &n)) opt_call(ctx, T::BuildHold, static_cast<int64_t>(n));
  if (opt_ms(ctx, "--buildcap=", &n)) opt_call(ctx, T::BuildCap, static_cast<int64_t>(n));
  if (opt_ms(ctx, "--restmax=", &n)) opt_call(ctx, T::RestMax, static_cast<int64_t>(n));
  if (opt_number(ctx, "--restshare=", &n) && n > 0)
    opt_call(ctx, T::RestShare, static_cast<int64_t>(n));
  if (opt_number(ctx, "--restbig=", &n)) opt_call(ctx, T::RestShareBig, static_cast<int64_t>(n));
  if (opt_ms(ctx, "--settlefree=", &n)) opt_call(ctx, T::SettleFree, static_cast<int64_t>(n));
  if (opt_ms(ctx, "--activems=", &n)) opt_call(ctx, T::ActiveLen, static_cast<int64_t>(n));
  if (opt_number(ctx, "--nbnet=", &n)) opt_call(ctx, T::NetNbMode, static_cast<int64_t>(n));
  if (opt_ms(ctx, "--settlescript=", &n)) opt_call(ctx, T::SettleScript, static_cast<int64_t>(n));
}

}  // namespace tavrel_app
