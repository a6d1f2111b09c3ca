// Container queries: the CQ record of an @container block, the module state
// (counters, the element being styled, the block being collected, the
// rebuild flag, debug switches), the double-buffered measurement table of
// query containers with the settle test that decides whether the page must
// be built again, and the container lookup used by @container rules and by
// container units. Main thread only.
#pragma once

#include <cstdint>

#include "dom/node/node.h"
#include "css/syntax/parser.h"

namespace cascade {

// One @container block; never changed after it is made. Rules carry the CQ
// of their innermost enclosing block.
struct CQ {
  gc::Field<cv::Cv> prelude;  // the at-rule node; its kids are the prelude
  uint64_t cond_at;           // position among the prelude's kids where the condition starts
  uint64_t name_hash;         // hash of the required container name, 0 for none
  gc::Field<CQ> outer;        // enclosing @container block, null for the outermost
};

}  // namespace cascade

namespace container {

using cascade::CQ;

struct CqResult {
  uint32_t status;  // 0 ok, 1 out of memory
  CQ* value;
};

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
void cq_cur_set(CQ* cq);
CQ* cq_cur_get();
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
void cq_reset();

// ---- Records and names ----
CqResult cq_new(cv::Cv* prelude, uint64_t cond_at, uint64_t name_hash, CQ* outer);
uint64_t cq_name_hash(const node::Chain* name);

// ---- Measurement table ----
bool tab_ensure();
uint64_t* slot_addr(uint64_t half, uint64_t index);
uint64_t rd(const uint64_t* slot, uint64_t word);
void wr(uint64_t* slot, uint64_t word, uint64_t value);
double rdf(const uint64_t* slot, uint64_t word);
void wrf(uint64_t* slot, uint64_t word, double value);
uint64_t hash_of(const node::Node* element);
uint64_t find_slot(uint64_t half, const node::Node* element);
void cq_meas_begin();
void cq_meas_add(node::Node* element, uint32_t ctype, double inline_size, double block_size, uint64_t name1,
                 uint64_t name2);
bool near(double a, double b);
bool cq_settle();
bool cq_find_container(const node::Node* element, uint64_t name_hash, bool need_size, double* out_w,
                       double* out_b);

}  // namespace container

namespace cascade {

// Whether every container level of a rule that carries `cq` holds for the
// element being styled. A null cq holds.
bool cq_rule_ok(const CQ* cq);

}  // namespace cascade
