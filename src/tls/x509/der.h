// The DER reader (ITU-T X.690 distinguished encoding): a cursor over one
// range of a byte buffer that reads element headers with strict length
// rules. Everything the certificate code decodes goes through der_read; a
// failed read leaves the cursor failed for good.
#pragma once

#include <cstdint>

namespace der {

// A cursor over [pos, end) of the buffer at base; positions are relative to
// base. A plain value, copied freely. ok is cleared by the first failed read
// and every later read then fails.
struct DerReader {
  const uint8_t* base;
  uint64_t pos;
  uint64_t end;
  bool ok;
};

// A reader over [pos, pos + len) with ok set.
DerReader der_open(const uint8_t* base, uint64_t pos, uint64_t len);
// True when nothing is left to read.
bool der_done(const DerReader& r);
// Bytes left (0 when pos is at or past end).
uint64_t der_rest(const DerReader& r);
// Reads one element header: the tag byte, the position and the length of
// its contents; moves pos past the whole element. Low-tag-number form only,
// definite minimal lengths of at most four length bytes. On failure ok is
// cleared and the outputs are not written.
bool der_read(DerReader& r, uint32_t* tag, uint64_t* start, uint64_t* len);
// The tag byte of the next element without consuming it; 0 when the reader
// has failed or is at its end.
uint32_t der_peek(const DerReader& r);
// Reads one element and, when its tag is `tag`, makes child a reader over
// its contents. A wrong tag clears the parent's ok.
bool der_enter(DerReader& r, uint32_t tag, DerReader* child);
// Reads and discards one element.
bool der_skip(DerReader& r);
// A non-negative INTEGER of 1 to 8 content bytes. A wrong tag, size or sign
// returns false but leaves ok set.
bool der_uint(DerReader& r, uint64_t* value);

}  // namespace der
