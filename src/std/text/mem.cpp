// The page heap and its byte and code-point buffers.
#include "std/text/mem.h"

#include "lib/gc/rt.h"

namespace mem {
namespace {

constexpr uint64_t kPage = 4096;
// Blocks of up to this many pages are kept for reuse after they are freed.
constexpr uint64_t kCachedPages = 16;
// The cache never holds more than this many bytes in all.
constexpr uint64_t kCacheLimit = 8388608;
// No request above this can be mapped (it is the whole user address space);
// refusing it early also keeps every size computation below free of overflow.
constexpr uint64_t kMaxBytes = uint64_t{1} << 47;
// Slots of the set of cached block addresses: at most kCacheLimit / kPage
// blocks are cached at once, so the set is never more than half full.
constexpr uint64_t kSetSlots = 2 * (kCacheLimit / kPage);

constexpr int64_t kEintr = -4;
constexpr uint64_t kMremapMaymove = 1;
constexpr uint64_t kSysMremap = 25;

// The cache of freed small blocks, made on first use in its own mapping.
// Each list links its blocks through their first word; `set` holds the
// address of every cached block so that a block freed twice is recognised
// before it is linked in a second time.
struct Cache {
  void* head[kCachedPages + 1];  // by page count; [0] unused
  uint64_t bytes;                // bytes held by all lists
  uint64_t set[kSetSlots];       // open addressing, 0 = empty slot
};

Cache* g_cache = nullptr;
// The spin lock over the cache (compiler atomics: the system headers that
// <atomic> pulls in define the call numbers as macros).
uint32_t g_lock = 0;
bool g_double_free_told = false;

void lock() {
  for (uint32_t spins = 0; __atomic_exchange_n(&g_lock, 1, __ATOMIC_ACQUIRE) != 0;) {
    while (__atomic_load_n(&g_lock, __ATOMIC_RELAXED) != 0) {
      if (++spins < 64) {
        __builtin_ia32_pause();
      } else {
        rt::win_syscall(rt::SYS_sched_yield);
        spins = 0;
      }
    }
  }
}

void unlock() {
  __atomic_store_n(&g_lock, 0, __ATOMIC_RELEASE);
}

uint64_t pages_of(uint64_t n) {
  return (n + kPage - 1) / kPage;
}

void* map_pages(uint64_t pages) {
  int64_t r =
      rt::win_syscall(rt::SYS_mmap, 0, pages * kPage, 3, 0x22, static_cast<uint64_t>(-1), 0);
  if (r == 0 || rt::sys_failed(r)) return nullptr;
  return reinterpret_cast<void*>(r);
}

void unmap_pages(void* p, uint64_t pages) {
  rt::win_syscall(rt::SYS_munmap, reinterpret_cast<uint64_t>(p), pages * kPage);
}

uint64_t slot_of(uint64_t addr) {
  return (((addr / kPage) * 0x9E3779B97F4A7C15ull) >> 52) & (kSetSlots - 1);
}

// Set operations; the lock is held.
bool set_has(const Cache* c, uint64_t addr) {
  for (uint64_t i = slot_of(addr);; i = (i + 1) & (kSetSlots - 1)) {
    if (c->set[i] == addr) return true;
    if (c->set[i] == 0) return false;
  }
}

void set_add(Cache* c, uint64_t addr) {
  uint64_t i = slot_of(addr);
  while (c->set[i] != 0) i = (i + 1) & (kSetSlots - 1);
  c->set[i] = addr;
}

// Removal with backward shifting, so that probe runs stay unbroken.
void set_remove(Cache* c, uint64_t addr) {
  uint64_t i = slot_of(addr);
  while (c->set[i] != addr) {
    if (c->set[i] == 0) return;
    i = (i + 1) & (kSetSlots - 1);
  }
  c->set[i] = 0;
  for (uint64_t j = (i + 1) & (kSetSlots - 1); c->set[j] != 0; j = (j + 1) & (kSetSlots - 1)) {
    uint64_t home = slot_of(c->set[j]);
    // The entry at j may move to the hole at i when its home slot does not
    // lie cyclically within (i, j].
    bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (!stays) {
      c->set[i] = c->set[j];
      c->set[j] = 0;
      i = j;
    }
  }
}

// Raises the capacity of a buffer of T units (data, len, cap) to at least n
// units: `first` when it is empty, then doubling. A large block is remapped
// in place where it can be; otherwise a fresh block takes the units over.
// When no memory can be had the buffer stays exactly as it was.
template <typename T>
void grow_units(T** data, uint64_t len, uint64_t* cap, uint64_t n, uint64_t first) {
  constexpr uint64_t kMaxUnits = kMaxBytes / sizeof(T);
  uint64_t c = *cap == 0 ? first : *cap;
  while (c < n) {
    if (c > kMaxUnits / 2) return;  // cannot be had: leave the buffer as it is
    c *= 2;
  }
  if (*data != nullptr && *cap != 0) {
    void* moved = *data;
    if (heap_regrow(&moved, *cap * sizeof(T), c * sizeof(T))) {
      *data = static_cast<T*>(moved);
      *cap = c;
      return;
    }
  }
  auto* fresh = static_cast<T*>(heap_alloc(c * sizeof(T)));
  if (fresh == nullptr) return;
  if (*data != nullptr) {
    __builtin_memcpy(fresh, *data, (len < *cap ? len : *cap) * sizeof(T));
    heap_free(*data, *cap * sizeof(T));
  }
  *data = fresh;
  *cap = c;
}

void tell_double_free() {
  static const char kLine[] = "HC-DOUBLE-FREE seen\n";
  rt::win_syscall(rt::SYS_write, 2, reinterpret_cast<uint64_t>(kLine), sizeof kLine - 1);
}

}  // namespace

void* heap_alloc(uint64_t n) {
  if (n == 0 || n > kMaxBytes) return nullptr;
  uint64_t pages = pages_of(n);
  if (pages <= kCachedPages) {
    void* block = nullptr;
    lock();
    if (g_cache != nullptr && g_cache->head[pages] != nullptr) {
      block = g_cache->head[pages];
      g_cache->head[pages] = *static_cast<void**>(block);
      g_cache->bytes -= pages * kPage;
      set_remove(g_cache, reinterpret_cast<uint64_t>(block));
    }
    unlock();
    if (block != nullptr) {
      __builtin_memset(block, 0, pages * kPage);
      return block;
    }
  }
  return map_pages(pages);
}

void heap_free(void* p, uint64_t n) {
  if (p == nullptr || n == 0 || n > kMaxBytes) return;
  uint64_t pages = pages_of(n);
  if (pages <= kCachedPages) {
    bool cached = false;
    bool twice = false;
    bool tell = false;
    lock();
    if (g_cache == nullptr) g_cache = static_cast<Cache*>(map_pages(pages_of(sizeof(Cache))));
    if (g_cache != nullptr) {
      uint64_t addr = reinterpret_cast<uint64_t>(p);
      if (set_has(g_cache, addr)) {
        twice = true;
        tell = !g_double_free_told;
        g_double_free_told = true;
      } else if (g_cache->bytes + pages * kPage <= kCacheLimit) {
        *static_cast<void**>(p) = g_cache->head[pages];
        g_cache->head[pages] = p;
        g_cache->bytes += pages * kPage;
        set_add(g_cache, addr);
        cached = true;
      }
    }
    unlock();
    if (tell) tell_double_free();
    // A block that is already cached must stay mapped: the cache hands it out.
    if (cached || twice) return;
  }
  unmap_pages(p, pages);
}

bool heap_regrow(void** p, uint64_t old_n, uint64_t new_n) {
  if (*p == nullptr || old_n == 0 || old_n > kMaxBytes || new_n > kMaxBytes) return false;
  uint64_t old_pages = pages_of(old_n);
  uint64_t new_pages = pages_of(new_n);
  if (new_pages == old_pages) return true;
  if (new_pages < old_pages || old_pages < 32) return false;
  int64_t r = rt::win_syscall(kSysMremap, reinterpret_cast<uint64_t>(*p), old_pages * kPage,
                              new_pages * kPage, kMremapMaymove);
  if (r == 0 || rt::sys_failed(r)) return false;
  *p = reinterpret_cast<void*>(r);
  return true;
}

// ---------------------------------------------------------------------------
// MemBuf

void buf_grow(MemBuf* b, uint64_t n) {
  if (n > b->cap) grow_units(&b->data, b->len, &b->cap, n, 64);
}

bool buf_push_bytes(MemBuf* b, const void* p, uint64_t n) {
  if (n == 0) return true;
  if (n > kMaxBytes || b->len > kMaxBytes) return false;
  uint64_t need = b->len + n;
  if (need > b->cap) buf_grow(b, need);
  if (need > b->cap) return false;
  __builtin_memcpy(b->data + b->len, p, n);
  b->len = need;
  return true;
}

void buf_push_dec(MemBuf* b, uint64_t v) {
  uint8_t digits[20];
  uint64_t i = sizeof digits;
  do {
    digits[--i] = static_cast<uint8_t>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  buf_push_bytes(b, digits + i, sizeof digits - i);
}

void buf_flush(MemBuf* b, int64_t fd) {
  uint64_t done = 0;
  while (done < b->len) {
    int64_t r = rt::win_syscall(rt::SYS_write, static_cast<uint64_t>(fd),
                                reinterpret_cast<uint64_t>(b->data + done), b->len - done);
    if (r == kEintr) continue;
    if (r <= 0) break;  // the descriptor takes nothing more: give up, do not spin
    done += static_cast<uint64_t>(r);
  }
  b->len = 0;
}

void buf_free(MemBuf* b) {
  heap_free(b->data, b->cap);
  buf_new(b);
}

// ---------------------------------------------------------------------------
// CpBuf

void cp_grow(CpBuf* b, uint64_t n) {
  if (n > b->cap) grow_units(&b->data, b->len, &b->cap, n, 32);
}

void cp_free(CpBuf* b) {
  heap_free(b->data, b->cap * 4);
  cp_new(b);
}

void cp_copy_from(CpBuf* dst, const CpBuf* src) {
  if (dst == src) return;
  dst->len = 0;
  if (src->len == 0) return;
  cp_grow(dst, src->len);
  if (dst->cap < src->len) return;  // no memory: the copy stays empty
  __builtin_memcpy(dst->data, src->data, src->len * 4);
  dst->len = src->len;
}

bool cp_eq_cp(const CpBuf* a, const CpBuf* b) {
  if (a->len != b->len) return false;
  for (uint64_t i = 0; i < a->len; ++i)
    if (a->data[i] != b->data[i]) return false;
  return true;
}

}  // namespace mem
