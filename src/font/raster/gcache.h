// The glyph cache: a fixed-capacity store of 8-bit coverage bitmaps (one byte
// per pixel, rows without padding) found by a 64-bit glyph key. An
// open-addressing table of 32-byte slots points into one bump-allocated byte
// arena; nothing is evicted singly: when the arena or the table runs full the
// whole cache is cleared and refilled.
#pragma once

#include <cstdint>

namespace gcache {

// A 64-bit glyph key, from the most significant bit down: 1 (so that no key
// is the empty-slot value 0), three 0 bits, face identity (16), glyph id (16),
// size (16, clamped to 65535), mode (2: bit 0 synthetic bold, bit 1 synthetic
// oblique), a free field (5) and the horizontal sub-pixel phase (5).
using GlyphKey = uint64_t;

// One table slot. `left` and `top` place the bitmap's top-left pixel
// relative to the glyph's whole-pixel origin (device pixels, y down); the
// cache stores them without reading them.
struct Slot {
  uint64_t key;  // 0 = empty
  int32_t left;
  int32_t top;
  uint32_t width;
  uint32_t height;
  uint64_t offset;  // byte offset of the bitmap in the arena
};
static_assert(sizeof(Slot) == 32);

// A plain record embedded in its owner; its table and arena are page-heap
// blocks that the record owns until gcache_free.
struct GlyphCache {
  Slot* slots;
  uint64_t slot_count;  // a power of two, at least 1
  uint8_t* arena;
  uint64_t arena_size;
  uint64_t arena_used;
  uint64_t entry_count;
  uint64_t hits;
  uint64_t misses;
  uint64_t clears;
  uint64_t ok;  // 1 after a successful gcache_init
};
static_assert(sizeof(GlyphCache) == 80);

GlyphCache* gcache_neu(GlyphCache* c);
// Allocates the slot table and the arena; false (ok 0, nothing held) when
// either allocation fails or the slot count is not a power of two. A record
// that was ready gives its old blocks back first. The counters of hits,
// misses and clears are kept.
bool gcache_init(GlyphCache* c, uint64_t slot_count, uint64_t arena_bytes);
void gcache_free(GlyphCache* c);
bool gcache_ok(const GlyphCache* c);
// Empties the table and rewinds the arena (one more clear); nothing unless ok.
void gcache_clear(GlyphCache* c);

// Builds a key; every field is masked to its width except the size, which is
// taken as an unsigned 32-bit number and clamped to 65535.
GlyphKey gcache_key(uint64_t face, uint64_t glyph, uint64_t size, uint64_t phase,
                    uint64_t free_field, uint64_t mode);
// The slot hash; the home slot is hash & (slot_count - 1).
uint64_t hash(uint64_t key);
uint64_t slot_key(const GlyphCache* c, uint64_t index);

// The cached bitmap of `key`, or null; the box is written only on a hit.
const uint8_t* gcache_find(GlyphCache* c, GlyphKey key, int32_t* left, int32_t* top,
                           uint32_t* width, uint32_t* height);
// Copies width x height bytes into the arena and returns the copy, or null
// when nothing was stored (not ready, empty or oversized bitmap, key 0, or 32
// foreign slots in a row). The copy stays valid only until the next put.
const uint8_t* gcache_put(GlyphCache* c, GlyphKey key, int32_t left, int32_t top, uint32_t width,
                          uint32_t height, const uint8_t* bitmap);

uint64_t gcache_hits(const GlyphCache* c);
uint64_t gcache_misses(const GlyphCache* c);
uint64_t gcache_clears(const GlyphCache* c);
uint64_t gcache_bytes(const GlyphCache* c);
uint64_t gcache_count(const GlyphCache* c);
// Zeroes hits, misses and clears; bytes and count stay.
void gcache_stats_reset(GlyphCache* c);

}  // namespace gcache
