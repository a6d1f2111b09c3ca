// Directory listing one entry at a time: the kernel's records are read with
// getdents64 in batches into the iterator's own buffer, and each entry's name
// and type are handed out in place. "." and ".." are skipped.
#pragma once

#include <cstdint>

#include "std/text/str.h"

namespace dir {

struct DirIter {
  int64_t fd;      // open directory, -1 when not open
  uint64_t pos;    // offset of the next record in buf
  uint64_t len;    // valid bytes in buf
  str::Span name;  // current entry; valid until the next next() or close()
  uint8_t kind;  // Linux d_type: 0 unknown, 1 FIFO, 2 chr, 4 dir, 6 blk, 8 file, 10 link, 12 socket
  uint8_t buf[4096];
};

// Opens the directory (no checks on the path: an empty one simply does not
// open). A failure leaves fd at -1.
DirIter open(const uint8_t* path, uint64_t n);
bool is_open(const DirIter* it);
// Moves to the next entry other than "." and ".."; false at the end or on a
// read failure.
bool next(DirIter* it);
// Closes the descriptor when open; harmless on a closed iterator.
void close(DirIter* it);

}  // namespace dir
