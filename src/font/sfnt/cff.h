// CFF and CFF2 outline tables (the OpenType `CFF ` and `CFF2` tables): the
// table header, INDEX and DICT structures read far enough to find every
// glyph's charstring and subroutines, and the Type 2 charstring interpreter
// that draws a glyph into a coverage raster.
#pragma once

#include <cstdint>

#include "font/raster/raster.h"

namespace cff {

// The CFF state of one font; points into the font's borrowed bytes.
struct Cff {
  const uint8_t* data;   // start of the `CFF ` or `CFF2` table
  uint64_t length;       // table length, cut to the bytes that exist
  uint64_t ok;           // set once cff_init has succeeded
  uint64_t is_cff2;      // header major version 2
  uint64_t is_cid;       // the Top DICT has an ROS entry
  uint64_t charstrings;  // CharStrings INDEX (offsets from the table start)
  uint32_t glyph_count;
  uint64_t gsubrs;  // Global Subr INDEX, 0 = none
  uint32_t gsubr_count;
  uint64_t subrs;  // local Subrs of the Top DICT's Private DICT, 0 = none
  uint32_t subr_count;
  uint64_t fdselect;  // 0 = none
  uint64_t fdarray;   // 0 = none
  uint32_t fd_count;
  double scale;     // charstring units to font units (FontMatrix[0] * units per em)
  uint64_t vstore;  // CFF2 variation store (Top DICT vstore), 0 = none
};

// Bounds-checked big-endian readers: a byte at or past the table's end reads 0.
uint32_t rd8(const Cff* c, uint64_t off);
uint32_t rd16(const Cff* c, uint64_t off);
uint32_t rd24(const Cff* c, uint64_t off);
uint32_t rd32(const Cff* c, uint64_t off);
int32_t rds16(const Cff* c, uint64_t off);
// One byte with no bounds check, for places whose bounds are already known.
inline uint32_t ld8(const uint8_t* p, uint64_t off) {
  return p[off];
}

// INDEX structures.
uint64_t index_hdr(const Cff* c);
uint32_t index_count(const Cff* c, uint64_t off);
uint64_t off_at(const Cff* c, uint64_t array, uint32_t off_size, uint64_t i);
uint64_t index_end(const Cff* c, uint64_t off);
bool index_get(const Cff* c, uint64_t off, uint64_t i, uint64_t* start, uint64_t* len);

// DICT lookup: two-byte operators 12 b are named 1200 + b. Gives -1 when the
// operator does not occur, else the number of operands copied (at most max).
int64_t dict_get(const Cff* c, uint64_t start, uint64_t end, uint32_t op, double* out, int64_t max);
// The local Subrs INDEX of the Private DICT that the DICT at start..end names.
void read_private(const Cff* c, uint64_t start, uint64_t end, uint64_t* subrs,
                  uint32_t* subr_count);

// Font level.
Cff* cff_new(Cff* c);
bool cff_init(Cff* c, const uint8_t* data, uint64_t length, uint32_t units_per_em);
bool cff_ok(const Cff* c);
uint32_t cff_num_glyphs(const Cff* c);
bool cff_is_cid(const Cff* c);
bool cff_is_cff2(const Cff* c);
// Number of regions of item variation data `vsindex` of a CFF2 variation
// store; -1 when there is no such data.
int64_t blend_regions(const Cff* c, uint32_t vsindex);
uint32_t fd_of(const Cff* c, uint32_t glyph);
int64_t subr_bias(uint64_t count);

// The state of one glyph's interpretation.
struct CffRun {
  const Cff* cff;
  raster::Raster* raster;
  double origin_x, origin_y;
  double scale;  // pixels per charstring unit
  double a, b, c, d;
  double cur_x, cur_y;
  double start_x, start_y;
  uint64_t open;
  uint64_t hint_count;
  double stack[48];
  uint64_t height;
  uint64_t subrs;
  uint32_t subr_count;
  uint64_t overflow;
  uint32_t vsindex;  // CFF2 item variation data that blend refers to
};

// Draws glyph `glyph` with its origin at device (ox, oy), `scale` pixels per
// font unit and the matrix (a, b, c, d). False when the glyph is unknown or
// its charstring failed (what was drawn stays in the raster).
bool cff_outline(const Cff* c, uint32_t glyph, raster::Raster* r, double ox, double oy,
                 double scale, double a, double b, double cc, double d);
bool run(CffRun* s, uint64_t start, uint64_t length, int32_t depth);
void push(CffRun* s, double v);
void move_to(CffRun* s, double dx, double dy);
void line_to(CffRun* s, double dx, double dy);
void curve_to(CffRun* s, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3);
void close_path(CffRun* s);
double devx(const CffRun* s, double x, double y);
double devy(const CffRun* s, double x, double y);

}  // namespace cff
