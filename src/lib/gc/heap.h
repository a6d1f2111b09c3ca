// The collected heap: record headers, the type table, allocation, the checked
// cast, the write barrier, roots and the collector.
//
// Rules for code that holds collected references:
//  - A reference may live only in locals of the main thread (stack or
//    registers), traced fields of collected records, traced GcVec/GcMap
//    slots, and registered root ranges. Never in std containers, malloc or
//    new memory, page-heap blocks, thread_local, unregistered statics, or
//    test-fixture members.
//  - Every store of a reference into a collected record or slot array goes
//    through the write barrier: declare reference fields as gc::Field<T>
//    (assignment runs the barrier) or call gc_barrier explicitly.
//  - Records are zero-filled aggregates with trivial construction; nothing
//    is ever freed explicitly, no destructor runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "lib/gc/type_ids.h"

namespace rt {

// The 16 bytes in front of every record's payload.
struct GcHeader {
  uint32_t type;   // record type id (0 = free block)
  uint32_t flags;  // mark bits and the collector's flag word
  uint64_t serial; // allocation serial number
};
static_assert(sizeof(GcHeader) == 16);

inline GcHeader* gc_header(const void* payload) {
  return reinterpret_cast<GcHeader*>(reinterpret_cast<uintptr_t>(payload) - sizeof(GcHeader));
}

// One entry of the type table.
struct GcTypeInfo {
  const char* name;        // NUL-terminated
  uint32_t size;           // declared payload size in bytes
  uint32_t parent;         // parent type id, 0 for none
  uint32_t n_traced;       // number of traced reference fields
  const uint16_t* traced;  // payload offsets of the traced fields
};

// Enters a record type into the type table. Called from static
// initialisers (before gc_init) or at start-up; registering the same id
// twice with a different name ends the process with a panic.
void gc_type_register(uint32_t id, const char* name, uint32_t size, uint32_t parent,
                      const uint16_t* traced, uint32_t n_traced);
// The entry of a type, or null for id 0, ids past the table, or ids never
// registered.
const GcTypeInfo* gc_type_info(uint32_t id);
uint32_t gc_klassen_n();

// Starts the heap; records the main thread's stack bottom. Safe to call
// more than once. A process whose heap cannot start exits with code 90.
void gc_init();

// A new zero-filled record of the type with the given payload size, or
// null when the heap is exhausted. May run the collector first.
void* gc_alloc_raw(uint32_t type, uint64_t size);

// Typed convenience: a zeroed T registered under `type`.
template <typename T>
inline T* gc_new(uint32_t type) {
  return static_cast<T*>(gc_alloc_raw(type, sizeof(T)));
}

// The record when its type is `type` or descends from it (parent chain of
// at most 64 steps), else null. Null for null. Odd words are never records.
void* gc_as_raw(const void* value, uint32_t type);

// Write barrier. Every store of a reference into a collected record or a
// traced slot goes through gc_barrier (or gc::Field). The slow half shades
// the stored value while the collector marks.
void gc_barrier_slow(void* slot, const void* value);

// The collector's state record: words that other layers (and later,
// generated code) read and write directly.
struct GcState {
  uint64_t trigger;             // bytes that may be allocated before a cycle starts
  uint64_t bytes_since_cycle;   // allocated since the last cycle ended
  uint64_t survivors;           // live bytes found by the last completed cycle
  uint64_t collections;         // completed cycles (epoch of raw addresses)
  uint64_t full_runs;           // completed full collections
  uint64_t total_bytes;         // bytes allocated since start; only grows
  uint64_t heap_bytes;          // bytes of chunks held
  uint64_t live_bytes;          // published at the end of each cycle
  uint64_t live_objects;
  uint64_t serial;              // allocation serial counter
  uint64_t alloc_count;         // allocations since start
  uint64_t pause_ns_total;
  uint64_t pause_ns_max;
  uint64_t pause_ns_last;
  uint64_t stress_every;        // collect every N allocations (0 = off)
  uint64_t stress_countdown;
  uint64_t fail_countdown;      // gc_fail_after: allocations until the heap fails (0 = off)
  uint64_t reserved0[1];
  uint64_t store_count;         // at byte 0x90: barrier stores
  uint64_t reserved1[21];
  uint64_t marking;             // at byte 0x140: non-zero while marking
  uint64_t reserved2[23];
};
static_assert(offsetof(GcState, store_count) == 0x90);
static_assert(offsetof(GcState, marking) == 0x140);

extern GcState gc_state;

// Inline half of the barrier: `*slot = value`, count the store, and shade
// the value while the collector marks.
inline void gc_barrier(void* slot, const void* value) {
  *static_cast<const void**>(slot) = value;
  ++gc_state.store_count;
  if (gc_state.marking != 0) gc_barrier_slow(slot, value);
}

// Root ranges outside the collected heap: every word in them keeps its
// record alive. False (nothing recorded) for a null address or length, or
// when the root table is full.
bool gc_root_register(const void* address, uint64_t bytes);
void gc_root_unregister(const void* address);
// Makes the collector scan the current thread's stack from the stack
// pointer up to `bottom` from now on; returns the previous bottom.
void* gc_bottom_swap(void* bottom);

// Runs a full stop-the-world collection now.
void gc_collect();
uint64_t gc_total_bytes();
uint64_t gc_collections();
uint64_t gc_live_bytes();
uint64_t gc_live_objects();
uint64_t gc_heap_bytes();
uint64_t gc_pause_ns_total();
uint64_t gc_pause_ns_max();
void gc_pause_reset();
// The heap limit in bytes of chunks held: an allocation that would pass it
// after a collection gets null. Tests lower it to exercise exhaustion.
uint64_t gc_limit();
void gc_set_limit(uint64_t bytes);
// Test use only: a countdown to a simulated exhausted heap. After
// gc_fail_after(n) with n >= 1, n - 1 more collected allocations succeed;
// the n-th and every one after it answer null (without collecting) until
// gc_fail_after(0) clears the countdown. Lets a test make exactly one
// chosen allocation fail, whatever the heap and the stack hold.
void gc_fail_after(uint64_t n);
// Whether a word points into a live (allocated) record, interior pointers
// included; the payload start of that record, else null.
void* gc_find_record(const void* word);

// Collected byte strings: a record of type kTypeStr holding the length and
// the bytes (NUL-terminated for convenience).
struct GcStr {
  uint64_t len;
  uint8_t bytes[1];  // len bytes, then a 0
};
bool str_eq(const void* a, uint64_t alen, const void* b, uint64_t blen);
GcStr* str_copy(const void* p, uint64_t n);
GcStr* str_concat(const void* a, uint64_t alen, const void* b, uint64_t blen);

}  // namespace rt

namespace gc {

// A traced reference field of a collected record. Assignment runs the write
// barrier; reading is a plain load. Standard layout, one word.
template <typename T>
struct Field {
  T* ptr;
  Field& operator=(T* v) {
    rt::gc_barrier(&ptr, v);
    return *this;
  }
  Field& operator=(const Field& o) {
    rt::gc_barrier(&ptr, o.ptr);
    return *this;
  }
  operator T*() const { return ptr; }
  T* operator->() const { return ptr; }
  T* get() const { return ptr; }
};

// A process-wide reference cell that registers itself as a root. Use it for
// module-level state that holds records.
template <typename T>
struct Global {
  T* ptr = nullptr;
  Global() { rt::gc_root_register(&ptr, sizeof(ptr)); }
  ~Global() { rt::gc_root_unregister(&ptr); }
  Global(const Global&) = delete;
  Global& operator=(T* v) {
    ptr = v;
    return *this;
  }
  operator T*() const { return ptr; }
  T* operator->() const { return ptr; }
};

// Registers record type T under `id` at static-initialisation time:
//   static gc::TypeReg<Chain> reg_chain(gc::kTypeChain, "Chain", 0,
//                                        {offsetof(Chain, next)});
template <typename T>
struct TypeReg {
  uint16_t offs[32];
  TypeReg(uint32_t id, const char* name, uint32_t parent,
          std::initializer_list<size_t> traced = {}) {
    uint32_t n = 0;
    // More than 32 fields are counted but not stored: the register call
    // then refuses the type.
    for (size_t o : traced) {
      if (n < 32) offs[n] = static_cast<uint16_t>(o);
      ++n;
    }
    rt::gc_type_register(id, name, sizeof(T), parent, offs, n);
  }
};

}  // namespace gc
