// The glyph cache: slot table, arena, lookups and stores.
#include "font/raster/gcache.h"

#include "std/text/mem.h"

namespace gcache {

namespace {

constexpr uint64_t kProbes = 32;

// Zeroes n bytes, eight at a time and then byte by byte.
void null_set(void* p, uint64_t n) {
  uint8_t* d = (uint8_t*)p;
  const uint64_t zero = 0;
  uint64_t i = 0;
  for (; i + 8 <= n; i += 8) __builtin_memcpy(d + i, &zero, 8);
  for (; i < n; i++) d[i] = 0;
}

// Copies n bytes, eight at a time and then byte by byte.
void byte_copy(void* dst, const void* src, uint64_t n) {
  uint8_t* d = (uint8_t*)dst;
  const uint8_t* s = (const uint8_t*)src;
  uint64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    __builtin_memcpy(&w, s + i, 8);
    __builtin_memcpy(d + i, &w, 8);
  }
  for (; i < n; i++) d[i] = s[i];
}

void release(GlyphCache* c) {
  if (c->slots) mem::heap_free(c->slots, c->slot_count * sizeof(Slot));
  if (c->arena) mem::heap_free(c->arena, c->arena_size);
  c->slots = nullptr;
  c->arena = nullptr;
  c->ok = 0;
}

}  // namespace

GlyphCache* gcache_neu(GlyphCache* c) {
  null_set(c, sizeof *c);
  return c;
}

bool gcache_init(GlyphCache* c, uint64_t slot_count, uint64_t arena_bytes) {
  if (c->ok) release(c);
  // The probe mask needs a power of two; the table size must not wrap.
  if (slot_count == 0 || (slot_count & (slot_count - 1)) != 0 ||
      slot_count > UINT64_MAX / sizeof(Slot))
    return false;
  Slot* slots = (Slot*)mem::heap_alloc(slot_count * sizeof(Slot));
  uint8_t* arena = (uint8_t*)mem::heap_alloc(arena_bytes);
  if (!slots || !arena) {
    if (slots) mem::heap_free(slots, slot_count * sizeof(Slot));
    if (arena) mem::heap_free(arena, arena_bytes);
    return false;
  }
  c->slots = slots;
  c->slot_count = slot_count;
  c->arena = arena;
  c->arena_size = arena_bytes;
  c->arena_used = 0;
  c->entry_count = 0;
  c->ok = 1;
  null_set(slots, slot_count * sizeof(Slot));
  return true;
}

void gcache_free(GlyphCache* c) {
  release(c);
}

bool gcache_ok(const GlyphCache* c) {
  return c->ok != 0;
}

void gcache_clear(GlyphCache* c) {
  if (!c->ok) return;
  null_set(c->slots, c->slot_count * sizeof(Slot));
  c->arena_used = 0;
  c->entry_count = 0;
  c->clears++;
}

GlyphKey gcache_key(uint64_t face, uint64_t glyph, uint64_t size, uint64_t phase,
                    uint64_t free_field, uint64_t mode) {
  uint64_t s = (uint32_t)size;
  if (s > 65535) s = 65535;
  return (1ull << 63) | (face & 0xFFFF) << 44 | (glyph & 0xFFFF) << 28 | s << 12 |
         (mode & 3) << 10 | (free_field & 31) << 5 | (phase & 31);
}

uint64_t hash(uint64_t key) {
  uint64_t h = key ^ (key >> 33);
  h *= 0x100000001B3ull;
  h ^= h >> 29;
  h *= 0x85EBCA77ull;
  h ^= h >> 32;
  return h;
}

uint64_t slot_key(const GlyphCache* c, uint64_t index) {
  if (!c->slots || index >= c->slot_count) return 0;
  return c->slots[index].key;
}

const uint8_t* gcache_find(GlyphCache* c, GlyphKey key, int32_t* left, int32_t* top,
                           uint32_t* width, uint32_t* height) {
  if (!c->ok) return nullptr;
  uint64_t mask = c->slot_count - 1;
  uint64_t i = hash(key) & mask;
  for (uint64_t probe = 0; probe < kProbes; probe++, i = (i + 1) & mask) {
    const Slot& s = c->slots[i];
    if (s.key == 0) break;
    if (s.key == key) {
      *left = s.left;
      *top = s.top;
      *width = s.width;
      *height = s.height;
      c->hits++;
      return c->arena + s.offset;
    }
  }
  c->misses++;
  return nullptr;
}

const uint8_t* gcache_put(GlyphCache* c, GlyphKey key, int32_t left, int32_t top, uint32_t width,
                          uint32_t height, const uint8_t* bitmap) {
  if (!c->ok) return nullptr;
  // Key 0 marks an empty slot: storing it would count an entry nobody finds.
  if (key == 0) return nullptr;
  uint64_t n = (uint64_t)width * height;
  if (n == 0 || n > c->arena_size) return nullptr;
  if (c->arena_used + n > c->arena_size || c->entry_count * 4 >= c->slot_count * 3) gcache_clear(c);
  uint64_t mask = c->slot_count - 1;
  uint64_t i = hash(key) & mask;
  Slot* slot = nullptr;
  for (uint64_t probe = 0; probe < kProbes; probe++, i = (i + 1) & mask) {
    Slot& s = c->slots[i];
    if (s.key == 0 || s.key == key) {
      slot = &s;
      break;
    }
  }
  if (!slot) return nullptr;
  uint8_t* copy = c->arena + c->arena_used;
  byte_copy(copy, bitmap, n);
  if (slot->key == 0) c->entry_count++;
  slot->key = key;
  slot->left = left;
  slot->top = top;
  slot->width = width;
  slot->height = height;
  slot->offset = c->arena_used;
  c->arena_used += n;
  return copy;
}

uint64_t gcache_hits(const GlyphCache* c) {
  return c->hits;
}
uint64_t gcache_misses(const GlyphCache* c) {
  return c->misses;
}
uint64_t gcache_clears(const GlyphCache* c) {
  return c->clears;
}
uint64_t gcache_bytes(const GlyphCache* c) {
  return c->arena_used;
}
uint64_t gcache_count(const GlyphCache* c) {
  return c->entry_count;
}

void gcache_stats_reset(GlyphCache* c) {
  c->hits = 0;
  c->misses = 0;
  c->clears = 0;
}

}  // namespace gcache
