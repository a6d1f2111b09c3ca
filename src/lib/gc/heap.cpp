// The collected heap: chunks of equal-sized blocks, large-object mappings,
// the type table, roots and a stop-the-world mark-sweep collector.
//
// Layout. Small records live in 256 KiB chunks aligned to their size; every
// chunk holds blocks of one size class (header included). Records above the
// largest class get a mapping of their own, also aligned to 256 KiB. A
// two-level table keyed by (address >> 18) finds the chunk of any word, so a
// candidate word (interior pointers and low-bit tags included) resolves to
// its block in constant time.
//
// Blocks. A block is a 16-byte GcHeader followed by the payload. A free
// block has type 0 and the next free block of its class in payload word 0.
//
// Collection. Roots are the main thread's stack and registers (scanned
// conservatively) and the registered ranges; records are traced precisely
// from the type table; slot arrays by their descriptor. Marking uses an
// explicit stack; the sweep rebuilds every free list, keeps as many empty
// chunks as the next cycles are likely to fill (reserve_after) and returns
// the rest, and dead large mappings, to the system.
#include "lib/gc/heap.h"

#include <pthread.h>
#include <setjmp.h>

#include "lib/gc/rt.h"
#include "lib/gc/vec.h"

extern char** environ;

namespace rt {

GcState gc_state;

namespace {

// ---------------------------------------------------------------------------
// Constants and small helpers
// ---------------------------------------------------------------------------

constexpr uint64_t kChunkShift = 18;
constexpr uint64_t kChunkSize = uint64_t{1} << kChunkShift;  // 256 KiB
constexpr uint64_t kHeaderSize = sizeof(GcHeader);
constexpr uint32_t kMarkBit = 0x1;
constexpr uint64_t kMaxSmallBlock = 32768;  // largest size class, header included
constexpr uint64_t kMaxPayload = uint64_t{1} << 40;
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kDefaultLimit = uint64_t{8} << 30;
constexpr uint64_t kRootSlots = 4096;
constexpr uint64_t kPoison = 0xDEADBEEFDEADBEEFull;
// Empty chunks the sweeps keep mapped for the next cycle's allocation
// instead of returning them to the system: at least 1 MiB, at most 256 MiB
// (see reserve_after).
constexpr uint64_t kReserveFloor = uint64_t{1} << 20;
constexpr uint64_t kReserveCap = uint64_t{256} << 20;

inline uint64_t now_ns() {
  struct {
    int64_t sec;
    int64_t nsec;
  } ts{0, 0};
  win_syscall(SYS_clock_gettime, 1 /*CLOCK_MONOTONIC*/, reinterpret_cast<uint64_t>(&ts));
  return static_cast<uint64_t>(ts.sec) * 1000000000ull + static_cast<uint64_t>(ts.nsec);
}

inline void zero_words(void* p, uint64_t bytes) {
  __builtin_memset(p, 0, bytes);
}

// ---------------------------------------------------------------------------
// Size classes
// ---------------------------------------------------------------------------

// Block sizes (header included): steps of 16 up to 128, then four steps per
// doubling up to 32 KiB.
constexpr uint32_t kNumClasses = 8 + 4 * 8;  // 32..128 (7) + ... computed below
uint32_t g_class_size[kNumClasses];
uint32_t g_num_classes = 0;
uint8_t g_class_of[kMaxSmallBlock / 16 + 1];  // (block size + 15) / 16 -> class

void init_classes() {
  if (g_num_classes != 0) return;
  uint32_t n = 0;
  for (uint32_t s = 32; s <= 128; s += 16) g_class_size[n++] = s;
  for (uint32_t base = 128; base < kMaxSmallBlock; base *= 2) {
    uint32_t step = base / 4;
    for (uint32_t k = 1; k <= 4; ++k) g_class_size[n++] = base + k * step;
  }
  g_num_classes = n;
  uint32_t c = 0;
  for (uint32_t q = 0; q <= kMaxSmallBlock / 16; ++q) {
    while (g_class_size[c] < q * 16) ++c;
    g_class_of[q] = static_cast<uint8_t>(c);
  }
}

// ---------------------------------------------------------------------------
// Chunks and the chunk table
// ---------------------------------------------------------------------------

struct Chunk {
  uint64_t magic;
  Chunk* next;  // in the class list or the large list
  Chunk* prev;
  uint8_t* first;       // first block
  uint8_t* end;         // end of the last block (large: end of the block)
  uint64_t block_size;  // bytes per block, header included
  uint64_t nblocks;
  uint64_t map_bytes;  // bytes mapped for this chunk
  uint64_t div_mul;    // ceil(2^40 / block_size): offset / size as a multiply
  uint32_t cls;        // size class; kLargeClass for a large record
  uint32_t live;       // blocks found live by the last sweep
};
constexpr uint64_t kChunkMagic = 0x4B4E484356524C54ull;
constexpr uint32_t kLargeClass = 0xFFFFFFFFu;
constexpr uint64_t kChunkHead = (sizeof(Chunk) + 15) & ~uint64_t{15};

// Two-level table from (address >> 18) to the chunk covering it: 47-bit
// addresses give 29 index bits, 14 for the top level and 15 for a leaf.
constexpr uint64_t kTopBits = 14;
constexpr uint64_t kLeafBits = 15;
Chunk** g_top[uint64_t{1} << kTopBits];

inline Chunk* chunk_of(uint64_t addr) {
  uint64_t key = addr >> kChunkShift;
  if (key >> (kTopBits + kLeafBits)) return nullptr;
  Chunk** leaf = g_top[key >> kLeafBits];
  if (leaf == nullptr) return nullptr;
  return leaf[key & ((uint64_t{1} << kLeafBits) - 1)];
}

bool table_set(uint64_t start, uint64_t bytes, Chunk* c) {
  for (uint64_t a = start; a < start + bytes; a += kChunkSize) {
    uint64_t key = a >> kChunkShift;
    if (key >> (kTopBits + kLeafBits)) return false;
    Chunk**& leaf = g_top[key >> kLeafBits];
    if (leaf == nullptr) {
      leaf = static_cast<Chunk**>(heap_alloc(sizeof(Chunk*) << kLeafBits));
      if (leaf == nullptr) return false;
    }
    leaf[key & ((uint64_t{1} << kLeafBits) - 1)] = c;
  }
  return true;
}

// Maps `bytes` (a multiple of the chunk size) aligned to the chunk size.
void* map_aligned(uint64_t bytes) {
  uint64_t want = bytes + kChunkSize;
  auto* raw = static_cast<uint8_t*>(heap_alloc(want));
  if (raw == nullptr) return nullptr;
  uint64_t a = reinterpret_cast<uint64_t>(raw);
  uint64_t start = (a + kChunkSize - 1) & ~(kChunkSize - 1);
  uint64_t head = start - a;
  if (head != 0) heap_free(raw, head);
  uint64_t tail = want - head - bytes;
  if (tail != 0) heap_free(reinterpret_cast<void*>(start + bytes), tail);
  return reinterpret_cast<void*>(start);
}

struct ClassState {
  uint8_t* free;  // head of the free list (payload word 0 links)
  Chunk* chunks;  // every chunk of this class
  Chunk* spare;   // empty chunks of this class kept by the sweeps (linked by `next`)
};
ClassState g_classes[kNumClasses];
Chunk* g_large = nullptr;

// ---------------------------------------------------------------------------
// Type table
// ---------------------------------------------------------------------------

constexpr uint32_t kMaxTraced = 32;
GcTypeInfo g_types[gc::kTypeLimit];
uint16_t g_traced[gc::kTypeLimit][kMaxTraced];
uint32_t g_types_n = 0;
uint32_t g_traced_end[gc::kTypeLimit];  // end of the last traced field
// The complement of the smallest payload a type's record gets (the end of its
// last traced field). Stored complemented so that the zero of an id never
// registered reads as the largest size, which sends it off the allocation
// fast path to the checks of the slow one.
uint64_t g_alloc_floor_not[gc::kTypeLimit];
uint64_t g_type_allocs[gc::kTypeLimit];

bool names_equal(const char* a, const char* b) {
  uint64_t n = c_length(a);
  return n == c_length(b) && mem_eq(a, b, n);
}

// ---------------------------------------------------------------------------
// Roots and thread
// ---------------------------------------------------------------------------

struct RootRange {
  uint64_t start;
  uint64_t bytes;
};
RootRange g_roots[kRootSlots];
uint64_t g_roots_n = 0;

bool g_started = false;
uint64_t g_stack_bottom = 0;
thread_local bool t_heap_thread = false;
uint64_t g_limit = kDefaultLimit;
bool g_collecting = false;
bool g_poisoning = false;  // stress mode: freed blocks are filled with a pattern

void register_runtime_types();

}  // namespace

// ---------------------------------------------------------------------------
// Type table
// ---------------------------------------------------------------------------

void gc_type_register(uint32_t id, const char* name, uint32_t size, uint32_t parent,
                      const uint16_t* traced, uint32_t n_traced) {
  if (id == 0 || id >= gc::kTypeLimit) panic("record type id out of range");
  if (parent >= gc::kTypeLimit) panic("record parent type out of range");
  if (n_traced > kMaxTraced) panic("too many traced fields");
  for (uint32_t i = 0; i < n_traced; ++i)
    if ((traced[i] & 7) != 0 || uint64_t{traced[i]} + 8 > size)
      panic("traced field outside its record");
  GcTypeInfo& t = g_types[id];
  if (t.name != nullptr) {
    if (!names_equal(t.name, name)) panic("record type id registered twice");
  }
  t.name = name;
  t.size = size;
  t.parent = parent;
  t.n_traced = n_traced;
  for (uint32_t i = 0; i < n_traced; ++i) g_traced[id][i] = traced[i];
  t.traced = g_traced[id];
  uint32_t end = 0;
  for (uint32_t i = 0; i < n_traced; ++i)
    if (uint32_t{traced[i]} + 8 > end) end = uint32_t{traced[i]} + 8;
  g_traced_end[id] = end;
  g_alloc_floor_not[id] = ~uint64_t{end};
  if (id > g_types_n) g_types_n = id;
}

const GcTypeInfo* gc_type_info(uint32_t id) {
  if (id == 0 || id >= gc::kTypeLimit || g_types[id].name == nullptr) return nullptr;
  return &g_types[id];
}

uint32_t gc_klassen_n() {
  return g_types_n;
}

// ---------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------

void gc_init() {
  if (g_started) return;
  init_classes();
  register_runtime_types();
  pthread_attr_t attr;
  void* addr = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) win_syscall(SYS_exit_group, 90);
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  if (addr == nullptr || size == 0) win_syscall(SYS_exit_group, 90);
  g_stack_bottom = reinterpret_cast<uint64_t>(addr) + size;
  t_heap_thread = true;
  gc_state.trigger = kMiB;
  gc_state.bytes_since_cycle = 0;
  // GC-stress mode: TAVREL_GC_STRESS=N collects every N allocations.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const char* s = *e;
    const char* key = "TAVREL_GC_STRESS=";
    uint64_t k = c_length(key);
    if (c_length(s) < k || !mem_eq(s, key, k)) continue;
    uint64_t n = 0;
    for (const char* p = s + k; *p >= '0' && *p <= '9' && n < (uint64_t{1} << 40); ++p)
      n = n * 10 + static_cast<uint64_t>(*p - '0');
    gc_state.stress_every = n;
    gc_state.stress_countdown = n;
  }
  g_poisoning = gc_state.stress_every != 0;
  g_started = true;
}

// ---------------------------------------------------------------------------
// Allocation
// ---------------------------------------------------------------------------

namespace {

// Bytes of the empty chunks kept mapped by the sweeps (the classes' spare
// lists); they count in the heap's bytes.
uint64_t g_spare_bytes = 0;

// An empty chunk from the spare lists for class `cls`, or null. One of the
// same class is ready as it is: the sweep left its free blocks zero-filled
// (or poisoned) with the headers at the same offsets. One of another class
// holds headers and link words at other offsets, so it is cleared first
// and then reads exactly as a fresh mapping.
Chunk* spare_take(uint32_t cls) {
  Chunk* c = g_classes[cls].spare;
  if (c != nullptr) {
    g_classes[cls].spare = c->next;
    g_spare_bytes -= kChunkSize;
    return c;
  }
  for (uint32_t k = 0; k < g_num_classes; ++k) {
    c = g_classes[k].spare;
    if (c == nullptr) continue;
    g_classes[k].spare = c->next;
    g_spare_bytes -= kChunkSize;
    zero_words(c->first, kChunkSize - kChunkHead);
    return c;
  }
  return nullptr;
}

void unmap_chunk(Chunk* c);

// Returns spare chunks to the system until at most `keep` bytes of them
// remain, the largest classes first.
void spare_trim(uint64_t keep) {
  for (uint32_t cls = g_num_classes; cls-- > 0 && g_spare_bytes > keep;) {
    ClassState& cs = g_classes[cls];
    while (cs.spare != nullptr && g_spare_bytes > keep) {
      Chunk* c = cs.spare;
      cs.spare = c->next;
      g_spare_bytes -= kChunkSize;
      unmap_chunk(c);
    }
  }
}

Chunk* chunk_new(uint32_t cls) {
  uint64_t bs = g_class_size[cls];
  Chunk* c = spare_take(cls);
  if (c == nullptr) {
    if (gc_state.heap_bytes + kChunkSize > g_limit) return nullptr;
    auto* base = static_cast<uint8_t*>(map_aligned(kChunkSize));
    if (base == nullptr) return nullptr;
    c = reinterpret_cast<Chunk*>(base);
    c->magic = kChunkMagic;
    c->first = base + kChunkHead;
    c->map_bytes = kChunkSize;
    if (!table_set(reinterpret_cast<uint64_t>(base), kChunkSize, c)) {
      heap_free(base, kChunkSize);
      return nullptr;
    }
    gc_state.heap_bytes += kChunkSize;
  }
  c->cls = cls;
  c->block_size = bs;
  c->div_mul = ((uint64_t{1} << 40) + bs - 1) / bs;
  c->nblocks = (kChunkSize - kChunkHead) / bs;
  c->end = c->first + c->nblocks * bs;
  c->live = 0;
  ClassState& cs = g_classes[cls];
  c->prev = nullptr;
  c->next = cs.chunks;
  if (cs.chunks != nullptr) cs.chunks->prev = c;
  cs.chunks = c;
  // Thread every block onto the free list, in address order.
  uint8_t* head = cs.free;
  for (uint64_t i = c->nblocks; i-- > 0;) {
    uint8_t* b = c->first + i * bs;
    *reinterpret_cast<uint8_t**>(b + kHeaderSize) = head;
    head = b;
  }
  cs.free = head;
  return c;
}

void* alloc_small(uint32_t type, uint64_t block) {
  uint32_t cls = g_class_of[(block + 15) / 16];
  ClassState& cs = g_classes[cls];
  if (cs.free == nullptr && chunk_new(cls) == nullptr) return nullptr;
  uint8_t* b = cs.free;
  cs.free = *reinterpret_cast<uint8_t**>(b + kHeaderSize);
  uint64_t bs = g_class_size[cls];
  // Free blocks are kept zeroed apart from their link word, except in
  // stress mode, where the sweep poisons them.
  if (g_poisoning)
    zero_words(b + kHeaderSize, bs - kHeaderSize);
  else
    *reinterpret_cast<uint8_t**>(b + kHeaderSize) = nullptr;
  auto* h = reinterpret_cast<GcHeader*>(b);
  h->type = type;
  h->flags = 0;
  h->serial = ++gc_state.serial;
  gc_state.bytes_since_cycle += bs;
  gc_state.total_bytes += bs;
  return b + kHeaderSize;
}

void* alloc_large(uint32_t type, uint64_t block) {
  uint64_t bytes = (kChunkHead + block + kChunkSize - 1) & ~(kChunkSize - 1);
  // Spare chunks cannot hold a large record: near the limit they give way.
  if (gc_state.heap_bytes + bytes > g_limit) spare_trim(0);
  if (gc_state.heap_bytes + bytes > g_limit) return nullptr;
  auto* base = static_cast<uint8_t*>(map_aligned(bytes));
  if (base == nullptr) return nullptr;
  auto* c = reinterpret_cast<Chunk*>(base);
  c->magic = kChunkMagic;
  c->cls = kLargeClass;
  c->block_size = block;
  c->first = base + kChunkHead;
  c->nblocks = 1;
  c->end = c->first + block;
  c->map_bytes = bytes;
  c->live = 0;
  if (!table_set(reinterpret_cast<uint64_t>(base), bytes, c)) {
    heap_free(base, bytes);
    return nullptr;
  }
  c->prev = nullptr;
  c->next = g_large;
  if (g_large != nullptr) g_large->prev = c;
  g_large = c;
  gc_state.heap_bytes += bytes;
  auto* h = reinterpret_cast<GcHeader*>(c->first);
  h->type = type;
  h->flags = 0;
  h->serial = ++gc_state.serial;
  gc_state.bytes_since_cycle += block;
  gc_state.total_bytes += block;
  return c->first + kHeaderSize;
}

void* alloc_block(uint32_t type, uint64_t size) {
  uint64_t block = (kHeaderSize + size + 15) & ~uint64_t{15};
  if (block < 32) block = 32;
  return block <= kMaxSmallBlock ? alloc_small(type, block) : alloc_large(type, block);
}

void collect_now();

// Everything but the common case: starting the heap, the checks that end
// the process, the failure countdown, stress collections, the trigger, an
// empty free list and large records.
__attribute__((noinline)) void* alloc_slow(uint32_t type, uint64_t size) {
  if (!g_started) gc_init();
  if (!t_heap_thread) panic("collected allocation off the main thread");
  if (type == 0 || type >= gc::kTypeLimit || g_types[type].name == nullptr)
    panic("allocation of an unregistered record type");
  if (g_collecting) panic("allocation during collection");
  if (size > kMaxPayload || size > g_limit) return nullptr;
  if (gc_state.fail_countdown != 0) {
    if (gc_state.fail_countdown == 1) return nullptr;
    --gc_state.fail_countdown;
  }
  // A record shorter than its traced fields would have the collector read
  // past its block.
  if (size < g_traced_end[type]) size = g_traced_end[type];
  if (gc_state.stress_every != 0) {
    if (gc_state.stress_countdown <= 1) {
      gc_state.stress_countdown = gc_state.stress_every;
      collect_now();
    } else {
      --gc_state.stress_countdown;
    }
  } else if (gc_state.bytes_since_cycle > gc_state.trigger) {
    collect_now();
  }
  void* p = alloc_block(type, size);
  if (p == nullptr) {
    // The heap is at its limit or the system refused pages: collect and
    // try once more.
    collect_now();
    p = alloc_block(type, size);
    if (p == nullptr) return nullptr;
  }
  ++gc_state.alloc_count;
  ++g_type_allocs[type];
  return p;
}

}  // namespace

// The common case runs here: a registered type on the heap's thread, a
// small record whose size class has a free block, no collection due, no
// stress mode and no failure countdown. It pops the block and writes the
// header; everything else goes to alloc_slow, which checks and handles it.
void* gc_alloc_raw(uint32_t type, uint64_t size) {
  if (type < gc::kTypeLimit) {
    uint64_t need = ~g_alloc_floor_not[type];  // largest size for an unregistered type
    if (need < size) need = size;
    if (need <= kMaxSmallBlock - kHeaderSize && t_heap_thread && !g_collecting &&
        (gc_state.stress_every | gc_state.fail_countdown) == 0 &&
        gc_state.bytes_since_cycle <= gc_state.trigger) {
      uint32_t cls = g_class_of[(need + kHeaderSize + 15) / 16];
      ClassState& cs = g_classes[cls];
      uint8_t* b = cs.free;
      if (b != nullptr && !g_poisoning) {
        // Free blocks are zero-filled apart from the link word.
        auto** link = reinterpret_cast<uint8_t**>(b + kHeaderSize);
        cs.free = *link;
        *link = nullptr;
        auto* h = reinterpret_cast<GcHeader*>(b);
        h->type = type;
        h->flags = 0;
        h->serial = ++gc_state.serial;
        uint64_t bs = g_class_size[cls];
        gc_state.bytes_since_cycle += bs;
        gc_state.total_bytes += bs;
        ++gc_state.alloc_count;
        ++g_type_allocs[type];
        return b + kHeaderSize;
      }
    }
  }
  return alloc_slow(type, size);
}

void* gc_as_raw(const void* value, uint32_t type) {
  uint64_t w = reinterpret_cast<uint64_t>(value);
  if (w == 0 || (w & 1) != 0) return nullptr;
  uint32_t t = gc_header(value)->type;
  for (int steps = 0; steps <= 64 && t != 0 && t < gc::kTypeLimit; ++steps) {
    if (t == type) return const_cast<void*>(value);
    t = g_types[t].parent;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Roots
// ---------------------------------------------------------------------------

bool gc_root_register(const void* address, uint64_t bytes) {
  if (address == nullptr || bytes == 0 || g_roots_n >= kRootSlots) return false;
  g_roots[g_roots_n++] = RootRange{reinterpret_cast<uint64_t>(address), bytes};
  return true;
}

void gc_root_unregister(const void* address) {
  uint64_t a = reinterpret_cast<uint64_t>(address);
  for (uint64_t i = g_roots_n; i-- > 0;) {
    if (g_roots[i].start == a) {
      g_roots[i] = g_roots[--g_roots_n];
      return;
    }
  }
}

void* gc_bottom_swap(void* bottom) {
  void* old = reinterpret_cast<void*>(g_stack_bottom);
  g_stack_bottom = reinterpret_cast<uint64_t>(bottom);
  return old;
}

// ---------------------------------------------------------------------------
// Record lookup
// ---------------------------------------------------------------------------

namespace {

// The block (header address) of an allocated record containing `w`, else 0.
inline uint8_t* block_of(uint64_t w) {
  Chunk* c = chunk_of(w);
  if (c == nullptr) return nullptr;
  auto* p = reinterpret_cast<uint8_t*>(w);
  if (p < c->first || p >= c->end) return nullptr;
  uint8_t* b;
  if (c->cls == kLargeClass) {
    b = c->first;
  } else {
    // Offsets stay below 2^18 and sizes below 2^16, so the multiply by the
    // rounded-up reciprocal gives the exact quotient.
    uint64_t i = (static_cast<uint64_t>(p - c->first) * c->div_mul) >> 40;
    b = c->first + i * c->block_size;
  }
  if (reinterpret_cast<GcHeader*>(b)->type == 0) return nullptr;
  return b;
}

}  // namespace

void* gc_find_record(const void* word) {
  uint8_t* b = block_of(reinterpret_cast<uint64_t>(word));
  return b == nullptr ? nullptr : b + kHeaderSize;
}

// ---------------------------------------------------------------------------
// Collector
// ---------------------------------------------------------------------------

namespace {

// Explicit mark stack of block addresses, in pages of its own. When it
// cannot grow, the block stays marked but untraced and `g_mark_overflow`
// makes the collector rescan the heap for marked blocks.
uint8_t** g_mark_stack = nullptr;
uint64_t g_mark_n = 0;
uint64_t g_mark_cap = 0;
bool g_mark_overflow = false;

__attribute__((noinline)) void mark_push_slow(uint8_t* b) {
  uint64_t cap = g_mark_cap == 0 ? 8192 : g_mark_cap * 2;
  auto* fresh = static_cast<uint8_t**>(heap_alloc(cap * sizeof(uint8_t*)));
  if (fresh == nullptr) {
    g_mark_overflow = true;
    return;
  }
  if (g_mark_stack != nullptr) {
    mem_copy(fresh, g_mark_stack, g_mark_n * sizeof(uint8_t*));
    heap_free(g_mark_stack, g_mark_cap * sizeof(uint8_t*));
  }
  g_mark_stack = fresh;
  g_mark_cap = cap;
  g_mark_stack[g_mark_n++] = b;
}

inline void mark_push(uint8_t* b) {
  if (g_mark_n == g_mark_cap) {
    mark_push_slow(b);
    return;
  }
  g_mark_stack[g_mark_n++] = b;
}

// Marks the record that contains `w`, if any, and queues it for tracing.
inline void mark_word(uint64_t w) {
  uint8_t* b = block_of(w);
  if (b == nullptr) return;
  auto* h = reinterpret_cast<GcHeader*>(b);
  if (h->flags & kMarkBit) return;
  h->flags |= kMarkBit;
  mark_push(b);
}

// A traced word: a reference, possibly tagged in its low bits or carrying
// bit 62 (a second map key for the same record).
inline void mark_traced(uint64_t w) {
  if (w < 4096) return;
  mark_word(w & ~(uint64_t{1} << 62));
}

// Payload bytes a block can hold.
inline uint64_t block_payload(const uint8_t* b) {
  Chunk* c = chunk_of(reinterpret_cast<uint64_t>(b));
  return c->block_size - kHeaderSize;
}

void trace_block(uint8_t* b) {
  auto* h = reinterpret_cast<GcHeader*>(b);
  uint8_t* payload = b + kHeaderSize;
  if (h->type == gc::kTypeGcSlots) {
    // Any code may write the head words, so the rows are bounded by the
    // block's room as well.
    uint64_t room = block_payload(b);
    auto* s = reinterpret_cast<GcSlots*>(payload);
    uint64_t width = s->desc & 0xFF;
    uint64_t mask = s->desc >> 8;
    if (width == 0 || mask == 0) return;
    uint64_t rows = s->length < s->cap ? s->length : s->cap;
    uint64_t fit = (room - sizeof(GcSlots)) / 8 / width;
    if (rows > fit) rows = fit;
    for (uint64_t r = 0; r < rows; ++r) {
      const uint64_t* row = s->words + r * width;
      for (uint64_t j = 0; j < width && j < 56; ++j)
        if ((mask >> j) & 1) mark_traced(row[j]);
    }
    return;
  }
  if (h->type >= gc::kTypeLimit) return;
  // Allocation makes every record large enough for its traced fields.
  const GcTypeInfo& t = g_types[h->type];
  for (uint32_t i = 0; i < t.n_traced; ++i)
    mark_traced(*reinterpret_cast<const uint64_t*>(payload + t.traced[i]));
}

void drain() {
  while (g_mark_n != 0) trace_block(g_mark_stack[--g_mark_n]);
}

// After a mark-stack overflow: trace every marked block again until no
// overflow remains.
void recover_overflow() {
  while (g_mark_overflow) {
    g_mark_overflow = false;
    for (uint32_t cls = 0; cls < g_num_classes; ++cls) {
      for (Chunk* c = g_classes[cls].chunks; c != nullptr; c = c->next) {
        for (uint64_t i = 0; i < c->nblocks; ++i) {
          uint8_t* b = c->first + i * c->block_size;
          auto* h = reinterpret_cast<GcHeader*>(b);
          if (h->type != 0 && (h->flags & kMarkBit)) {
            trace_block(b);
            drain();
          }
        }
      }
    }
    for (Chunk* c = g_large; c != nullptr; c = c->next) {
      auto* h = reinterpret_cast<GcHeader*>(c->first);
      if (h->flags & kMarkBit) {
        trace_block(c->first);
        drain();
      }
    }
  }
}

// Every aligned word in [lo, hi) is a possible reference. The stack holds
// ASan redzones, so the scanner runs uninstrumented.
__attribute__((no_sanitize("address"), noinline)) void scan_range(uint64_t lo, uint64_t hi) {
  lo = (lo + 7) & ~uint64_t{7};
  hi &= ~uint64_t{7};
  for (uint64_t p = lo; p < hi; p += 8) mark_word(*reinterpret_cast<const volatile uint64_t*>(p));
}

__attribute__((no_sanitize("address"), noinline)) void scan_stack() {
  volatile uint64_t here = 0;
  uint64_t sp = reinterpret_cast<uint64_t>(&here);
  if (sp < g_stack_bottom) scan_range(sp, g_stack_bottom);
}

void scan_roots() {
  for (uint64_t i = 0; i < g_roots_n; ++i)
    scan_range(g_roots[i].start, g_roots[i].start + g_roots[i].bytes);
}

void unmap_chunk(Chunk* c) {
  uint64_t bytes = c->map_bytes;
  table_set(reinterpret_cast<uint64_t>(c), bytes, nullptr);
  gc_state.heap_bytes -= bytes;
  heap_free(c, bytes);
}

void poison(uint8_t* p, uint64_t n) {
  for (uint64_t i = 0; i + 8 <= n; i += 8) *reinterpret_cast<uint64_t*>(p + i) = kPoison;
}

// Rebuilds every free list, returns empty chunks and dead large records.
void sweep(uint64_t* live_bytes, uint64_t* live_objects) {
  for (uint32_t cls = 0; cls < g_num_classes; ++cls) {
    ClassState& cs = g_classes[cls];
    cs.free = nullptr;
    uint64_t bs = g_class_size[cls];
    Chunk* c = cs.chunks;
    while (c != nullptr) {
      Chunk* next = c->next;
      uint8_t* head = cs.free;
      uint64_t live = 0;
      for (uint64_t i = c->nblocks; i-- > 0;) {
        uint8_t* b = c->first + i * bs;
        auto* h = reinterpret_cast<GcHeader*>(b);
        if (h->type != 0 && (h->flags & kMarkBit)) {
          h->flags &= ~kMarkBit;
          ++live;
          continue;
        }
        if (h->type != 0) {
          h->type = 0;
          h->flags = 0;
          if (g_poisoning)
            poison(b + kHeaderSize, bs - kHeaderSize);
          else
            zero_words(b + kHeaderSize, bs - kHeaderSize);
        }
        *reinterpret_cast<uint8_t**>(b + kHeaderSize) = head;
        head = b;
      }
      c->live = static_cast<uint32_t>(live);
      if (live == 0) {
        if (c->prev != nullptr)
          c->prev->next = c->next;
        else
          cs.chunks = c->next;
        if (c->next != nullptr) c->next->prev = c->prev;
        // Kept for now; reserve_after and spare_trim decide how many stay.
        c->next = cs.spare;
        c->prev = nullptr;
        cs.spare = c;
        g_spare_bytes += kChunkSize;
      } else {
        cs.free = head;
        *live_bytes += live * bs;
        *live_objects += live;
      }
      c = next;
    }
  }
  Chunk* c = g_large;
  while (c != nullptr) {
    Chunk* next = c->next;
    auto* h = reinterpret_cast<GcHeader*>(c->first);
    if (h->flags & kMarkBit) {
      h->flags &= ~kMarkBit;
      *live_bytes += c->block_size;
      *live_objects += 1;
    } else {
      if (c->prev != nullptr)
        c->prev->next = c->next;
      else
        g_large = c->next;
      if (c->next != nullptr) c->next->prev = c->prev;
      unmap_chunk(c);
    }
    c = next;
  }
}

// How many bytes of empty chunks the sweep keeps for the next cycles.
// Returning chunks the next cycles fill again costs mapping, faulting in
// and unmapping the same pages every cycle (once a third of a stylesheet
// parse's time). A workload that parses document after document reaches
// about the same heap at every peak, while a cycle between two documents
// finds few survivors. So the sweep keeps enough empty chunks to reach the
// largest heap in use at the start of any of the last kPeakCycles cycles
// again, and at least the next trigger's worth (twice the survivors), within
// 1 MiB..256 MiB. A heap that shrank for good hands its chunks back once its
// old peak leaves that window. Under a lowered limit the empty chunks take at
// most half the room the live chunks leave.
constexpr uint32_t kPeakCycles = 8;
uint64_t g_peaks[kPeakCycles];
uint32_t g_peak_at = 0;

uint64_t reserve_after(uint64_t peak, uint64_t survivors) {
  g_peaks[g_peak_at] = peak;
  g_peak_at = (g_peak_at + 1) % kPeakCycles;
  uint64_t used = gc_state.heap_bytes - g_spare_bytes;
  uint64_t want = 2 * survivors;
  for (uint64_t p : g_peaks)
    if (p > used && p - used > want) want = p - used;
  if (want > kReserveCap) want = kReserveCap;
  if (want < kReserveFloor) want = kReserveFloor;
  uint64_t room = g_limit > used ? (g_limit - used) / 2 : 0;
  if (want > room) want = room;
  return want;
}

// The bytes that may be allocated before the next cycle: twice the
// survivors, at least 1 MiB and at most 256 MiB, but never less than the
// survivors themselves. A fixed cap alone would make a heap of several GB
// collect every 256 MiB, each pause marking the whole heap, so that the
// collection work grew with the square of the heap; with the trigger
// following the survivors it stays proportional to the allocation. Near the
// limit the trigger shrinks to the room left, so that a cycle runs before
// the heap reaches it.
uint64_t next_trigger(uint64_t survivors) {
  uint64_t trig = 2 * survivors;
  if (trig > 256 * kMiB) trig = 256 * kMiB;
  if (trig < survivors) trig = survivors;
  uint64_t room = g_limit > gc_state.heap_bytes ? g_limit - gc_state.heap_bytes : 0;
  if (trig > room) trig = room;
  if (trig < kMiB) trig = kMiB;
  return trig;
}

__attribute__((noinline)) void collect_now() {
  if (g_collecting) return;
  g_collecting = true;
  uint64_t t0 = now_ns();
  // The heap this cycle's allocation reached: spare chunks it left unused do
  // not count.
  uint64_t peak = gc_state.heap_bytes - g_spare_bytes;
  // Spill callee-saved registers into this frame so the stack scan sees
  // references that live only in registers.
  // The buffer is cleared first: setjmp leaves parts of it unwritten, and
  // stale words there would keep dead records alive.
  jmp_buf regs;
  __builtin_memset(&regs, 0, sizeof(regs));
  setjmp(regs);
  __builtin_unwind_init();
  gc_state.marking = 1;
  g_mark_overflow = false;
  scan_stack();
  scan_roots();
  drain();
  recover_overflow();
  gc_state.marking = 0;
  // The epoch changes before any freed block can be handed out again.
  ++gc_state.collections;
  ++gc_state.full_runs;
  uint64_t live_bytes = 0;
  uint64_t live_objects = 0;
  sweep(&live_bytes, &live_objects);
  spare_trim(reserve_after(peak, live_bytes));
  gc_state.live_bytes = live_bytes;
  gc_state.live_objects = live_objects;
  gc_state.survivors = live_bytes;
  gc_state.trigger = next_trigger(live_bytes);
  gc_state.bytes_since_cycle = 0;
  uint64_t pause = now_ns() - t0;
  gc_state.pause_ns_last = pause;
  gc_state.pause_ns_total += pause;
  if (pause > gc_state.pause_ns_max) gc_state.pause_ns_max = pause;
  // Keep the register copy alive until the scan is over.
  asm volatile("" : : "r"(&regs) : "memory");
  g_collecting = false;
}

}  // namespace

void gc_barrier_slow(void* slot, const void* value) {
  (void)slot;
  if (gc_state.marking == 0 || !g_collecting) return;
  mark_traced(reinterpret_cast<uint64_t>(value));
}

uint64_t gc_limit() {
  return g_limit;
}

void gc_set_limit(uint64_t bytes) {
  g_limit = bytes;
}

void gc_fail_after(uint64_t n) {
  gc_state.fail_countdown = n;
}

void gc_collect() {
  if (!g_started) gc_init();
  if (!t_heap_thread) panic("collection off the main thread");
  collect_now();
}

uint64_t gc_total_bytes() {
  return gc_state.total_bytes;
}
uint64_t gc_collections() {
  return gc_state.collections;
}
uint64_t gc_live_bytes() {
  return gc_state.live_bytes;
}
uint64_t gc_live_objects() {
  return gc_state.live_objects;
}
uint64_t gc_heap_bytes() {
  return gc_state.heap_bytes;
}
uint64_t gc_pause_ns_total() {
  return gc_state.pause_ns_total;
}
uint64_t gc_pause_ns_max() {
  return gc_state.pause_ns_max;
}
void gc_pause_reset() {
  gc_state.pause_ns_max = 0;
}

// ---------------------------------------------------------------------------
// Collected strings
// ---------------------------------------------------------------------------

bool str_eq(const void* a, uint64_t alen, const void* b, uint64_t blen) {
  if (alen != blen) return false;
  if (alen == 0) return true;
  return mem_eq(a, b, alen);
}

GcStr* str_copy(const void* p, uint64_t n) {
  if (n > kMaxPayload) return nullptr;
  auto* s = static_cast<GcStr*>(gc_alloc_raw(gc::kTypeStr, 8 + n + 1));
  if (s == nullptr) return nullptr;
  s->len = n;
  if (n != 0) mem_copy(s->bytes, p, n);
  return s;
}

GcStr* str_concat(const void* a, uint64_t alen, const void* b, uint64_t blen) {
  if (alen > kMaxPayload || blen > kMaxPayload) return nullptr;
  auto* s = static_cast<GcStr*>(gc_alloc_raw(gc::kTypeStr, 8 + alen + blen + 1));
  if (s == nullptr) return nullptr;
  s->len = alen + blen;
  if (alen != 0) mem_copy(s->bytes, a, alen);
  if (blen != 0) mem_copy(s->bytes + alen, b, blen);
  return s;
}

namespace {

void register_runtime_types() {
  static const uint16_t kSlotsNone[1] = {0};
  static const uint16_t kFirstWord[1] = {0};
  gc_type_register(gc::kTypeGcSlots, "GcSlots", sizeof(GcSlots), 0, kSlotsNone, 0);
  gc_type_register(gc::kTypeGcVec, "GcVec", sizeof(GcVec), 0, kFirstWord, 1);
  gc_type_register(gc::kTypeGcMap, "GcMap", sizeof(GcMap), 0, kFirstWord, 1);
  gc_type_register(gc::kTypeStr, "GcStr", sizeof(GcStr), 0, kSlotsNone, 0);
}

}  // namespace

}  // namespace rt
