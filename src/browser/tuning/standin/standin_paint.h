// Stand-in for the switches of the gradient, layer, backdrop and clip-shape
// painters that are not built yet: each switch with its setter, its default
// and a reader. The real painter modules replace this file under the same
// names.
#pragma once

#include <cstdint>

namespace painter {

struct FxSwitches {
  int32_t grad_fast;  // fast gradient span path (1)
  int32_t gradscale;  // scale path of gradients under a uniform scale (1)
  int32_t lcache;     // layer-cache mode 0..3 (1)
  int32_t pcache;     // pass cache, general switch (0)
  int32_t pcfixed;    // pass cache, second switch (1)
  int32_t pcpure;     // (1)
  int32_t bedge;      // edge-strip repaint of layers (1)
  int32_t lcrect;     // layer cache takes every layer (0)
  int32_t grc;        // gradient row cache (1)
  int32_t rowfast;    // row fast path of the exact gradient painters (1)
  int32_t lycfast;    // fast layer compositing (1)
  int32_t bdrect;     // backdrop rectangle blur: 0 off, 1 or 2 box-blur mode (1)
  int32_t bdedge;     // (1)
  int32_t bdclip;     // (1)
  int32_t cliprect;   // rectangle fast path of clip shapes (1)
  int32_t maskfast;   // fast path of gradient masks (1)
  int32_t lutcache;   // gradient colour-table cache (1)
  int32_t ins_rel;    // inset-shadow switch (1)
  int32_t gradopq;    // opaque-gradient path (1)
  int32_t gradrows;   // mode of the gradient row store (1)
  int32_t grcregion;  // region use of the gradient row cache (1)
};
extern FxSwitches fx_switches;

void painter_grad_fast(bool on);
void painter_gradscale_set(int32_t v);
void painter_lcache_set(int32_t mode);
void painter_pcache_set(int32_t v);
void painter_pcfixed_set(int32_t v);
void painter_pcpure_set(int32_t v);
void painter_bedge_set(int32_t v);
void painter_lcrect_set(int32_t v);
void painter_grc_set(int32_t v);
void painter_rowfast_set(int32_t v);
void painter_lycfast_set(int32_t v);
void painter_bdrect_set(int32_t v);
void painter_bdedge_set(int32_t v);
void painter_bdclip_set(int32_t v);
void painter_cliprect_set(int32_t v);
void painter_maskfast_set(int32_t v);
void painter_lutcache_set(int32_t v);
void ins_rel_set(int32_t v);
void painter_gradopq_set(int32_t v);
void painter_gradrows_set(int32_t v);
void painter_grcregion_set(int32_t v);

}  // namespace painter
