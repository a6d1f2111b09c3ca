// The table of measured query containers: after each layout the page
// records every query container (its element, container type, inline and
// block size and up to two names) in one half of a double-buffered table;
// the settle test compares the halves to decide whether the page must be
// built again, and the container lookup finds an element's nearest
// container for @container rules and container-relative units. Also the
// element being styled, the counters of container rules and units, and the
// debug switches. Main thread only.
#pragma once

#include <cstdint>

#include "dom/node/node.h"

namespace container {

// Table geometry: two halves of 4096 slots of six words.
inline constexpr uint64_t kSlots = 4096;
inline constexpr uint64_t kSlotWords = 6;
inline constexpr uint64_t kTableBytes = 2 * kSlots * kSlotWords * 8;  // 393,216
// Slot words.
enum SlotWord : uint64_t { kElem = 0, kInline = 1, kBlock = 2, kCtype = 3, kName1 = 4, kName2 = 5 };

// Debug switches (option --cqdbg=).
enum DebugBit : uint64_t {
  kDbgNoRebuild = 1,
  kDbgRulesOff = 2,
  kDbgUnitsViewport = 4,
  kDbgIncremental = 16,
  kDbgNoContain = 32,
  kDbgNoMeasureAfterUpdate = 64,
};

struct ContainerState {
  uint64_t rule_count;
  uint64_t unit_count;
  uint64_t* meas_table;  // page-heap block of kTableBytes, or null
  uint64_t cur_half;
  uint64_t rebuild;
  uint64_t debug_bits;
};
extern ContainerState cq_state;

// ---- State ----
void cq_elem_set(node::Node* element);
node::Node* cq_elem_get();
void cq_fresh_set(bool flag);
bool cq_fresh();
void cq_dbg_set(uint64_t bits);
bool cq_dbg(uint64_t mask);
void cq_note_rule();
void cq_note_unit();
uint64_t cq_unit_count();
bool cq_units_seen();
bool cq_on();
// Counters, the element being styled and the table back to their start.
void cq_table_reset();

// ---- Measurement table ----
void cq_meas_begin();
void cq_meas_add(node::Node* element, uint32_t ctype, double inline_size, double block_size,
                 uint64_t name1, uint64_t name2);
bool cq_settle();
bool cq_find_container(const node::Node* element, uint64_t name_hash, bool need_size, double* out_w,
                       double* out_b);

}  // namespace container
