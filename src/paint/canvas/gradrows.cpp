// The gradient row store: a table of 24 entries of stamped pixel rows.
#include "paint/canvas/gradrows.h"

#include "lib/gc/rt.h"
#include "std/text/mem.h"

namespace gradrows {

namespace {

GradRowEntry g_entries[kEntries];
uint64_t g_cursor = 0;
uint64_t g_bytes = 0;

GradRowEntry& entry_at(int64_t i) {
  rt::check_index(static_cast<uint64_t>(i), kEntries);
  return g_entries[i];
}

uint64_t pixel_bytes(const GradRowEntry& e) {
  return e.width * e.rows * 4;
}

uint32_t* stored_row(const GradRowEntry& e, int64_t y) {
  return e.pixels + static_cast<uint64_t>(y - e.y_origin) * e.width;
}

// Offset of the entry's first column in canvas row y.
uint64_t canvas_offset(const GradRowEntry& e, int64_t y, uint64_t stride) {
  return static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(e.x_origin);
}

}  // namespace

int64_t gr_entry(uint64_t key, int64_t x_origin, int64_t y_origin, uint64_t width, uint64_t rows) {
  for (uint64_t i = 0; i < kEntries; i++) {
    if (g_entries[i].pixels != nullptr && g_entries[i].key == key) return static_cast<int64_t>(i);
  }
  uint64_t px = 0, need = 0;
  // A size that does not fit in 64 bits is as much too large as any other.
  if (__builtin_mul_overflow(width, rows, &px) || __builtin_mul_overflow(px, 4, &px) ||
      __builtin_add_overflow(px, rows * 8, &need) || rows > kByteLimit || need > kByteLimit) {
    return -1;
  }
  for (int step = 0; step < static_cast<int>(kEntries) && g_bytes + need > kByteLimit; step++) {
    gr_free(static_cast<int64_t>(g_cursor));
    g_cursor = (g_cursor + 1) % kEntries;
  }
  int64_t slot = -1;
  for (uint64_t i = 0; i < kEntries; i++) {
    if (g_entries[i].pixels == nullptr) {
      slot = static_cast<int64_t>(i);
      break;
    }
  }
  if (slot < 0) {
    slot = static_cast<int64_t>(g_cursor);
    g_cursor = (g_cursor + 1) % kEntries;
    gr_free(slot);
  }
  auto* pixels = static_cast<uint32_t*>(mem::heap_alloc(width * rows * 4));
  if (pixels == nullptr) return -1;
  auto* tags = static_cast<uint64_t*>(mem::heap_alloc(rows * 8));
  if (tags == nullptr) {
    mem::heap_free(pixels, width * rows * 4);
    return -1;
  }
  GradRowEntry& e = g_entries[slot];
  e.key = key;
  e.pixels = pixels;
  e.row_tags = tags;
  e.x_origin = x_origin;
  e.y_origin = y_origin;
  e.width = width;
  e.rows = rows;
  g_bytes += need;
  return slot;
}

bool gr_row_valid(int64_t entry, int64_t y, uint64_t stamp) {
  const GradRowEntry& e = entry_at(entry);
  return e.row_tags[y - e.y_origin] == stamp;
}

void gr_row_load(int64_t entry, int64_t y, uint32_t* canvas, uint64_t stride) {
  const GradRowEntry& e = entry_at(entry);
  __builtin_memcpy(canvas + canvas_offset(e, y, stride), stored_row(e, y), e.width * 4);
}

bool gr_row_same(int64_t entry, int64_t y, const uint32_t* canvas, uint64_t stride) {
  const GradRowEntry& e = entry_at(entry);
  const uint32_t* a = stored_row(e, y);
  const uint32_t* b = canvas + canvas_offset(e, y, stride);
  return __builtin_memcmp(a, b, e.width * 4) == 0;
}

void gr_row_store(int64_t entry, int64_t y, uint64_t stamp, const uint32_t* canvas,
                  uint64_t stride) {
  GradRowEntry& e = entry_at(entry);
  __builtin_memcpy(stored_row(e, y), canvas + canvas_offset(e, y, stride), e.width * 4);
  e.row_tags[y - e.y_origin] = stamp;
}

void gr_free(int64_t entry) {
  GradRowEntry& e = entry_at(entry);
  if (e.pixels == nullptr) return;
  mem::heap_free(e.pixels, pixel_bytes(e));
  mem::heap_free(e.row_tags, e.rows * 8);
  g_bytes -= pixel_bytes(e) + e.rows * 8;
  e.pixels = nullptr;
  e.row_tags = nullptr;
  e.key = 0;
}

void gr_clear() {
  for (uint64_t i = 0; i < kEntries; i++) gr_free(static_cast<int64_t>(i));
}

uint64_t gr_bytes() {
  return g_bytes;
}

uint64_t gr_count() {
  uint64_t n = 0;
  for (const GradRowEntry& e : g_entries) n += e.pixels != nullptr;
  return n;
}

}  // namespace gradrows
