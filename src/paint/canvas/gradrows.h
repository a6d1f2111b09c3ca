// The gradient row store: up to 24 rectangles of finished gradient pixels
// kept between repaints, one row at a time, each row tagged with the
// caller's 64-bit stamp, so that a gradient row can be copied back into the
// canvas instead of being computed again. At most 64,000,000 bytes; whole
// entries are freed in a fixed rotation to make room. Main thread only.
#pragma once

#include <cstdint>

namespace gradrows {

constexpr uint64_t kEntries = 24;
constexpr uint64_t kByteLimit = 64000000;

struct GradRowEntry {
  uint64_t key;        // the caller's key; 0 in a free entry
  uint32_t* pixels;    // width x rows words; null in a free entry
  uint64_t* row_tags;  // one stamp per row
  int64_t x_origin;    // canvas column of every row's first pixel
  int64_t y_origin;    // canvas row of the first row
  uint64_t width;
  uint64_t rows;
};

// Index of the live entry with this key, or of a new entry made for it;
// -1 when none can be made.
int64_t gr_entry(uint64_t key, int64_t x_origin, int64_t y_origin, uint64_t width, uint64_t rows);
bool gr_row_valid(int64_t entry, int64_t y, uint64_t stamp);
void gr_row_load(int64_t entry, int64_t y, uint32_t* canvas, uint64_t stride);
bool gr_row_same(int64_t entry, int64_t y, const uint32_t* canvas, uint64_t stride);
void gr_row_store(int64_t entry, int64_t y, uint64_t stamp, const uint32_t* canvas,
                  uint64_t stride);
void gr_free(int64_t entry);
void gr_clear();
uint64_t gr_bytes();
uint64_t gr_count();

}  // namespace gradrows
