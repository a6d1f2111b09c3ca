// Slot arrays, growable vectors and identity hash maps on the collected heap.
#include "lib/gc/vec.h"

#include "lib/gc/rt.h"

namespace rt {

namespace {

constexpr uint64_t kMaxSlotWords = uint64_t{1} << 36;
constexpr uint64_t kFirstCap = 8;

inline bool desc_traced(uint64_t desc) { return (desc >> 8) != 0; }

// Stores one word of a slot array: through the barrier when the array
// holds references.
inline void slot_store(uint64_t* slot, uint64_t word, bool traced) {
  if (traced)
    gc_barrier(slot, reinterpret_cast<const void*>(word));
  else
    *slot = word;
}

// A fresh slot array of `cap` rows holding the first `n` rows of `from`.
GcSlots* slots_regrow(GcSlots* from, uint64_t n, uint64_t cap, uint64_t desc) {
  SlotsResult r = gcslots_new(cap, desc);
  if (r.status != 0) return nullptr;
  if (from != nullptr) {
    uint64_t width = desc & 0xFF;
    bool traced = desc_traced(desc);
    for (uint64_t i = 0; i < n * width; ++i) slot_store(&r.slots->words[i], from->words[i], traced);
    r.slots->length = n;
  }
  return r.slots;
}

// Capacity that holds n elements: 8 first, then doubling. 0 when no slot
// array could be that large.
uint64_t grown_cap(uint64_t cap, uint64_t n) {
  if (cap == 0) cap = kFirstCap;
  while (cap < n) {
    if (cap >= kMaxSlotWords) return 0;
    cap *= 2;
  }
  return cap;
}

// Makes the vector's slot array hold at least n elements. Status 0 or 1.
uint32_t vec_reserve(GcVec* v, uint64_t n) {
  GcSlots* s = v->slots.ptr;
  uint64_t cap = s == nullptr ? 0 : s->cap;
  if (s != nullptr && cap >= n) return 0;
  uint64_t want = grown_cap(cap, n);
  if (want == 0) return 1;
  GcSlots* fresh = slots_regrow(s, s == nullptr ? 0 : s->length, want, v->desc);
  if (fresh == nullptr) return 1;
  v->slots = fresh;
  return 0;
}

VecResult vec_new(uint64_t desc) {
  auto* v = gc_new<GcVec>(gc::kTypeGcVec);
  if (v == nullptr) return VecResult{1, nullptr};
  v->desc = desc;
  return VecResult{0, v};
}

}  // namespace

SlotsResult gcslots_new(uint64_t count, uint64_t desc) {
  uint64_t width = desc & 0xFF;
  if (width == 0) panic("slot array without a row width");
  if (count > kMaxSlotWords / width) return SlotsResult{1, nullptr};
  auto* s = static_cast<GcSlots*>(gc_alloc_raw(gc::kTypeGcSlots, sizeof(GcSlots) + count * width * 8));
  if (s == nullptr) return SlotsResult{1, nullptr};
  s->desc = desc;
  s->cap = count;
  // Flag bit 0x20 marks a slot array traced by its descriptor.
  if (desc_traced(desc)) gc_header(s)->flags |= 0x20;
  return SlotsResult{0, s};
}

// ---------------------------------------------------------------------------
// GcVec
// ---------------------------------------------------------------------------

VecResult gcvec_new() { return vec_new(kDescTraced); }
VecResult gcvec_new_raw() { return vec_new(kDescRaw); }

AppendResult gcvec_append_raw(GcVec* v, uint64_t word) {
  if (v == nullptr) panic("append to a null vector");
  uint64_t len = gcvec_length(v);
  if (vec_reserve(v, len + 1) != 0) return AppendResult{1, false};
  GcSlots* s = v->slots.ptr;
  slot_store(&s->words[len], word, desc_traced(v->desc));
  s->length = len + 1;
  return AppendResult{0, true};
}

uint32_t gcvec_slot(GcVec* v, uint64_t n) {
  if (v == nullptr) panic("slot request on a null vector");
  return vec_reserve(v, n);
}

bool gcvec_set_raw(GcVec* v, uint64_t i, uint64_t word) {
  if (i >= gcvec_length(v)) return false;
  slot_store(&v->slots.ptr->words[i], word, desc_traced(v->desc));
  return true;
}

void gcvec_clear(GcVec* v) {
  if (v == nullptr || v->slots.ptr == nullptr) return;
  GcSlots* s = v->slots.ptr;
  uint64_t n = s->length < s->cap ? s->length : s->cap;
  for (uint64_t i = 0; i < n; ++i) s->words[i] = 0;
  s->length = 0;
}

bool gcvec_remove(GcVec* v, uint64_t i) {
  uint64_t len = gcvec_length(v);
  if (i >= len) return false;
  GcSlots* s = v->slots.ptr;
  bool traced = desc_traced(v->desc);
  for (uint64_t k = i; k + 1 < len; ++k) slot_store(&s->words[k], s->words[k + 1], traced);
  s->words[len - 1] = 0;
  s->length = len - 1;
  return true;
}

AppendResult gcvec_insert_front(GcVec* v, uint64_t word) {
  if (v == nullptr) panic("insert into a null vector");
  uint64_t len = gcvec_length(v);
  if (vec_reserve(v, len + 1) != 0) return AppendResult{1, false};
  GcSlots* s = v->slots.ptr;
  bool traced = desc_traced(v->desc);
  for (uint64_t k = len; k > 0; --k) slot_store(&s->words[k], s->words[k - 1], traced);
  slot_store(&s->words[0], word, traced);
  s->length = len + 1;
  return AppendResult{0, true};
}

// ---------------------------------------------------------------------------
// GcMap
// ---------------------------------------------------------------------------

uint64_t gcmap_hash(uint64_t k) {
  uint64_t h = k ^ (k >> 33);
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  h *= 0xAAAAAAAAAAAAAAABull;
  h ^= h >> 32;
  return h;
}

MapResult gcmap_new(bool keys_traced, bool values_traced) {
  auto* m = gc_new<GcMap>(gc::kTypeGcMap);
  if (m == nullptr) return MapResult{1, nullptr};
  m->desc = 2 | (keys_traced ? 0x100 : 0) | (values_traced ? 0x200 : 0);
  return MapResult{0, m};
}

namespace {

constexpr uint64_t kEmpty = 0;
constexpr uint64_t kDeleted = 1;
// The second-key tag of a traced map key (see the collector's mark_traced).
constexpr uint64_t kBit62 = uint64_t{1} << 62;

// Row of `key`, or cap when absent. Probing stops at an empty row or after
// visiting every row once.
uint64_t map_find(const GcSlots* s, uint64_t key) {
  uint64_t cap = s->cap;
  if (cap == 0) return 0;
  uint64_t mask = cap - 1;
  uint64_t i = gcmap_hash(key) & mask;
  for (uint64_t n = 0; n < cap; ++n, i = (i + 1) & mask) {
    uint64_t k = s->words[2 * i];
    if (k == key) return i;
    if (k == kEmpty) return cap;
  }
  return cap;
}

// Where to insert an absent key: the first tombstone met on the probe, else
// the empty row that ends it; cap when the table has no room.
uint64_t map_insert_row(const GcSlots* s, uint64_t key) {
  uint64_t cap = s->cap;
  uint64_t mask = cap - 1;
  uint64_t i = gcmap_hash(key) & mask;
  for (uint64_t n = 0; n < cap; ++n, i = (i + 1) & mask) {
    uint64_t k = s->words[2 * i];
    if (k == kEmpty || k == kDeleted) return i;
  }
  return cap;
}

inline bool pow2(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

uint32_t gcmap_grow(GcMap* m, uint64_t n) {
  if (m == nullptr) panic("grow of a null map");
  if (!pow2(n) || n < m->live) panic("bad map capacity");
  SlotsResult r = gcslots_new(n, m->desc);
  if (r.status != 0) return 1;
  GcSlots* fresh = r.slots;
  fresh->length = n;
  bool kt = (m->desc & 0x100) != 0;
  bool vt = (m->desc & 0x200) != 0;
  uint64_t live = 0;
  GcSlots* old = m->slots.ptr;
  if (old != nullptr) {
    for (uint64_t i = 0; i < old->cap; ++i) {
      uint64_t k = old->words[2 * i];
      if (k == kEmpty || k == kDeleted) continue;
      uint64_t row = map_insert_row(fresh, k);
      if (row == n) panic("map rehash overflow");
      slot_store(&fresh->words[2 * row], k, kt);
      slot_store(&fresh->words[2 * row + 1], old->words[2 * i + 1], vt);
      ++live;
    }
  }
  m->slots = fresh;
  m->live = live;
  m->tombstones = 0;
  return 0;
}

SetResult gcmap_set(GcMap* m, uint64_t key, uint64_t value) {
  if (m == nullptr) panic("store into a null map");
  if (key == kEmpty || key == kDeleted) return SetResult{0, false};
  bool kt = (m->desc & 0x100) != 0;
  bool vt = (m->desc & 0x200) != 0;
  // A traced key or value may reach this call only in a form that the stack
  // scan does not take for a reference (a key with bit 62 set). Growing the
  // table allocates, so may collect: the plain addresses stay in this frame
  // until both words are stored.
  const volatile uint64_t held[2] = {kt ? key & ~kBit62 : 0, vt ? value & ~kBit62 : 0};
  if (m->slots.ptr == nullptr && gcmap_grow(m, kFirstCap) != 0) return SetResult{1, false};
  GcSlots* s = m->slots.ptr;
  uint64_t row = map_find(s, key);
  if (row < s->cap) {
    slot_store(&s->words[2 * row + 1], value, vt);
    return SetResult{0, true};
  }
  row = map_insert_row(s, key);
  bool reuse = row < s->cap && s->words[2 * row] == kDeleted;
  if (!reuse && (m->live + m->tombstones + 1) * 4 > s->cap * 3) {
    uint64_t cap = s->cap;
    uint64_t want = (m->live + 1 > cap / 2) ? 2 * cap : cap;
    if (gcmap_grow(m, want) != 0) return SetResult{1, false};
    s = m->slots.ptr;
    row = map_insert_row(s, key);
  }
  if (row >= s->cap) panic("map without a free row");
  if (s->words[2 * row] == kDeleted && m->tombstones > 0) --m->tombstones;
  slot_store(&s->words[2 * row], key, kt);
  slot_store(&s->words[2 * row + 1], value, vt);
  ++m->live;
  (void)held[0];
  return SetResult{0, true};
}

uint64_t gcmap_get(const GcMap* m, uint64_t key, uint64_t dflt) {
  if (m == nullptr || m->slots.ptr == nullptr || key == kEmpty || key == kDeleted) return dflt;
  const GcSlots* s = m->slots.ptr;
  uint64_t row = map_find(s, key);
  return row < s->cap ? s->words[2 * row + 1] : dflt;
}

bool gcmap_has(const GcMap* m, uint64_t key) {
  if (m == nullptr || m->slots.ptr == nullptr || key == kEmpty || key == kDeleted) return false;
  return map_find(m->slots.ptr, key) < m->slots.ptr->cap;
}

bool gcmap_remove(GcMap* m, uint64_t key) {
  if (m == nullptr || m->slots.ptr == nullptr || key == kEmpty || key == kDeleted) return false;
  GcSlots* s = m->slots.ptr;
  uint64_t row = map_find(s, key);
  if (row >= s->cap) return false;
  s->words[2 * row] = kDeleted;
  s->words[2 * row + 1] = 0;
  if (m->live > 0) --m->live;
  ++m->tombstones;
  return true;
}

bool gcmap_slot_used(const GcMap* m, uint64_t i) {
  if (i >= gcmap_capacity(m)) return false;
  return m->slots.ptr->words[2 * i] > kDeleted;
}

uint64_t gcmap_slot_key(const GcMap* m, uint64_t i) {
  return i < gcmap_capacity(m) ? m->slots.ptr->words[2 * i] : 0;
}

uint64_t gcmap_slot_value(const GcMap* m, uint64_t i) {
  return i < gcmap_capacity(m) ? m->slots.ptr->words[2 * i + 1] : 0;
}

}  // namespace rt
