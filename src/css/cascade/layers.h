// Cascade layers: the process-wide layer registry that turns @layer names
// (dotted paths, nested blocks, anonymous blocks) into small ids and fixes
// their order, the cascade level word built from origin, importance and
// layer, the byte snapshot of the registry that the per-sheet rule cache
// saves and restores, and the registry signature. Fixed-size storage only:
// nothing here allocates. Main thread only.
#pragma once

#include <cstdint>

#include "css/syntax/parser.h"

namespace cascade {

inline constexpr uint32_t kLayerMax = 64;
inline constexpr uint64_t kLayerPoolBytes = 2048;
inline constexpr uint64_t kLayerPathBytes = 256;
inline constexpr uint64_t kLayerPathLimit = 255;  // bytes ever written into layer_path
// Layer id of rules that rank below every layer (outer-context rules of a
// shadow tree's sheet).
inline constexpr uint32_t kLayerOuter = 0xFFFFFFFEu;

struct LayerRegistry {
  uint32_t layer_current;     // id given to each collected rule; 0 outside any layer
  uint32_t layer_anon_count;  // anonymous @layer blocks met since the last reset
  uint8_t layer_pool[kLayerPoolBytes];
  uint64_t layer_pool_used;
  uint64_t layer_name_off[kLayerMax];
  uint64_t layer_name_len[kLayerMax];
  uint64_t layer_count;
  uint64_t layer_order[kLayerMax];  // layer indexes, lowest priority first
  uint64_t layer_order_len;
  uint8_t layer_path[kLayerPathBytes];
  uint64_t layer_path_len;
};
extern LayerRegistry layer_reg;

void layer_reset();
// Writes the full name of the prelude kids [first, end) after the current
// path into layer_path; *len receives its length. True when an identifier
// was seen. layer_path_len is not changed.
bool layer_path_build(const cv::Cv* at_rule, uint64_t first, uint64_t end, uint64_t* len);
// Registers every name of an @layer statement.
void layer_statement(const cv::Cv* at_rule);
uint32_t layer_anon();
uint32_t layer_name_find(const uint8_t* name, uint64_t length);
uint32_t layer_name_intern(const uint8_t* name, uint64_t length);
uint64_t layer_ord_pos(uint64_t index);
uint32_t layer_rank(uint32_t layer_id);
uint32_t origin_level_layer(uint32_t origin, bool important, uint32_t layer_id);
uint32_t origin_level(uint32_t origin, bool important);

// ---- Snapshot of the registry (3632 bytes, little-endian words) ----
uint64_t layer_snap_bytes();
void snap_put(uint8_t* block, uint64_t offset, uint64_t word);
uint64_t snap_get(const uint8_t* block, uint64_t offset);
void layer_snap_save(uint8_t* block);
void layer_snap_load(const uint8_t* block);

// count << 32 | order length | anonymous count << 48: changes whenever a
// layer is registered or an anonymous block is met.
uint64_t layer_sig();

}  // namespace cascade
