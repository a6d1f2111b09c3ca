// The runtime's generic containers on the collected heap: the slot array
// GcSlots, the growable vector GcVec and the hash map GcMap.
#pragma once

#include <cstdint>

#include "lib/gc/heap.h"

namespace rt {

// Slot array: a 32-byte head, then `cap` rows of (desc & 0xFF) words.
// Descriptor bits 0-7: words per row; bits 8+: mask of the traced words in
// a row (0x101 = one traced word, 1 = one untraced word).
struct GcSlots {
  uint64_t length;  // vector: elements in use; map: rows (its capacity)
  uint64_t desc;
  uint64_t unused;
  uint64_t cap;      // row count
  uint64_t words[];  // rows from byte 0x20
};
static_assert(sizeof(GcSlots) == 0x20);

inline constexpr uint64_t kDescTraced = 0x101;
inline constexpr uint64_t kDescRaw = 1;

// A fresh slot array with every slot and the length 0; status 0 ok, 1 out
// of memory (then slots is null).
struct SlotsResult {
  uint32_t status;
  GcSlots* slots;
};
SlotsResult gcslots_new(uint64_t count, uint64_t desc);
// Address of row i.
inline uint64_t* gcslots_addr(GcSlots* s, uint64_t i) {
  return s->words + i * (s->desc & 0xFF);
}

// Vector record (type 124): word 0 the slot array (null until the first
// element), word 1 the descriptor. Length = the slot array's length word.
struct GcVec {
  gc::Field<GcSlots> slots;
  uint64_t desc;
};
static_assert(sizeof(GcVec) == 16);

struct VecResult {
  uint32_t status;  // 0 ok, 1 out of memory
  GcVec* vec;
};
struct AppendResult {
  uint32_t status;  // 0 ok, 1 out of memory (the vector is unchanged)
  bool ok;          // true whenever status is 0
};

// Operations that change a vector or map end the process with a panic when
// given null (a maker's failure status was ignored); readers treat null as
// empty.
VecResult gcvec_new();      // traced references
VecResult gcvec_new_raw();  // untraced words
// Appends one word: capacity 8 first, then doubling (a new slot array, the
// elements copied). Stores through the barrier for traced vectors.
AppendResult gcvec_append_raw(GcVec* v, uint64_t word);
// Makes room for n elements without growing again; the caller sets the
// length itself. The collector traces only the rows below the length, so a
// caller that stores references past it raises the length before its next
// allocation.
uint32_t gcvec_slot(GcVec* v, uint64_t n);
// Stores at an existing index; false and no store when i >= length.
bool gcvec_set_raw(GcVec* v, uint64_t i, uint64_t word);
// Length 0, the used slots zeroed, storage kept.
void gcvec_clear(GcVec* v);
// Removes element i, moving the later ones down and clearing the freed last
// slot; false when i >= length.
bool gcvec_remove(GcVec* v, uint64_t i);
// Inserts at index 0, moving every element up; status as append.
AppendResult gcvec_insert_front(GcVec* v, uint64_t word);
// Element count; 0 for a null vector or one without a slot array.
inline uint64_t gcvec_length(const GcVec* v) {
  return (v == nullptr || v->slots.ptr == nullptr) ? 0 : v->slots.ptr->length;
}
// Word i, 0 when i >= length.
inline uint64_t gcvec_read_raw(const GcVec* v, uint64_t i) {
  return i < gcvec_length(v) ? v->slots.ptr->words[i] : 0;
}
// Address of the vector's element storage (null without a slot array).
inline uint64_t* gcslots_addr(GcVec* v) {
  return v->slots.ptr == nullptr ? nullptr : v->slots.ptr->words;
}
// Typed reads for vectors of records.
template <typename T>
inline T* gcvec_read(const GcVec* v, uint64_t i) {
  return reinterpret_cast<T*>(gcvec_read_raw(v, i));
}

// Hash map of words: word 0 the slot array (null until the first insert),
// word 1 the live count, word 2 the tombstone count, word 3 the descriptor.
// Rows are (key, value); key 0 = empty, key 1 = deleted. Keys compare by
// identity. First capacity 8; grown when live + deleted would pass three
// quarters of the capacity.
struct GcMap {
  gc::Field<GcSlots> slots;
  uint64_t live;
  uint64_t tombstones;
  uint64_t desc;
};
static_assert(sizeof(GcMap) == 32);

struct MapResult {
  uint32_t status;
  GcMap* map;
};
struct SetResult {
  uint32_t status;  // 0 ok, 1 out of memory
  bool stored;      // false for the refused keys 0 and 1
};

uint64_t gcmap_hash(uint64_t k);
MapResult gcmap_new(bool keys_traced, bool values_traced);
SetResult gcmap_set(GcMap* m, uint64_t key, uint64_t value);
uint64_t gcmap_get(const GcMap* m, uint64_t key, uint64_t dflt);
bool gcmap_has(const GcMap* m, uint64_t key);
bool gcmap_remove(GcMap* m, uint64_t key);
// Replaces the slot array with n rows (a power of two) and re-inserts every
// live key, dropping tombstones.
uint32_t gcmap_grow(GcMap* m, uint64_t n);
// Iteration in slot order over raw row indexes below the capacity.
inline uint64_t gcmap_capacity(const GcMap* m) {
  return (m == nullptr || m->slots.ptr == nullptr) ? 0 : m->slots.ptr->cap;
}
bool gcmap_slot_used(const GcMap* m, uint64_t i);
uint64_t gcmap_slot_key(const GcMap* m, uint64_t i);
uint64_t gcmap_slot_value(const GcMap* m, uint64_t i);

}  // namespace rt
