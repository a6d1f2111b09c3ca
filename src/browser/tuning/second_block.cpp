// The second tuning block: collector, script engine, network, media, input,
// page-update and diagnostic switches, tested in one fixed order, with the
// prefetch worker's start, the extra prelude and the main window in between.
#include "browser/app/options.h"
#include "browser/tuning/opt_read.h"
#include "browser/tuning/tuning.h"

namespace tavrel_app {

namespace {

using T = Target;

int64_t s64(uint64_t n) {
  return static_cast<int64_t>(n);
}

// A path option: the value's bytes and length go to the target.
void opt_path(const TuningCtx* ctx, const char* prefix, T t) {
  rt::RtBuf v;
  if (opt_value(ctx, prefix, &v)) {
    Call c = {t, 0, 0, 0.0, v.data, v.len};
    tuning_apply(ctx, c);
  }
  rt::buf_free(&v);
}

// A value read by the block itself from the option's bytes.
template <typename F>
void opt_text(const TuningCtx* ctx, const char* prefix, F f) {
  rt::RtBuf v;
  if (opt_value(ctx, prefix, &v)) f(v.data);
  rt::buf_free(&v);
}

// --jsvor=: the file's bytes become the extra prelude; a frame child then
// appends its own prelude.
void extra_prelude(const TuningCtx* ctx) {
  rt::RtBuf v;
  if (opt_value(ctx, "--jsvor=", &v)) {
    rt::RtBuf text;
    rt::buf_new(&text);
    if (rt::read_file(reinterpret_cast<const char*>(v.data), &text)) {
      Call c = {T::ExtraPrelude, 0, 0, 0.0, text.data, text.len};
      tuning_apply(ctx, c);
    }
    rt::buf_free(&text);
  }
  rt::buf_free(&v);
  if (ctx->frame_child != 0) opt_call(ctx, T::FramePrelude, 0);
}

}  // namespace

int32_t tuning_second_block(const TuningCtx* ctx) {
  uint64_t n = 0;
  // Collector growth: 200 percent; the largest step 640 MiB, or 256 when
  // --gcgrow= is given with a value other than 0.
  if (opt_number(ctx, "--gclimit=", &n)) opt_call(ctx, T::GcCap, s64(times_sat(n, 1048576)));
  uint64_t grow = 200;
  uint64_t gmax = 640;
  if (opt_number(ctx, "--gcgrow=", &grow) && grow != 0) gmax = 256;
  opt_number(ctx, "--gcgmax=", &gmax);
  opt_call(ctx, T::GcGrow, s64(grow), s64(gmax));
  if (opt_number(ctx, "--gcfloor=", &n)) opt_call(ctx, T::GcFloor, s64(times_sat(n, 1048576)));
  // Digit value; a first byte below '0' is ignored.
  opt_text(ctx, "--gcperm=", [&](const uint8_t* t) {
    if (t[0] >= '0') opt_call(ctx, T::GcPerm, t[0] - '0');
  });
  if (opt_number(ctx, "--fssig=", &n) && n == 0) opt_call(ctx, T::FontsetFresh, 1);
  if (opt_number(ctx, "--fllean=", &n) && n == 0) opt_call(ctx, T::GeoFlushFull, 1);
  if (opt_number(ctx, "--quickack=", &n)) opt_call(ctx, T::QuickAck, s64(n));
  opt_path(ctx, "--netlog=", T::NetLog);
  opt_first(ctx, "--avif=", '1', 1, T::Avif);
  // Prefetching: 4 workers unless --parfetch= says otherwise; 0 or more
  // than 16 start none.
  uint64_t count = 4;
  opt_number(ctx, "--parfetch=", &count);
  opt_any(ctx, "--parfetchlog=", T::PrefetchDebug);
  if (count >= 1 && count <= 16) opt_call(ctx, T::Prefetch, s64(count));
  // Media threads and the media-source frame limit.
  bool h264 = !(opt_number(ctx, "--h264thr=", &n) && n == 0);
  bool vdec = !(opt_number(ctx, "--vdecthr=", &n) && n == 0);
  if (h264) opt_call(ctx, T::H264Threads, 1);
  if (vdec) opt_call(ctx, T::PlayerThreads, 1);
  opt_call(ctx, T::MseMaxPx, vdec ? 1 : 0);

  if (opt_number(ctx, "--sprung=", &n)) opt_call(ctx, T::JumpTo, s64(n));
  if (opt_number(ctx, "--jit=", &n) && n == 0) opt_call(ctx, T::Jit, 0);
  if (opt_number(ctx, "--fastenv=", &n) && n == 0) opt_call(ctx, T::FastEnv, 0);
  if (opt_number(ctx, "--entblenden=", &n) && n != 0) opt_call(ctx, T::Unfade, 1);
  // Script budgets: --jsms= is the total budget and the slice time that
  // --jssteps= uses (6000 ms when absent, 10000 ms when given as 0).
  uint64_t jsms = 6000;
  if (opt_number(ctx, "--jsms=", &jsms)) opt_call(ctx, T::BudgetTotal, s64(times_sat(jsms, 1000)));
  if (opt_number(ctx, "--jssteps=", &n) && n != 0)
    opt_call(ctx, T::Budget, s64(n), s64(jsms == 0 ? 10000 : jsms));
  opt_call(ctx, T::GcTimeBudget, 10000);
  if (opt_number(ctx, "--gcbudget=", &n)) opt_call(ctx, T::GcTimeBudget, s64(times_sat(n, 1000)));
  extra_prelude(ctx);

  opt_path(ctx, "--blockade-spur=", T::BlockadeTrace);
  opt_first(ctx, "--dragmode=", '0', 0, T::DragAware);
  if (opt_number(ctx, "--modburst=", &n)) opt_call(ctx, T::ModBurst, s64(n));
  opt_on_off(ctx, "--dragbreath=", T::DragBreath);
  opt_on_off(ctx, "--pumpforce=", T::PumpForce);
  opt_first(ctx, "--breathrow=", '0', 0, T::BreathRow);
  opt_first(ctx, "--dirtykeep=", '0', 0, T::KeepDirty);
  if (opt_number(ctx, "--fakedrag=", &n)) opt_call(ctx, T::FakeDrag, s64(times_sat(n, 1000)));
  opt_path(ctx, "--dragtrace=", T::DragTrace);
  opt_first(ctx, "--vorrang=", '0', 0, T::Vorrang);
  opt_first(ctx, "--fieldfast=", '0', 0, T::FieldFast);
  opt_first(ctx, "--echo=", '0', 0, T::Echo);
  bool ifc = true;
  bool ifc_check = false;
  opt_text(ctx, "--ifc=", [&](const uint8_t* t) { ifc = t[0] != '0'; });
  opt_text(ctx, "--ifc-check=", [&](const uint8_t* t) { ifc_check = t[0] == '1'; });
  opt_call(ctx, T::Ifc, ifc ? 1 : 0, ifc_check ? 1 : 0);
  opt_first(ctx, "--netz-atem=", '0', 0, T::NetBreath);
  opt_first(ctx, "--fdpoll=", '0', 0, T::NetWakeFd);
  opt_first(ctx, "--lutcache=", '0', 0, T::LutCache);
  opt_first(ctx, "--zuschnitt=", '0', 0, T::Crop);
  opt_first(ctx, "--inkrementell=", '0', 0, T::Incremental);
  opt_first(ctx, "--pruefsumme=", '0', 0, T::LoadChecksum);
  opt_text(ctx,
           "--ruhezeit=", [&](const uint8_t* t) { opt_call(ctx, T::RestQuit, s64(digits_of(t))); });
  opt_first(ctx, "--intern=", '1', 0, T::Intern);
  opt_first(ctx, "--halde=", '0', 0, T::ReportHeap);
  opt_first(ctx, "--grund1=", '0', 0, T::ReasonOnce);
  opt_not_zero(ctx, "--zlrow=", T::RowChecksums);
  opt_not_zero(ctx, "--spurzeit=", T::TraceTimes);
  opt_first(ctx, "--rohwerte=", '1', 1, T::RawValues);
  opt_first(ctx, "--selindex=", '0', 0, T::SelIndex);
  opt_not_zero(ctx, "--selprobe=", T::SelProbe);
  opt_call(ctx, T::MediaErrLog, 1);
  opt_any(ctx, "--zeit=", T::ReportTiming);
  opt_text(ctx, "--sperre=", [&](const uint8_t* t) {
    opt_call(ctx, T::LockAfter, s64(digits_capped(t)));
  });

  // The main window; the options after it act on it.
  if (opt_call(ctx, T::Window, 1) == 0) return 95;

  opt_any(ctx, "--gift=", T::Poison);
  if (opt_number(ctx, "--laut=", &n)) opt_call(ctx, T::Verbose, n >= 2 ? 2 : 1);
  opt_any(ctx, "--scheibenuhr=", T::PaintTimerOff);
  opt_any(ctx, "--ladeluecke=", T::TailPaint);
  opt_any(ctx, "--ladeuhr=", T::PumpFixedStep);
  opt_any(ctx, "--natprof=", T::NatProf);
  opt_first(ctx, "--postdefer=", '0', 0, T::PostDefer);
  opt_text(ctx,
           "--upddbg=", [&](const uint8_t* t) { opt_call(ctx, T::UpdDbg, t[0] == '2' ? 2 : 1); });
  opt_text(ctx, "--shallow=", [&](const uint8_t* t) {
    opt_call(ctx, T::ShallowOff, t[0] == '0' ? 1 : 0);
  });
  opt_first(ctx, "--jsaft=", '0', 1, T::JsAfterAlways);
  opt_first(ctx, "--inscache=", '0', 0, T::InsetCache);
  opt_first(ctx, "--svglazy=", '0', 0, T::SvgLazy);
  opt_first(ctx, "--svgtarget=", '0', 0, T::SvgTarget);
  opt_first(ctx, "--jpglazy=", '0', 0, T::JpegLazy);
  opt_first(ctx, "--robs=", '0', 0, T::Robs);
  opt_first(ctx, "--caretblink=", '0', 0, T::CaretBlink);
  opt_first(ctx, "--wasync=", '0', 0, T::WAsync);
  opt_first(ctx, "--wawait=", '0', 0, T::WAwait);
  opt_first(ctx, "--wstat=", '1', 1, T::WStat);
  opt_first(ctx, "--gradopq=", '0', 0, T::GradOpq);
  opt_text(ctx, "--gradrows=", [&](const uint8_t* t) {
    if (t[0] >= '0') opt_call(ctx, T::GradRows, t[0] - '0');
  });
  opt_first(ctx, "--grcregion=", '0', 0, T::GrcRegion);
  opt_first_of(ctx, "--dmgx=", "0123", T::DamageMode);
  opt_on_off(ctx, "--dmgts=", T::DmgTscale);
  opt_first_of(ctx, "--bdrtm=", "012", T::BdrTm);
  opt_first(ctx, "--sheetdelta=", '0', 0, T::SheetDelta);
  opt_first(ctx, "--sheetearly=", '1', 1, T::SheetEarly);
  opt_first(ctx, "--sdanc=", '0', 0, T::SheetDeltaAnc);
  opt_first(ctx, "--gridtext=", '0', 0, T::GridText);
  opt_first(ctx, "--gridskip=", '0', 0, T::GridSkip);
  opt_text(ctx, "--cqdbg=", [&](const uint8_t* t) { opt_call(ctx, T::CqDbg, s64(digits_any(t))); });
  opt_text(ctx, "--casc=", [&](const uint8_t* t) {
    if (t[0] == '0') opt_call(ctx, T::CascReuse, 0);
    if (t[0] == '2') opt_call(ctx, T::CascVerify, 1);
  });
  return 0;
}

}  // namespace tavrel_app
