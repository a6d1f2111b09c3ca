// The scratch state and index helpers of the custom-property maps
// (css/cascade/custom_props.cpp), exposed for their tests.
#pragma once

#include <cstdint>

#include "css/cascade/custom_props.h"

namespace cascade {

// Scratch state of the shared map (page thread only).
extern uint32_t vscratch_off;
extern uint64_t* vs_table;  // 16,384 words in the page heap
extern uint64_t vs_epoch;
extern uint32_t vs_abandoned;

inline constexpr uint64_t kVsSlots = 16384;
inline constexpr uint64_t kVsLimit = 6000;
inline constexpr uint64_t kVmIndexFrom = 48;
inline constexpr uint64_t kVsScanUpTo = 12;

// The root block of the scratch path: the scratch map and its companion.
struct VsRoot {
  VarMap* map;
  rt::GcVec* companion;
};

uint64_t vs_slot(uint64_t fp, uint64_t mask);
uint64_t vm_ix_slot(uint64_t fp, uint64_t mask);
int64_t fp_find(const rt::GcVec* fps, uint64_t fp, uint64_t from);
uint32_t vm_ix_build(VarMap* m);
VsRoot* vs_block();

}  // namespace cascade
