// The page heap: page-granular blocks outside the collected heap, freed
// explicitly by their owner, with the byte buffer MemBuf and the code-point
// buffer CpBuf. Any thread may call it.
#pragma once

#include <cstdint>

namespace mem {

// A zero-filled block of n bytes rounded up to whole 4096-byte pages; null
// for n = 0 or when no memory can be had. Blocks of 1-16 pages come from a
// per-page-count cache guarded by a spin lock.
void* heap_alloc(uint64_t n);
// Gives a block back; n is the size it was allocated (or last grown) with.
// Null is ignored. Blocks of 1-16 pages go back to the cache while it then
// holds at most 8 MiB, the rest are unmapped. A block that is already in the
// cache is not added again; the first time that happens "HC-DOUBLE-FREE
// seen" is written to standard error.
void heap_free(void* p, uint64_t n);
// Tries to grow a block from old_n to new_n bytes without copying; true on
// success, after which the block is new_n bytes long (it may have moved: *p
// is updated). Only blocks of 32 pages or more are remapped; a block whose
// page count does not change already has the room. Anything else is refused.
bool heap_regrow(void** p, uint64_t old_n, uint64_t new_n);

// Growable byte buffer; all zero = empty. Callers write the fields directly.
struct MemBuf {
  uint8_t* data;
  uint64_t len;
  uint64_t cap;
};
static_assert(sizeof(MemBuf) == 24);

inline void buf_new(MemBuf* b) {
  b->data = nullptr, b->len = 0, b->cap = 0;
}
inline void buf_init(MemBuf* b) {
  buf_new(b);
}
// Capacity to at least n bytes (64 when empty, doubling). On failure the
// buffer stays as it was.
void buf_grow(MemBuf* b, uint64_t n);
// Appends a byte; dropped when the buffer cannot grow.
inline void buf_push(MemBuf* b, uint8_t byte) {
  if (b->len >= b->cap) {
    buf_grow(b, b->len + 1);
    if (b->len >= b->cap) return;
  }
  b->data[b->len++] = byte;
}
// Appends n bytes; false (nothing appended) when the buffer cannot grow.
bool buf_push_bytes(MemBuf* b, const void* p, uint64_t n);
// Decimal digits, no sign or padding, "0" for 0.
void buf_push_dec(MemBuf* b, uint64_t v);
inline uint8_t buf_at(const MemBuf* b, uint64_t i) {
  return i < b->len ? b->data[i] : 0;
}
// Writes every byte to the descriptor (retrying partial writes), then empties.
void buf_flush(MemBuf* b, int64_t fd);
void buf_free(MemBuf* b);

// Growable buffer of 32-bit units (code points, or plain u32 numbers).
struct CpBuf {
  uint32_t* data;
  uint64_t len;  // units
  uint64_t cap;  // units; storage is cap * 4 bytes
};
static_assert(sizeof(CpBuf) == 24);

inline CpBuf* cp_new(CpBuf* b) {
  b->data = nullptr, b->len = 0, b->cap = 0;
  return b;
}
inline void cp_init(CpBuf* b) {
  cp_new(b);
}
// Capacity to at least n units (32 when empty, doubling); unchanged when no
// memory can be had.
void cp_grow(CpBuf* b, uint64_t n);
// Appends; dropped when the buffer cannot grow. Returns whether it was stored.
inline bool cp_push(CpBuf* b, uint32_t v) {
  if (b->len >= b->cap) {
    cp_grow(b, b->len + 1);
    if (b->len >= b->cap) return false;
  }
  b->data[b->len++] = v;
  return true;
}
inline void cp_set(CpBuf* b, uint64_t i, uint32_t v) {
  if (i < b->len) b->data[i] = v;
}
inline void cp_truncate(CpBuf* b, uint64_t n) {
  if (n < b->len) b->len = n;
}
void cp_free(CpBuf* b);
// Empties dst, then appends every unit of src.
void cp_copy_from(CpBuf* dst, const CpBuf* src);
bool cp_eq_cp(const CpBuf* a, const CpBuf* b);
// Unit i, 0 at or beyond the length.
inline uint32_t cp_at(const CpBuf* b, uint64_t i) {
  return i < b->len ? b->data[i] : 0;
}

}  // namespace mem
