// Tests of the tuning option blocks: every option's value forms, defaults,
// limits and malformed values as the calls the blocks make, and the effect
// of a few of them on the switches they set.
#include "browser/tuning/tuning.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "browser/app/app_state.h"
#include "browser/app/arg_block.h"
#include "browser/pipeline/page.h"
#include "browser/tuning/apply.h"
#include "browser/tuning/opt_read.h"
#include "browser/tuning/standin/standin_live.h"
#include "browser/tuning/standin/standin_machine.h"
#include "browser/tuning/standin/standin_media.h"
#include "browser/tuning/standin/standin_page.h"
#include "browser/tuning/standin/standin_paint.h"
#include "browser/tuning/standin/standin_script.h"
#include "css/cascade/restyle.h"
#include "lib/w32/w32_support.h"
#include "window/window.h"

namespace {

using tavrel_app::Call;
using tavrel_app::Target;
using T = Target;

// The calls of one run, recorded by the hook (plain values, no collected
// records).
constexpr int kMaxCalls = 512;
Call calls[kMaxCalls];
int call_n = 0;
int64_t slice_answer = 1;
int64_t window_answer = 1;

char texts[kMaxCalls][64];  // the bytes of short path values, kept past the call

int64_t record(const Call& c) {
  if (call_n < kMaxCalls) {
    texts[call_n][0] = 0;
    if (c.p != nullptr && c.n < 64) {
      std::memcpy(texts[call_n], c.p, c.n);
      texts[call_n][c.n] = 0;
    }
    calls[call_n++] = c;
  }
  switch (c.target) {
    case T::MachineSlice:
      return slice_answer;
    case T::Window:
      return window_answer;
    case T::WslowCalibrate:
      return 123;
    case T::LiveDoc:
      return 1;
    case T::Prefetch:
      return 1;
    default:
      return 0;
  }
}

const Call* last(T t) {
  for (int i = call_n - 1; i >= 0; --i)
    if (calls[i].target == t) return &calls[i];
  return nullptr;
}

int count(T t) {
  int n = 0;
  for (int i = 0; i < call_n; ++i) n += calls[i].target == t ? 1 : 0;
  return n;
}

// Runs both blocks over "tavrel" and the arguments with the recording hook;
// answers the second block's status.
int32_t run_blocks(std::initializer_list<const char*> args) {
  char* argv[16];
  int argc = 0;
  argv[argc++] = const_cast<char*>("tavrel");
  for (const char* a : args) argv[argc++] = const_cast<char*>(a);
  rt::ArgBlock* block = rt::arg_block_new(argc, argv, nullptr);
  call_n = 0;
  tavrel_app::tuning_hook = record;
  tavrel_app::TuningCtx ctx{};
  ctx.args = block;
  tavrel_app::tuning_first_block(&ctx);
  int32_t status = tavrel_app::tuning_second_block(&ctx);
  tavrel_app::tuning_hook = nullptr;
  rt::arg_block_free(block);
  return status;
}

class TuningTest : public testing::Test {
 protected:
  void SetUp() override {
    slice_answer = 1;
    window_answer = 1;
  }
};

constexpr int64_t kNone = -0x7777;  // the row expects no call of the target
constexpr int64_t kAllOnes = -1;    // all ones as an unsigned value

struct Row {
  const char* arg1;
  const char* arg2;  // may be null
  T target;
  int64_t a;  // kNone: no call
  int64_t b;  // checked when not kNone
};

// One table for both blocks: option, argument text, expected setting.
const Row kRows[] = {
    // Style, fonts and painting (first 'c' forms; the empty value is absent).
    {"--paintkern=0", nullptr, T::PainterCoreStore, 0, kNone},
    {"--paintkern=1", nullptr, T::PainterCoreStore, kNone, kNone},
    {"--paintkern=x0", nullptr, T::PainterCoreStore, kNone, kNone},
    {"--paintkern=", nullptr, T::PainterCoreStore, kNone, kNone},
    {"--paintkern=0", "--paintkern=1", T::PainterCoreStore, 0, kNone},
    {"--paintkern=1", "--paintkern=0", T::PainterCoreStore, kNone, kNone},
    {"--paintkern=", "--paintkern=0", T::PainterCoreStore, 0, kNone},
    {"--paintkern0", nullptr, T::PainterCoreStore, kNone, kNone},
    {"--varhash=0", nullptr, T::CascadeVarHash, 0, kNone},
    {"--varhash=1", nullptr, T::CascadeVarHash, kNone, kNone},
    {"--vmshare=0", nullptr, T::VmCollapse, 0, kNone},
    {"--vmshare=", nullptr, T::VmCollapse, kNone, kNone},
    {"--vscratch=0", nullptr, T::Vscratch, 0, kNone},
    {"--vscratch=off", nullptr, T::Vscratch, kNone, kNone},
    {"--pickrun=0", nullptr, T::FmPickRun, 0, kNone},
    {"--sheetpipe=0", nullptr, T::SheetBatch, 0, kNone},
    {"--fastbgrx=0", nullptr, T::BgrxFast, 0, kNone},
    {"--selfast=0", nullptr, T::SelSlow, 1, kNone},
    {"--selfast=1", nullptr, T::SelSlow, kNone, kNone},
    {"--selfast=", nullptr, T::SelSlow, kNone, kNone},
    {"--freshframe=0", nullptr, T::FreshFrame, 0, kNone},
    {"--gradfast=0", nullptr, T::GradFast, 0, kNone},
    {"--gradscale=0", nullptr, T::GradScale, 0, kNone},
    {"--lcache=30", nullptr, T::LayerCache, 3, kNone},
    {"--lcache=2", nullptr, T::LayerCache, 2, kNone},
    {"--lcache=0", nullptr, T::LayerCache, 0, kNone},
    {"--lcache=1", nullptr, T::LayerCache, kNone, kNone},
    {"--lcache=x", nullptr, T::LayerCache, kNone, kNone},
    {"--pcache=1", nullptr, T::PassCache, 1, kNone},
    {"--pcache=0", nullptr, T::PassCache, kNone, kNone},
    {"--pcfixed=0", nullptr, T::PassCacheFixed, 0, kNone},
    {"--pcpure=0", nullptr, T::PassCachePure, 0, kNone},
    {"--bedge=0", nullptr, T::EdgeStrip, 0, kNone},
    {"--lcrect=1", nullptr, T::LayerCacheRect, 1, kNone},
    {"--lcrect=0", nullptr, T::LayerCacheRect, kNone, kNone},
    {"--gradcache=0", nullptr, T::GradCache, 0, kNone},
    {"--rowfast=0", nullptr, T::RowFast, 0, kNone},
    {"--tmfast=0", nullptr, T::TmFast, 0, kNone},
    {"--lycfast=0", nullptr, T::LayerCompFast, 0, kNone},
    {"--bdrect=2", nullptr, T::BackdropRect, 2, kNone},
    {"--bdrect=0", nullptr, T::BackdropRect, 0, kNone},
    {"--bdrect=1", nullptr, T::BackdropRect, kNone, kNone},
    {"--bdedge=0", nullptr, T::BackdropEdge, 0, kNone},
    {"--bdclip=0", nullptr, T::BackdropClip, 0, kNone},
    {"--cliprect=0", nullptr, T::ClipRect, 0, kNone},
    {"--maskfast=0", nullptr, T::MaskFast, 0, kNone},
    {"--ancfilter=0", nullptr, T::AncFilter, 0, kNone},
    {"--ancfilter=1", nullptr, T::AncFilter, kNone, kNone},
    {"--imgcache=0", nullptr, T::ImageCache, 0, kNone},
    {"--imgfast=0", nullptr, T::ImageFast, 0, kNone},
    {"--cssatem=0", nullptr, T::CssAtemOff, 0, kNone},
    {"--cssatem=1", nullptr, T::CssAtemOff, kNone, kNone},
    {"--wheelblit=0", nullptr, T::WheelBlit, 0, kNone},
    // Script engine and page scripts.
    {"--reclass=0", nullptr, T::RegexpClassCache, 0, kNone},
    {"--jsdefer=0", nullptr, T::JsDefer, 0, kNone},
    {"--cefresh=0", nullptr, T::CeFresh, 0, kNone},
    {"--cesnap=0", nullptr, T::CeSnap, 0, kNone},
    {"--tplclone=0", nullptr, T::TplClone, 0, kNone},
    {"--evsub=0", nullptr, T::EvSub, 0, kNone},
    {"--realab=0", nullptr, T::RealAb, 0, kNone},
    {"--srproto=0", nullptr, T::SrProto, 0, kNone},
    {"--lenient=0", nullptr, T::Lenient, 0, kNone},
    {"--jobfix=0", nullptr, T::JobFix, 0, kNone},
    {"--suspfix=0", nullptr, T::SuspFix, 0, kNone},
    {"--freepause=0", nullptr, T::FreePause, 0, kNone},
    {"--jsprobe-ms=0", nullptr, T::ProbeDelayMs, 0, kNone},
    {"--jsprobe-ms=1a2", nullptr, T::ProbeDelayMs, 12, kNone},
    {"--jsprobe-live=/nonexistent/probe.js", nullptr, T::Probe, kNone, kNone},
    {"--late=0", nullptr, T::LateScripts, 0, kNone},
    {"--wurfspur=5", nullptr, T::ThrowTrace, 5, kNone},
    {"--calltrace=7", nullptr, T::CallTrace, 7, kNone},
    {"--bcmask=100", nullptr, T::BcMask, 100, 4096},
    {"--bcmask=10", "--bcmask-hi=20", T::BcMask, 10, 20},
    {"--bcmask-hi=20", nullptr, T::BcMask, kNone, kNone},
    {"--geo=2", nullptr, T::GeoMode, 2, kNone},
    {"--geo=0", nullptr, T::GeoMode, 0, kNone},
    {"--geo=0", nullptr, T::LiveDoc, kNone, kNone},
    {"--geo=1", nullptr, T::GeoMode, kNone, kNone},
    {"--geo=3", nullptr, T::GeoMode, kNone, kNone},
    {"--geo=3", nullptr, T::LiveDoc, 1, kNone},
    {"--live=0", nullptr, T::LivePhase, 0, kNone},
    {"--budget074=0", nullptr, T::RunBudgetBig, 0, kNone},
    {"--budget074=0", nullptr, T::MachineRunBudget, kNone, kNone},
    {"--faser=1", nullptr, T::MachineRunBudget, 400000000, 30000},
    {"--faser=1", nullptr, T::MachineDepth, 10000, kNone},
    {"--faser=0", nullptr, T::MachineSlice, kNone, kNone},
    {"--faser=0", nullptr, T::MachineDepth, kNone, kNone},
    {"--faser=0", nullptr, T::LoadCell, 0, kNone},
    {"--js=0", nullptr, T::JsOn, 0, kNone},
    {"--js=00", nullptr, T::JsOn, 0, kNone},
    {"--js=off", nullptr, T::JsOn, 0, kNone},
    {"--js=10", nullptr, T::JsOn, kNone, kNone},
    {"--wasm=0", nullptr, T::WasmOn, 0, kNone},
    {"--wasm=1", nullptr, T::WasmOn, kNone, kNone},
    {"--lazy=0", nullptr, T::LazyOn, 0, kNone},
    // Page updates, pacing and the page pump.
    {"--imgev=0", nullptr, T::ImgEvYield, 0, kNone},
    {"--imgevcap=25", nullptr, T::ImgEvCap, 2000000, kNone},
    {"--imgevcap=9", nullptr, T::ImgEvCap, 9000000, kNone},
    {"--imgevcap=0", nullptr, T::ImgEvCap, kAllOnes, kNone},
    {"--imgevcap=x", nullptr, T::ImgEvCap, kNone, kNone},
    {"--shellthread=1", nullptr, T::ShellThread, 1, kNone},
    {"--shellthread=0", nullptr, T::ShellThread, kNone, kNone},
    {"--pumpwall=0", nullptr, T::PumpWall, 0, kNone},
    {"--pumpwall=8000", nullptr, T::PumpWall, 8000000, kNone},
    {"--pumpwc=0", nullptr, T::PumpWall, 1500000, kNone},
    {"--pumpwc=0", "--pumpwall=8000", T::PumpWall, 8000000, kNone},
    {"--pumpwc=1", nullptr, T::PumpWall, kNone, kNone},
    {"--pumpwc=99999999999", nullptr, T::PumpWclock, 0xffffffffll, kNone},
    {"--anim=0", nullptr, T::PageAnim, 0, kNone},
    {"--inc=0", nullptr, T::PageInc, 0, kNone},
    {"--bxpart=0", nullptr, T::PageBxPart, 0, kNone},
    {"--geomdmg=0", nullptr, T::PageGeomDmg, 0, kNone},
    {"--barskip=0", nullptr, T::BarSkip, 0, kNone},
    {"--partblit=0", nullptr, T::PartBlit, 0, kNone},
    {"--animbudget=x", nullptr, T::FrameBudget, 0, kNone},
    {"--animbudget=5", nullptr, T::FrameBudget, kNone, kNone},
    {"--animshare=40", nullptr, T::AnimShare, 40, kNone},
    {"--animsmall=8", nullptr, T::AnimSmall, 8, kNone},
    {"--animsmooth=3", nullptr, T::AnimSmooth, 1, kNone},
    {"--animsmooth=0", nullptr, T::AnimSmooth, kNone, kNone},
    {"--wclock=0", nullptr, T::WclockScale, 0, kNone},
    {"--wclock=0", nullptr, T::WslowCalibrate, kNone, kNone},
    {"--wslow=150", nullptr, T::WslowPct, 150, kNone},
    {"--wslow=150", nullptr, T::WslowCalibrate, kNone, kNone},
    {"--wcal=0", nullptr, T::WslowPct, kNone, kNone},
    {"--wcal=1", nullptr, T::WslowPct, 123, kNone},
    {"--buildhold=10", nullptr, T::BuildHold, 10000, kNone},
    {"--buildcap=0", nullptr, T::BuildCap, 0, kNone},
    {"--restmax=7", nullptr, T::RestMax, 7000, kNone},
    {"--restshare=0", nullptr, T::RestShare, kNone, kNone},
    {"--restshare=4", nullptr, T::RestShare, 4, kNone},
    {"--restbig=0", nullptr, T::RestShareBig, 0, kNone},
    {"--settlefree=2", nullptr, T::SettleFree, 2000, kNone},
    {"--activems=99999999999999999999999", nullptr, T::ActiveLen, kAllOnes, kNone},
    {"--nbnet=0", nullptr, T::NetNbMode, 0, kNone},
    {"--settlescript=5", nullptr, T::SettleScript, 5000, kNone},
    // Second block: collector and script engine.
    {"--gclimit=2", nullptr, T::GcCap, 2097152, kNone},
    {"--gclimit=99999999999999999999", nullptr, T::GcCap, kAllOnes, kNone},
    {"--gcgrow=50", nullptr, T::GcGrow, 50, 256},
    {"--gcgrow=0", nullptr, T::GcGrow, 0, 640},
    {"--gcgmax=0", nullptr, T::GcGrow, 200, 0},
    {"--gcgrow=50", "--gcgmax=100", T::GcGrow, 50, 100},
    {"--gcfloor=16", nullptr, T::GcFloor, 16ll << 20, kNone},
    {"--gcperm=5", nullptr, T::GcPerm, 5, kNone},
    {"--gcperm=!", nullptr, T::GcPerm, kNone, kNone},
    {"--jit=0", nullptr, T::Jit, 0, kNone},
    {"--jit=1", nullptr, T::Jit, kNone, kNone},
    {"--fastenv=0", nullptr, T::FastEnv, 0, kNone},
    {"--jssteps=1000", nullptr, T::Budget, 1000, 6000},
    {"--jssteps=1000", nullptr, T::BudgetTotal, kNone, kNone},
    {"--jssteps=1000", "--jsms=0", T::Budget, 1000, 10000},
    {"--jssteps=1000", "--jsms=0", T::BudgetTotal, 0, kNone},
    {"--jssteps=0", "--jsms=50", T::Budget, kNone, kNone},
    {"--jsms=50", nullptr, T::BudgetTotal, 50000, kNone},
    {"--gcbudget=5", nullptr, T::GcTimeBudget, 5000, kNone},
    {"--natprof=x", nullptr, T::NatProf, 1, kNone},
    {"--wasync=0", nullptr, T::WAsync, 0, kNone},
    {"--wawait=0", nullptr, T::WAwait, 0, kNone},
    {"--wstat=1", nullptr, T::WStat, 1, kNone},
    {"--wstat=0", nullptr, T::WStat, kNone, kNone},
    {"--intern=1", nullptr, T::Intern, 0, kNone},
    {"--intern=0", nullptr, T::Intern, kNone, kNone},
    // Network, media and images.
    {"--quickack=0", nullptr, T::QuickAck, 0, kNone},
    {"--avif=1", nullptr, T::Avif, 1, kNone},
    {"--avif=0", nullptr, T::Avif, kNone, kNone},
    {"--parfetch=0", nullptr, T::Prefetch, kNone, kNone},
    {"--parfetch=17", nullptr, T::Prefetch, kNone, kNone},
    {"--parfetch=16", nullptr, T::Prefetch, 16, kNone},
    {"--parfetchlog=x", nullptr, T::PrefetchDebug, 1, kNone},
    {"--netz-atem=0", nullptr, T::NetBreath, 0, kNone},
    {"--fdpoll=0", nullptr, T::NetWakeFd, 0, kNone},
    {"--h264thr=0", nullptr, T::H264Threads, kNone, kNone},
    {"--h264thr=0", nullptr, T::MseMaxPx, 1, kNone},
    {"--vdecthr=0", nullptr, T::PlayerThreads, kNone, kNone},
    {"--vdecthr=0", nullptr, T::H264Threads, 1, kNone},
    {"--vdecthr=0", nullptr, T::MseMaxPx, 0, kNone},
    {"--svglazy=0", nullptr, T::SvgLazy, 0, kNone},
    {"--svgtarget=0", nullptr, T::SvgTarget, 0, kNone},
    {"--jpglazy=0", nullptr, T::JpegLazy, 0, kNone},
    {"--robs=0", nullptr, T::Robs, 0, kNone},
    // Page pump, input and window drags.
    {"--sprung=300", nullptr, T::JumpTo, 300, kNone},
    {"--dragmode=0", nullptr, T::DragAware, 0, kNone},
    {"--modburst=3", nullptr, T::ModBurst, 3, kNone},
    {"--dragbreath=0", nullptr, T::DragBreath, 0, kNone},
    {"--dragbreath=1", nullptr, T::DragBreath, 1, kNone},
    {"--dragbreath=x", nullptr, T::DragBreath, kNone, kNone},
    {"--pumpforce=0", nullptr, T::PumpForce, 0, kNone},
    {"--breathrow=0", nullptr, T::BreathRow, 0, kNone},
    {"--breathrow=1", nullptr, T::BreathRow, kNone, kNone},
    {"--dirtykeep=0", nullptr, T::KeepDirty, 0, kNone},
    {"--fakedrag=5", nullptr, T::FakeDrag, 5000, kNone},
    {"--vorrang=0", nullptr, T::Vorrang, 0, kNone},
    {"--fieldfast=0", nullptr, T::FieldFast, 0, kNone},
    {"--echo=0", nullptr, T::Echo, 0, kNone},
    {"--fllean=0", nullptr, T::GeoFlushFull, 1, kNone},
    {"--fllean=2", nullptr, T::GeoFlushFull, kNone, kNone},
    {"--entblenden=2", nullptr, T::Unfade, 1, kNone},
    {"--entblenden=0", nullptr, T::Unfade, kNone, kNone},
    {"--ladeluecke=0", nullptr, T::TailPaint, 1, kNone},
    {"--ladeuhr=x", nullptr, T::PumpFixedStep, 1, kNone},
    {"--scheibenuhr=0", nullptr, T::PaintTimerOff, 1, kNone},
    {"--jsaft=0", nullptr, T::JsAfterAlways, 1, kNone},
    {"--jsaft=1", nullptr, T::JsAfterAlways, kNone, kNone},
    // Style, layout, page update and painting.
    {"--fssig=0", nullptr, T::FontsetFresh, 1, kNone},
    {"--fssig=1", nullptr, T::FontsetFresh, kNone, kNone},
    {"--ifc=1", nullptr, T::Ifc, 1, 0},
    {"--ifc=0", nullptr, T::Ifc, 0, 0},
    {"--ifc-check=1", nullptr, T::Ifc, 1, 1},
    {"--inkrementell=0", nullptr, T::Incremental, 0, kNone},
    {"--rohwerte=1", nullptr, T::RawValues, 1, kNone},
    {"--rohwerte=0", nullptr, T::RawValues, kNone, kNone},
    {"--selindex=0", nullptr, T::SelIndex, 0, kNone},
    {"--selindex=1", nullptr, T::SelIndex, kNone, kNone},
    {"--selprobe=y", nullptr, T::SelProbe, 1, kNone},
    {"--selprobe=0", nullptr, T::SelProbe, kNone, kNone},
    {"--postdefer=0", nullptr, T::PostDefer, 0, kNone},
    {"--upddbg=2", nullptr, T::UpdDbg, 2, kNone},
    {"--upddbg=x", nullptr, T::UpdDbg, 1, kNone},
    {"--shallow=0", nullptr, T::ShallowOff, 1, kNone},
    {"--shallow=1", nullptr, T::ShallowOff, 0, kNone},
    {"--sheetdelta=0", nullptr, T::SheetDelta, 0, kNone},
    {"--sheetearly=1", nullptr, T::SheetEarly, 1, kNone},
    {"--sdanc=0", nullptr, T::SheetDeltaAnc, 0, kNone},
    {"--gridtext=0", nullptr, T::GridText, 0, kNone},
    {"--gridskip=0", nullptr, T::GridSkip, 0, kNone},
    {"--cqdbg=37", nullptr, T::CqDbg, 37, kNone},
    {"--cqdbg=", nullptr, T::CqDbg, kNone, kNone},
    {"--casc=2", nullptr, T::CascVerify, 1, kNone},
    {"--casc=2", nullptr, T::CascReuse, kNone, kNone},
    {"--casc=0", nullptr, T::CascReuse, 0, kNone},
    {"--casc=0", nullptr, T::CascVerify, kNone, kNone},
    {"--grund1=0", nullptr, T::ReasonOnce, 0, kNone},
    {"--lutcache=0", nullptr, T::LutCache, 0, kNone},
    {"--zuschnitt=0", nullptr, T::Crop, 0, kNone},
    {"--inscache=0", nullptr, T::InsetCache, 0, kNone},
    {"--gradopq=0", nullptr, T::GradOpq, 0, kNone},
    {"--gradrows=5", nullptr, T::GradRows, 5, kNone},
    {"--gradrows= ", nullptr, T::GradRows, kNone, kNone},
    {"--grcregion=0", nullptr, T::GrcRegion, 0, kNone},
    {"--dmgx=3", nullptr, T::DamageMode, 3, kNone},
    {"--dmgx=7", nullptr, T::DamageMode, kNone, kNone},
    {"--dmgts=0", nullptr, T::DmgTscale, 0, kNone},
    {"--dmgts=1", nullptr, T::DmgTscale, 1, kNone},
    {"--bdrtm=1", nullptr, T::BdrTm, 1, kNone},
    {"--bdrtm=5", nullptr, T::BdrTm, kNone, kNone},
    // Diagnostics, window and shell.
    {"--halde=0", nullptr, T::ReportHeap, 0, kNone},
    {"--pruefsumme=0", nullptr, T::LoadChecksum, 0, kNone},
    {"--zlrow=x", nullptr, T::RowChecksums, 1, kNone},
    {"--zlrow=0", nullptr, T::RowChecksums, kNone, kNone},
    {"--spurzeit=1", nullptr, T::TraceTimes, 1, kNone},
    {"--zeit=0", nullptr, T::ReportTiming, 1, kNone},
    {"--ruhezeit=1500", nullptr, T::RestQuit, 1500, kNone},
    {"--ruhezeit=1x5", nullptr, T::RestQuit, 15, kNone},
    {"--sperre=60", nullptr, T::LockAfter, 60, kNone},
    {"--sperre=12345678901", nullptr, T::LockAfter, 123456789, kNone},
    {"--gift=0", nullptr, T::Poison, 1, kNone},
    {"--gift=", nullptr, T::Poison, kNone, kNone},
    {"--laut=0", nullptr, T::Verbose, 1, kNone},
    {"--laut=7", nullptr, T::Verbose, 2, kNone},
    {"--laut=x", nullptr, T::Verbose, 1, kNone},
    {"--caretblink=0", nullptr, T::CaretBlink, 0, kNone},
};

TEST_F(TuningTest, EveryOptionFormDefaultAndLimit) {
  for (const Row& r : kRows) {
    int32_t status = r.arg2 != nullptr ? run_blocks({r.arg1, r.arg2}) : run_blocks({r.arg1});
    std::string what = std::string(r.arg1) + (r.arg2 != nullptr ? std::string(" ") + r.arg2 : "");
    EXPECT_EQ(status, 0) << what;
    const Call* c = last(r.target);
    if (r.a == kNone) {
      EXPECT_EQ(c, nullptr) << what;
      continue;
    }
    ASSERT_NE(c, nullptr) << what;
    EXPECT_EQ(c->a, r.a) << what;
    if (r.b != kNone) {
      EXPECT_EQ(c->b, r.b) << what;
    }
  }
}

TEST_F(TuningTest, FixedRowsGapReadsLeadingDigits) {
  struct {
    const char* arg;
    bool hit;
    double gap;
  } cases[] = {
      {"--fxgap=12.5", true, 12.0}, {"--fxgap=300", true, 300.0}, {"--fxgap=.5", false, 0},
      {"--fxgap=x5", false, 0},     {"--fxgap=", false, 0},
  };
  for (const auto& k : cases) {
    run_blocks({k.arg});
    const Call* c = last(T::FixedRowsGap);
    ASSERT_EQ(c != nullptr, k.hit) << k.arg;
    if (k.hit) {
      EXPECT_EQ(c->d, k.gap) << k.arg;
    }
  }
}

TEST_F(TuningTest, WithoutOptionsOnlyTheStartUpStepsRun) {
  EXPECT_EQ(run_blocks({}), 0);
  // The steps that run without options, with their default values.
  ASSERT_NE(last(T::LiveDoc), nullptr);
  EXPECT_EQ(last(T::MachineSlice)->a, 8000);
  EXPECT_EQ(last(T::MachineRunBudget)->a, 400000000);
  EXPECT_EQ(last(T::GcGrow)->a, 200);
  EXPECT_EQ(last(T::GcGrow)->b, 640);
  EXPECT_EQ(last(T::Prefetch)->a, 4);
  EXPECT_EQ(last(T::GcTimeBudget)->a, 10000);
  EXPECT_EQ(last(T::WslowPct)->a, 123);
  EXPECT_EQ(last(T::MseMaxPx)->a, 1);
  EXPECT_EQ(last(T::Ifc)->a, 1);
  EXPECT_EQ(last(T::Ifc)->b, 0);
  EXPECT_EQ(count(T::Window), 1);
  // Nothing else: no option's own target is called.
  for (T t : {T::PainterCoreStore, T::SelSlow, T::JsOn, T::PumpWall, T::Verbose, T::Poison,
              T::CqDbg, T::GeoMode, T::BcMask, T::Probe, T::ExtraPrelude, T::FramePrelude})
    EXPECT_EQ(last(t), nullptr);
}

TEST_F(TuningTest, SliceModeThatFailsAppliesNoDepthOrBudget) {
  slice_answer = 0;
  run_blocks({});
  EXPECT_EQ(count(T::MachineSlice), 1);
  EXPECT_EQ(last(T::MachineDepth), nullptr);
  EXPECT_EQ(last(T::MachineRunBudget), nullptr);
  EXPECT_NE(last(T::LoadCell), nullptr);
}

TEST_F(TuningTest, WindowThatCannotOpenEndsWith95BeforeLaterOptions) {
  window_answer = 0;
  EXPECT_EQ(run_blocks({"--sperre=5", "--laut=2"}), 95);
  EXPECT_EQ(last(T::LockAfter)->a, 5);
  EXPECT_EQ(last(T::Verbose), nullptr);
}

TEST_F(TuningTest, ProbeAndPreludeFilesAreReadWhole) {
  char probe[] = "/tmp/tuning_probe_XXXXXX";
  int fd = mkstemp(probe);
  ASSERT_GE(fd, 0);
  const char text[] = "console.log(1)";
  ASSERT_EQ(write(fd, text, sizeof(text) - 1), static_cast<ssize_t>(sizeof(text) - 1));
  close(fd);
  std::string a1 = std::string("--jsprobe-live=") + probe;
  std::string a2 = std::string("--jsvor=") + probe;
  run_blocks({a1.c_str(), a2.c_str()});
  const Call* p = last(T::Probe);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->p), p->n), text);
  EXPECT_NE(last(T::ExtraPrelude), nullptr);
  unlink(probe);
  // A prelude file that cannot be read leaves the prelude alone.
  run_blocks({"--jsvor=/nonexistent/prelude.js"});
  EXPECT_EQ(last(T::ExtraPrelude), nullptr);
}

TEST_F(TuningTest, PathOptionsPassTheValueBytes) {
  run_blocks({"--netlog=/tmp/net.log", "--dragtrace=/tmp/drag", "--blockade-spur=/tmp/bl"});
  struct {
    T target;
    const char* text;
  } cases[] = {
      {T::NetLog, "/tmp/net.log"}, {T::DragTrace, "/tmp/drag"}, {T::BlockadeTrace, "/tmp/bl"}};
  for (const auto& k : cases) {
    const Call* c = last(k.target);
    ASSERT_NE(c, nullptr) << k.text;
    EXPECT_STREQ(texts[c - calls], k.text);
  }
  run_blocks({"--netlog=", "--dragtrace="});
  EXPECT_EQ(last(T::NetLog), nullptr);
  EXPECT_EQ(last(T::DragTrace), nullptr);
}

// The block's effects through the real setters.
TEST_F(TuningTest, FirstBlockSetsTheOwnersSwitches) {
  tavrel_app::tuning_reset();
  const char* argv[] = {"tavrel",         "--lcache=3",  "--fxgap=12.5", "--js=0",
                        "--geo=2",        "--pumpwc=0",  "--wslow=150",  "--animshare=40",
                        "--animsmall=33", "--restbig=0", "--faser=1"};
  rt::ArgBlock* block = rt::arg_block_new(11, const_cast<char**>(argv), nullptr);
  uint64_t cell = 7;
  tavrel_app::TuningCtx ctx{};
  ctx.args = block;
  ctx.load_cell = &cell;
  tavrel_app::tuning_first_block(&ctx);
  rt::arg_block_free(block);
  const tavrel_app::ShellTuning& s = tavrel_app::shell_tuning;
  EXPECT_EQ(painter::fx_switches.lcache, 3);
  EXPECT_EQ(tavrel_app::app.fxgap, 12.0);
  EXPECT_EQ(tavrel_app::app.js_on, 0);
  EXPECT_EQ(s.parse_scripting, 0);
  EXPECT_EQ(s.geo_mode, 2u);
  ASSERT_NE(s.live_doc, nullptr);
  EXPECT_EQ(domjs::binding_switches.geo_mode, 1);
  EXPECT_EQ(s.pump_wall_us, 1500000u);
  EXPECT_EQ(s.wslow_pct, 150u);
  // The animation budget's own limits: shares outside 1..32 and small shares
  // above 32 are not taken.
  EXPECT_EQ(animbudget::budget_settings.share, 4u);
  EXPECT_EQ(animbudget::budget_settings.small_share, 0u);
  EXPECT_EQ(s.rest_share_big, 0u);
  EXPECT_EQ(s.rest_share, 9u);
  EXPECT_EQ(cell, 0u);
  tavrel_app::app.js_on = 1;
  tavrel_app::app.fxgap = 160.0;
}

TEST_F(TuningTest, BreathingOffHoldsWhenAHookIsInstalledLater) {
  const char* argv[] = {"tavrel", "--cssatem=0"};
  rt::ArgBlock* block = rt::arg_block_new(2, const_cast<char**>(argv), nullptr);
  tavrel_app::TuningCtx ctx{};
  ctx.args = block;
  tavrel_app::tuning_first_block(&ctx);
  rt::arg_block_free(block);
  cascade::cascade_breath_set([]() {});
  EXPECT_EQ(cascade::breath_state.breath_hook, nullptr);
  page::page_breath_set([]() {});
  EXPECT_EQ(cascade::breath_state.breath_hook, nullptr);
  page::page_breath_set(nullptr);
}

TEST_F(TuningTest, MediaSourceLimitFollowsTheVideoThread) {
  mselimit::maxpx_set(false);
  EXPECT_EQ(mselimit::maxpx(), 12297600u);
  mselimit::maxpx_set(true);
  EXPECT_EQ(mselimit::maxpx(), 27648000u);
}

class TuningWindowTest : public w32test::Headless {};

// The second block through the real setters, with the main window opened on
// the headless host.
TEST_F(TuningWindowTest, SecondBlockOpensTheWindowAndSetsTheOwnersSwitches) {
  tavrel_app::tuning_reset();
  const char* argv[] = {"tavrel",      "--laut=7",     "--sperre=60",   "--gift=0",
                        "--dmgx=2",    "--casc=2",     "--vdecthr=0",   "--ruhezeit=1500",
                        "--gcgrow=50", "--sprung=300", "--dragbreath=0"};
  rt::ArgBlock* block = rt::arg_block_new(11, const_cast<char**>(argv), nullptr);
  auto* win = static_cast<window::Surface*>(calloc(1, sizeof(window::Surface)));
  tavrel_app::TuningCtx ctx{};
  ctx.args = block;
  ctx.window = win;
  EXPECT_EQ(tavrel_app::tuning_second_block(&ctx), 0);
  rt::arg_block_free(block);
  const tavrel_app::ShellTuning& s = tavrel_app::shell_tuning;
  EXPECT_EQ(tavrel_app::app.laut, 2u);
  EXPECT_EQ(s.lock_after_s, 60u);
  EXPECT_EQ(s.rest_quit_ms, 1500u);
  EXPECT_EQ(s.jump_to, 300);
  EXPECT_EQ(s.pump_drag_breath, 0u);
  EXPECT_EQ(s.pump_force, 1u);
  EXPECT_EQ(tavrel_app::app.damage_mode, 2);
  EXPECT_TRUE(page::update_switches.casc_reuse);
  EXPECT_TRUE(page::update_switches.casc_verify);
  EXPECT_EQ(mselimit::maxpx(), 12297600u);
  EXPECT_EQ(player::pl_threads_on(), 0u);
  EXPECT_EQ(h264::h264_threads_on(), 1u);
  EXPECT_EQ(rt::gc_time_budget(), 10000u);
  EXPECT_EQ(interp::interp_switches.gc_grow, 50u);
  EXPECT_EQ(interp::interp_switches.gc_gmax, 256u);
  window::close_window(win);
  free(win);
  tavrel_app::app_reset();
  tavrel_app::tuning_reset();
}

TEST(TuningValues, DigitReaders) {
  auto u = [](const char* s) { return reinterpret_cast<const uint8_t*>(s); };
  EXPECT_EQ(tavrel_app::digits_of(u("99999999999999999999999")), ~0ull);
  EXPECT_EQ(tavrel_app::digits_capped(u("999999999999")), 999999999u);
  EXPECT_EQ(tavrel_app::digits_any(u("1:")), 20u);  // ':' is one past '9'
  // Bytes below '0' and overlong values wrap without failing.
  tavrel_app::digits_any(u("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"));
  EXPECT_EQ(tavrel_app::times_sat(~0ull / 10, 1000), ~0ull);
}

}  // namespace
