// Stand-in painter switches (see standin_paint.h).
#include "browser/tuning/standin/standin_paint.h"

namespace painter {

FxSwitches fx_switches = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

void painter_grad_fast(bool on) {
  fx_switches.grad_fast = on ? 1 : 0;
}
void painter_gradscale_set(int32_t v) {
  fx_switches.gradscale = v;
}
void painter_lcache_set(int32_t mode) {
  fx_switches.lcache = mode;
}
void painter_pcache_set(int32_t v) {
  fx_switches.pcache = v;
}
void painter_pcfixed_set(int32_t v) {
  fx_switches.pcfixed = v;
}
void painter_pcpure_set(int32_t v) {
  fx_switches.pcpure = v;
}
void painter_bedge_set(int32_t v) {
  fx_switches.bedge = v;
}
void painter_lcrect_set(int32_t v) {
  fx_switches.lcrect = v;
}
void painter_grc_set(int32_t v) {
  fx_switches.grc = v;
}
void painter_rowfast_set(int32_t v) {
  fx_switches.rowfast = v;
}
void painter_lycfast_set(int32_t v) {
  fx_switches.lycfast = v;
}
void painter_bdrect_set(int32_t v) {
  fx_switches.bdrect = v;
}
void painter_bdedge_set(int32_t v) {
  fx_switches.bdedge = v;
}
void painter_bdclip_set(int32_t v) {
  fx_switches.bdclip = v;
}
void painter_cliprect_set(int32_t v) {
  fx_switches.cliprect = v;
}
void painter_maskfast_set(int32_t v) {
  fx_switches.maskfast = v;
}
void painter_lutcache_set(int32_t v) {
  fx_switches.lutcache = v;
}
void ins_rel_set(int32_t v) {
  fx_switches.ins_rel = v;
}
void painter_gradopq_set(int32_t v) {
  fx_switches.gradopq = v;
}
void painter_gradrows_set(int32_t v) {
  fx_switches.gradrows = v;
}
void painter_grcregion_set(int32_t v) {
  fx_switches.grcregion = v;
}

}  // namespace painter
